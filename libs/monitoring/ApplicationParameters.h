#pragma once

#include "monitoring/MonitoringForm.h"
#include "monitoring/MonitoringSettings.h"

#include <climits>
#include <string>
#include <vector>

// One key of "appParameters.txt": how it is read, which forms read it, the
// line printed when it is missing or unusable and the setting it fills. The
// table lists the keys in the order in which the reader reads them.
struct ApplicationParameter
{
    enum Kind
    {
        Text,    // a text node; anything else reads as empty
        Integer, // an integer node; a real is rounded, other nodes read as INT_MAX
        Flag     // read as an integer; non-zero switches the setting on
    };
    // What happens to the setting after the message of a missing, empty or
    // zero value.
    enum Fallback
    {
        KeepDefault, // the setting keeps its value
        SetDefault,  // the setting is set to its default again
        SetOff       // a flag is switched off, an integer set to 0
    };
    // Forms that read the key.
    enum : unsigned
    {
        InA = 1u,
        InB = 2u,
        InR = 4u,
        InX = 8u,
        InAll = InA | InB | InR | InX
    };

    const char* key;
    Kind kind;
    unsigned forms;
    const char* messageAR; // nullptr: nothing printed
    const char* messageBX;
    Fallback fallback;
    std::string MonitoringSettings::*text; // the one setting of the key's kind
    int MonitoringSettings::*integer;
    bool MonitoringSettings::*flag;
    const char* textDefault;
    int integerDefault; // also the default of a flag (0 or 1)
    int minimum;        // integers: values outside [minimum, maximum] are refused
    int maximum;
    bool zeroIsValue;   // a flag whose 0 switches the setting off without a message
    const char* acceptedMessage; // printed, then 1 and a line break, when a flag is on
};

// The keys of every form, in reading order.
const std::vector<ApplicationParameter>& applicationParameterTable();

// Every setting back to its default (the state before the reader runs).
void resetApplicationParameters(MonitoringSettings& settings);

// Reads the file at path into the settings, in the form of the program (its
// profile's form unless another is given). Prints a line
// break and the path first. True when the file could be opened; keys that
// are missing or unusable leave their settings as the table says.
bool retrieveApplicationParameters(const std::string& path, MonitoringSettings& settings);
bool retrieveApplicationParameters(const std::string& path, MonitoringForm form, MonitoringSettings& settings);

// The folder, ending with "/", of the files a run writes beside its
// configuration (the mobile-object file, the run's walking table): the
// setting PathToStoreOutputs, a relative one taken in the configuration
// folder cfg, made when missing; without it, the configuration's
// "DescriptionBasedEventRecognition/" folder.
std::string runOutputFolder(const std::string& cfg, const MonitoringSettings& settings);

// Reads cfg + "/depthDataFlowWriter/parameters.txt": the buffer size after
// the word "construct_buffer_size" (1 to 10000) and the camera type after
// "construct_camera_type" (0 kinect, 1 asus). A value out of its range, or
// not a number, is refused with a line naming the word and the value; the
// caller's value stays. A missing file prints a warning with the values in
// force. Both waits for Enter return at once when standard input is not a
// terminal.
void getDepthWriterPluginParameters(const std::string& cfg, int& bufferSize, int& cameraType);
