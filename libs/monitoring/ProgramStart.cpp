#include "monitoring/ProgramStart.h"

#include "monitoring/ApplicationParameters.h"
#include "monitoring/DepthChain.h"
#include "monitoring/MonitoringScene.h"
#include "monitoring/ReplayRun.h"

#include <QApplication>

#include <iostream>
#include <vector>

namespace {

MonitoringSettings startingSettings(const MonitoringProfile& profile, const std::string& cfg, ConfigurationLine line)
{
    MonitoringSettings settings;
    settings.profile = profile;
    if (line == ConfigurationLine::Settings) {
        retrieveApplicationParameters(cfg + "/appParameters.txt", settings);
        return settings;
    }
    std::cout << "\nParameter files Common Path: " << cfg;
    if (line == ConfigurationLine::Ended)
        std::cout << std::endl;
    return settings;
}

} // namespace

ProgramStart::ProgramStart(int& argc, char** argv, const MonitoringProfile& profile, const std::string& cfg,
                           ConfigurationLine line)
    : settings(startingSettings(profile, cfg, line)), m_application(std::make_unique<QApplication>(argc, argv))
{
    startToolkit();
}

ProgramStart::~ProgramStart() = default;

bool createChain(DepthChain& chain, ChainFeet feet, std::initializer_list<RequiredProcess> own)
{
    chain.createProcesses();
    if (feet == ChainFeet::Detected)
        chain.createFeet();
    std::vector<RequiredProcess> required(own);
    required.insert(required.end(), {{"Segmentation: ", chain.detection.get()},
                                     {"Tracking: ", chain.tracker.get()},
                                     {"EventRecognition: ", chain.recognition.get()},
                                     {"XMLReaderWriter: ", chain.xml.get()}});
    if (feet == ChainFeet::Detected)
        required.push_back({"FeetDetection: ", chain.feet.get()});
    return !reportMissingProcesses(required);
}

bool setUpChain(DepthChain& chain, const std::string& cfg, MonitoringScene& scene, std::size_t planeFitMinimum,
                FeetSetUp feet)
{
    if (feet == FeetSetUp::First)
        chain.setUpFeet(cfg);
    if (!chain.setUpDetectionParameters(cfg))
        return false;
    if (feet == FeetSetUp::AfterDetectionParameters)
        chain.setUpFeet(cfg);
    chain.setUpDetectionCalibration(&scene.calibration, &scene.context, planeFitMinimum);
    return chain.setUpTracker(cfg) && chain.setUpRecognition(cfg);
}
