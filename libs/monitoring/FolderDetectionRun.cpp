/*
 * Prepares a detection run over a folder of frames: it loads the scene, sets up the chain from it,
 * lists the frames, directs the XML output and opens the displays before starting the summary.
 */
#include "monitoring/FolderDetectionRun.h"

#include "monitoring/ApplicationParameters.h"
#include "monitoring/DepthChain.h"
#include "monitoring/FrameFolders.h"
#include "monitoring/MonitoringScene.h"

#include <iostream>

bool FolderDetectionRun::open(const FolderReplayLine& line, DepthChain& chain, MonitoringSettings& settings,
                              PlaneFit plane, FeetSetUp feet)
{
    scene.load(line.configDir, settings, nullptr, plane, ContextPathLine::Printed);
    if (!setUpChain(chain, line.configDir, scene, 1, feet))
        return false;

    std::cout << "\nKinect Images Path:" << line.frames;
    getFileList(line.frames, entries);
    // Comes before runOutputFolder, which is given the same settings.
    retrieveApplicationParameters(line.configDir + "/appParameters.txt", settings);
    const std::string xml1 = runOutputFolder(line.configDir, settings) + "xml1.xml";
    chain.xml->setOutputXML(xml1);
    xmlLog.reset(new MobileXmlLog(chain.xml.get()));

    displays.reset(new ReplayDisplays);
    displays->showView(QStringLiteral("DescriptionBasedEventRecognition"));
    scene.showIn(displays->view);
    displays->showTimeline();

    // The outputs are checked only if the summary started; either failure makes open return false
    // with the displays already created.
    return startRunSummary(line.configDir, settings, true, summary) &&
           checkOutputs(settings, chain, xml1);
}
