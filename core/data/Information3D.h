/*
 * Plain value holder: each setter stores its argument unchanged and the matching getter returns a
 * copy. Nothing is derived or checked, so moving the highest or lowest point does not change the
 * height, and a caller must keep the values consistent itself.
 */
#pragma once

#include <opencv2/core/types.hpp>

// 3-D description of a detected object or actor: its sizes and four
// characteristic points. Everything is zero after default construction.
class Information3D
{
public:
    Information3D() = default;

    void setHeight(float height) { m_height = height; }
    void setWidth(float width) { m_width = width; }
    void setDepth(float depth) { m_depth = depth; }
    void setPosition(cv::Point3f position) { m_position = position; }
    void setHighestPosition(cv::Point3f position) { m_highestPosition = position; }
    void setLowestPosition(cv::Point3f position) { m_lowestPosition = position; }
    void setCentroidPosition(cv::Point3f position) { m_centroidPosition = position; }

    float getHeight() const { return m_height; }
    float getWidth() const { return m_width; }
    float getDepth() const { return m_depth; }
    cv::Point3f getPosition() const { return m_position; }
    cv::Point3f getHighestPosition() const { return m_highestPosition; }
    cv::Point3f getLowestPosition() const { return m_lowestPosition; }
    cv::Point3f getCentroidPosition() const { return m_centroidPosition; }

private:
    float m_height = 0.0f;
    float m_width = 0.0f;
    float m_depth = 0.0f;
    // Position and centroid are separate values; setting one leaves the other as it was.
    cv::Point3f m_position = cv::Point3f(0.0f, 0.0f, 0.0f);
    cv::Point3f m_highestPosition = cv::Point3f(0.0f, 0.0f, 0.0f);
    cv::Point3f m_lowestPosition = cv::Point3f(0.0f, 0.0f, 0.0f);
    cv::Point3f m_centroidPosition = cv::Point3f(0.0f, 0.0f, 0.0f);
};

// Three sizes plus four points of three floats make 15. Adding a member or a virtual function
// stops the build here, which protects code relying on the packed layout.
static_assert(sizeof(Information3D) == 15 * sizeof(float), "Information3D is fifteen floats");
