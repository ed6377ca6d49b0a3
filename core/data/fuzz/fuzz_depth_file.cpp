// The raw depth frame file ("depth.raw") and the depth look-ups on the map it
// gives.

#include "fuzz_common.h"

#include "vyrAbstractDataCalibrationWithDepth.h"

#include <QString>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vyrFuzz::quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = QString::fromStdString(vyrFuzz::writeInput(data, size, ".raw"));

    vyrAbstractDataCalibrationWithDepth calibration;
    calibration.setDepthInformation(file);
    const cv::Mat& map = calibration.getDepthInformation();
    // The map is either the untouched default or exactly what the header
    // announced, and the file held that much.
    if (map.rows != 480 || map.cols != 640) {
        if (size < 8 || size_t(map.total()) * sizeof(float) > size - 8)
            std::abort();
    }
    const double probes[][2] = {{0, 0}, {-0.5, 0}, {-1, 0}, {double(map.cols) - 0.5, 0},
                                {double(map.cols), double(map.rows)}, {1e300, -1e300}};
    for (const auto& p : probes) {
        calibration.depthVal(p[0], p[1]);
        calibration.imageToWorld(cv::Point2d(p[0], p[1]));
    }
    return 0;
}
