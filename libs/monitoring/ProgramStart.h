#pragma once

#include "monitoring/MonitoringProfile.h"
#include "monitoring/MonitoringSettings.h"
#include "monitoring/ProcessCreation.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>

class DepthChain;
class MonitoringScene;
class QApplication;

// How a program names its configuration folder when it starts.
enum class ConfigurationLine
{
    Ended,   // "\nParameter files Common Path: " + folder, then a line end
    Open,    // the same line without its end
    Settings // no line: "appParameters.txt" of the folder is read instead
};

// Whether a program asks for windows.
enum class WindowUse
{
    ShowGuiSetting, // as "ShowGUI" of the folder's "appParameters.txt" says (1 when absent)
    Always          // the camera programs, whose loop ends with their window
};

// The start every monitoring program shares, in this order: its settings
// value carrying its profile, the configuration folder named (or its
// settings read), the Qt application, the toolkit (startToolkit). The
// application lives as long as this value.
//
// The Qt platform, unless QT_QPA_PLATFORM chooses it: a program that asks
// for no window runs on the display when there is one and on the offscreen
// platform otherwise (neither DISPLAY nor WAYLAND_DISPLAY set, or a display
// that cannot be reached). A program that asks for windows where none can
// be opened says so in one line on the standard error stream and ends with
// status 1.
class ProgramStart
{
public:
    ProgramStart(int& argc, char** argv, const MonitoringProfile& profile, const std::string& cfg,
                 ConfigurationLine line = ConfigurationLine::Ended, WindowUse windows = WindowUse::ShowGuiSetting);
    ~ProgramStart();
    ProgramStart(const ProgramStart&) = delete;
    ProgramStart& operator=(const ProgramStart&) = delete;

    MonitoringSettings settings;

private:
    std::unique_ptr<QApplication> m_application;
};

// Whether the frame chain has a feet detection.
enum class ChainFeet
{
    None,
    Detected
};

// Creates the frame chain's people detection, tracker, event recognition
// and XML writer, and the feet detection with ChainFeet::Detected, then
// checks them after the program's own processes (`own`, checked first) with
// reportMissingProcesses. True when every one is there; otherwise the
// missing ones are logged and the plug-ins uninitialised.
bool createChain(DepthChain& chain, ChainFeet feet, std::initializer_list<RequiredProcess> own = {});

// Where the feet detection is set up among the chain's set-up.
enum class FeetSetUp
{
    None,
    First,                   // before the people detection
    AfterDetectionParameters // between the detection's parameter file and its calibration
};

// Sets the chain up from the configuration folder `cfg`: the people
// detection's parameters, then its calibration with the scene's
// calibration and context (the ground plane fitted from `planeFitMinimum`
// context elements on), the tracker and the event recognition; the feet
// detection where `feet` says. False as soon as a process refused its
// configuration.
bool setUpChain(DepthChain& chain, const std::string& cfg, MonitoringScene& scene, std::size_t planeFitMinimum,
                FeetSetUp feet = FeetSetUp::None);
