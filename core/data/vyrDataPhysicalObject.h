#pragma once

#include "BoundingBox3D.h"
#include "Information3D.h"
#include "SharedList.h"
#include "SkeletonStructure.h"
#include "vyrAbstractData.h"

#include <opencv2/core/types.hpp>

#include <list>
#include <string>

class vyrDataPhysicalObjectPrivate : public vyrAbstractDataPrivate
{
public:
    vyrDataPhysicalObjectPrivate() = default;
    vyrDataPhysicalObjectPrivate(const vyrDataPhysicalObjectPrivate&) = default;
    ~vyrDataPhysicalObjectPrivate() override = default;

    int id = -1;
    cv::Point3f position = cv::Point3f(0.0f, 0.0f, 0.0f);
    cv::Point3f centroidPosition = cv::Point3f(0.0f, 0.0f, 0.0f);
    cv::Point3f highestPosition = cv::Point3f(0.0f, 0.0f, 0.0f);
    cv::Point3f lowestPosition = cv::Point3f(0.0f, 0.0f, 0.0f);
    cv::Rect boundingBox2D = cv::Rect(-1, -1, 0, 0);
    BoundingBox3D boundingBox3D;
    Information3D information3D;
    std::string type;
    SkeletonStructure skeleton;
    SharedList<cv::Point> pixels;
    SharedList<cv::Point3f> voxels;
};

// One object detected in one frame, before any tracking.
class vyrDataPhysicalObject : public vyrAbstractData
{
    Q_OBJECT
public:
    vyrDataPhysicalObject();
    vyrDataPhysicalObject(const vyrDataPhysicalObject& other);
    ~vyrDataPhysicalObject() override;

    vyrDataPhysicalObject& operator=(const vyrDataPhysicalObject& other);

    QString identifier() const override;
    vyrDataPhysicalObject* clone() const override;
    void copy(const mroAbstractObject& other) override;

    void setId(int id);
    int getId() const;

    void setPosition(const cv::Point3f& position);
    void setCentroidPosition(const cv::Point3f& position);
    void setHighestPosition(const cv::Point3f& position);
    void setLowestPosition(const cv::Point3f& position);
    cv::Point3f getPosition() const;
    cv::Point3f getCentroidPosition() const;
    cv::Point3f getHighestPosition() const;
    cv::Point3f getLowestPosition() const;

    void setBoundingBox2D(const cv::Rect& box);
    const cv::Rect& getBoundingBox2D() const;
    void setBoundingBox3D(const BoundingBox3D& box);
    BoundingBox3D getBoundingBox3D() const;
    void setInformation3D(const Information3D& information);
    Information3D getInformation3D() const;

    void setType(const std::string& type);
    std::string getType() const;

    void setSkeleton(const SkeletonStructure& skeleton);
    SkeletonStructure getSkeleton() const;
    cv::Point getHead2dPosition() const;
    cv::Point3f getHead3dPosition() const;

    // Exchange the caller's list with the stored one: no element copied for
    // a PointList; the points copied in and out for a list on the general
    // heap.
    void setPixels(PointList<cv::Point>& pixels);
    void setVoxels(PointList<cv::Point3f>& voxels);
    void setPixels(std::list<cv::Point>& pixels);
    void setVoxels(std::list<cv::Point3f>& voxels);
    // Replace the caller's list by a copy of the stored one.
    void getPixels(std::list<cv::Point>& pixels) const;
    void getVoxels(std::list<cv::Point3f>& voxels) const;
    // The stored lists themselves, for a holder that takes them as its copy
    // (copies share the points until one of them changes its list).
    const SharedList<cv::Point>& sharedPixels() const;
    const SharedList<cv::Point3f>& sharedVoxels() const;

private:
    vyrDataPhysicalObjectPrivate* d() { return static_cast<vyrDataPhysicalObjectPrivate*>(d_ptr); }
    const vyrDataPhysicalObjectPrivate* d() const
    {
        return static_cast<const vyrDataPhysicalObjectPrivate*>(d_ptr);
    }
};
