// Sends the walking-test result message of two fixed complete walks (a
// single-task and a dual-task walk, with fixed measures) to the event
// receiver named in the configuration's "appParameters.txt".

#include "monitoring/ApplicationParameters.h"
#include "monitoring/EventStreaming.h"
#include "monitoring/MonitoringProfile.h"
#include "monitoring/ReplayCommandLine.h"
#include "monitoring/SampleConfiguration.h"
#include "ProgramHelp.h"

#include <mroPluginManager.h>

#include <iostream>
#include <string>
#include <vector>

namespace
{

void walkAnalysis(const MonitoringSettings& settings)
{
    const std::vector<std::string> walks = {
        "25,1,FULL_Walking,2014-9-24T15:44:5.75,2014-9-24T15:44:15.264",
        "52,1,FULL_Walking,2014-9-24T15:44:23.107,2014-9-24T15:44:33.363",
    };
    sendWalkAnalysis(settings, eventsToBeSent(settings, walks));
}

} // namespace

int main(int argc, char** argv)
{
    exitOnHelp(argc, argv,
               "usage: gaitAnalysisTest <configuration folder>\n"
               "Measures the walking test from the records of an earlier run and sends the result message\n"
               "as the configuration's appParameters.txt says.\n" +
                   sampleConfigurationHint());
    if (argc < 2)
    {
        std::cout << ReplayUsage;
        return 0;
    }
    MonitoringSettings settings;
    settings.profile = monitoringProfile::GaitAnalysisTest;
    const std::string configDir = argv[1];
    std::cout << "\nParameter files Common Path: " << configDir;
    retrieveApplicationParameters(configDir + "/appParameters.txt", settings);
    walkAnalysis(settings);
    // The result message goes out on the streaming's own thread; a message
    // that could not be delivered ends the program with status 1.
    const bool delivered = flushEventStreaming(settings);
    mroPluginManager::instance()->uninitialize();
    return delivered ? 0 : 1;
}
