/*
 * Holds what replay programs do before their first frame and after their last one. At the start,
 * the toolkit is set up, the summary paths are built, and the inputs and outputs are checked; a
 * check that fails prints its reason and returns false, and refuseStart() turns that into exit
 * status 1. At the end, endRun() closes the outputs and gives a status, which replayStatus() then
 * combines with the number of frames replayed. The plug-ins that startToolkit() initialises are
 * uninitialised by either refuseStart() or endRun().
 */
#include "monitoring/ReplayRun.h"

#include "monitoring/HeapLayout.h"

#include "monitoring/DepthChain.h"
#include "vyrFrameLogFile.h"

#include "monitoring/DbStore.h"
#include "monitoring/EventStreaming.h"
#include "monitoring/EventSummary.h"
#include "monitoring/LostOutputs.h"
#include "monitoring/MonitoringConsole.h"
#include "monitoring/RunStop.h"
#include "monitoring/StampText.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessEventRecognition.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <iostream>

void startToolkit()
{
    // The handlers come first, so that a signal during the plug-in loading is kept as a request
    // instead of ending the program by its default action.
    RunStop::install();
    keepSmallBlocksTogether();
    mroLogger::instance()->setLevel(16);
    mroLogger::instance()->attachConsole();
    mroPluginManager::instance()->initialize();
}

bool startRunSummary(const std::string& cfg, const MonitoringSettings& settings, bool summariesMade,
                     RunSummaryPaths& paths)
{
    // The stamp must be taken before the page prefix, which is built from it.
    paths.runStamp = createStringFromCurrentTime();
    paths.templatePath = eventSummaryTemplatePath(cfg);
    paths.pagePrefix = eventSummaryPagePrefix(cfg, settings.pathEventSummary, paths.runStamp);
    return prepareSummaryFolder(summariesMade, eventSummaryFolder(cfg, settings.pathEventSummary));
}

bool setOutputRollOver(const MonitoringSettings& settings, DepthChain& chain)
{
    // The value is checked before either process is touched, so a refused setting leaves both with
    // the parameters they had.
    if (settings.outputFilesRollOver != "none" && settings.outputFilesRollOver != "day") {
        std::cerr << "OutputFilesRollOver is \"" << settings.outputFilesRollOver
                  << "\": it must be \"none\" or \"day\"" << std::endl;
        return false;
    }
    vyrFrameLogFile::RollOver rollOver;
    rollOver.daily = settings.outputFilesRollOver == "day";
    // Widened to 64 bits before multiplying: 4096 megabytes are 4294967296 bytes, one more than 32
    // bits can hold.
    rollOver.maxBytes = std::uint64_t(settings.outputFileMaxMegabytes) * 1024u * 1024u;
    rollOver.kept = unsigned(settings.outputFilesKept);
    for (vyrAbstractProcess* process : {static_cast<vyrAbstractProcess*>(chain.recognition.get()),
                                        static_cast<vyrAbstractProcess*>(chain.xml.get())}) {
        // A chain may run without one of the two processes; the other still gets its roll-over.
        if (!process)
            continue;
        // The process's present parameters are read, completed and given back, so its other
        // settings go back with the roll-over.
        QVariantMap parameters = process->getSpecificParameters();
        vyrFrameLogFile::setRollOverParameters(parameters, rollOver);
        process->setSpecificParameters(parameters);
    }
    return true;
}

bool checkOutputs(const MonitoringSettings& settings, DepthChain& chain, const std::string& mobileXml)
{
    // A failed check does not end the function: the later ones still run, so a single start names
    // every output that has to be put right.
    bool writable = setOutputRollOver(settings, chain);
    if (!mobileXml.empty() && !LostOutputs::checkWritable("mobile-object XML file", mobileXml))
        writable = false;
    if (settings.enableDbStorage != 0 && !openDbStore(settings))
        writable = false;
    return writable;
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
    // "runs/day_" gives the directory "runs/". A folder without any "/" gives an empty one, since
    // rfind's npos + 1 wraps to 0, and there is then nothing to make.
    if (!summariesMade || directory.empty())
        return true;
    // mkpath only tells success from failure. Clearing errno keeps an older error from being
    // printed as the reason; if it is still 0 afterwards, the line gives no reason.
    errno = 0;
    if (QDir().mkpath(QFile::decodeName(directory.c_str())))
        return LostOutputs::checkFolderWritable("run summaries' folder", directory);
    std::cerr << "The run summaries' folder " << directory << " cannot be made"
              << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) << std::endl;
    return false;
}

bool checkMobileXmlInput(const std::string& path)
{
    errno = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status;
    // Opening a directory read-only succeeds, so a path that names one is turned into EISDIR here.
    // The reason is kept in `error` before close() can change errno.
    int error = fd < 0 ? errno : (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode) ? EISDIR : 0);
    if (fd >= 0)
        ::close(fd);
    if (path.empty())
        error = ENOENT;
    if (error == 0)
        return true;
    std::cerr << "The mobile-object XML file to read (PathToReadXML1) " << path
              << " cannot be read: " << std::strerror(error) << std::endl;
    return false;
}

int endRun(const MonitoringSettings& settings, std::unique_ptr<vyrAbstractProcessEventRecognition>& recognition)
{
    // With streaming off nothing can be undelivered, which counts as streamed. The result is kept
    // for the exit status while the remaining steps go on.
    const bool streamed = !settings.enableEventStreaming || flushEventStreaming(settings);
    closeDbStore();
    if (recognition) {
        // The log is closed before its error is asked for, so that a failure in the closing itself
        // is reported too, and both come before the process is deleted below.
        recognition->closeEventLog();
        if (!recognition->outputError().empty())
            lostOutputs().lost(LostOutputs::EventLog, recognition->outputError());
    }
    recognition.reset();
    mroPluginManager::instance()->uninitialize();
    if (RunStop::requested())
        std::cerr << "The run was stopped by " << (RunStop::signal() == SIGINT ? "SIGINT" : "SIGTERM")
                  << ": the frame under way was finished and the outputs closed." << std::endl;
    lostOutputs().printReport();
    // A signal outranks undelivered lines: after SIGTERM (15) the inner status is 143 whether or
    // not the flush succeeded. The lost outputs have the last word on it.
    return lostOutputs().exitStatus(RunStop::exitStatus(streamed ? 0 : 1));
}

int replayStatus(int ended, std::size_t replayed, const std::string& source)
{
    // The line is printed even when the run already ended with a status of its own, which is then
    // returned: `ended` 143 with no frame gives 143, `ended` 0 with no frame gives 2.
    if (replayed == 0) {
        const std::string line = "No frame was replayed from " + source + ": nothing was recognised or measured.";
        std::cout << '\n' << line << std::endl;
        std::cerr << line << std::endl;
    }
    if (ended != 0)
        return ended;
    return replayed > 0 ? 0 : NoFrameReplayedStatus;
}
