/*
 * Opens a recorded run in one pass whose steps build on each other: settings, view and scene,
 * chain, reader, then outputs. A false from the chain or from the final checks ends it, and what
 * was opened until then stays in the members.
 */
#include "monitoring/RecordingRun.h"

#include "monitoring/ApplicationParameters.h"
#include "monitoring/DepthChain.h"
#include "monitoring/ReplayCommandLine.h"
#include "mroLogger.h"
#include "vyrAbstractProcessDataFlowReader.h"

#include <iostream>

bool RecordingRun::open(const ReplayCommandLine& line, vyrAbstractProcessDataFlowReader& reader, DepthChain& chain,
                        MonitoringSettings& settings, PlaneFit plane, std::size_t planeFitMinimum, FeetSetUp feet,
                        const std::function<void()>& afterOptions)
{
    const std::string& cfg = line.configDir;
    retrieveApplicationParameters(cfg + "/appParameters.txt", settings);
    displays = std::make_unique<ReplayDisplays>();
    displays->showView(QStringLiteral("DescriptionBasedEventRecognition"));
    // The scene is given the address of the view that displays owns, so displays has to exist
    // first.
    scene.load(cfg, settings, &displays->view, plane, ContextPathLine::Printed);
    if (!setUpChain(chain, cfg, scene, planeFitMinimum, feet))
        return false;

    std::cout << "\nCompressed Images Path:" << line.recordingDir << std::endl;
    reader.setDir(QString::fromStdString(line.recordingDir));
    // The line's window and colour switch are already on the reader when afterOptions runs, so the
    // callback can still override them.
    line.applyTo(reader);
    if (afterOptions)
        afterOptions();
    mroLogger::instance()->write(0, QStringLiteral("\n the directory\"") + reader.getDir() + QStringLiteral("\""));

    const std::string xml1 = runOutputFolder(cfg, settings) + "xml1.xml";
    chain.xml->setOutputXML(xml1);
    xmlLog = std::make_unique<MobileXmlLog>(chain.xml.get());
    displays->showTimeline();
    // The && runs checkOutputs only after the summary's paths were accepted.
    return startRunSummary(cfg, settings, settings.enableEventSummaryGeneration, summary) &&
           checkOutputs(settings, chain, xml1);
}
