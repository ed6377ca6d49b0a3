#pragma once

#include "BoundingBox3D.h"
#include "CSynchronizer.h"
#include "Information3D.h"
#include "SharedList.h"
#include "SkeletonStructure.h"
#include "vyrAbstractData.h"
#include "vyrDataLinkedPhysicalObject.h"
#include "vyrTrajectory.h"

#include <QSharedPointer>

#include <opencv2/core/types.hpp>

#include <list>
#include <map>
#include <string>
#include <vector>

class vyrDataActorPrivate : public vyrAbstractDataPrivate
{
public:
    vyrDataActorPrivate() = default;
    vyrDataActorPrivate(const vyrDataActorPrivate&) = default;
    ~vyrDataActorPrivate() override = default;

    unsigned int ident = 0xFFFFFFFFu;
    std::string type;
    BoundingBox3D boundingBox3D;
    Information3D information3D;
    cv::Rect boundingBox2D = cv::Rect(-1, -1, 0, 0);
    cv::Point3f currentPosition = cv::Point3f(0.0f, 0.0f, 0.0f);
    vyrTrajectory trajectory;
    SkeletonStructure skeleton;
    SharedList<cv::Point> pixels;
    SharedList<cv::Point3f> voxels;
    QSharedPointer<vyrDataLinkedPhysicalObject> currentLPO;
    std::list<QSharedPointer<vyrDataLinkedPhysicalObject>> linkedObjects;
    bool hasSon = false;
    double speed = 0.0;
    double reliability = 0.0;
    unsigned int cameraId = 0;
    std::vector<unsigned int> refIds;
    CSynchronizer sync;
};

// One tracked person over time: current boxes and position, the trajectory
// and the nodes of the tracking graph that support it.
class vyrDataActor : public vyrAbstractData
{
    Q_OBJECT
public:
    using LPOPtr = QSharedPointer<vyrDataLinkedPhysicalObject>;

    vyrDataActor();
    // Copies the person's description; graph nodes, reference ids, stamp,
    // speed, reliability and camera id are not taken.
    vyrDataActor(const vyrDataActor& other);
    ~vyrDataActor() override;

    vyrDataActor& operator=(const vyrDataActor& other);

    QString identifier() const override;
    vyrDataActor* clone() const override;
    void copy(const mroAbstractObject& other) override;

    void setIdent(unsigned int ident);
    unsigned int getIdent() const;
    void setType(std::string type);
    std::string getType() const;

    void setBoundingBox3D(const BoundingBox3D& box);
    BoundingBox3D getBoundingBox3D() const;
    void setInformation3D(const Information3D& information);
    Information3D getInformation3D() const;
    void setBoundingBox2D(const cv::Rect& box);
    cv::Rect getBoundingBox2D() const;
    void setCurrentPosition(const cv::Point3f& position);
    cv::Point3f getCurrentPosition() const;

    const vyrTrajectory& getTrajectory() const;
    void setTrajectory(const vyrTrajectory& trajectory);
    void setTrajectory(vyrTrajectory&& trajectory);
    // The trajectory handed over whole, without a copy; this actor's is then
    // empty.
    vyrTrajectory takeTrajectory();
    // Adds (stamp, current position) unless the stamp's millisecond is there.
    void updateTrajectory(const CSynchronizer& stamp);

    void setSkeleton(const SkeletonStructure& skeleton);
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
    // A copy of the given lists, sharing their points until either side
    // changes its list.
    void sharePixels(const SharedList<cv::Point>& pixels);
    void shareVoxels(const SharedList<cv::Point3f>& voxels);

    void setLPO(const LPOPtr& lpo);
    LPOPtr getLPO() const;
    void addLinkedPhysicalObject(LPOPtr lpo);
    void setLPOList(const std::list<LPOPtr>& list);
    std::list<LPOPtr> getLinkedPhysicalObjectList() const;
    std::list<LPOPtr> getRefLPOList();

    void setHasSon(bool hasSon);
    bool hasSon() const;
    void setSpeed(double speed);
    double getSpeed() const;
    void setReliability(double reliability);
    double getReliability() const;
    void setCameraId(unsigned int cameraId);
    unsigned int getCameraId() const;
    void setVtRefIds(std::vector<unsigned int> refIds);
    std::vector<unsigned int> getVtRefIds() const;

    void setSync(const CSynchronizer& stamp);
    // Stamp of the latest trajectory point; the stored stamp without one.
    CSynchronizer getSync() const;

    // Drops the graph nodes, pixels, voxels and trajectory.
    void releaseTPO();

private:
    vyrDataActorPrivate* d() { return static_cast<vyrDataActorPrivate*>(d_ptr); }
    const vyrDataActorPrivate* d() const { return static_cast<const vyrDataActorPrivate*>(d_ptr); }
};
