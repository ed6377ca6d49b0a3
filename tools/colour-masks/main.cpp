// vyr-colour-masks: renders the colour frames of a generated scene, runs the
// colour background-subtraction process ("mogBgSubProcessSegmentation",
// loaded from the plug-in folder) over them and writes one mask a frame,
// with each frame's figures against the ground truth.
//
//   vyr-colour-masks <scene.json> -o <folder> [--camera n] [--first n] [--last n] [--from n] [--colour]
//
// Writes <folder>/mask%08d.png (255 foreground, 0 elsewhere) and
// <folder>/scores.csv (frame, marked pixels, precision, recall, F1, cast-shadow
// pixels, of them marked); prints the totals over the frames from --from on.

#include "ColourSequence.h"
#include "MaskScore.h"

#include "mroAbstractProcessFactory.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessSegmentation.h"
#include "vyrDataImage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <memory>

namespace {

// Returns the exit code, so that main can report and leave in one statement. Messages go to the
// error stream and leave standard output to the totals.
int fail(const QString& message)
{
    std::fprintf(stderr, "vyr-colour-masks: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("vyr-colour-masks");
    QCommandLineParser parser;
    parser.setApplicationDescription("Runs the colour background subtraction over a generated scene and writes "
                                     "its masks with their scores against the ground truth.");
    parser.addHelpOption();
    parser.addPositionalArgument("scene", "scene description (JSON)");
    const QCommandLineOption outOpt({"o", "output"}, "output folder", "folder");
    const QCommandLineOption cameraOpt("camera", "camera index", "n", "0");
    const QCommandLineOption firstOpt("first", "first frame", "n", "0");
    const QCommandLineOption lastOpt("last", "last frame (-1: the scene's last)", "n", "-1");
    const QCommandLineOption fromOpt("from", "first frame counted in the totals (the models learn before)", "n",
                                     "50");
    const QCommandLineOption colourOpt("colour", "also write the colour frames (colour%08d.png)");
    parser.addOptions({outOpt, cameraOpt, firstOpt, lastOpt, fromOpt, colourOpt});
    // Ends the program itself for --help and for an unknown option, so the code below sees only
    // arguments that could be parsed.
    parser.process(app);
    if (parser.positionalArguments().size() != 1 || !parser.isSet(outOpt))
        return fail(QStringLiteral("give one scene file and -o <folder>"));

    QFile file(parser.positionalArguments().first());
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(file.fileName()));
    const QString outDir = parser.value(outOpt);
    // mkpath makes missing parent folders too, and succeeds when the folder is already there.
    if (!QDir().mkpath(outDir))
        return fail(QStringLiteral("cannot create %1").arg(outDir));

    std::vector<ColourFrame> frames;
    QString error;
    const int first = parser.value(firstOpt).toInt();
    // The whole range is rendered into memory before the first frame is segmented, so a long range
    // costs memory in proportion to its frames.
    if (!renderColourSequence(file.readAll(), parser.value(cameraOpt).toInt(), first, parser.value(lastOpt).toInt(),
                              frames, &error))
        return fail(error);

    // The result is not looked at here: without the plug-in the type stays unknown to the factory,
    // and the check below reports that together with the folders searched.
    mroPluginManager::instance()->initialize();
    std::unique_ptr<mroAbstractProcess> process(
        mroAbstractProcessFactory::instance()->create(QStringLiteral("mogBgSubProcessSegmentation")));
    // Null both when the type is unknown and when it belongs to another family. The pointer is
    // only borrowed: process keeps the object and must outlive its use in the loop.
    auto* segmentation = dynamic_cast<vyrAbstractProcessSegmentation*>(process.get());
    if (!segmentation)
        return fail(QStringLiteral("the process type mogBgSubProcessSegmentation is not available (plug-in folder: %1)")
                        .arg(mroPluginManager::instance()->paths().join(QLatin1Char(':'))));

    // Opened before the loop, so that an output folder that cannot be written to ends the run
    // before any frame is segmented. Scores of an earlier run are overwritten.
    QFile csv(QDir(outDir).filePath(QStringLiteral("scores.csv")));
    if (!csv.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return fail(QStringLiteral("cannot write %1").arg(csv.fileName()));
    csv.write("frame,marked,precision,recall,f1,shadow_pixels,shadow_marked\n");

    const int from = parser.value(fromOpt).toInt();
    MaskScore total;
    // One image object serves the whole run; each turn of the loop puts the next frame's picture
    // into it.
    QSharedPointer<vyrDataImage> input(new vyrDataImage);
    // The frames go in order through a single process, because its models learn from the frames
    // before; skipping or reordering them would change the masks.
    for (size_t k = 0; k < frames.size(); ++k) {
        // The scene's own frame number, not the index: with --first 10, k = 3 is frame 13 and its
        // mask is mask00000013.png.
        const int frame = first + int(k);
        input->setImage(frames[k].colour);
        segmentation->setAcquisitionImage(input);
        // The result is asked for only once segment() has succeeded, and a null image counts as a
        // failure too. The run then stops, leaving the masks already written.
        if (!segmentation->segment() || segmentation->getSegmentationImage().isNull())
            return fail(QStringLiteral("frame %1 was not segmented").arg(frame));
        const cv::Mat mask = segmentation->getSegmentationImage()->getImage();
        const QString name = QDir(outDir).filePath(QString::asprintf("mask%08d.png", frame));
        if (!cv::imwrite(name.toStdString(), mask))
            return fail(QStringLiteral("cannot write %1").arg(name));
        if (parser.isSet(colourOpt)) {
            const QString colourName = QDir(outDir).filePath(QString::asprintf("colour%08d.png", frame));
            if (!cv::imwrite(colourName.toStdString(), frames[k].colour))
                return fail(QStringLiteral("cannot write %1").arg(colourName));
        }
        // A score of its own for each frame gives the CSV row its figures; the same object is then
        // added to the totals.
        MaskScore one;
        one.add(mask, frames[k].owner, frames[k].castShadow);
        csv.write(QString::asprintf("%d,%lld,%.4f,%.4f,%.4f,%lld,%lld\n", frame, one.marked(), one.precision(),
                                    one.recall(), one.f1(), one.shadowPixels, one.shadowMarked)
                      .toUtf8());
        // Frames before --from are still segmented, written and listed in the CSV. They are left
        // out of the totals only, so that the learning phase does not weigh on them.
        if (frame >= from)
            total.add(one);
    }
    std::fflush(stdout);
    // The range printed is the one counted: 200 frames from --first 0 with --from 50 read "frames
    // 50 to 199".
    std::printf("frames %d to %d: precision %.4f recall %.4f F1 %.4f cast-shadow suppression %.4f\n",
                std::max(first, from), first + int(frames.size()) - 1, total.precision(), total.recall(), total.f1(),
                total.shadowSuppression());
    return 0;
}
