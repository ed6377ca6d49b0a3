#pragma once

#include "ContextElement.h"
#include "CSynchronizer.h"
#include "vyrDataActor.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrDataPhysicalObject.h"

#include <QSharedPointer>

#include <opencv2/core.hpp>

#include <list>
#include <map>

// Drawing of the evaluation and example programs on a frame's 8-bit BGR
// colour image, in place, projecting camera-frame points (metres) with their
// own fixed pinhole projection. Functions that exist in several forms under
// one name are kept apart by the nested namespace of the program family that
// draws with them. Actors are coloured by the 14-entry colour table
// (initVectorColor) at their identifier modulo 14.
namespace examples {

// column = (int)(594 X / Z + 339), row = (int)(591 Y / Z + 242), in single
// precision, truncated toward zero. Callers pass points in front of the
// camera (Z > 0).
void convertWorld2ImageFixed(cv::Point3_<float> point, cv::Point& pixel);

// Each object's image box in green, thickness 2.
void drawObjs(const std::list<vyrDataPhysicalObject>& objects, cv::Mat& image);
// Per object on standard output: "\n rect: " x y width height, "\n position: "
// X Y Z, "\n centroidPosition: " X Y Z.
void printObjRect(const std::list<vyrDataPhysicalObject>& objects);
// The red byte of each pixel becomes 255; points outside the image are left.
void drawPixels(const std::list<cv::Point>& points, cv::Mat& image);
// Per actor on standard output: "\n x, y: " and its image box's corner.
void printActors(const std::list<QSharedPointer<const vyrDataActor>>& actors);
// Each linked object's physical-object box in red, thickness 2.
void drawLPObjs(const std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>& linked, cv::Mat& image);

// The trajectory in red, thickness 1: at most 8 segments over its 9 newest
// points.
void drawTrajectory(const vyrTrajectory& trajectory, cv::Mat& image);
// "\n length: " and the point count on standard output, then the same walk
// in colour table entry `index`, thickness 2.
void drawTrajectory(const vyrTrajectory& trajectory, int index, cv::Mat& image);
// The zones' outlines in red.
void drawZones(const std::list<ContextElement>& elements, cv::Mat& image);
// The monitoring programs' actor drawing (green box, red trajectory, console
// trace, blue circle) under this projection, for each actor in order.
void drawActors(const std::list<QSharedPointer<const vyrDataActor>>& actors, cv::Mat& image);

namespace evaluation {
// Green boxes, thickness 2, and per object its skeleton on standard output:
// "\n body plane: " a b c d, "\n leftShoulder: " [x, y] [X, Y, Z],
// "\n rightShoulder: " likewise.
void drawObjs(const std::list<vyrDataPhysicalObject>& objects, cv::Mat& image);
// Green box, red trajectory, its pixels, and a blue circle of radius 5 on
// the head unless that is (-1, -1).
void drawActor(const vyrDataActor& actor, cv::Mat& image);
void drawActors(const std::list<QSharedPointer<const vyrDataActor>>& actors, cv::Mat& image);
} // namespace evaluation

namespace linking {
// Box and trajectory in the actor's colour; above the box's left corner the
// identifier of its last linked object in red, above its right corner its
// own identifier in its colour (simplex font, scale 0.5).
void drawActor(const vyrDataActor& actor, cv::Mat& image);
void drawActors(const std::list<QSharedPointer<vyrDataActor>>& actors, cv::Mat& image);
// Lines between the box centres of the actor's linked objects, newest
// first, in colour table entry `index`, thickness 2, without limit.
void drawTrajectoryByLPOList(const vyrDataActor& actor, int index, cv::Mat& image);
} // namespace linking

namespace multiCamera {
// Box and trajectory in the actor's colour, no labels.
void drawActor(const vyrDataActor& actor, cv::Mat& image);
void drawActors(const std::list<QSharedPointer<vyrDataActor>>& actors, cv::Mat& image);
// "\n length: " and the linked-object count, then as the linking form.
void drawTrajectoryByLPOList(const vyrDataActor& actor, int index, cv::Mat& image);
} // namespace multiCamera

} // namespace examples
