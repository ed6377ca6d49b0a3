#pragma once

#include "FusionHistory.h"

#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <mutex>

class QThread;

// The work a key press starts, run on a thread of its own so that the
// window stays live meanwhile: the graphs of both cameras and the matching,
// each over a copy of the history filed so far. Requests come from any
// thread and return at once; those made while the work runs are gathered
// into one more run after it. What the work is doing is told as it goes.
class MatchingRunner : public QObject
{
    Q_OBJECT
public:
    using Snapshot = std::function<FusionHistory()>;

    explicit MatchingRunner(Snapshot snapshot, QObject* parent = nullptr);
    ~MatchingRunner() override;

    void requestGraphs();
    void requestMatching();
    // Returns once no work is running or asked for.
    void waitUntilIdle();
    // Stops the work at its next step and ends its thread; later requests
    // are ignored. Safe to call more than once.
    void stop();

signals:
    // What the work does now ("comparing trajectories 3 of 12", ...);
    // "done" or "stopped" when a run ends.
    void progress(QString step);
    // After each matching run, stopped or not.
    void matchingDone();

private:
    void request(bool& flag);
    void loop();
    void work(bool graphs, bool matching);

    Snapshot snapshot;
    QThread* thread = nullptr;
    std::mutex mutex;
    std::condition_variable wanted;
    std::condition_variable idle;
    bool busy = false;
    bool graphsWanted = false;
    bool matchingWanted = false;
    bool stopping = false;
};
