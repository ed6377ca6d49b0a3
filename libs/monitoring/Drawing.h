#pragma once

#include "monitoring/MonitoringForm.h"
#include "ContextElement.h"
#include "CSynchronizer.h"
#include "vyrDataActor.h"
#include "vyrDataPhysicalObject.h"

#include <QSharedPointer>

#include <opencv2/core.hpp>

#include <list>
#include <map>
#include <string>
#include <vector>

// Drawing on a frame's 8-bit BGR colour image, in place. Points are in the
// camera frame (x right, y down, z along the optical axis) and are projected
// with fixed intrinsics: focal length 530 pixels, centre (320.3, 240).
//
// drawObjs and drawActor come in two forms, chosen by the program's form: the
// fixed-colour form (cyan object boxes; actors in green with a console trace)
// and the per-actor-colour form (green object boxes; each actor in the colour
// of its identifier).

// column = X * 530 / Z + 320.3, row = Y * 530 / Z + 240, truncated toward
// zero. Callers pass points in front of the camera (Z > 0).
void convertWorld2ImageFixed(cv::Point3f point, cv::Point& pixel);

// Each object's image box and a dot on its projected position: black, or
// white when mode is 1.
void drawObjs(const std::list<vyrDataPhysicalObject>& objects, cv::Mat& image, int mode, MonitoringForm form);

// The most recent part of a trajectory in red: at most 8 segments, joining
// its 9 most recent points (the window this drawing reads of a trajectory).
void drawTrajectory(const vyrTrajectory& trajectory, cv::Mat& image);

// A program's projection of camera-frame points into its image.
using WorldToImage = void (*)(cv::Point3f point, cv::Point& pixel);

// The drawings above under another projection: the trajectory in the given
// colour and thickness, the zones, and the fixed-colour actor (its box, its
// trajectory in red, its console trace and its marker circle).
void drawTrajectory(const vyrTrajectory& trajectory, cv::Mat& image, WorldToImage project,
                    const cv::Scalar& colour, int thickness);
void drawZones(const std::list<ContextElement>& elements, cv::Mat& image, WorldToImage project);
void drawFixedColourActor(const vyrDataActor& actor, cv::Mat& image, WorldToImage project);

void drawActor(const vyrDataActor& actor, cv::Mat& image, MonitoringForm form);
void drawActors(const std::list<QSharedPointer<const vyrDataActor> >& actors, cv::Mat& image, MonitoringForm form);
// Fixed-colour variants: trajectory, a black dot and the box in red.
void drawActor2(const vyrDataActor& actor, cv::Mat& image);
void drawActors2(const std::list<QSharedPointer<vyrDataActor> >& actors, cv::Mat& image);

// The text in the top-left corner.
void showEventList(std::string text, cv::Mat& image);

// Each element's polygon, closed back to its first vertex; an element stops
// at the first vertex that projects to a negative column or row.
void drawZones(const std::list<ContextElement>& elements, cv::Mat& image);

// The 14 actor colours (BGR): red, green, blue, yellow, cyan, magenta, white,
// dark red, dark green, dark blue, olive, teal, purple, grey.
std::vector<cv::Scalar> initVectorColor();
