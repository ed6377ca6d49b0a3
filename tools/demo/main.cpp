// vyr-demo-chain: replays a rendered sample: the compressed recording through
// the data-flow reader (depth and colour with their recorded stamps), the
// actors of the same frames through the mobile-object XML reader (the
// sample's ground truth, or the actors a monitoring program wrote), and event
// recognition on them. With the actors of a monitoring program's run, the
// run has recognised the events already: they are read from its event log
// (the output folder's "events.xml"), and each frame shows those standing at
// it; the people's trajectories and speeds are rebuilt from their positions
// as the tracker builds them. The notification lines are printed as they
// come; the RGB-D view (on the colour and on the depth image) and the event
// timeline are rendered to pictures at intervals and at the end; every
// recognised event is listed at the end, in time order, with its level and
// zone.
//
//   vyr-demo-chain <configuration folder> <sample camera folder> <output folder> [actors file]
//                  [--scene <scene.json>] [--walking <run table folder>]
//
// The configuration folder holds "DescriptionBasedEventRecognition/" with the
// engine parameters, description files and scene context; the sample camera
// folder holds "recording/", "mobiles.xml" and "vyr_context.xml" as the
// scene generator writes them. The actors file, when given, replaces the
// sample's "mobiles.xml". With --scene, each colour picture has beside it
// what the scene's person truly does at that frame (posture and zone); with
// --walking as well, the last one lists the walking test's attempts and
// measures of the run (its latest run table in that folder) beside the
// scene's.

#include "ActivityAgreement.h"
#include "ActorHistory.h"
#include "DemoEventList.h"
#include "SceneDescription.h"
#include "WalkingComparison.h"
#include "WalkingRunTable.h"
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
#include "ProgramHelp.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QWidget>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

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

// The picture with a panel of text lines beside it, on its right.
cv::Mat besidePanel(const cv::Mat& picture, const std::vector<std::string>& lines)
{
    if (lines.empty() || picture.empty())
        return picture;
    // Opaque whatever the picture's channels (the view's captures carry alpha).
    cv::Mat panel(picture.rows, 330, picture.type(), cv::Scalar(245, 245, 245, 255));
    int y = 24;
    for (const std::string& line : lines) {
        const bool title = !line.empty() && line[0] != ' ';
        cv::putText(panel, line, cv::Point(8, y), cv::FONT_HERSHEY_SIMPLEX, title ? 0.5 : 0.42,
                    title ? cv::Scalar(90, 40, 0, 255) : cv::Scalar(30, 30, 30, 255), title ? 2 : 1, cv::LINE_AA);
        y += title ? 22 : 18;
    }
    cv::Mat joined;
    cv::hconcat(picture, panel, joined);
    return joined;
}

// The view's own capture of its scene, at the frame's size, with the panel
// beside it when there are lines.
void saveDisplay(vyrViewRGBD& view, const QString& path, const std::vector<std::string>& panel = {})
{
    if (const QSharedPointer<vyrDataImage> display = view.getDisplay())
        cv::imwrite(path.toStdString(), besidePanel(display->getImage(), panel));
}

// Pictures of the frame: the colour image (with the panel beside it) and
// the depth image with the layers drawn on them, and the timeline when
// there is one.
void snapshot(vyrViewRGBD& view, vyrViewEventTimeline* timeline, const QDir& out, unsigned frame,
              const std::vector<std::string>& panel)
{
    const QString stem = QStringLiteral("frame%1").arg(frame, 5, 10, QLatin1Char('0'));
    saveDisplay(view, out.filePath(stem + QStringLiteral("_rgbd.png")), panel);
    typeKey(view, Qt::Key_D);
    view.updateDisplay();
    saveDisplay(view, out.filePath(stem + QStringLiteral("_depth.png")));
    typeKey(view, Qt::Key_D);
    if (timeline)
        timeline->widget()->grab().save(out.filePath(stem + QStringLiteral("_timeline.png")));
}

// The events of the run standing at the stamp.
std::list<QSharedPointer<vyrDataEvent>> standingAt(const std::list<QSharedPointer<vyrDataEvent>>& events,
                                                   const CSynchronizer& stamp)
{
    std::list<QSharedPointer<vyrDataEvent>> standing;
    const QDateTime t = stamp.getDateTime();
    for (const QSharedPointer<vyrDataEvent>& event : events)
        if (event->getKIVBegin().getDateTime() <= t && t <= event->getKIVEnd().getDateTime())
            standing.push_back(event);
    return standing;
}

// The panel of a frame: what the scene's person truly does then.
std::vector<std::string> truthPanel(const std::vector<ActivityAgreement::FrameTruth>& truth, unsigned frame)
{
    std::vector<std::string> lines = {"THE SCENE'S TRUTH"};
    if (frame >= truth.size() || !truth[frame].present) {
        lines.push_back("  nobody in the room");
        return lines;
    }
    lines.push_back("  posture: " + truth[frame].posture);
    lines.push_back("  zone: " + (truth[frame].zone.empty() ? std::string("none") : truth[frame].zone));
    return lines;
}

std::string number(double value, const char* unit)
{
    if (std::isnan(value))
        return "-";
    char text[48];
    std::snprintf(text, sizeof text, "%.2f%s", value, unit);
    return text;
}

// The walking test's attempts and measures, measured beside the truth.
std::vector<std::string> walkingPanel(const WalkingComparison& walk)
{
    std::vector<std::string> lines = {"", "WALKING TEST (run / truth)"};
    int n = 0;
    for (const WalkingComparison::Attempt& a : walk.attempts) {
        char line[96];
        if (a.recognised)
            std::snprintf(line, sizeof line, "  attempt %d: recognised, %+.1f s / %+.1f s", ++n, a.beginError,
                          a.endError);
        else
            std::snprintf(line, sizeof line, "  attempt %d: not recognised", ++n);
        lines.push_back(line);
    }
    for (const WalkingComparison::Task& task : walk.tasks) {
        lines.push_back(" " + task.name + ":");
        for (const char* name : {WalkingComparison::kDistanceFeet, WalkingComparison::kDuration,
                                 WalkingComparison::kSpeedFeet, WalkingComparison::kSteps}) {
            if (const WalkingComparison::Measure* m = task.find(name))
                lines.push_back("  " + m->name + ": " + number(m->measured, m->unit) + " / " +
                                number(m->truth, m->unit));
        }
    }
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string usage = "usage: vyr-demo-chain <configuration folder> <sample camera folder> <output folder> "
                              "[actors file]\n"
                              "                      [--scene <scene.json>] [--walking <run table folder>]\n";
    exitOnHelp(argc, argv, usage);
    // The options, wherever they stand; the rest by position.
    std::vector<char*> args;
    QString sceneFile, walkingFolder;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--scene" || argument == "--walking") && i + 1 < argc)
            (argument == "--scene" ? sceneFile : walkingFolder) = QString::fromLocal8Bit(argv[++i]);
        else
            args.push_back(argv[i]);
    }
    if (args.size() < 4 || args.size() > 5 || (!walkingFolder.isEmpty() && sceneFile.isEmpty())) {
        std::cout << usage << std::flush;
        return 2;
    }
    QApplication app(argc, argv);
    const QDir config(QString::fromLocal8Bit(args[1]));
    const QDir sample(QString::fromLocal8Bit(args[2]));
    const QDir out(QString::fromLocal8Bit(args[3]));
    QDir().mkpath(out.path());
    const QDir recognition(config.filePath(QStringLiteral("DescriptionBasedEventRecognition")));

    SceneDescription scene;
    std::vector<ActivityAgreement::FrameTruth> truth;
    if (!sceneFile.isEmpty()) {
        QString error;
        if (!SceneDescription::fromFile(sceneFile, scene, &error)) {
            std::cout << error.toStdString() << std::endl;
            return 1;
        }
        truth = ActivityAgreement::frameTruth(scene);
    }

    mroLogger::instance()->setLevel(16);
    mroLogger::instance()->attachConsole();
    mroPluginManager::instance()->initialize();

    auto reader = createProcess<vyrAbstractProcessDataFlowReader>("DepthCompressorProcessDataFlowReader");
    auto actorsXml = createProcess<vyrAbstractProcessXMLReaderWriter>("SimpleXMLReaderWriterProcessXMLReaderWriter");
    const bool recognising = args.size() <= 4;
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

    const QString actorsFile =
        args.size() > 4 ? QString::fromLocal8Bit(args[4]) : sample.filePath(QStringLiteral("mobiles.xml"));
    const QString log = out.filePath(QStringLiteral("events.xml"));
    // A run's own events, to show at the frames they stand at.
    DemoEventList::Log written = recognising ? DemoEventList::Log() : DemoEventList::readLog(log);
    ActorHistory history;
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
        for (const QSharedPointer<vyrDataActor>& actor : actorsXml->getActorList()) {
            if (!recognising)
                history.follow(*actor, stamp);
            actors.push_back(actor);
        }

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
        } else {
            frameEvents = standingAt(written.events, stamp);
        }

        view.setAcquisitionImage(sharedImage(images.last()));
        view.setAcquisitionDepth(sharedImage(images.first()));
        view.setActors(actors);
        view.setEvents(frameEvents);
        view.updateDisplay();
        timeline.setEvents(frameEvents, stamp);
        timeline.updateDisplay();
        if (frame % 150 == 0)
            snapshot(view, &timeline, out, frame, sceneFile.isEmpty() ? std::vector<std::string>() : truthPanel(truth, frame));
    }
    if (frame > 0) {
        std::vector<std::string> panel;
        if (!sceneFile.isEmpty())
            panel = truthPanel(truth, frame - 1);
        if (!walkingFolder.isEmpty()) {
            WalkingRunTable table;
            table.read(WalkingRunTable::latest(walkingFolder));
            const std::vector<std::string> walk = walkingPanel(WalkingComparison(scene, table, written.events));
            panel.insert(panel.end(), walk.begin(), walk.end());
        }
        snapshot(view, &timeline, out, frame - 1, panel);
    }

    std::list<QSharedPointer<vyrDataEvent>> recognised;
    if (events) {
        recognised = events->getAllFramesEvents();
        events.reset(); // closes the event log
        written = DemoEventList::readLog(log);
    }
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
