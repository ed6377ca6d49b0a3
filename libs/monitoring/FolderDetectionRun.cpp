#include "monitoring/FolderDetectionRun.h"

#include "monitoring/ApplicationParameters.h"
#include "monitoring/DepthChain.h"
#include "monitoring/FrameFolders.h"
#include "monitoring/MonitoringScene.h"

#include <iostream>

bool FolderDetectionRun::open(const FolderReplayLine& line, DepthChain& chain, const MonitoringScene& scene,
                              MonitoringSettings& settings)
{
    std::cout << "\nKinect Images Path:" << line.frames;
    getFileList(line.frames, entries);
    chain.xml->setOutputXML(line.configDir + "/DescriptionBasedEventRecognition/xml1.xml");
    xmlLog.reset(new MobileXmlLog(chain.xml.get()));
    retrieveApplicationParameters(line.configDir + "/appParameters.txt", settings);

    displays.reset(new ReplayDisplays);
    displays->showView(QStringLiteral("DescriptionBasedEventRecognition"));
    scene.showIn(displays->view);
    displays->showTimeline();

    return startRunSummary(line.configDir, settings, true, summary) &&
           checkOutputs(settings, chain, line.configDir + "/DescriptionBasedEventRecognition/xml1.xml");
}
