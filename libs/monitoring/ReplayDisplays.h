#pragma once

#include "CSynchronizer.h"
#include "vyrDataActor.h"
#include "vyrDataEvent.h"
#include "vyrDataImage.h"
#include "vyrViewEventTimeline.h"
#include "vyrViewRGBD.h"

#include <QSharedPointer>
#include <QString>

#include <opencv2/core/mat.hpp>

#include <list>
#include <map>
#include <utility>
#include <vector>

// The two windows of the replay programs (the RGB-D view and the event
// timeline) with the two images the RGB-D view shows, and the key wait at
// the end of their frames.
class ReplayDisplays
{
public:
    vyrViewRGBD view;
    vyrViewEventTimeline timeline;
    QSharedPointer<vyrDataImage> colour{new vyrDataImage};
    QSharedPointer<vyrDataImage> depth{new vyrDataImage};

    // Sets the RGB-D view's window title and shows it.
    void showView(const QString& title);
    // init() of the timeline, its title "Event timeline", shown.
    void showTimeline();
    // Whether the RGB-D view's window is still open.
    bool open();

    // The frame on both windows: the timeline gets the events up to the
    // stamp; the RGB-D view the pictures, the actors and the events, and
    // the ground plane and the feet when given.
    void show(const cv::Mat& colourPicture, const cv::Mat& depthPicture,
              const std::list<QSharedPointer<const vyrDataActor>>& actors,
              const std::list<QSharedPointer<vyrDataEvent>>& events, const CSynchronizer& stamp,
              const std::vector<double>* groundPlane = nullptr,
              const std::map<int, std::pair<cv::Point3f, cv::Point3f>>* feet = nullptr);

    // The same with images already held (the camera's acquired images).
    void showImages(const QSharedPointer<vyrDataImage>& colourImage, const QSharedPointer<vyrDataImage>& depthImage,
                    const std::list<QSharedPointer<const vyrDataActor>>& actors,
                    const std::list<QSharedPointer<vyrDataEvent>>& events, const CSynchronizer& stamp,
                    const std::vector<double>* groundPlane = nullptr,
                    const std::map<int, std::pair<cv::Point3f, cv::Point3f>>* feet = nullptr);

    // The key wait of a frame: 33 ms with a user at a terminal, none
    // otherwise (the windows are still serviced). True when Esc was pressed.
    bool escapePressed();
};
