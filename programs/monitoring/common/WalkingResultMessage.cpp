/*
 * Builds the text lines that report one or two analysed walks and sends them over TCP.
 * eventsToBeSent makes five lines per walk from the event text and the global measures, or from
 * constants in the FixedValues form. sendWalkAnalysis joins such lines into one message. The form
 * and the globals must be set before the lines are built.
 */
#include "WalkingResultMessage.h"

#include "ApplicationParameters.h"
#include "WalkingMeasures.h"

#include <TcpClient.h>

#include <cstdio>
#include <exception>
#include <iostream>

WalkingResultForm g_walkingResultForm = WalkingResultForm::Named;

namespace
{

// Changes the first match only; text without the pattern comes back unchanged.
std::string replaceFirst(std::string text, const std::string& pattern, const std::string& replacement)
{
    const std::size_t at = text.find(pattern);
    if (at != std::string::npos)
        text.replace(at, pattern.size(), replacement);
    return text;
}

std::string sixDecimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

// The five lines of one walk: its event line, then one line per measure.
void appendGroup(std::vector<std::string>& lines, const std::string& walk, const std::string& marker,
                 const std::vector<std::string>& values)
{
    // Both tables follow the order of measuredValues: speed, distance, steps, stride. Changing one
    // order alone would put values under the wrong names.
    static const char* const named[] = {"WALKING_SPEED", "TOTAL_DISTANCE_WALKED", "NUMBER_OF_STEPS",
                                        "STRIDE_LENGTH"};
    static const char* const compact[] = {"WALKINGSPEED", "TOTALDISTANCEWALKED", "NUMBEROFSTEPS", "STRIDELENGTH"};
    const char* const* names = g_walkingResultForm == WalkingResultForm::Compact ? compact : named;

    // The marker takes the place of the full event name, and each measure name then takes the
    // place of the marker. A text "a,SINGLE_TASK" with speed 1.5 gives "a,WALKING_SPEED,1.500000"
    // after the patient identification.
    const std::string text = replaceFirst(walk, kFullWalkingEvent, marker);
    lines.push_back(g_PatientIdentification + "," + text);
    const std::string pattern = text + ",";
    // values must hold at least four entries, as the index is not checked.
    for (int i = 0; i < 4; ++i)
        lines.push_back(g_PatientIdentification + "," + replaceFirst(pattern, marker, names[i]) + values[i]);
}

std::vector<std::string> measuredValues(double speed, double distance, int steps, double stride)
{
    return {sixDecimals(speed), sixDecimals(distance), std::to_string(steps), sixDecimals(stride)};
}

void printLines(const std::vector<std::string>& lines, std::size_t from)
{
    for (std::size_t i = from; i < lines.size(); ++i)
        std::cout << lines[i] << std::endl;
}

} // namespace

// One walk gives five lines and two give ten. In the measured forms, no walk or more than two give
// an empty result and both "can not be detected" messages.
std::vector<std::string> eventsToBeSent(std::vector<std::string> walks)
{
    std::cout << "\n ========================================================================== \n" << std::endl;
    std::cout << "\n v.size() == " << walks.size() << std::endl;
    std::vector<std::string> lines;
    if (g_walkingResultForm == WalkingResultForm::FixedValues)
    {
        // The test harness always hands two walks.
        if (walks.size() >= 2)
        {
            appendGroup(lines, walks[0], "SINGLE_TASK", {"1.154191", "5.918694", "10", "1.296888"});
            appendGroup(lines, walks[1], "DUAL_TASK", {"0.575523", "5.902566", "15", "1.141173"});
            printLines(lines, 0);
        }
    }
    else if (walks.size() == 2 || walks.size() == 1)
    {
        // Position decides the task: the first walk is paired with the ST globals, the second with
        // the DT ones.
        appendGroup(lines, walks[0], "SINGLE_TASK",
                    measuredValues(globalSpeedST, globalDistanceST, globalNumberOfStepsST, globalAvgStrideST));
        if (walks.size() == 2)
            appendGroup(lines, walks[1], "DUAL_TASK",
                        measuredValues(globalSpeedDT, globalDistanceDT, globalNumberOfStepsDT, globalAvgStrideDT));
        printLines(lines, 0);
        if (walks.size() == 1)
            std::cout << "\nDUAL_TASK can not be detected." << std::endl;
    }
    else
    {
        std::cout << "\nSINGLE_TASK can not be detected." << std::endl;
        std::cout << "\nDUAL_TASK can not be detected." << std::endl;
    }
    std::cout << "\n ==========================================================================" << std::endl;
    return lines;
}

// Every line ends with a newline, the last one too. Without lines no connection is made.
void sendWalkAnalysis(std::vector<std::string> lines)
{
    std::string message;
    for (const std::string& line : lines)
        message += line + "\n";
    if (message.empty())
        return;
    std::cout << "Events being sent: \n" << message << std::endl;
    sendWalkingResultMessage(message, EventStreamingSocketConnectionURL, EventStreamingSocketConnectionPort);
}

// Standard exceptions are printed and go no further, so a failed connection does not end the run.
// The caller gets no sign of it.
void sendWalkingResultMessage(std::string message, std::string host, std::string port)
{
    try
    {
        TcpClient client(host, port);
        client.init();
        client.setMessage(message);
        client.runClient();
    }
    catch (const std::exception& e)
    {
        std::cerr << "Communication Exception: " << e.what() << "\n";
    }
}
