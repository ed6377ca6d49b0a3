// vyr-scenegen: renders a synthetic RGB-D scene described in JSON into the
// input formats of the system, with exact ground truth.

#include "SceneDescription.h"
#include "SceneGenerator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

// Exit codes: 0 when the work is done, 1 when the scene cannot be read or the run fails, 2 when
// the arguments are wrong. Error messages go to standard error, so they still appear with --quiet.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("vyr-scenegen");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Renders a synthetic RGB-D scene (JSON) into frame folders, a compressed recording, the scene-context "
        "file and ground truth. Without output options: --frames --context --truth --mobiles --labels.");
    parser.addHelpOption();
    parser.addPositionalArgument("scene", "scene description (JSON)");
    const QCommandLineOption outOpt({"o", "output"}, "output folder (one sub-folder per camera)", "folder");
    const QCommandLineOption framesOpt("frames", "frame folders view<n>/raw/ with depth.raw and color<stamp>.png");
    const QCommandLineOption recorderOpt("recorder", "recorder folders view%08d/ with colour.png and depth.raw");
    const QCommandLineOption compressedOpt("compressed", "compressed recording (day/hour/minute folders)");
    const QCommandLineOption contextOpt("context", "scene-context file vyr_context.xml with the calibration");
    const QCommandLineOption truthOpt("truth", "ground truth groundtruth.json and groundtruth.csv");
    const QCommandLineOption mobilesOpt("mobiles", "ground-truth actors as mobile-object XML (mobiles.xml)");
    const QCommandLineOption labelsOpt("labels", "label images labels/label%08d.png and silhouette%08d.png");
    const QCommandLineOption allOpt("all", "every output");
    const QCommandLineOption firstOpt("first", "first frame to render", "n", "0");
    // When measuring, the default of -1, like any negative number, stands for the scene's final
    // frame.
    const QCommandLineOption lastOpt("last", "last frame to render", "n", "-1");
    const QCommandLineOption measureOpt("measure", "render every frame without writing and print the frame rate");
    const QCommandLineOption quietOpt({"q", "quiet"}, "nothing on standard output (errors still on standard error)");
    parser.addOptions({outOpt, framesOpt, recorderOpt, compressedOpt, contextOpt, truthOpt, mobilesOpt, labelsOpt,
                       allOpt, firstOpt, lastOpt, measureOpt, quietOpt});
    // Ends the program itself for --help and for options it does not know.
    parser.process(app);
    if (parser.isSet(quietOpt)) {
        // The libraries the generator writes through print progress of their
        // own (the compressed recording a line per frame): quiet means
        // nothing at all on standard output.
        std::fflush(stdout);
        // From here on descriptor 1 leads to /dev/null, which also silences output that does not
        // come from this program's own printf calls. The flush above comes first so that text
        // already buffered still reaches the real output. If /dev/null cannot be opened, the
        // output stays as it was.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::close(null);
        }
    }

    const QStringList args = parser.positionalArguments();
    if (args.size() != 1) {
        std::fprintf(stderr, "vyr-scenegen: give exactly one scene file (see --help)\n");
        return 2;
    }
    SceneDescription scene;
    QString error;
    if (!SceneDescription::fromFile(args[0], scene, &error)) {
        std::fprintf(stderr, "vyr-scenegen: %s: %s\n", qPrintable(args[0]), qPrintable(error));
        return 1;
    }
    bool okFirst = false, okLast = false;
    const int first = parser.value(firstOpt).toInt(&okFirst);
    const int last = parser.value(lastOpt).toInt(&okLast);
    // A negative --last is accepted, a negative --first is not. Text that is not a whole number
    // clears the ok flag.
    if (!okFirst || !okLast || first < 0) {
        std::fprintf(stderr, "vyr-scenegen: --first and --last take frame numbers\n");
        return 2;
    }

    SceneGenerator generator(scene);
    // Measuring comes before the check for -o because it writes nothing and needs no folder.
    if (parser.isSet(measureOpt)) {
        // Clamped to the scene: with 420 frames both --last -1 and --last 1000 give 419. A --first
        // beyond that leaves the loop without a pass, and 0 frames are reported.
        const int end = last < 0 ? scene.frameCount() - 1 : std::min(last, scene.frameCount() - 1);
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        QElapsedTimer timer;
        timer.start();
        int frames = 0;
        for (int k = first; k <= end; ++k)
            for (size_t c = 0; c < scene.cameras.size(); ++c) {
                // Each camera counts as a frame of its own: 420 frames seen by two cameras are 840
                // camera frames.
                generator.renderFrame(k, int(c), image, truth);
                ++frames;
            }
        const double seconds = timer.nsecsElapsed() * 1e-9;
        std::printf("rendered %d camera frames of %dx%d in %.3f s: %.1f frames per second on one thread\n", frames,
                    scene.cameras[0].width, scene.cameras[0].height, seconds, seconds > 0 ? frames / seconds : 0.0);
        return 0;
    }

    if (!parser.isSet(outOpt)) {
        std::fprintf(stderr, "vyr-scenegen: give the output folder with -o\n");
        return 2;
    }
    SceneGenerator::Options o;
    o.outDir = parser.value(outOpt);
    // Counts only the options that choose an output; --first, --last and --quiet do not switch the
    // defaults off.
    const bool any = parser.isSet(framesOpt) || parser.isSet(recorderOpt) || parser.isSet(compressedOpt)
                     || parser.isSet(contextOpt) || parser.isSet(truthOpt) || parser.isSet(mobilesOpt)
                     || parser.isSet(labelsOpt) || parser.isSet(allOpt);
    const bool all = parser.isSet(allOpt);
    // With no output option the five outputs from here to labels are written. Once one is named,
    // only the named ones are, so --truth alone gives no frame folders. The recorder and
    // compressed outputs are not part of the default: they need their own option or --all.
    o.frames = !any || all || parser.isSet(framesOpt);
    o.context = !any || all || parser.isSet(contextOpt);
    o.truth = !any || all || parser.isSet(truthOpt);
    o.mobiles = !any || all || parser.isSet(mobilesOpt);
    o.labels = !any || all || parser.isSet(labelsOpt);
    o.recorder = all || parser.isSet(recorderOpt);
    o.compressed = all || parser.isSet(compressedOpt);
    o.firstFrame = first;
    o.lastFrame = last;
    o.verbose = !parser.isSet(quietOpt);
    if (!generator.run(o, &error)) {
        std::fprintf(stderr, "vyr-scenegen: %s\n", qPrintable(error));
        return 1;
    }
    if (o.verbose)
        std::printf("rendered %d camera frames into %s (%.1f frames per second while rendering)\n",
                    generator.renderedFrames(), qPrintable(o.outDir),
                    generator.renderSeconds() > 0 ? generator.renderedFrames() / generator.renderSeconds() : 0.0);
    return 0;
}
