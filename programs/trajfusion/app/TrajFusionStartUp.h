#pragma once

#include <QPointer>
#include <QThread>

#include <memory>
#include <string>

class DisplayWindow;
class MasterThread;
class Thread;

// The fusion program between its command line and its event loop: the
// display window, the master and one worker per camera, each of master and
// workers on a thread of its own, wired together. Camera 1 (the second
// recording) is the time reference. Ending stops the workers and the master
// and joins their threads.
class TrajFusionStartUp
{
public:
    struct Arguments
    {
        int startFrame = 0;           // reference index of the first frame processed
        std::string detectionFolder;  // holds the detection's "paramsNew.txt"
        std::string root;             // "initVideo1/", "initVideo2/" and "results/" under it
        std::string recordings[2];    // camera 0, camera 1
    };

    // The usage text.
    static void readme(int argc);
    // False when fewer than five arguments follow the program's name.
    static bool parse(int argc, char** argv, Arguments& arguments);

    TrajFusionStartUp();
    ~TrajFusionStartUp();
    TrajFusionStartUp(const TrajFusionStartUp&) = delete;
    TrajFusionStartUp& operator=(const TrajFusionStartUp&) = delete;

    // Builds and wires everything, ready to start. False, with a message,
    // when a process type cannot be created or the start frame is not a
    // frame of both recordings.
    bool build(const Arguments& arguments);
    // Starts worker 0, worker 1, then the master.
    void start();
    // Stops the workers and the master, wakes every wait and joins the
    // threads, then waits for the key-press work asked for. The window,
    // master and workers stay until destruction, so that the history can
    // still be matched. Safe to call more than once.
    void stop();

    DisplayWindow* window() const { return display.get(); }
    MasterThread* master() const { return masterObject.get(); }
    Thread* worker(int camera) const { return workers[camera].get(); }

private:
    std::unique_ptr<DisplayWindow> display;
    std::unique_ptr<MasterThread> masterObject;
    std::unique_ptr<Thread> workers[2];
    QPointer<QThread> masterThread;
    QPointer<QThread> workerThreads[2];
};
