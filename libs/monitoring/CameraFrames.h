#pragma once

#include "CSynchronizer.h"
#include "vyrDataActor.h"
#include "vyrDataEvent.h"

#include <QSharedPointer>

#include <list>
#include <map>
#include <utility>
#include <vector>

#include <opencv2/core/types.hpp>

class QWidget;
class vyrAbstractProcessAcquisition;
class vyrViewEventTimeline;
class vyrViewRGBD;

// The frames of the camera programs.

// The frame line with `number`, then the camera's next frame. When the
// camera gives none: "waiting ..." and a wait of up to a minute for a key on
// the window, and false. Otherwise the images flipped as `flipCode` says,
// and true.
bool acquireCameraFrame(vyrAbstractProcessAcquisition& acquisition, unsigned int number, int flipCode,
                        const QWidget* window);

// The frame on the camera program's windows: the timeline gets the events
// up to the stamp; the view the acquired pictures, the actors, the events,
// and the ground plane and the feet when given.
void showCameraFrame(vyrViewEventTimeline& timeline, vyrViewRGBD& view, vyrAbstractProcessAcquisition& acquisition,
                     const std::list<QSharedPointer<const vyrDataActor>>& actors,
                     const std::list<QSharedPointer<vyrDataEvent>>& events, const CSynchronizer& stamp,
                     const std::vector<double>* groundPlane = nullptr,
                     const std::map<int, std::pair<cv::Point3f, cv::Point3f>>* feet = nullptr);
