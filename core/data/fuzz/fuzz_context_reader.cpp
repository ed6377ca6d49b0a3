// The scene-context file and the calibration keys it carries: the context
// reader, the calibration reader, the checks of the values they read and
// the ground-plane fit on what they read.

#include "fuzz_common.h"

#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrContextCheck.h"
#include "vyrDataContext.h"

#include <cmath>
#include <cstdlib>

#include <QString>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyrFuzz::quiet();
    return 0;
}

namespace
{

void readAll(const QString& file)
{
    vyrDataContext context;
    if (context.read(file)) {
        // Every context read goes through the element checks; an element
        // with a number that is not finite is always refused.
        const std::string refusal = vyrContextCheck::elementRefusal(context.getContext());
        bool finite = true;
        for (const ContextElement& e : context.getContext()) {
            finite = finite && std::isfinite(e.height) && std::isfinite(e.radius) && std::isfinite(e.center.x) &&
                     std::isfinite(e.center.y) && std::isfinite(e.center.z);
            for (const auto* points : {&e.points, &e.cubePoints})
                for (const cv::Point3d& p : *points)
                    finite = finite && std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
        }
        if (!finite && refusal.empty())
            std::abort();
    }
    vyrContextCheck::calibrationRefusal(file);
    vyrAbstractDataCalibrationWithDepth calibration;
    if (calibration.read(file)) {
        // A calibration that read must be usable by the projections.
        try {
            calibration.vyrAbstractDataCalibration::worldToImage(cv::Point3d(1.0, 2.0, 3.0));
            calibration.imageToWorld(cv::Point2d(10.0, 20.0), 0.0);
        } catch (int) {
        }
        calibration.worldToImage(cv::Point3d(1.0, 2.0, 3.0));
        calibration.imageToWorld(cv::Point2d(10.0, 20.0));
        calibration.getPosition();
    }
    calibration.setListContextObjectsForbiddenInPlanComputation("floor, wall");
    calibration.computePlaneEquationFromContextualObjects(&context);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The same bytes under each name the readers take: the form OpenCV
    // reads may follow the name as well as the content.
    for (const char* suffix : {".xml", ".yml", ".json"})
        readAll(QString::fromStdString(vyrFuzz::writeInput(data, size, suffix)));
    return 0;
}
