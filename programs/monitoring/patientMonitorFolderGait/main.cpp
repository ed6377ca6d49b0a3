// patientMonitorFolderGait <configuration folder> <frame folder/> [first index]
//
// Runs a folder of recorded frames through people detection, tracking, the
// feet detection and event recognition, with the walking test: every
// frame's actors go to the mobile-object XML file, the frame's rows to the
// database and the urgent events to the event receiver when those are
// switched on; the run summary is always kept; the walking tables and the
// result message come at the end of the run.

#include "ApplicationParameters.h"
#include "DbStore.h"
#include "DepthChain.h"
#include "EventStreaming.h"
#include "EventSummary.h"
#include "FolderReplay.h"
#include "FrameFolders.h"
#include "MobileXmlLog.h"
#include "MonitoringConsole.h"
#include "MonitoringScene.h"
#include "ProcessCreation.h"
#include "ReplayDisplays.h"
#include "ReplayRun.h"
#include "SampleConfiguration.h"
#include "StampText.h"
#include "StartIndex.h"
#include "WalkingMeasures.h"
#include "WalkingRecords.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrDataImage.h"

#include <QApplication>
#include <QDateTime>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace
{

// The cumulative walking table of the frame-folder program, beside the
// working folder; not the replay programs' table.
const char* const CumulativeWalkingTable = "TotalWalkingInfo.csv";

} // namespace

int main(int argc, char** argv)
{
    std::size_t firstIndex = 0;
    if (argc < 3 || (argc > 3 && !parseStartIndex(argv[3], firstIndex))) {
        std::cout << FolderReplayUsage << sampleConfigurationHint();
        return 0;
    }
    g_monitoringForm = MonitoringForm::FormB;
    g_walkingResultForm = WalkingResultForm::Joined;
    selectEventSummaryForms("patientMonitorFolderGait");
    const std::string cfg = argv[1];
    const std::string frames = argv[2];
    std::cout << "\nParameter files Common Path: " << cfg << std::endl;

    QApplication application(argc, argv);
    startToolkit();

    // The acquisition, data-flow reader and ground detection that this
    // program used to create are never called, so they are not created.
    DepthChain chain;
    chain.createProcesses();
    chain.createFeet();
    if (reportMissingProcesses({{"Segmentation: ", chain.detection.get()},
                                {"Tracking: ", chain.tracker.get()},
                                {"EventRecognition: ", chain.recognition.get()},
                                {"XMLReaderWriter: ", chain.xml.get()},
                                {"FeetDetection: ", chain.feet.get()}}))
        return 1;

    // The settings are read later: no zone is left out of the plane fit.
    MonitoringScene scene;
    scene.load(cfg, nullptr, true, true);
    chain.setUpFeet(cfg);
    const bool configured = chain.setUpDetection(cfg, &scene.calibration, &scene.context, 1) &&
                            chain.setUpTracker(cfg) && chain.setUpRecognition(cfg);
    if (!configured)
        return refuseStart();

    std::cout << "\nKinect Images Path:" << frames;
    std::vector<std::string> entries;
    getFileList(frames, entries);
    chain.xml->setOutputXML(cfg + "/DescriptionBasedEventRecognition/xml1.xml");
    MobileXmlLog xmlLog(chain.xml.get());
    retrieveApplicationParameters(cfg + "/appParameters.txt");

    ReplayDisplays displays;
    displays.showView(QStringLiteral("DescriptionBasedEventRecognition"));
    scene.showIn(displays.view);
    displays.showTimeline();

    const std::string runStamp = createStringFromCurrentTime();
    const std::string templatePath = eventSummaryTemplatePath(cfg);
    const std::string summaryPath = eventSummaryPagePrefix(cfg, l_PathEventSummary, runStamp);
    if (!prepareSummaryFolder(true, eventSummaryFolder(cfg, l_PathEventSummary)))
        return refuseStart();
    const QDateTime start = QDateTime::currentDateTime();
    openWalkingTables(cfg + "/", runStamp, CumulativeWalkingTable);

    vyrDataImage depth;
    vyrDataImage colour;
    CSynchronizer stamp;
    std::map<int, std::pair<cv::Point3f, cv::Point3f>> feetPositions;
    for (std::size_t i = firstIndex; i < entries.size(); ++i) {
        if (!displays.open())
            break;
        if (!getImages(frames, entries[i], depth, colour, stamp))
            continue;
        const cv::Mat shownColour = colour.getImage().clone();

        chain.detect(stamp, colour, depth);
        chain.track(colour);
        std::cout << "Number of Actors:" << chain.actors.size() << std::endl;
        recordWalkingCentroids(chain.actors, stamp);

        feetPositions = chain.locateFeet(chain.detection->getSynchronizer(), scene.groundPlane, std::nullopt);
        recordWalkingFeet(feetPositions, stamp);

        chain.recognise();
        const CSynchronizer tracked = chain.tracker->getSynchronizer();
        printFolderFrameLine(i);
        xmlLog.write(chain.constActors, tracked);
        chain.storeFrame(tracked);
        const std::list<QSharedPointer<vyrDataEvent>> events = chain.takeEvents();
        manageWalkingTest(events);
        if (enableEventStreaming)
            manageEventStreaming(events);
        if (g_showGUI)
            displays.show(shownColour, depth.getImage(), chain.constActors, events, stamp, &scene.groundPlane,
                          &feetPositions);
        if (displays.escapePressed())
            break;
        manageEventSummary(events, templatePath, summaryPath, g_SummaryGenerationTriggerEvent);
        printEventsToSummarize();
        chain.clearFrame();
        feetPositions.clear();
    }

    xmlLog.close();
    printChainComputation(start);
    summarizeRun(templatePath, summaryPath, start);
    walkAnalysis();
    return endRun(chain.recognition);
}
