#pragma once

#include <string>
#include <vector>

// The walking-test result message: for each complete walk, its event line
// and one line per measure (speed, distance, steps, stride length), sent to
// the event receiver as one message at the end of a run.

// How the lines name the measures and where their values come from.
enum class WalkingResultForm
{
    Named,       // WALKING_SPEED ... with the measured results
    Compact,     // WALKINGSPEED ... with the measured results
    FixedValues, // WALKING_SPEED ... with fixed test values, always both walks
};

// The form of this program; Named until the program sets another.
extern WalkingResultForm g_walkingResultForm;

// The result lines of the complete-walk texts (single task first).
std::vector<std::string> eventsToBeSent(std::vector<std::string> walks);
// Joins the lines into one message, prints it and sends it to the event
// receiver of the settings; nothing happens without lines.
void sendWalkAnalysis(std::vector<std::string> lines);
// Sends one message over a connection of its own; a failure is printed as
// "Communication Exception: " and its text on standard error.
void sendWalkingResultMessage(std::string message, std::string host, std::string port);
