/*
 * Feeds each replay frame to the event timeline and the RGB-D view, redraws them and reads the key
 * that may end the run. show puts raw pictures into the two held images and passes them to
 * showImages, which does the updating for both entry points. The windows appear only through
 * showView and showTimeline.
 */
#include "monitoring/ReplayDisplays.h"

#include "monitoring/KeyWait.h"
#include "vyrConsoleWait.h"

#include <QWidget>

void ReplayDisplays::showView(const QString& title)
{
    view.widget()->setWindowTitle(title);
    view.widget()->show();
}

void ReplayDisplays::showTimeline()
{
    timeline.init();
    timeline.widget()->setWindowTitle(QStringLiteral("Event timeline"));
    timeline.widget()->show();
}

bool ReplayDisplays::open()
{
    // Also false before showView has run, so a loop that polls this needs the view shown first.
    return view.widget()->isVisible();
}

void ReplayDisplays::show(const cv::Mat& colourPicture, const cv::Mat& depthPicture,
                          const std::list<QSharedPointer<const vyrDataActor>>& actors,
                          const std::list<QSharedPointer<vyrDataEvent>>& events, const CSynchronizer& stamp,
                          const std::vector<double>* groundPlane,
                          const std::map<int, std::pair<cv::Point3f, cv::Point3f>>* feet)
{
    // The same two image objects are refilled for every frame.
    colour->setImage(colourPicture);
    depth->setImage(depthPicture);
    showImages(colour, depth, actors, events, stamp, groundPlane, feet);
}

void ReplayDisplays::showImages(const QSharedPointer<vyrDataImage>& colourImage,
                                const QSharedPointer<vyrDataImage>& depthImage,
                                const std::list<QSharedPointer<const vyrDataActor>>& actors,
                                const std::list<QSharedPointer<vyrDataEvent>>& events, const CSynchronizer& stamp,
                                const std::vector<double>* groundPlane,
                                const std::map<int, std::pair<cv::Point3f, cv::Point3f>>* feet)
{
    timeline.setEvents(events, stamp);
    timeline.updateDisplay();
    view.setAcquisitionImage(colourImage);
    view.setAcquisitionDepth(depthImage);
    view.setActors(actors);
    view.setEvents(events);
    // A null pointer skips the call, so a plane or feet given with an earlier frame are not
    // cleared here.
    if (groundPlane)
        view.setGroundPlaneCoef(*groundPlane);
    if (feet)
        view.setActorsFeetPositions(*feet);
    view.updateDisplay();
}

bool ReplayDisplays::escapePressed()
{
    // Only the low byte is compared with 27, the code of Esc; a result of -1 becomes 255 and does
    // not match.
    return (waitKey(vyrConsoleWait::inputIsTerminal() ? 33 : 0, view.widget()) & 0xff) == 27;
}
