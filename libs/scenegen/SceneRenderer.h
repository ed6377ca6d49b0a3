#pragma once

#include "Primitive.h"
#include "SceneDescription.h"

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <vector>

// Renders one camera of a scene: depth and colour of the same pinhole
// camera, so both images are registered pixel for pixel. The room and the
// furniture are ray-cast once (their colour under each light, with the
// furniture's shadows, kept per pixel); each frame ray-casts only the moving
// shapes, pixel by pixel inside each shape's projected bounds, lights the
// room with the frame's light levels and darkens it where the moving shapes
// cast shadows. A structured-light sensor model then turns the exact depth
// into what such a camera measures: disparity noise and quantisation (depth
// steps growing with z squared), no depth outside the range, on surfaces
// seen at a grazing angle, behind depth steps, in the projector's shadow, on
// hair and dark surfaces, and at random dropouts; depths mixed from both
// sides of depth steps (flying pixels).
class SceneRenderer
{
public:
    struct Frame
    {
        cv::Mat depth;  // CV_16UC1, millimetres, 0 = no measurement
        cv::Mat colour; // CV_8UC3, B, G, R
        cv::Mat ideal;  // CV_32FC1, exact depth in metres before the sensor model
        cv::Mat owner;  // CV_8UC1, person index + 1 seen at each pixel, 0 for the room
        // CV_8UC1, person index + 1 where the depth is a measurement of that
        // person's body (no dropout, no flying pixel), 0 elsewhere.
        cv::Mat measured;
        // CV_8UC1, 1 where the room is seen darkened by a shadow that a
        // person casts (from any light), 0 elsewhere.
        cv::Mat castShadow;
    };

    // Pixels that shapes cover with nothing in front of them.
    struct Silhouette
    {
        int x = 0, y = 0, width = 0, height = 0; // image box
        int pixels = 0;
    };

    SceneRenderer(const SceneDescription& scene, int cameraIndex);

    const SceneDescription::Camera& camera() const { return m_camera; }
    int width() const { return m_w; }
    int height() const { return m_h; }

    // Renders one frame with the given moving shapes; the frame index seeds
    // the sensor noise, so a frame is the same whenever it is rendered.
    void render(const std::vector<Primitive>& moving, int frameIndex, Frame& out);

    // The pixels the shapes would cover if nothing stood in front of them.
    Silhouette unoccluded(const std::vector<Primitive>& shapes);

    // Room point (metres) to camera frame (metres; x right, y down, z forward).
    Vec3 toCamera(const Vec3& room) const;
    Vec3 toRoom(const Vec3& cameraPoint) const;
    // The floor (room z = 0) in camera millimetres: a x + b y + c z + d = 0,
    // (a, b, c) the unit normal pointing up.
    std::array<double, 4> floorPlaneCameraMm() const;
    // Pinhole projection; false when the point lies behind the camera.
    bool project(const Vec3& room, double& u, double& v) const;

    // The static shapes of the room (room box and furniture).
    static std::vector<Primitive> roomPrimitives(const SceneDescription& scene);

private:
    struct View
    {
        Vec3 origin;
        std::vector<float> z;
    };

    enum class Cast { DepthOnly, Background, Moving };
    void castInto(const std::vector<Primitive>& shapes, View& view, Cast mode);
    std::uint8_t absorption(const Vec3& albedo, bool hair) const;
    void lightBackground();
    void setLights(double t);
    bool shadowed(const Vec3& point, const Vec3& light, const std::vector<Primitive>& shapes, size_t first) const;
    bool pixelRect(const Primitive& p, const Vec3& origin, int& x0, int& y0, int& x1, int& y1) const;
    // Image position of a camera-frame point in front of the camera.
    void toImage(const Vec3& cameraPoint, double& u, double& v) const;

    const SceneDescription& m_scene;
    SceneDescription::Camera m_camera;
    int m_cameraIndex;
    int m_w, m_h;
    Vec3 m_right, m_down, m_forward;
    std::vector<Vec3> m_dirs;      // unit ray direction per pixel (room coordinates)
    std::vector<float> m_zScale;   // z-depth per unit of ray length
    std::vector<Primitive> m_static;

    // The lights: the room's light, then the lamps; their levels at the
    // current frame and the ambient level.
    std::vector<Vec3> m_lights;
    std::vector<float> m_levels;
    double m_ambient = 0.4;

    View m_bgCamera, m_bgProjector;
    std::vector<std::uint8_t> m_bgOwner, m_bgGrazing, m_bgAbsorb;
    std::vector<float> m_bgAlbedo;   // R, G, B per pixel
    std::vector<float> m_bgNormal;   // x, y, z per pixel (while the background is cast)
    std::vector<float> m_bgLight;    // per pixel and light: lit fraction (diffuse, furniture shadows)

    // Working buffers of the current frame.
    View m_camView, m_projView, m_scratch;
    std::vector<std::uint8_t> m_colour, m_owner, m_grazing, m_absorb;
};
