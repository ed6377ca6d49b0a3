// vyr-demo-chain: replays a rendered sample: the compressed recording through
// the data-flow reader (depth and colour with their recorded stamps), the
// actors of the same frames through the mobile-object XML reader (the
// sample's ground truth, or the actors a monitoring program wrote), and event
// recognition on them. With the actors of a monitoring program's run, the
// run has recognised the events already: they are listed from its event log
// (the output folder's "events.xml") and the pictures show the people and
// the zones. The
// notification lines are printed as they come; the RGB-D view (on the colour
// and on the depth image) and the event timeline are rendered to pictures at
// intervals and at the end; every recognised event is listed at the end, in
// time order, with its level and zone.
//
//   vyr-demo-chain <configuration folder> <sample camera folder> <output folder> [actors file]
//
// The configuration folder holds "DescriptionBasedEventRecognition/" with the
// engine parameters, description files and scene context; the sample camera
// folder holds "recording/", "mobiles.xml" and "vyr_context.xml" as the
// scene generator writes them. The actors file, when given, replaces the
// sample's "mobiles.xml".

#include "DemoEventList.h"
#include "monitoring/ProcessCreation.h"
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
// layers drawn on them, and the timeline when there is one.
void snapshot(vyrViewRGBD& view, vyrViewEventTimeline* timeline, const QDir& out, unsigned frame)
{
    const QString stem = QStringLiteral("frame%1").arg(frame, 5, 10, QLatin1Char('0'));
    saveDisplay(view, out.filePath(stem + QStringLiteral("_rgbd.png")));
    typeKey(view, Qt::Key_D);
    view.updateDisplay();
    saveDisplay(view, out.filePath(stem + QStringLiteral("_depth.png")));
    typeKey(view, Qt::Key_D);
    if (timeline)
        timeline->widget()->grab().save(out.filePath(stem + QStringLiteral("_timeline.png")));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cout << "usage: vyr-demo-chain <configuration folder> <sample camera folder> <output folder> "
                     "[actors file]"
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
    const bool recognising = argc <= 4;
    auto events = recognising ? createProcess<vyrAbstractProcessEventRecognition>("DescriptionBasedProcessEventRecognition")
                              : nullptr;
    if (!reader || !actorsXml || (recognising && !events)) {
        std::cout << "One of the plugin could not be loaded." << std::endl;
        return 1;
    }

    const QString contextFile = recognition.filePath(QStringLiteral("vyr_context.xml"));
    vyrDataContext context;
    if (!context.read(contextFile))
        std::cout << "ERROR reading the VyrContext XML file.Check the filename!" << std::endl;
    vyrAbstractDataCalibrationWithDepth calibration;
    calibration.read(contextFile);

    if (events) {
        events->setParameterFile(recognition.filePath(QStringLiteral("EventRecognitionParameters.xml")).toStdString());
        events->setCommonFilePath(QDir::cleanPath(recognition.path()).toStdString() + "/");
        events->init();
        if (!events->configurationError().empty()) {
            std::cout << "Refused: " << events->configurationError() << std::endl;
            return 1;
        }
    }

    const QString actorsFile = argc > 4 ? QString::fromLocal8Bit(argv[4]) : sample.filePath(QStringLiteral("mobiles.xml"));
    actorsXml->setInputXML(actorsFile.toStdString());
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

        std::list<QSharedPointer<vyrDataEvent>> frameEvents;
        if (events) {
            events->setActors(actors);
            events->setSynchronizer(stamp);
            events->performEventRecognition();
            frameEvents = events->getCurrentFrameEvents();
            const std::string lines = events->generateEventListStreamToNotify();
            if (!lines.empty()) {
                std::cout << lines << std::flush;
                ++notified;
            }
        }

        view.setAcquisitionImage(sharedImage(images.last()));
        view.setAcquisitionDepth(sharedImage(images.first()));
        view.setActors(actors);
        view.setEvents(frameEvents);
        view.updateDisplay();
        timeline.setEvents(frameEvents, stamp);
        timeline.updateDisplay();
        if (frame % 150 == 0)
            snapshot(view, events ? &timeline : nullptr, out, frame);
    }
    if (frame > 0)
        snapshot(view, events ? &timeline : nullptr, out, frame - 1);

    const QString log = out.filePath(QStringLiteral("events.xml"));
    std::list<QSharedPointer<vyrDataEvent>> recognised;
    if (events) {
        recognised = events->getAllFramesEvents();
        events.reset(); // closes the event log
    }
    DemoEventList::Log written = DemoEventList::readLog(log);
    if (recognising) {
        std::cout << "\nFrames replayed: " << frame << "\nFrames with notified events: " << notified << std::endl;
    } else {
        recognised = std::move(written.events);
        std::cout << "\nFrames replayed: " << frame << std::endl;
    }
    std::cout << "Events recognised: " << recognised.size() << ", in time order:" << std::endl
              << DemoEventList::describe(recognised, written.zones);
    mroPluginManager::instance()->uninitialize();
    return frame > 0 ? 0 : 1;
}
