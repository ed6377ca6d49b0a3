/*
 * Feeds 16-bit depth images to a people detector and turns its results into physical objects of
 * type "PERSON". setParameterFile has to succeed before apply detects anything. From then on apply
 * converts the depth image, runs the detector, keeps the frame and its objects as a pair, and
 * rebuilds the output from that pair on every call, skipped frames included. The free functions
 * below do the rebuilding and also query the detector's label image, working depth and
 * calibration, so the frame passed to them must be the one the detector last read.
 */
#include "CHarbor2VyrInterface.h"

#include "DepthImageFile.h"
#include "DepthMatrix.h"
#include "LabelReader.h"
#include "vyrDataPhysicalObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>

namespace Harbor2Vyr {

CHarbor2VyrInterface::CHarbor2VyrInterface() = default;

// The flag is lowered first and raised only on the last step, so an early return leaves apply
// yielding nothing, even if some models were already loaded into the detector.
bool CHarbor2VyrInterface::setParameterFile(const std::string& fileName, const std::string& directory,
                                            std::string& error)
{
    configured = false;
    // File names are appended to the directory without a separator, so the directory has to end
    // with one.
    LabelReader in(directory + fileName);
    std::string svmFile, headModels, headShoulderModel, cameraParam;
    int threshold = 0;
    if (!in.label("svmFile:") || !in.word(svmFile) || !in.label("headModels:") || !in.word(headModels) ||
        !in.label("headShoulderModel:") || !in.word(headShoulderModel) || !in.label("areaThreshold:") ||
        !in.value(threshold) || !in.label("cameraParam:") || !in.word(cameraParam)) {
        error = in.error();
        return false;
    }
    // The optional tail: a label is read only when a word follows; white
    // space after the last value ends the file.
    auto more = [&in]() {
        in.stream() >> std::ws;
        // If the last word ended exactly at the end of the file, eofbit is already set and std::ws
        // adds failbit. Only failbit is dropped here; eofbit stays for the end test.
        in.stream().clear(in.stream().rdstate() & ~std::ios::failbit);
        return !in.atEnd();
    };
    // These defaults stand when the tail is absent: "none" loads no background and "false" leaves
    // edge removal off.
    std::string backgroundFile = "none", removeEdge = "false", bgAlgo;
    if (more()) {
        if (!in.label("backgroundFile:") || !in.word(backgroundFile)) {
            error = in.error();
            return false;
        }
        if (more()) {
            if (!in.label("removeObjEdge:") || !in.word(removeEdge)) {
                error = in.error();
                return false;
            }
            if (more() && (!in.label("backgroundSubAlgo:") || !in.word(bgAlgo))) {
                error = in.error();
                return false;
            }
        }
    }

    // The chain stops at the first load that fails, so the error text is that of the failing
    // model.
    if (!detector.loadSvm(directory + svmFile, error) || !detector.loadHeadModels(directory + headModels, error) ||
        !detector.loadHeadShoulderModel(directory, headShoulderModel, error))
        return false;
    // A threshold of 30000 becomes 50000, while 80000 is kept.
    areaThreshold = std::max(threshold, kMinAreaThreshold);
    if (!detector.loadCameraParams(directory + cameraParam, error))
        return false;
    if (backgroundFile != "none" && !detector.loadBg(directory + "/" + backgroundFile, error))
        return false;
    // Any word other than "false" turns edge removal on.
    detector.setRemoveObjEdge(removeEdge != "false");
    detector.setBgAlgo(bgAlgo);
    configured = true;
    return true;
}

void CHarbor2VyrInterface::setCalibrationParams(const cv::Mat& intrinsic)
{
    // at<double> does not convert element types, so a matrix of floats would be misread; such a
    // matrix leaves the calibration as it was.
    if (intrinsic.rows < 3 || intrinsic.cols < 3 || intrinsic.type() != CV_64F)
        return;
    const double fx = intrinsic.at<double>(0, 0), fy = intrinsic.at<double>(1, 1);
    const double cx = intrinsic.at<double>(0, 2), cy = intrinsic.at<double>(1, 2);
    std::cout << "\n fx, fy, cx, cy: " << fx << " " << fy << " " << cx << " " << cy << "\n";
    std::cout << intrinsic;
    // fx is a divisor in convertVox.
    if (fx == 0.0)
        return;
    setCalibrationParams(cx, cy, fx, fy);
}

// The principal point comes before the focal lengths. All four are doubles, so the compiler does
// not notice swapped arguments.
void CHarbor2VyrInterface::setCalibrationParams(double cx, double cy, double fx, double fy)
{
    detector.setCalibrationParams(float(cx), float(cy), float(fx), float(fy));
}

// Loads two models from full paths and ignores the third name. It does not set the configured
// flag, so it does not by itself make apply run the detector.
bool CHarbor2VyrInterface::initObjDetection(const std::string& svmFile, const std::string& headModelsFile,
                                            const std::string&, std::string& error)
{
    return detector.loadSvm(svmFile, error) && detector.loadHeadModels(headModelsFile, error);
}

bool CHarbor2VyrInterface::apply(const Frame& frame, PhysicalObjs& objects)
{
    objects.clear();
    if (!configured) {
        // Forgets people found under an earlier configuration, so that they cannot come back on a
        // later skipped frame.
        lastObjs.clear();
        return true;
    }
    bool read = false;
    if (frame.depth.type() != CV_16UC1) {
        detector.skipFrame("depth image of OpenCV type " + cv::typeToString(frame.depth.type()) +
                           ", not 16-bit unsigned millimetres");
    } else {
        // Converting into a second buffer keeps depthFrame intact if the detector refuses this
        // image.
        convertDepthFrame(frame, incoming);
        read = detector.detectObjs(incoming, detected);
    }
    // The objects are made from the frame they were found on: the detector
    // keeps its label image of that frame through a skipped one.
    if (read) {
        // Frame and objects are exchanged together so that they always match. Swapping also hands
        // the old buffers back for reuse on the next call.
        std::swap(depthFrame, incoming);
        lastObjs.swap(detected);
    }
    // Runs for skipped frames too, giving the previous people again; before the first successful
    // read the list is empty and so is the result.
    createVyrObj(depthFrame, detector, areaThreshold, lastObjs, objects);
    return read;
}

void CHarbor2VyrInterface::getBackgroundDepthMap(cv::Mat& map)
{
    TOMatrix<int> m;
    detector.getBgMap(m);
    convertTOM2Mat(m, map);
}

bool CHarbor2VyrInterface::saveBackground(const std::string& path, std::string& error)
{
    std::cout << "\n CHarbor2VyrInterface, saveBackground: " << path;
    TOMatrix<int> m;
    detector.getBgMap(m);
    return saveDepthImage(path, m, 0, error);
}

void convertFrame(const Frame& frame, DepthFrame& depthFrame)
{
    convertRgb(frame.rgb, depthFrame.colourImg);
    convertDepthFrame(frame, depthFrame);
}

void convertDepthFrame(const Frame& frame, DepthFrame& depthFrame)
{
    convertDepth(frame.depth, depthFrame.depthImg);
    depthFrame.timestamp = std::uint64_t(frame.synchronizer.toMSecsSinceEpoch());
}

void convertRgb(const cv::Mat& bgr, CIntImg& img)
{
    // No pixel is copied from an image of another type; the result only gets its size.
    if (bgr.type() != CV_8UC3) {
        img.initImg(bgr.cols, bgr.rows);
        return;
    }
    // Every pixel is written: the image keeps its storage from frame to frame.
    img.pixels.resize(static_cast<std::size_t>(bgr.cols) * static_cast<std::size_t>(bgr.rows));
    img.width = bgr.cols;
    img.height = bgr.rows;
    Pix* out = img.pixels.data();
    for (int y = 0; y < bgr.rows; ++y) {
        // Rows are fetched one by one because a cv::Mat may have padding between them, while the
        // output is packed. Channels are reversed: B, G, R of 10, 20, 30 becomes Pix(30, 20, 10).
        const cv::Vec3b* row = bgr.ptr<cv::Vec3b>(y);
        for (int x = 0; x < bgr.cols; ++x, ++out)
            *out = Pix(float(row[x][2]), float(row[x][1]), float(row[x][0]));
    }
}

void convertDepth(const cv::Mat& depth, TOMatrix<int>& m)
{
    toDepthMatrix(depth, m);
}

// Only values from 0 to 65535 come through the 16-bit cast unchanged.
void convertTOM2Mat(const TOMatrix<int>& m, cv::Mat& out)
{
    out.create(m.height, m.width, CV_16UC1);
    for (int y = 0; y < m.height; ++y) {
        std::uint16_t* row = out.ptr<std::uint16_t>(y);
        for (int x = 0; x < m.width; ++x)
            row[x] = std::uint16_t(m.get(x, y));
    }
}

void createVyrObj(const DepthFrame& depthFrame, const CDetectDepthObjs& detector, int areaThreshold,
                  const std::list<DepthObj>& depthObjs, PhysicalObjs& objects)
{
    objects.clear();
    for (const DepthObj& obj : depthObjs) {
        vyrDataPhysicalObject object;
        // The size test reads the object's 3-D box, so the conversion has to come first.
        convertObj(depthFrame, detector, obj, object);
        if (!isSmallObj(areaThreshold, object))
            objects.push_back(object);
    }
}

void convertObj(const DepthFrame& depthFrame, const CDetectDepthObjs& detector, const DepthObj& obj,
                vyrDataPhysicalObject& object)
{
    object.setId(obj.objId);
    cv::Point3f centroid;
    convertHarbor2Vyr(obj.pos3D, centroid);
    object.setCentroidPosition(centroid);
    setBoundingBox2d(obj, object);
    object.setType("PERSON");
    setBoundingBox3d(obj, object);
    setGroundPosition(obj, object);

    PointList<cv::Point3f> voxels;
    PointList<cv::Point> pixels;
    // Both lists grow together, so a voxel and a pixel at the same position in them come from the
    // same measurement.
    for (const DepthPix& p : obj.pixels)
        if (isInsideRect(p, obj.bbox)) {
            voxels.push_back(convertVox(p, detector));
            pixels.push_back(convertPix(p));
        }
    object.setVoxels(voxels);
    object.setPixels(pixels);

    if (!obj.headCenters.empty()) {
        SkeletonStructure s;
        setPosition(obj.reportedHead, s.head);
        // Only the head's 3-D point moves back; its 2-D point stays on the visible surface, and
        // the shoulders are not moved.
        s.head.pos3d = headCentreBehind(s.head.pos3d);
        setPosition(obj.skeleton.leftShoulder, s.leftShoulder);
        setPosition(obj.skeleton.rightShoulder, s.rightShoulder);
        setBodyPlane(obj.skeleton, s);
        object.setSkeleton(s);
    }

    cv::Point3f highest, lowest;
    get3dPosition(depthFrame, detector, obj, obj.bbox.yTop, highest);
    get3dPosition(depthFrame, detector, obj, obj.bbox.yBottom, lowest);
    object.setHighestPosition(highest);
    object.setLowestPosition(lowest);

    Information3D info;
    // Reads the centroid, 3-D box, highest and lowest points back from the object, so all of them
    // must be set before this call.
    setPartialInformation3d(obj, object, info);
    info.setHeight(float(std::abs(obj.worldBbox.yBottom - obj.worldBbox.yTop)));
    object.setInformation3D(info);
}

void setBoundingBox2d(const DepthObj& obj, vyrDataPhysicalObject& object)
{
    // isInsideRect accepts both borders, so a box from column 100 to 140 holds 41 columns of
    // pixels but gets width 40.
    object.setBoundingBox2D(
        cv::Rect(obj.bbox.xTop, obj.bbox.yTop, obj.bbox.xBottom - obj.bbox.xTop, obj.bbox.yBottom - obj.bbox.yTop));
}

void setBoundingBox3d(const DepthObj& obj, vyrDataPhysicalObject& object)
{
    BoundingBox3D box;
    getBoundingBox3D(obj, box);
    object.setBoundingBox3D(box);
}

void setGroundPosition(const DepthObj& obj, vyrDataPhysicalObject& object)
{
    object.setPosition(cv::Point3f(obj.pos3D.x, float(obj.worldBbox.yBottom), obj.pos3D.z));
}

void setGroundPosition(const DepthObj& obj, Information3D& info)
{
    info.setPosition(cv::Point3f(obj.pos3D.x, float(obj.worldBbox.yBottom), obj.pos3D.z));
}

void setWidthDepth(const DepthObj& obj, const BoundingBox3D& box, Information3D& info)
{
    // The box's depth extent is getDepth's value: the same deepest and
    // shallowest pixels, found once.
    info.setDepth(std::abs(box.z1 - box.z2));
    info.setWidth(float(obj.worldBbox.xBottom - obj.worldBbox.xTop));
}

void setPartialInformation3d(const DepthObj& obj, const vyrDataPhysicalObject& object, Information3D& info)
{
    info.setCentroidPosition(object.getCentroidPosition());
    setWidthDepth(obj, object.getBoundingBox3D(), info);
    info.setHighestPosition(object.getHighestPosition());
    info.setLowestPosition(object.getLowestPosition());
}

bool isSmallObj(int threshold, const vyrDataPhysicalObject& object)
{
    const BoundingBox3D box = object.getBoundingBox3D();
    // Each side is cut to whole millimetres and multiplied in 64 bits, since 50000 by 50000 would
    // overflow a 32-bit int. With threshold 50000, a box of 400 by 100 is small and one of 250 by
    // 200 is kept.
    const long long area = (long long)(int(box.x2 - box.x1)) * (long long)(int(box.y2 - box.y1));
    return area < threshold;
}

namespace {

// The mean depth of the pixels in the 3 x 3 window around a pixel, taken as
// the pixels go by.
struct WindowMean
{
    // A reference, so store() changes the caller's pixel; its position stays and only the depth is
    // replaced.
    DepthPix& centre;
    long long sum = 0;
    long long n = 0;

    void add(const DepthPix& p)
    {
        if (std::abs(p.x - centre.x) <= 1 && std::abs(p.y - centre.y) <= 1) {
            sum += p.depth;
            ++n;
        }
    }
    void store()
    {
        // Without a pixel in the window the depth stays as it was. The division truncates: 1000,
        // 1001 and 1001 give 1000.
        if (n > 0)
            centre.depth = int(sum / n);
    }
};

} // namespace

void getMeanDepth(const DepthObj& obj, DepthPix& pix)
{
    WindowMean mean{pix};
    for (const DepthPix& p : obj.pixels)
        mean.add(p);
    mean.store();
}

namespace {

// The object's deepest and shallowest pixels, each depth replaced by its 3 x 3 mean.
bool farNear(const DepthObj& obj, DepthPix& far, DepthPix& near)
{
    if (obj.pixels.empty())
        return false;
    // Starting both at the first pixel keeps near no deeper than far, so a pixel beyond one cannot
    // be beyond the other and the else is enough. Among equal depths the first pixel wins.
    far = near = obj.pixels.front();
    for (const DepthPix& p : obj.pixels) {
        if (p.depth > far.depth)
            far = p;
        else if (p.depth < near.depth)
            near = p;
    }
    // Both 3 x 3 means (getMeanDepth) in one pass.
    WindowMean farMean{far}, nearMean{near};
    for (const DepthPix& p : obj.pixels) {
        farMean.add(p);
        nearMean.add(p);
    }
    farMean.store();
    nearMean.store();
    return true;
}

} // namespace

// x and y come from the world box, z from the smoothed depths. z1 takes the far side and z2 the
// near one, so z normally runs from larger to smaller.
void getBoundingBox3D(const DepthObj& obj, BoundingBox3D& box)
{
    DepthPix far, near;
    farNear(obj, far, near);
    box.x1 = float(obj.worldBbox.xTop);
    box.y1 = float(obj.worldBbox.yTop);
    box.z1 = float(far.depth);
    box.x2 = float(obj.worldBbox.xBottom);
    box.y2 = float(obj.worldBbox.yBottom);
    box.z2 = float(near.depth);
}

void getDepth(const DepthObj& obj, int& depth)
{
    DepthPix far, near;
    farNear(obj, far, near);
    // Averaging can reverse the order, hence the absolute value: a far pixel of 3000 among eight
    // of 1000 gives 1222, a near one of 900 among eight of 1300 gives 1255, and the result is 33.
    depth = std::abs(far.depth - near.depth);
}

// Pinhole back-projection: with cx 320 and fx 500, column 420 at depth 2000 lies at X = 100 *
// (2000 / 500) = 400. A pixel of depth 0 lands on the origin.
cv::Point3f convertVox(const DepthPix& p, const CDetectDepthObjs& detector)
{
    const CalibrationParameter c = detector.getCalibrationParams();
    const float d = float(p.depth);
    return cv::Point3f((float(p.x) - c.cx) * (d / c.fx), (float(p.y) - c.cy) * (d / c.fy), d);
}

cv::Point convertPix(const DepthPix& p)
{
    return cv::Point(p.x, p.y);
}

bool isInsideRect(const DepthPix& p, const Rect& r)
{
    return r.xTop <= p.x && p.x <= r.xBottom && r.yTop <= p.y && p.y <= r.yBottom;
}

// The lookup goes by curObjId, whereas the identifier given to the physical object is objId.
bool get2dPosition(const CDetectDepthObjs& detector, const DepthObj& obj, int row, Pos& pos)
{
    return detector.findPos2d(obj.curObjId, Pos(obj.bbox.xTop, row), Pos(obj.bbox.xBottom, row), pos);
}

void get3dPosition(const DepthFrame& depthFrame, const CDetectDepthObjs& detector, const DepthObj& obj, int row,
                   cv::Point3f& point)
{
    // The object's label on that row; when later stages took the row's
    // pixels away, the nearest row towards the box's middle that holds it.
    const int step = row <= (obj.bbox.yTop + obj.bbox.yBottom) / 2 ? 1 : -1;
    // The depths the object was found on (gaps filled), when the detector
    // read this frame.
    const TOMatrix<int>& working = detector.getWorkingDepth();
    // Positions found in the label image index this matrix, so a working depth of another size is
    // passed over for the frame's own depth image.
    const TOMatrix<int>& depth =
        working.sameSize(depthFrame.depthImg.width, depthFrame.depthImg.height) ? working : depthFrame.depthImg;
    Pos pos(-1, -1);
    // In a box from row 100 to 300, a search from 100 goes down and one from 300 goes up. Neither
    // stops at the middle; each may cross the whole box.
    for (int r = row; r >= obj.bbox.yTop && r <= obj.bbox.yBottom; r += step)
        if (get2dPosition(detector, obj, r, pos)) {
            Geometry::Pos3D p3;
            detector.convertImgPos2WorldPos3d(pos, depth.get(pos.x, pos.y), p3);
            convertHarbor2Vyr(p3, point);
            return;
        }
    // No row of the box held the object, so the origin stands for "not found".
    point = cv::Point3f(0, 0, 0);
}

void setPosition(const skeleton::Position& from, Position2d3d& to)
{
    to.pos2d = cv::Point(from.col, from.line);
    convertHarbor2Vyr(from.pos3d, to.pos3d);
}

void setBodyPlane(const skeleton::Skeleton& s, SkeletonStructure& out)
{
    // A side view gets the plane of constant X through the head: with the head at X = 250 the
    // coefficients are 1, 0, 0, -250, and 250 - 250 = 0.
    if (s.sideView) {
        out.bodyPlane[0] = 1;
        out.bodyPlane[1] = 0;
        out.bodyPlane[2] = 0;
        out.bodyPlane[3] = -double(s.head.pos3d.x);
    } else {
        out.bodyPlane[0] = s.bodyPlane.a;
        out.bodyPlane[1] = s.bodyPlane.b;
        out.bodyPlane[2] = s.bodyPlane.c;
        out.bodyPlane[3] = s.bodyPlane.d;
    }
}

cv::Point3f headCentreBehind(const cv::Point3f& surface)
{
    const float n = std::sqrt(surface.dot(surface));
    // Written as negated comparisons so that NaN is caught too; a zero length would otherwise be
    // divided by below.
    if (!(surface.z > 0) || !(n > 0))
        return surface;
    // Scaling the whole vector keeps the point on its viewing ray: at distance 2000, a radius of
    // 100 would give the factor 1.05.
    return surface * ((n + float(kHeadRadius)) / n);
}

void convertHarbor2Vyr(const Geometry::Pos3D& from, cv::Point3f& to)
{
    to = cv::Point3f(from.x, from.y, from.z);
}

} // namespace Harbor2Vyr
