/*
 * Connects a live depth camera to the replay loop. A program first has its windows opened and its
 * processes created and checked, then optionally a recorder, and hands the loop a frame source
 * plus steps that show, log and record each frame or end the run. The source and the steps are
 * lambdas holding references to the acquisition, displays, chain, log and recorder, so these must
 * outlive the loop.
 */
#include "monitoring/CameraFrames.h"

#include "monitoring/AcquisitionFlip.h"
#include "monitoring/DepthChain.h"
#include "monitoring/FrameRecorder.h"
#include "monitoring/KeyWait.h"
#include "monitoring/MinuteLog.h"
#include "monitoring/MonitoringConsole.h"
#include "monitoring/ProcessCreation.h"
#include "monitoring/ProgramStart.h"
#include "monitoring/ReplayDisplays.h"
#include "vyrAbstractDataStream.h"
#include "vyrAbstractProcessAcquisition.h"
#include "vyrLog.h"
#include "vyrViewEventTimeline.h"
#include "vyrViewRGBD.h"

#include <iostream>

bool acquireCameraFrame(vyrAbstractProcessAcquisition& acquisition, unsigned int number, int flipCode,
                        const QWidget* window)
{
    printFrameLine(number);
    VYR_LOG(1) << "Image getting acquired.";
    if (!acquisition.acquire()) {
        std::cout << "waiting ... for a frame from the camera (none grabbed): trying again after a key or 60 s"
                  << std::endl;
        // The key itself is ignored: it only cuts the wait short, and the caller decides whether
        // to try again.
        waitKey(60000, window);
        return false;
    }
    flipAcquisitionImages(acquisition, flipCode);
    return true;
}

std::unique_ptr<vyrAbstractProcessAcquisition> startCamera(ReplayDisplays& displays, DepthChain& chain, ChainFeet feet,
                                                           const QString& device, const char* announcement)
{
    displays.showView(QStringLiteral("Halvo"));
    displays.showTimeline();
    auto acquisition = createProcess<vyrAbstractProcessAcquisition>("opencvProcessAcquisition");
    // The acquisition goes through the same check as the chain's processes, so it must pass before
    // the stream is set on it below. On failure the windows are already showing.
    if (!createChain(chain, feet, {{"Acquisition: ", acquisition.get()}}))
        return nullptr;
    if (announcement)
        std::cout << announcement << std::endl;
    QSharedPointer<vyrAbstractDataStream> stream(new vyrAbstractDataStream);
    stream->device(device);
    acquisition->setStream(stream);
    return acquisition;
}

bool openRecording(std::unique_ptr<FrameRecorder>& recorder, const std::string& cfg, const std::string& file,
                   bool depthOnly, const FrameRecorder::Form& form)
{
    // True here does not mean that a recorder exists: with an empty file name the pointer is left
    // as it was, so callers test it before recording.
    if (file.empty())
        return true;
    auto writer = FrameRecorder::createWriter(cfg, file, depthOnly);
    if (reportMissingProcesses({{"DataFlowWriter: ", writer.get()}}))
        return false;
    recorder = std::make_unique<FrameRecorder>(std::move(writer), form);
    return true;
}

FrameSource cameraFrames(vyrAbstractProcessAcquisition& acquisition, const unsigned int& number, int flipCode,
                         ReplayDisplays& displays)
{
    // The counter is captured by reference, so each call sees the number the caller has reached by
    // then; a copy would freeze it at its first value.
    return [&acquisition, &number, flipCode, &displays](ChainFrame& frame) {
        // The displays are tested only after a failed grab. Each retry prints the frame line again
        // with the same number, since nothing here advances it.
        while (!acquireCameraFrame(acquisition, number, flipCode, displays.view.widget()))
            if (!displays.open())
                return false;
        frame.stamp = acquisition.getSynchronizer();
        frame.colour = *acquisition.getImage();
        frame.depth = *acquisition.getDepth();
        frame.index = number;
        return true;
    };
}

namespace replayStep
{

ReplayStep showCamera(ReplayDisplays& displays, vyrAbstractProcessAcquisition& acquisition, DepthChain& chain,
                      const std::vector<double>* groundPlane)
{
    // The plane is kept as a pointer and read at every frame, so it must live as long as the step.
    return {nullptr, [&displays, &acquisition, &chain, groundPlane](ReplayFrame& r) {
                displays.showImages(acquisition.getImage(), acquisition.getDepth(), chain.constActors, r.events,
                                    r.tracked, groundPlane, groundPlane ? &r.feet : nullptr);
                return true;
            }};
}

ReplayStep logMinute(MinuteLog& log)
{
    return {nullptr, [&log](ReplayFrame& r) {
                log.log(r.frame.stamp);
                return true;
            }};
}

ReplayStep record(FrameRecorder& recorder, vyrAbstractProcessAcquisition& acquisition, DepthChain& chain,
                  bool everyFrame)
{
    return {nullptr, [&recorder, &acquisition, &chain, everyFrame](ReplayFrame& r) {
                // The recorder is also told whether the chain currently holds an actor, next to
                // the everyFrame choice.
                recorder.record(!chain.constActors.empty(), everyFrame, acquisition.getDepth(), acquisition.getImage(),
                                r.frame.stamp);
                return true;
            }};
}

ReplayStep cameraEscape(ReplayDisplays& displays)
{
    // Only the low byte of the key code is compared, so bits set above it do not hide Esc (27). If
    // the wait gives -1 for no key, the mask makes it 255 and the run goes on.
    return {nullptr, [&displays](ReplayFrame&) { return (waitKey(33, displays.view.widget()) & 0xff) != 27; }};
}

} // namespace replayStep
