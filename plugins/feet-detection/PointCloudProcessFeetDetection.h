#pragma once

#include "FeetFinder.h"
#include "vyrAbstractProcessFeetDetection.h"
#include "vyrDataActor.h"

#include <QSharedPointer>

#include <list>
#include <map>
#include <utility>

class PointCloudProcessFeetDetectionPrivate : public vyrAbstractProcessFeetDetectionPrivate
{
public:
    PointCloudProcessFeetDetectionPrivate() = default;
    explicit PointCloudProcessFeetDetectionPrivate(const vyrAbstractProcessPrivate& base)
        : vyrAbstractProcessFeetDetectionPrivate(base)
    {
    }
    ~PointCloudProcessFeetDetectionPrivate() override = default;

    // What one actor keeps between frames: its feet and where their middle
    // was at which stamp, for the speed.
    struct ActorState
    {
        FeetTrack track;
        cv::Point3f middle;
        CSynchronizer stamp;
        bool hasMiddle = false;
        float moved = 0.0f; // mm the middle moved since the actor's previous frame
        qint64 elapsed = 0; // ms between them
    };

    FeetSettings settings;
    // The lowest image row that the pixels of any actor reached since
    // init(): the image's lower edge as far as the camera has shown it.
    int lowestRow = -1;
    std::list<QSharedPointer<const vyrDataActor> > actors;
    std::map<int, ActorState> states;
    std::map<int, std::pair<cv::Point3f, cv::Point3f> > feet;
    std::map<int, std::pair<std::list<cv::Point3f>, std::list<cv::Point3f> > > legs;
    std::map<int, double> speeds;
};

// The feet of every actor of a frame from the actor's 3-D points (voxels,
// camera millimetres) and the ground plane (see FeetFinder.h); keyed by
// actor identifier, in the frame of the actors' points.
//
// Per frame: setSynchronizer, setActorList, computeFeetPositions, then the
// getters; computeSpeeds may follow computeFeetPositions. An actor without
// points, or a frame without a ground plane, gives no entry. Speeds are the
// speed of the middle of the feet in millimetres per second: from the
// frames' stamps, or from the frame rate given to computeSpeeds. An actor's
// pixels, one per voxel in the same order, give the finder the image rows of
// its points; the lowest row any actor's pixels reached stands for the
// image's lower edge (a leg running off it is not seen: see FeetFinder.h).
//
// Parameter file, one "name value" per line: ankleHeight, bandLow, bandHigh,
// legHeight, surfaceOffset, maxLegTilt, legSpread, legRadius, minLegPoints,
// stillDistance, smoothing, maxMissing, maxFootSpeed, oneLegShare,
// maxFootAcceleration, minFeetDistance, edgeRows.
class PointCloudProcessFeetDetection : public vyrAbstractProcessFeetDetection
{
    Q_OBJECT
public:
    PointCloudProcessFeetDetection();
    PointCloudProcessFeetDetection(const PointCloudProcessFeetDetection& other);
    ~PointCloudProcessFeetDetection() override;

    static bool registered();

    QString identifier() const override;
    PointCloudProcessFeetDetection* clone() const override;

    // Forgets every actor.
    void init() override;
    void setParameterFile(std::string path) override;
    void setActorList(std::list<QSharedPointer<const vyrDataActor> > actors) override;
    // The leg point lists belong to the process and stay valid until the next
    // computeFeetPositions.
    std::map<int, std::pair<std::list<cv::Point3_<float> >*, std::list<cv::Point3_<float> >*> >
    getLegsPoints() override;
    std::map<int, std::pair<cv::Point3_<float>, cv::Point3_<float> > > getFeetPositions() override;
    std::map<int, double> getSpeed() override;
    void computeFeetPositions(std::vector<double> groundPlane) override;
    // Frames per second; a rate of 0 or less keeps the speeds of the stamps.
    void computeSpeeds(float rate) override;

private:
    PointCloudProcessFeetDetectionPrivate* d_func()
    {
        return static_cast<PointCloudProcessFeetDetectionPrivate*>(d_ptr);
    }
};

mroAbstractProcess* createPointCloudProcessFeetDetection();
