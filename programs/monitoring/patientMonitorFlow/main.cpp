// patientMonitorFlow <configuration folder> <recording folder>
//                    [-start stamp] [-stop stamp] [-debug] [-no_rgb_recorded]
//
// Replays a compressed RGB-D recording between a start and a stop stamp
// through people detection, tracking and event recognition: every frame's
// actors go to the mobile-object XML file, the frame's rows to the database
// and the urgent events to the event receiver when those are switched on,
// the displays follow ShowGUI and the run summary its own switch. With
// "-debug" every step of the frame loop is traced.

#include "ApplicationParameters.h"
#include "DataFlowReplay.h"
#include "DbStore.h"
#include "DepthChain.h"
#include "EventStreaming.h"
#include "EventSummary.h"
#include "MobileXmlLog.h"
#include "MonitoringConsole.h"
#include "MonitoringScene.h"
#include "ProcessCreation.h"
#include "ReplayCommandLine.h"
#include "ReplayDisplays.h"
#include "ReplayRun.h"
#include "SampleConfiguration.h"
#include "StampText.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessDataFlowReader.h"
#include "vyrConsoleWait.h"
#include "vyrDataImage.h"

#include <QApplication>
#include <QDateTime>

#include <iostream>
#include <memory>

namespace
{

bool debugTrace = false;

void trace(const char* step)
{
    if (debugTrace)
        std::cout << step << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    ReplayCommandLine line;
    if (!line.parseOptions(argc, argv)) {
        std::cout << "You are expected to provide the path to the configuration files and to the RGB-D Images as "
                     "parameters.(An third but optional parameter is the starting time in terms of image "
                     "timestamp)\n"
                  << sampleConfigurationHint();
        return 0;
    }
    g_monitoringForm = MonitoringForm::FormA;
    selectEventSummaryForms("patientMonitorFlow");
    const std::string cfg = line.configDir;
    std::cout << "\nParameter files Common Path: " << cfg << std::endl;

    QApplication application(argc, argv);
    startToolkit();
    // The compression library's pauses (the stop reached, read errors) wait
    // for a user at a terminal, never for a pipe.
    vyrConsoleWait::setEnabled(true);

    auto reader = createProcess<vyrAbstractProcessDataFlowReader>("DepthCompressorProcessDataFlowReader");
    DepthChain chain;
    chain.createProcesses();
    if (reportMissingProcesses({{"DataFlowReader: ", reader.get()},
                                {"Segmentation: ", chain.detection.get()},
                                {"Tracking: ", chain.tracker.get()},
                                {"EventRecognition: ", chain.recognition.get()},
                                {"XMLReaderWriter: ", chain.xml.get()}}))
        return 1;

    retrieveApplicationParameters(cfg + "/appParameters.txt");
    ReplayDisplays displays;
    displays.showView(QStringLiteral("DescriptionBasedEventRecognition"));
    MonitoringScene scene;
    scene.load(cfg, &displays.view, false, true);

    // This program fits the detection's plane only from two elements on.
    const bool configured = chain.setUpDetection(cfg, &scene.calibration, &scene.context, 2) &&
                            chain.setUpTracker(cfg) && chain.setUpRecognition(cfg);
    if (!configured)
        return refuseStart();

    std::cout << "\nCompressed Images Path:" << line.recordingDir << std::endl;
    reader->setDir(QString::fromStdString(line.recordingDir));
    line.applyTo(*reader);
    debugTrace = line.debug;
    if (!line.startGiven) {
        std::cout << "\n !!! WARNING !!! -start timestamp not found, we will start scanning from an old time (add "
                     "-stop timestamp to stop scanning) - PRESS to continue"
                  << std::endl;
        vyrConsoleWait::waitForEnter(vyrConsoleWait::Pause::Program);
    }
    mroLogger::instance()->write(0, QStringLiteral("\n the directory\"") + reader->getDir() + QStringLiteral("\""));

    chain.xml->setOutputXML(cfg + "/DescriptionBasedEventRecognition/xml1.xml");
    MobileXmlLog xmlLog(chain.xml.get());
    displays.showTimeline();

    const std::string runStamp = createStringFromCurrentTime();
    const std::string templatePath = eventSummaryTemplatePath(cfg);
    const std::string summaryPath = eventSummaryPagePrefix(cfg, l_PathEventSummary, runStamp);
    if (!prepareSummaryFolder(l_EnableEventSummaryGeneration, eventSummaryFolder(cfg, l_PathEventSummary)))
        return refuseStart();
    const QDateTime start = QDateTime::currentDateTime();
    trace("reader - start loop");

    DataFlowReplay replay(*reader);
    replay.trace = line.debug;
    unsigned int counter = 1;
    vyrDataImage colour;
    vyrDataImage depth;
    while (displays.open()) {
        const DataFlowReplay::Step step = replay.next();
        if (step == DataFlowReplay::End)
            break;
        if (step == DataFlowReplay::BeforeStart)
            continue;
        colour.setImage(replay.colour());
        depth.setImage(replay.depth());

        trace("reader - synch");
        CSynchronizer stamp = replay.stamp();
        stamp.setFrameNumber(counter);
        trace("reader - segm");
        chain.detect(stamp, colour, depth);
        trace("reader - PO");
        trace("reader - f2f");
        trace("reader - actors");
        chain.track(colour);
        trace("reader - event set actors");
        trace("reader - event set synch");
        trace("reader - event exe");
        chain.recognise();
        const CSynchronizer tracked = chain.tracker->getSynchronizer();

        trace("reader - print");
        printFrameLine(counter);
        trace("reader - xml");
        xmlLog.write(chain.constActors, tracked);
        if (enableDbStorage != 0) {
            trace("reader - storage");
            chain.storeFrame(tracked);
        }
        trace("reader - listm events");
        const std::list<QSharedPointer<vyrDataEvent>> events = chain.takeEvents();
        if (enableEventStreaming) {
            trace("reader - streaming");
            manageEventStreaming(events);
        }
        if (g_showGUI) {
            trace("reader - gui");
            displays.show(replay.colour(), replay.depth(), chain.constActors, events, stamp);
        }
        trace("reader - done");
        if (displays.escapePressed())
            break;
        ++counter;
        if (l_EnableEventSummaryGeneration) {
            trace("reader - summary");
            manageEventSummary(events, templatePath, summaryPath, g_SummaryGenerationTriggerEvent);
        }
        trace("reader - clear");
        chain.clearFrame();
    }

    xmlLog.close();
    printChainComputation(start);
    if (l_EnableEventSummaryGeneration)
        summarizeRun(templatePath, summaryPath, start);
    return endRun(chain.recognition);
}
