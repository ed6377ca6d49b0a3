/*
 * Projects an object's mean pixel back into camera space at its mean depth.
 */
#include "WorldCoordinates.h"

void update3dPosCentroid(const CalibrationParameter& cal, DepthObj& obj)
{
    const int ix = static_cast<int>(cal.cx), iy = static_cast<int>(cal.cy);
    const int ifx = static_cast<int>(cal.fx), ify = static_cast<int>(cal.fy);
    // A focal length under 1 truncates to 0 and would divide by zero.
    if (obj.count == 0 || ifx == 0 || ify == 0) {
        obj.pos3D = Geometry::Pos3D();
        return;
    }
    const float z = static_cast<float>(obj.totalDepth / obj.count);
    const long long zi = static_cast<long long>(z);
    obj.pos3D.z = z;
    // Integer division drops the fraction: (400 - 320) * 2000 / 525 gives 304.
    obj.pos3D.x = static_cast<float>((static_cast<long long>(obj.meanX) - ix) * zi / ifx);
    obj.pos3D.y = static_cast<float>((static_cast<long long>(obj.meanY) - iy) * zi / ify);
}
