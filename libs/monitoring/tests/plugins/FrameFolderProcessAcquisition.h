#pragma once

#include <chrono>

#include "vyrAbstractProcessAcquisition.h"

#include <string>
#include <vector>

// A camera for the tests of the live programs, registered under the camera
// acquisition's type name "opencvProcessAcquisition": it serves the frames of
// a recorded frame folder (the folder named by VYR_TEST_CAMERA_FOLDER, "view"
// sub-folders in name order) with their recorded stamps, the folder's number
// as the frame number. Setting a stream prints "test camera: " and the
// stream's device. After the last frame it closes the application's windows,
// as a user ends a live run, and delivers no more frames. With
// VYR_TEST_CAMERA_IDLE_MS it first gives nothing for that many milliseconds
// from its first grab, as a camera that is not ready, and then prints
// "test camera: " and the number of grabs that gave nothing.
class FrameFolderProcessAcquisition : public vyrAbstractProcessAcquisition
{
    Q_OBJECT
public:
    FrameFolderProcessAcquisition();

    static bool registered();

    void setStream(QSharedPointer<vyrAbstractDataStream>& stream) override;
    bool acquire() override;

private:
    std::string m_root;
    std::vector<std::string> m_views;
    std::size_t m_next = 0;
    bool m_listed = false;
    std::chrono::steady_clock::time_point m_readyAt;
    bool m_idle = false;
    long m_idleGrabs = 0;
};
