/*
 * Turns the command line into a running fusion program. `parse` fills the arguments, `build`
 * creates the window, the master and two workers and connects them, `start` sets the threads going
 * and `stop` ends and joins them. The workers are configured on the calling thread before they are
 * moved to their own. Frames and drawings then reach the window through the master's signals,
 * while the window's key presses go back to the master. `stop` also cleans up after a `build` that
 * returned false halfway, since it checks each pointer before using it.
 */
#include "TrajFusionStartUp.h"

#include "monitoring/DepthChain.h"
#include "DisplayWindow.h"
#include "MasterThread.h"
#include "Thread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>

#include <cstdlib>

void TrajFusionStartUp::readme(int)
{
    qDebug().noquote() << "\nUsage: "
                       << "trajfusion <start frame> <detection parameter folder> <root folder/> "
                          "<recording of camera 0> <recording of camera 1 (reference)>";
    qDebug().noquote() << "\nPath to configuration file: "
                       << "<detection parameter folder>/paramsNew.txt; <root folder>/initVideo1/ and "
                          "initVideo2/ hold each camera's vyr_context.xml and paramTracking.txt";
    // The root ends in a slash because the context folder is the root joined directly to
    // "initVideo1/" or "initVideo2/".
    qDebug().noquote() << "\nExample: "
                       << "trajfusion 0 cfg/depthSegmentation/ run/ run/cam0/frames run/cam1/frames";
    qDebug().noquote() << "\nGenerate a graph with the command: dot -Tps graph.dot -o graph.ps";
}

bool TrajFusionStartUp::parse(int argc, char** argv, Arguments& arguments)
{
    // Six entries are the program's name and its five arguments; further ones are ignored.
    if (argc < 6)
        return false;
    // Text that does not begin with a number gives 0, and "12abc" gives 12. The range is checked
    // later, in `build`, against the recordings' lengths.
    arguments.startFrame = static_cast<int>(std::strtol(argv[1], nullptr, 10));
    arguments.detectionFolder = argv[2];
    arguments.root = argv[3];
    arguments.recordings[0] = argv[4];
    arguments.recordings[1] = argv[5];
    return true;
}

// Defined here rather than in the header, where the types held by the `unique_ptr` members are
// only declared; creating and destroying those members needs the complete types.
TrajFusionStartUp::TrajFusionStartUp() = default;

// The members then go workers first, master next, window last.
TrajFusionStartUp::~TrajFusionStartUp()
{
    stop();
}

bool TrajFusionStartUp::build(const Arguments& arguments)
{
    display = std::make_unique<DisplayWindow>();
    masterThread = new QThread;
    masterObject = std::make_unique<MasterThread>(2, nullptr);
    masterObject->setRootPath(arguments.root);
    masterObject->moveToThread(masterThread);

    // The master registers the types its queued signals carry.
    MasterThread* m = masterObject.get();
    DisplayWindow* w = display.get();
    QObject::connect(masterThread, &QThread::started, m, &MasterThread::run);
    // The QThread object belongs to the thread that called `build`, so a `finished` emitted on the
    // master's thread has its quit queued there and needs that event loop. `stop` calls quit
    // itself and does not depend on this.
    QObject::connect(m, &MasterThread::finished, masterThread, &QThread::quit);
    // A thread object is deleted once its thread has really ended.
    QObject::connect(masterThread, &QThread::finished, masterThread, &QObject::deleteLater);
    // The master lives on another thread than the window, so signals it emits from there are
    // queued and the drawing happens on the window's thread, as widgets require.
    QObject::connect(m, &MasterThread::setImage, w, &DisplayWindow::showImage);
    QObject::connect(m, &MasterThread::setLine, w, &DisplayWindow::showLine);
    QObject::connect(m, &MasterThread::setThinLine, w, &DisplayWindow::showThinLine);
    QObject::connect(m, &MasterThread::setRectangle, w, &DisplayWindow::showRectangle);
    QObject::connect(m, &MasterThread::setText, w, &DisplayWindow::showText);
    // Direct connections run these slots on the window's thread instead of queueing them for the
    // master's. They run in the order connected: graphs, then matching, then plots.
    QObject::connect(w, &DisplayWindow::keyPressed, m, &MasterThread::computeGraphs, Qt::DirectConnection);
    QObject::connect(w, &DisplayWindow::keyPressed, m, &MasterThread::performOfflineMatching,
                     Qt::DirectConnection);
    QObject::connect(w, &DisplayWindow::keyPressed, m, &MasterThread::gnuPlot, Qt::DirectConnection);
    QObject::connect(&m->keyPressWork(), &MatchingRunner::progress, w, &DisplayWindow::showProgress);

    int frameCounts[2] = {0, 0};
    double rates[2] = {0.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        workerThreads[i] = new QThread;
        // No parent is given, because an object with a parent cannot be moved to another thread.
        workers[i] = std::make_unique<Thread>(m, nullptr);
        Thread* worker = workers[i].get();
        // The order of these calls matters: the camera index selects the context folder, which
        // `initTracking` and `setXmlFile` use, and the recording path and start frame must be set
        // before `loadVideo` and `getVideoFunction`.
        worker->setCameraIndex(i);
        worker->setVideoPath(arguments.recordings[i]);
        worker->setStartFrame(arguments.startFrame);
        worker->setContextPath(arguments.root);
        if (!worker->initSegmentation(arguments.detectionFolder)) {
            qDebug().noquote() << "ERROR: no loaded plug-in provides the process" << DepthChain::DetectionType;
            return false;
        }
        if (!worker->initTracking()) {
            qDebug().noquote() << "ERROR: no loaded plug-in provides the process" << DepthChain::TrackerType;
            return false;
        }
        const std::string refused = worker->configurationError();
        if (!refused.empty()) {
            qDebug().noquote() << "Refused:" << QString::fromStdString(refused);
            return false;
        }
        worker->setXmlFile();
        frameCounts[i] = worker->loadVideo(arguments.recordings[1]);
        // Both recordings must contain the start frame: with 100 and 80 frames, 79 is accepted and
        // 80 is refused at the second worker.
        if (arguments.startFrame < 0 || arguments.startFrame >= frameCounts[i]) {
            qDebug().noquote() << "ERROR: the start frame" << arguments.startFrame
                               << "is not a frame of the recording"
                               << QString::fromStdString(arguments.recordings[i]) << "(" << frameCounts[i]
                               << "frames )";
            return false;
        }
        rates[i] = worker->getVideoFunction();

        // `started` is emitted on the new thread, where the worker now lives, so `run` executes
        // there.
        worker->moveToThread(workerThreads[i]);
        QObject::connect(workerThreads[i], &QThread::started, worker, &Thread::run);
        // Direct, so that the master is told at once on the emitting thread, without waiting for
        // its event loop.
        QObject::connect(worker, &Thread::finished, m, &MasterThread::killMaster, Qt::DirectConnection);
        QObject::connect(worker, &Thread::finished, workerThreads[i], &QThread::quit);
        QObject::connect(workerThreads[i], &QThread::finished, workerThreads[i], &QObject::deleteLater);
        // Only worker 1 gets a connection here: when the reference camera finishes, camera 0 is
        // ended too.
        for (int earlier = 0; earlier < i; ++earlier)
            QObject::connect(worker, &Thread::finished, workers[earlier].get(), &Thread::killMe,
                             Qt::DirectConnection);
    }

    // A second pass is needed because the reference's rate is known only after both workers have
    // loaded. With 0.015 frames per millisecond against 0.03, camera 0 gets 0.5; the reference
    // gets 1.
    for (int i = 0; i < 2; ++i) {
        // Without a measurable rate on either side the cameras are taken
        // to run at the same rate.
        double ratio = rates[i] / rates[1];
        // Written as a negation so that a NaN rate is caught as well. The quotient of two zero
        // rates is NaN, and it is replaced before use.
        if (!(rates[i] > 0.0 && rates[1] > 0.0)) {
            qDebug().noquote() << "ERROR: the frame rates cannot be compared; thread" << i
                               << "keeps the reference's rate";
            ratio = 1.0;
        }
        qDebug() << "delta of thread " << i << ": " << ratio;
        workers[i]->setDelta(ratio);
        // Both workers get the reference's frame count as their limit, not their own.
        workers[i]->setFrameLimit(frameCounts[1]);
    }
    return true;
}

void TrajFusionStartUp::start()
{
    for (const QPointer<QThread>& thread : workerThreads)
        if (thread)
            thread->start(QThread::InheritPriority);
    if (masterThread)
        masterThread->start(QThread::InheritPriority);
}

void TrajFusionStartUp::stop()
{
    // Both workers and the master are told to end before any thread is joined; otherwise the first
    // join could wait for a worker held up at the master.
    for (const auto& worker : workers)
        if (worker)
            worker->stop();
    if (masterObject)
        masterObject->killMaster();
    // Waiting on a thread that was never started returns at once. Deleting the thread clears the
    // QPointer, so a second `stop` skips it, and drops a `deleteLater` still pending.
    const auto join = [](QPointer<QThread>& thread) {
        if (!thread)
            return;
        thread->quit();
        thread->wait();
        delete thread.data();
    };
    for (QPointer<QThread>& thread : workerThreads)
        join(thread);
    join(masterThread);
    // A matching asked for is finished: its report and plots are what the
    // key press was for.
    if (masterObject)
        masterObject->waitForKeyPressWork();
    // A quit that a worker asked for while stopping concerned this run:
    // it must not end a later event loop.
    if (QCoreApplication::instance())
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}
