#include "monitoring/ProgramStart.h"

#include "monitoring/ApplicationParameters.h"
#include "monitoring/DepthChain.h"
#include "monitoring/MonitoringScene.h"
#include "monitoring/ReplayRun.h"

#include "vyrStorageNodes.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>

#include <opencv2/core.hpp>

#include <cstdlib>
#include <exception>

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

// "ShowGUI" of the folder's application parameters, read without a word on
// the console (the settings are read, and printed, later); 1 when the file
// or the key is missing, as for the settings.
bool showGuiSetting(const std::string& cfg)
{
    try {
        cv::FileStorage storage;
        const QString path = QFile::decodeName((cfg + "/appParameters.txt").c_str());
        if (!QFile::exists(path) || vyrStorageNodes::open(storage, path) != vyrStorageNodes::OpenResult::Opened)
            return true;
        const cv::FileNode node = vyrStorageNodes::child(storage.root(), "ShowGUI");
        return node.empty() || !node.isInt() || static_cast<int>(node) != 0;
    } catch (const std::exception&) {
        return true;
    }
}

const char* const NoDisplay = "No display to open the program's windows on";

// Chooses the Qt platform before the application is made (see ProgramStart);
// true when the choice falls back to the offscreen platform.
bool choosePlatform(bool windowsAsked)
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return false;
    const bool display = !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (windowsAsked && !display) {
        std::cerr << NoDisplay << " (DISPLAY and WAYLAND_DISPLAY are unset): the program ends." << std::endl;
        std::exit(1);
    }
    // A display that cannot be reached gives the offscreen platform, which
    // the program refuses when it asks for windows.
    qputenv("QT_QPA_PLATFORM", display ? "xcb;offscreen" : "offscreen");
    return true;
}

} // namespace

ProgramStart::ProgramStart(int& argc, char** argv, const MonitoringProfile& profile, const std::string& cfg,
                           ConfigurationLine line, WindowUse windows)
    : settings(startingSettings(profile, cfg, line))
{
    const bool windowsAsked = windows == WindowUse::Always || showGuiSetting(cfg);
    const bool chosen = choosePlatform(windowsAsked);
    m_application = std::make_unique<QApplication>(argc, argv);
    if (chosen && windowsAsked && QGuiApplication::platformName() == QLatin1String("offscreen")) {
        std::cerr << NoDisplay << " (the display " << qgetenv("DISPLAY").toStdString()
                  << " cannot be reached): the program ends." << std::endl;
        std::exit(1);
    }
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
    // A room whose file was refused comes first: it is the first cause.
    if (!scene.accepted())
        return false;
    if (feet == FeetSetUp::First)
        chain.setUpFeet(cfg);
    if (!chain.setUpDetectionParameters(cfg))
        return false;
    if (feet == FeetSetUp::AfterDetectionParameters)
        chain.setUpFeet(cfg);
    chain.setUpDetectionCalibration(&scene.calibration, &scene.context, planeFitMinimum);
    // The detection refuses a ground plane fitted that is not finite.
    return DepthChain::configurationAccepted(*chain.detection) && chain.setUpTracker(cfg) &&
           chain.setUpRecognition(cfg);
}
