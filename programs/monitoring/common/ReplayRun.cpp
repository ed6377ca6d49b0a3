/*
 * Start, summary and shutdown steps of a replay run, with startToolkit before the processing and
 * endRun after it.
 */
#include "ReplayRun.h"

#include "ApplicationParameters.h"
#include "DbStore.h"
#include "EventStreaming.h"
#include "EventSummary.h"
#include "MonitoringConsole.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessEventRecognition.h"

#include <iostream>

void startToolkit()
{
    mroLogger::instance()->setLevel(16);
    mroLogger::instance()->attachConsole();
    mroPluginManager::instance()->initialize();
}

void summarizeRun(const std::string& templatePath, const std::string& summaryPath, const QDateTime& start)
{
    std::cout << "\n Summary computation:";
    mergeAndSummarizeRemainingEvents(templatePath, summaryPath);
    printStartEndLine(start);
}

// Streamed events are flushed and the store closed first. The recognition object is then destroyed
// while the plugin manager is still initialised; the caller's pointer is null afterwards.
int endRun(std::unique_ptr<vyrAbstractProcessEventRecognition>& recognition)
{
    if (enableEventStreaming)
        flushEventStreaming();
    closeDbStore();
    recognition.reset();
    mroPluginManager::instance()->uninitialize();
    return 0;
}
