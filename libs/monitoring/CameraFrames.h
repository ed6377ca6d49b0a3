#pragma once

#include "monitoring/FrameRecorder.h"
#include "monitoring/ProgramStart.h"
#include "monitoring/ReplayLoop.h"
#include "monitoring/ReplayStep.h"
#include "CSynchronizer.h"
#include "vyrDataActor.h"
#include "vyrDataEvent.h"

#include <QSharedPointer>
#include <QString>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core/types.hpp>

class DepthChain;
class MinuteLog;
class QWidget;
class ReplayDisplays;
class vyrAbstractProcessAcquisition;
class vyrViewEventTimeline;
class vyrViewRGBD;

// The frames of the camera programs.

// The frame line with `number`, then the camera's next frame. When the
// camera gives none: "waiting ... for a frame from the camera (none
// grabbed): trying again after a key or 60 s" and a wait of up to a minute
// for a key on the window, and false. Otherwise the images flipped as `flipCode` says,
// and true.
bool acquireCameraFrame(vyrAbstractProcessAcquisition& acquisition, unsigned int number, int flipCode,
                        const QWidget* window);

// The start of a camera program after the program's own (ProgramStart):
// the RGB-D view ("Halvo") and the event timeline shown, the camera's
// acquisition created, the chain's processes created and checked after it
// (createChain, with the feet detection as `feet` says), then the line
// `announcement` (when given) and the camera's stream on `device`. Null when
// a process is missing (reported).
std::unique_ptr<vyrAbstractProcessAcquisition> startCamera(ReplayDisplays& displays, DepthChain& chain, ChainFeet feet,
                                                           const QString& device,
                                                           const char* announcement = nullptr);

// With a recording file, the recorder of the camera program writing it
// (FrameRecorder::createWriter, in the program's form); none without. False
// when the writer's process is missing (reported as "DataFlowWriter: ").
bool openRecording(std::unique_ptr<FrameRecorder>& recorder, const std::string& cfg, const std::string& file,
                   bool depthOnly, const FrameRecorder::Form& form);

// The camera's frames for the replay loop (runReplay): the frame line with
// `number` and the camera's next frame (acquireCameraFrame, on the RGB-D
// view's window), tried again while the camera gives none and the displays
// are open. The frame's stamp and images are the acquisition's.
FrameSource cameraFrames(vyrAbstractProcessAcquisition& acquisition, const unsigned int& number, int flipCode,
                         ReplayDisplays& displays);

namespace replayStep
{
// The frame on the camera program's windows (ReplayDisplays::showImages) under the
// tracker's stamp; with the ground plane and the frame's feet when the
// plane is given.
ReplayStep showCamera(ReplayDisplays& displays, vyrAbstractProcessAcquisition& acquisition, DepthChain& chain,
                      const std::vector<double>* groundPlane = nullptr);
// The frame's stamp to the minute log.
ReplayStep logMinute(MinuteLog& log);
// The camera's pictures to the recording (FrameRecorder::record, every
// frame when `everyFrame`) under the frame's stamp.
ReplayStep record(FrameRecorder& recorder, vyrAbstractProcessAcquisition& acquisition, DepthChain& chain,
                  bool everyFrame);
// Ends the run when Esc is pressed within the frame's key wait of 33 ms on
// the RGB-D view's window.
ReplayStep cameraEscape(ReplayDisplays& displays);
} // namespace replayStep
