#pragma once

#include "monitoring/MonitoringProfile.h"

#include <string>

// Program-wide settings of a monitoring program: its profile, given when the
// program starts, and the settings read once at start-up from
// "appParameters.txt" at the top of the configuration folder
// (retrieveApplicationParameters), handed to the storage, streaming,
// summary and display code that reads them. Each setting is named after its
// key; the initial values are the settings before the file is read.
struct MonitoringSettings
{
    MonitoringProfile profile;
    std::string patientIdentification = "SYSTEM";
    std::string dbHost;
    std::string dbUser;
    std::string dbPassword;
    std::string dbName;
    int dbConnectionPort = 0;
    int enableDbStorage = 0; // non-zero: every frame is stored
    bool enableEventStreaming = false;
    std::string eventStreamingUrl;
    std::string eventStreamingPort;
    bool enableAdjustOfPhysicalObjectsByPlanEquation = false;
    bool enableEventSummaryGeneration = false;
    int actorMinimumEventTimeForSummaryGeneration = 0;
    bool enableEventSummaryMerge = false;
    std::string pathEventSummary;
    std::string summaryGenerationTriggerEvent;
    std::string pathToReadXML1;
    std::string pathToStoreOutputs; // see runOutputFolder()
    bool showGUI = true;
    std::string listContextualZonesRemovedPlanComputation;
    std::string messageFormat = "NOPATIENTID";
    bool runFromXML1 = false;
    bool saveAllFrames = true;
    // The event log and the mobile-object file: a new file with each new
    // day of the frames ("day") or not ("none"), and whenever the next
    // frame would take the file beyond outputFileMaxMegabytes (0: no
    // limit); outputFilesKept earlier files kept beside the current one.
    std::string outputFilesRollOver = "none";
    int outputFileMaxMegabytes = 0;
    int outputFilesKept = 0;
};
