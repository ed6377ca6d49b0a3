#include "monitoring/SampleConfiguration.h"

std::string sampleConfigurationFolder()
{
    return VYR_MONITORING_CONFIG_EXAMPLE;
}

std::string sampleConfigurationHint()
{
    return "A sample configuration folder (see its README.md): " + sampleConfigurationFolder() + "\n";
}
