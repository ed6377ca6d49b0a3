// The scene-context file and the calibration keys it carries: the context
// reader, the calibration reader and the ground-plane fit on what they read.

#include "fuzz_common.h"

#include "vyrAbstractDataCalibrationWithDepth.h"
#include "vyrDataContext.h"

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
    context.read(file);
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
