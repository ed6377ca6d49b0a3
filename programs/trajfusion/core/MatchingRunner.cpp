/*
 * Runs the graphs and the matching on one worker thread, started by the first request. A request
 * only sets a flag under the mutex; loop sleeps until a flag or the stop is set, takes both flags
 * together and works on a fresh snapshot with the mutex released. A stop is final.
 */
#include "MatchingRunner.h"

#include "OfflineMatching.h"

#include <QThread>

MatchingRunner::MatchingRunner(Snapshot snapshotOfHistory, QObject* parent)
    : QObject(parent), snapshot(std::move(snapshotOfHistory))
{
}

MatchingRunner::~MatchingRunner()
{
    stop();
}

void MatchingRunner::requestGraphs()
{
    request(graphsWanted);
}

void MatchingRunner::requestMatching()
{
    request(matchingWanted);
}

void MatchingRunner::request(bool& flag)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping)
        return;
    flag = true;
    if (!thread) {
        thread = QThread::create([this] { loop(); });
        thread->start();
    }
    wanted.notify_one();
}

void MatchingRunner::waitUntilIdle()
{
    std::unique_lock<std::mutex> lock(mutex);
    // A null thread also ends the wait: nothing was asked for yet, or stop has taken the pointer,
    // perhaps with a step still running.
    idle.wait(lock, [this] { return !thread || (!busy && !graphsWanted && !matchingWanted); });
}

void MatchingRunner::stop()
{
    QThread* running = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        running = thread;
        thread = nullptr;
        wanted.notify_one();
        idle.notify_all();
    }
    // Joined with the mutex free, because loop and the progress callback need it to see the stop.
    if (running) {
        running->wait();
        delete running;
    }
}

void MatchingRunner::loop()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
        wanted.wait(lock, [this] { return stopping || graphsWanted || matchingWanted; });
        if (stopping)
            return;
        const bool graphs = graphsWanted;
        const bool matching = matchingWanted;
        // Cleared before the work starts, so that a request made during it sets its flag again and
        // brings one more run.
        graphsWanted = matchingWanted = false;
        busy = true;
        lock.unlock();
        work(graphs, matching);
        lock.lock();
        busy = false;
        idle.notify_all();
    }
}

void MatchingRunner::work(bool graphs, bool matching)
{
    FusionHistory history = snapshot();
    const OfflineMatching::Progress told = [this](const QString& step) {
        emit progress(step);
        std::lock_guard<std::mutex> lock(mutex);
        return !stopping;
    };
    if (graphs)
        OfflineMatching::computeGraphs(history, told);
    if (matching) {
        OfflineMatching::performOfflineMatching(history, nullptr, nullptr, told);
        emit matchingDone();
    }
    bool stopped = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped = stopping;
    }
    emit progress(stopped ? QStringLiteral("stopped") : QStringLiteral("done"));
}
