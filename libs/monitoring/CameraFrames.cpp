#include "monitoring/CameraFrames.h"

#include "monitoring/AcquisitionFlip.h"
#include "monitoring/KeyWait.h"
#include "monitoring/MonitoringConsole.h"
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
        std::cout << "waiting ..." << std::endl;
        waitKey(60000, window);
        return false;
    }
    flipAcquisitionImages(acquisition, flipCode);
    return true;
}

void showCameraFrame(vyrViewEventTimeline& timeline, vyrViewRGBD& view, vyrAbstractProcessAcquisition& acquisition,
                     const std::list<QSharedPointer<const vyrDataActor>>& actors,
                     const std::list<QSharedPointer<vyrDataEvent>>& events, const CSynchronizer& stamp,
                     const std::vector<double>* groundPlane,
                     const std::map<int, std::pair<cv::Point3f, cv::Point3f>>* feet)
{
    timeline.setEvents(events, stamp);
    timeline.updateDisplay();
    view.setAcquisitionImage(acquisition.getImage());
    view.setAcquisitionDepth(acquisition.getDepth());
    view.setActors(actors);
    view.setEvents(events);
    if (groundPlane)
        view.setGroundPlaneCoef(*groundPlane);
    if (feet)
        view.setActorsFeetPositions(*feet);
    view.updateDisplay();
}
