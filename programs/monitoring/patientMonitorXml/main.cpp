// patientMonitorXml: the actors of an earlier run, read back from the
// mobile-object XML file named by "PathToReadXML1", go frame by frame through
// event recognition. The folder of recorded frames gives each frame's stamp
// (whose frame number selects the XML frame) and the pictures of the RGB-D
// view. The run summary is always kept; nothing is stored, streamed or
// written besides it.
//
//   patientMonitorXml <configuration folder> <frame folder/> [first index]

#include "monitoring/ApplicationParameters.h"
#include "monitoring/DepthChain.h"
#include "monitoring/EventSummary.h"
#include "monitoring/FolderProgramStart.h"
#include "monitoring/FolderReplay.h"
#include "monitoring/FrameFolders.h"
#include "monitoring/MonitoringConsole.h"
#include "monitoring/MonitoringForm.h"
#include "monitoring/MonitoringProfile.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ProgramStart.h"
#include "monitoring/ReplayDisplays.h"
#include "monitoring/ReplayLoop.h"
#include "monitoring/ReplayRun.h"
#include "monitoring/StampText.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessEventRecognition.h"
#include "vyrAbstractProcessXMLReaderWriter.h"
#include "vyrDataActor.h"
#include "vyrDataContext.h"
#include "vyrDataEvent.h"
#include "vyrDataImage.h"

#include <QDateTime>

#include <iostream>
#include <list>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    FolderProgramStart program;
    if (!program.start(argc, argv, monitoringProfile::Xml, ConfigurationLine::Open))
        return 0;
    const FolderReplayLine& line = program.line;
    const std::string& cfg = line.configDir;
    const std::string& frames = line.frames;
    MonitoringSettings& settings = program.settings(); // filled from "appParameters.txt" below

    auto reader = createProcess<vyrAbstractProcessXMLReaderWriter>(DepthChain::XmlType);
    DepthChain chain;
    chain.createRecognition();
    if (reportMissingProcesses({{"XMLReader: ", reader.get()}, {"EventRecognition: ", chain.recognition.get()}}))
        return 1;

    vyrDataContext context;
    const bool contextRead =
        context.read(QString::fromStdString(cfg + "/DescriptionBasedEventRecognition/vyr_context.xml"));
    if (!contextRead)
        std::cout << "ERROR reading the VyrContext XML file.Check the filename!" << std::endl;

    if (!chain.setUpRecognition(cfg))
        return refuseStart();

    std::cout << "\nKinect Images Path:" << frames;
    std::vector<std::string> entries;
    getFileList(frames, entries);
    retrieveApplicationParameters(cfg + "/appParameters.txt", settings);
    if (!checkMobileXmlInput(settings.pathToReadXML1) || !setOutputRollOver(settings, chain))
        return refuseStart();

    ReplayDisplays displays;
    displays.showView(QStringLiteral("DescriptionBasedEventRecognition_FromXML"));
    if (contextRead)
        displays.view.setContextInfo(context.getContext());
    displays.showTimeline();

    RunSummaryPaths summary;
    if (!startRunSummary(cfg, settings, true, summary))
        return refuseStart();
    reader->setInputXML(settings.pathToReadXML1);
    const QDateTime start = QDateTime::currentDateTime();

    // Every entry's frame line carries the count of frames recognised so far.
    unsigned int counter = 0;
    std::size_t i = line.firstIndex;
    const FrameSource source =
        folderEntries(frames, entries, i, displays, [&counter](std::size_t) { printFolderFrameLine(counter); });
    const ReplaySteps steps = {replayStep::readActors(*reader, chain, replayStep::ActorIdLines::Printed),
                               replayStep::recogniseKept(chain),
                               replayStep::escape(displays),
                               replayStep::count(counter),
                               replayStep::takeEvents(chain),
                               replayStep::display(displays, chain, replayStep::Picture::Colour),
                               replayStep::summarize(summary, settings),
                               replayStep::printEventsToSummarize()};
    runReplay(chain, displays, source, steps, ReplayDetection::None);

    printChainComputation(start);
    summarizeRun(summary.templatePath, summary.pagePrefix, start, settings.profile.eventSummary);
    return endRun(settings, chain.recognition);
}
