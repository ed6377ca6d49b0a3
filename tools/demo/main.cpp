// vyr-demo-chain: replays a rendered sample through the chain that exists:
// the compressed recording through the data-flow reader (depth and colour
// with their recorded stamps), the ground-truth actors of the same frames
// through the mobile-object XML reader, and event recognition on them. The
// notification lines are printed as they come; the RGB-D view (on the colour
// and on the depth image) and the event timeline are rendered to pictures at
// intervals and at the end; every recognised event is listed at the end, in
// time order, with its level and zone.
//
//   vyr-demo-chain <configuration folder> <sample camera folder> <output folder>
//
// The configuration folder holds "DescriptionBasedEventRecognition/" with the
// engine parameters, description files and scene context; the sample camera
// folder holds "recording/", "mobiles.xml" and "vyr_context.xml" as the
// scene generator writes them.

#include "DemoEventList.h"
#include "ProcessCreation.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrAbstractProcessEventRecognition.h"
#include "vyrAbstractProcessXMLReaderWriter.h"
#include "vyrDataActor.h"
#include "vyrDataContext.h"
#include "vyrDataEvent.h"
#include "vyrDataImage.h"
#include "vyrViewEventTimeline.h"
#include "vyrViewRGBD.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QWidget>

#include <opencv2/imgcodecs.hpp>

#include <iostream>
#include <memory>

namespace {

// Types a key into the RGB-D view, as a user at its window would: each
// letter switches one layer.
void typeKey(vyrViewRGBD& view, Qt::Key key)
{
    auto* window = qobject_cast<QGraphicsView*>(view.widget());
    if (!window || !window->scene())
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window->scene(), &press);
}

void saveDisplay(vyrViewRGBD& view, const QString& path)
{
    // The view's own capture of its scene, at the frame's size.
    if (const QSharedPointer<vyrDataImage> display = view.getDisplay())
        cv::imwrite(path.toStdString(), display->getImage());
}

// Pictures of the frame: the colour image and the depth image with the
// layers drawn on them, and the timeline.
void snapshot(vyrViewRGBD& view, vyrViewEventTimeline& timeline, const QDir& out, unsigned frame)
{
    const QString stem = QStringLiteral("frame%1").arg(frame, 5, 10, QLatin1Char('0'));
    saveDisplay(view, out.filePath(stem + QStringLiteral("_rgbd.png")));
    typeKey(view, Qt::Key_D);
    view.updateDisplay();
    saveDisplay(view, out.filePath(stem + QStringLiteral("_depth.png")));
    typeKey(view, Qt::Key_D);
    timeline.widget()->grab().save(out.filePath(stem + QStringLiteral("_timeline.png")));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cout << "usage: vyr-demo-chain <configuration folder> <sample camera folder> <output folder>"
                  << std::endl;
        return 2;
    }
    QApplication app(argc, argv);
    const QDir config(QString::fromLocal8Bit(argv[1]));
    const QDir sample(QString::fromLocal8Bit(argv[2]));
    const QDir out(QString::fromLocal8Bit(argv[3]));
    QDir().mkpath(out.path());
    const QDir recognition(config.filePath(QStringLiteral("DescriptionBasedEventRecognition")));

    mroLogger::instance()->setLevel(16);
    mroLogger::instance()->attachConsole();
    mroPluginManager::instance()->initialize();

    auto reader = createProcess<vyrAbstractProcessDataFlowReader>("DepthCompressorProcessDataFlowReader");
    auto actorsXml = createProcess<vyrAbstractProcessXMLReaderWriter>("SimpleXMLReaderWriterProcessXMLReaderWriter");
    auto events = createProcess<vyrAbstractProcessEventRecognition>("DescriptionBasedProcessEventRecognition");
    if (!reader || !actorsXml || !events) {
        std::cout << "One of the plugin could not be loaded." << std::endl;
        return 1;
    }

    const QString contextFile = recognition.filePath(QStringLiteral("vyr_context.xml"));
    vyrDataContext context;
    if (!context.read(contextFile))
        std::cout << "ERROR reading the VyrContext XML file.Check the filename!" << std::endl;
    vyrAbstractDataCalibrationWithDepth calibration;
    calibration.read(contextFile);

    events->setParameterFile(recognition.filePath(QStringLiteral("EventRecognitionParameters.xml")).toStdString());
    events->setCommonFilePath(QDir::cleanPath(recognition.path()).toStdString() + "/");
    events->init();

    actorsXml->setInputXML(sample.filePath(QStringLiteral("mobiles.xml")).toStdString());
    reader->setDir(sample.filePath(QStringLiteral("recording")));

    vyrViewRGBD view;
    view.setContextInfo(context.getContext());
    view.setCalibrationWithDepth(calibration);
    // Zones and the actors' identifiers and heights, besides the boxes,
    // trajectories and events drawn by default.
    typeKey(view, Qt::Key_Z);
    typeKey(view, Qt::Key_I);
    vyrViewEventTimeline timeline;
    timeline.init();

    unsigned frame = 0;
    std::size_t notified = 0;
    for (;; ++frame) {
        QList<vyrAbstractData*>& images = reader->getDataFlow();
        if (reader->HasReachedWantedStopTime() || images.size() < 2)
            break;
        CSynchronizer stamp = reader->getSynchronizer();
        stamp.setFrameNumber(frame);

        actorsXml->setSynchronizer(stamp);
        actorsXml->applyXMLReader();
        std::list<QSharedPointer<const vyrDataActor>> actors;
        for (const QSharedPointer<vyrDataActor>& actor : actorsXml->getActorList())
            actors.push_back(actor);

        events->setActors(actors);
        events->setSynchronizer(stamp);
        events->performEventRecognition();
        const std::list<QSharedPointer<vyrDataEvent>> frameEvents = events->getCurrentFrameEvents();
        const std::string lines = events->generateEventListStreamToNotify();
        if (!lines.empty()) {
            std::cout << lines << std::flush;
            ++notified;
        }

        view.setAcquisitionImage(sharedImage(images.last()));
        view.setAcquisitionDepth(sharedImage(images.first()));
        view.setActors(actors);
        view.setEvents(frameEvents);
        view.updateDisplay();
        timeline.setEvents(frameEvents, stamp);
        timeline.updateDisplay();
        if (frame % 150 == 0)
            snapshot(view, timeline, out, frame);
    }
    if (frame > 0)
        snapshot(view, timeline, out, frame - 1);

    const std::list<QSharedPointer<vyrDataEvent>> recognised = events->getAllFramesEvents();
    events.reset(); // closes the event log
    std::cout << "\nFrames replayed: " << frame << "\nFrames with notified events: " << notified
              << "\nEvents recognised: " << recognised.size() << ", in time order:" << std::endl
              << DemoEventList::describe(recognised,
                                         DemoEventList::zonesOfTheLog(out.filePath(QStringLiteral("events.xml"))));
    mroPluginManager::instance()->uninitialize();
    return frame > 0 ? 0 : 1;
}
