#pragma once

#include <string>

// The sample configuration folder of the monitoring programs: every file the
// programs read, with settings that work on the generated sample scenes.
// Installed with the programs, in share/vyr/config-example/ of the installed
// tree (the build tree holds it at the same place): the folder is named
// from the running program's own place (its bin/ folder, or the tests'
// folder beside it), never from the machine it was built on.
std::string sampleConfigurationFolder();

// The line a program prints after its usage text: where the sample
// configuration folder is.
std::string sampleConfigurationHint();
