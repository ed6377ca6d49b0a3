#pragma once

// Bridge between the platform's data types and the depth object detector:
// reads the detector's parameter file and the models it names, converts each
// frame's OpenCV images into the detector's frame, runs the detector and
// turns every detected object into a physical object of type "PERSON",
// dropping objects whose world box is too small.
//
// Parameter file ("paramsNew.txt"): white-space-separated label/value pairs
// in this order: "svmFile:", "headModels:", "headShoulderModel:",
// "areaThreshold:", "cameraParam:", then the optional tail
// "backgroundFile:", "removeObjEdge:", "backgroundSubAlgo:" (each present
// only when the one before is). White space after the last value is not a
// further label. A file that cannot be read or whose models cannot be loaded
// is refused with a message naming the file; the bridge then stays
// unconfigured and yields no objects.

#include "CDetectDepthObjs.h"
#include "CSynchronizer.h"
#include "DepthFrame.h"
#include "HeadRefinement.h"
#include "PhysicalObjs.h"

#include <opencv2/core.hpp>

#include <list>
#include <string>

class vyrDataPhysicalObject;
class Information3D;
struct BoundingBox3D;
struct Position2d3d;
struct SkeletonStructure;

namespace Harbor2Vyr {

// One frame as the process hands it over.
struct Frame
{
    Frame(const cv::Mat& colour, const cv::Mat& depthImage, const CSynchronizer& stamp)
        : rgb(colour), depth(depthImage), synchronizer(stamp)
    {
    }
    const cv::Mat& rgb;   // 8-bit BGR
    const cv::Mat& depth; // 16-bit unsigned, millimetres, 0 = no measurement
    CSynchronizer synchronizer;
};

// Smallest world-box area of a person, mm^2; smaller thresholds are raised to it.
const int kMinAreaThreshold = 50000;
// A head's mean radius, millimetres (the one the reported head point is
// placed with).
const int kHeadRadius = headRefinement::kHeadRadiusMm;

class CHarbor2VyrInterface
{
public:
    CHarbor2VyrInterface();

    // Reads directory + fileName and loads every model it names. On failure
    // returns false, `error` names the faulty file, and the bridge stays
    // unconfigured.
    bool setParameterFile(const std::string& fileName, const std::string& directory, std::string& error);
    bool isConfigured() const { return configured; }

    // fx, fy, cx, cy from a 3 x 3 matrix of doubles; a zero fx changes nothing.
    void setCalibrationParams(const cv::Mat& intrinsic);
    void setCalibrationParams(double cx, double cy, double fx, double fy);

    bool initObjDetection(const std::string& svmFile, const std::string& headModelsFile, const std::string& third,
                          std::string& error);

    // One frame; `objects` is emptied first. An unconfigured bridge yields
    // no objects and runs nothing. False when the frame was skipped: the
    // detector refused it (blank, or of another size) or its depth image is
    // not 16-bit (getDetector().lastMessage() says why; see CDetectDepthObjs
    // for a run of them). A skipped frame gives the people of the last frame
    // read again, as they were: a tracker fed the frame goes on following
    // them under their identifiers instead of losing them.
    bool apply(const Frame& frame, PhysicalObjs& objects);

    void getBackgroundDepthMap(cv::Mat& map);
    bool saveBackground(const std::string& path, std::string& error);

    int getAreaThreshold() const { return areaThreshold; }
    const CDetectDepthObjs& getDetector() const { return detector; }
    CDetectDepthObjs& getDetector() { return detector; }
    // The detector's objects of the last frame read, before conversion.
    const std::list<DepthObj>& getLastDepthObjs() const { return lastObjs; }

private:
    // The last frame read, and the one being read.
    DepthFrame depthFrame;
    DepthFrame incoming;
    CDetectDepthObjs detector;
    int areaThreshold = kMinAreaThreshold;
    bool configured = false;
    std::list<DepthObj> lastObjs;
    std::list<DepthObj> detected;
};

// Conversions between the platform's and the detector's records.
void convertFrame(const Frame& frame, DepthFrame& depthFrame);
// The depth image and the time alone; the colour image is left as it was.
// apply() converts frames so: no stage of the detector reads the colour
// image (it is handed on to the per-object analysis unused), and its
// conversion, 12 bytes a pixel, cost as much as a stage. A stage that comes
// to read it needs convertFrame there instead.
void convertDepthFrame(const Frame& frame, DepthFrame& depthFrame);
void convertRgb(const cv::Mat& bgr, CIntImg& img);
void convertDepth(const cv::Mat& depth, TOMatrix<int>& m);
void convertTOM2Mat(const TOMatrix<int>& m, cv::Mat& out);
void createVyrObj(const DepthFrame& depthFrame, const CDetectDepthObjs& detector, int areaThreshold,
                  const std::list<DepthObj>& depthObjs, PhysicalObjs& objects);
void convertObj(const DepthFrame& depthFrame, const CDetectDepthObjs& detector, const DepthObj& obj,
                vyrDataPhysicalObject& object);
// The fields convertObj fills, one function each. The 2-D box takes the
// coordinate differences as width and height (no + 1); the ground position
// is the centroid's X and Z with Y at the bottom of the box in millimetres.
void setBoundingBox2d(const DepthObj& obj, vyrDataPhysicalObject& object);
void setBoundingBox3d(const DepthObj& obj, vyrDataPhysicalObject& object);
void setGroundPosition(const DepthObj& obj, vyrDataPhysicalObject& object);
// The same point as an Information3D's position (convertObj leaves that
// position to the ground-plane correction).
void setGroundPosition(const DepthObj& obj, Information3D& info);
// Width of the box in millimetres; depth the extent of the object's 3-D box.
void setWidthDepth(const DepthObj& obj, const BoundingBox3D& box, Information3D& info);
// Centroid, width and depth, highest and lowest points, as set on `object`.
void setPartialInformation3d(const DepthObj& obj, const vyrDataPhysicalObject& object, Information3D& info);
bool isSmallObj(int threshold, const vyrDataPhysicalObject& object);
void getMeanDepth(const DepthObj& obj, DepthPix& pix);
void getBoundingBox3D(const DepthObj& obj, BoundingBox3D& box);
void getDepth(const DepthObj& obj, int& depth);
cv::Point3f convertVox(const DepthPix& p, const CDetectDepthObjs& detector);
cv::Point convertPix(const DepthPix& p);
bool isInsideRect(const DepthPix& p, const Rect& r);
bool get2dPosition(const CDetectDepthObjs& detector, const DepthObj& obj, int row, Pos& pos);
void get3dPosition(const DepthFrame& depthFrame, const CDetectDepthObjs& detector, const DepthObj& obj, int row,
                   cv::Point3f& point);
void setPosition(const skeleton::Position& from, Position2d3d& to);
void setBodyPlane(const skeleton::Skeleton& s, SkeletonStructure& out);
// The head's centre from the point of its surface the camera sees: one head
// radius farther along the viewing ray. A point without depth stays.
cv::Point3f headCentreBehind(const cv::Point3f& surface);
void convertHarbor2Vyr(const Geometry::Pos3D& from, cv::Point3f& to);

} // namespace Harbor2Vyr
