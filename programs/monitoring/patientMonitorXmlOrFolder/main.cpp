// patientMonitorXmlOrFolder <configuration folder> <frame folder/> [first index]
//
// Runs event recognition over a folder of recorded frames. With the setting
// runFromXML1 on, each frame's actors are read back from the mobile-object
// XML file named by PathToReadXML1 (by the frame's number); otherwise people
// detection and tracking find them. Either way every frame's actors go to
// "xml1w.xml", the frame's rows to the database and the urgent events to the
// event receiver when those are switched on; the displays follow ShowGUI; the
// run summary is always kept.

#include "monitoring/ApplicationParameters.h"
#include "monitoring/DbStore.h"
#include "monitoring/DepthChain.h"
#include "monitoring/EventStreaming.h"
#include "monitoring/EventSummary.h"
#include "monitoring/FolderProgramStart.h"
#include "monitoring/FolderReplay.h"
#include "monitoring/FrameFolders.h"
#include "monitoring/MobileXmlLog.h"
#include "monitoring/MonitoringConsole.h"
#include "monitoring/MonitoringProfile.h"
#include "monitoring/MonitoringScene.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ProgramStart.h"
#include "monitoring/ReplayDisplays.h"
#include "monitoring/ReplayLoop.h"
#include "monitoring/ReplayRun.h"
#include "monitoring/StampText.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessXMLReaderWriter.h"
#include "vyrDataImage.h"

#include <QDateTime>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    FolderProgramStart program;
    if (!program.start(argc, argv, monitoringProfile::XmlOrFolder))
        return 0;
    const FolderReplayLine& line = program.line;
    const std::string& cfg = line.configDir;
    const std::string& frames = line.frames;
    MonitoringSettings& settings = program.settings(); // filled from "appParameters.txt" below

    MonitoringScene scene;
    scene.load(cfg, settings, nullptr, PlaneFit::None, ContextPathLine::None);
    retrieveApplicationParameters(cfg + "/appParameters.txt", settings);
    const bool fromXml = settings.runFromXML1;

    // The mode's processes, then event recognition and the XML writer; all
    // are checked before any is used.
    DepthChain chain;
    std::unique_ptr<vyrAbstractProcessXMLReaderWriter> reader;
    if (fromXml) {
        std::cout << "\nRunning reader\n";
        reader = createProcess<vyrAbstractProcessXMLReaderWriter>(DepthChain::XmlType);
    } else {
        std::cout << "\nRunning PDT\n";
        chain.createDetection();
        chain.createTracker();
    }
    chain.createRecognition();
    chain.createXml();
    const bool missing =
        fromXml ? reportMissingProcesses({{"XMLReader: ", reader.get()},
                                          {"EventRecognition: ", chain.recognition.get()},
                                          {"XMLReaderWriter: ", chain.xml.get()}})
                : reportMissingProcesses({{"Segmentation: ", chain.detection.get()},
                                          {"Tracking: ", chain.tracker.get()},
                                          {"EventRecognition: ", chain.recognition.get()},
                                          {"XMLReaderWriter: ", chain.xml.get()}});
    if (missing)
        return 1;
    if (!scene.accepted())
        return refuseStart();
    if (fromXml) {
        if (!checkMobileXmlInput(settings.pathToReadXML1))
            return refuseStart();
        reader->setInputXML(settings.pathToReadXML1);
        std::cout << "X:" << settings.pathToReadXML1;
    } else if (!chain.setUpDetection(cfg, &scene.calibration, &scene.context, 1) || !chain.setUpTracker(cfg)) {
        return refuseStart();
    }
    if (!chain.setUpRecognition(cfg))
        return refuseStart();

    std::cout << "\nKinect Images Path:" << frames;
    std::vector<std::string> entries;
    getFileList(frames, entries);
    const std::string xml1w = runOutputFolder(cfg, settings) + "xml1w.xml";
    chain.xml->setOutputXML(xml1w);
    MobileXmlLog xmlLog(chain.xml.get());

    ReplayDisplays displays;
    displays.showView(QStringLiteral("DescriptionBasedEventRecognition"));
    if (scene.contextRead)
        displays.view.setContextInfo(scene.context.getContext());
    displays.showTimeline();

    RunSummaryPaths summary;
    if (!startRunSummary(cfg, settings, true, summary) ||
        !checkOutputs(settings, chain, xml1w))
        return refuseStart();
    const QDateTime start = QDateTime::currentDateTime();

    std::size_t i = line.firstIndex;
    const FrameSource entriesRead =
        folderEntries(frames, entries, i, displays, [](std::size_t at) { printFolderFrameLine(at); });
    // The pictures are kept as read, before the chain works on them.
    cv::Mat shownDepth;
    const FrameSource source = [&](ChainFrame& frame) {
        if (!entriesRead(frame))
            return false;
        frame.shown = frame.colour.getImage().clone();
        shownDepth = frame.depth.getImage().clone();
        return true;
    };
    unsigned int counter = 0;
    // The actors from the XML file, or tracked under the tracker's stamp.
    ReplaySteps steps = {fromXml ? replayStep::readActors(*reader, chain, replayStep::ActorIdLines::None) : replayStep::track(chain),
                         replayStep::recogniseKept(chain),
                         replayStep::printCount(counter),
                         replayStep::writeXml(chain, xmlLog),
                         replayStep::store(chain, settings),
                         replayStep::escape(displays),
                         replayStep::count(counter),
                         replayStep::takeEvents(chain)};
    if (settings.enableEventStreaming)
        steps.push_back(replayStep::stream(settings));
    if (settings.showGUI)
        steps.push_back({nullptr, [&](ReplayFrame& r) {
                             displays.show(r.frame.shown, shownDepth, chain.constActors, r.events, r.tracked);
                             return true;
                         }});
    steps.insert(steps.end(), {replayStep::summarize(summary, settings), replayStep::printEventsToSummarize(),
                               replayStep::clear(chain)});
    runReplay(chain, displays, source, steps, fromXml ? ReplayDetection::None : ReplayDetection::InTurn);

    printChainComputation(start);
    xmlLog.close();
    summarizeRun(summary.templatePath, summary.pagePrefix, start, settings.profile.eventSummary);
    return endRun(settings, chain.recognition);
}
