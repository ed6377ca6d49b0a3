#pragma once

namespace pinholeCamera {

// Image position (u, v) of the camera-frame point (x, y, z) for focal lengths
// fx, fy and principal point (cx, cy): u = fx x / z + cx, v = fy y / z + cy,
// in that order of operations. The caller keeps z away from 0.
inline void project(double fx, double fy, double cx, double cy, double x, double y, double z, double& u, double& v)
{
    u = fx * x / z + cx;
    v = fy * y / z + cy;
}

} // namespace pinholeCamera
