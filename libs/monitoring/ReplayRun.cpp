#include "monitoring/ReplayRun.h"

#include "monitoring/HeapLayout.h"

#include "monitoring/DbStore.h"
#include "monitoring/EventStreaming.h"
#include "monitoring/EventSummary.h"
#include "monitoring/MonitoringConsole.h"
#include "monitoring/StampText.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessEventRecognition.h"

#include <QDir>
#include <QFile>

#include <iostream>

void startToolkit()
{
    keepSmallBlocksTogether();
    mroLogger::instance()->setLevel(16);
    mroLogger::instance()->attachConsole();
    mroPluginManager::instance()->initialize();
}

bool startRunSummary(const std::string& cfg, const MonitoringSettings& settings, bool summariesMade,
                     RunSummaryPaths& paths)
{
    paths.runStamp = createStringFromCurrentTime();
    paths.templatePath = eventSummaryTemplatePath(cfg);
    paths.pagePrefix = eventSummaryPagePrefix(cfg, settings.pathEventSummary, paths.runStamp);
    return prepareSummaryFolder(summariesMade, eventSummaryFolder(cfg, settings.pathEventSummary));
}

void summarizeRun(const std::string& templatePath, const std::string& summaryPath, const QDateTime& start,
                  const EventSummaryForms& forms)
{
    std::cout << "\n Summary computation:";
    mergeAndSummarizeRemainingEvents(templatePath, summaryPath, forms);
    printStartEndLine(start);
}

int refuseStart()
{
    std::cerr << "The configuration was refused: the program ends." << std::endl;
    mroPluginManager::instance()->uninitialize();
    return 1;
}

bool prepareSummaryFolder(bool summariesMade, const std::string& folder)
{
    // A folder setting that does not end in "/" is a prefix of the page
    // names: its directory part is the folder.
    const std::string directory = folder.substr(0, folder.rfind('/') + 1);
    if (!summariesMade || directory.empty() ||
        QDir().mkpath(QFile::decodeName(directory.c_str())))
        return true;
    std::cerr << "The run summaries' folder " << directory << " cannot be made" << std::endl;
    return false;
}

int endRun(const MonitoringSettings& settings, std::unique_ptr<vyrAbstractProcessEventRecognition>& recognition)
{
    const bool streamed = !settings.enableEventStreaming || flushEventStreaming(settings);
    closeDbStore();
    recognition.reset();
    mroPluginManager::instance()->uninitialize();
    return streamed ? 0 : 1;
}
