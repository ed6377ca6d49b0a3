#pragma once

#include <string>

// The sample configuration folder of the monitoring programs
// (programs/monitoring/config-example/ of the source tree): every file the
// programs read, with settings that work on the generated sample scenes.
std::string sampleConfigurationFolder();

// The line a program prints after its usage text: where the sample
// configuration folder is.
std::string sampleConfigurationHint();
