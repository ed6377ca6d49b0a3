#include "CDetectDepthObjs.h"

#include "DepthImageFile.h"
#include "DepthSegmentation.h"
#include "GhostRemoval.h"
#include "HeadClassifier.h"
#include "HeadRefinement.h"
#include "HeadResegmentation.h"
#include "HeadShoulderDescriptor.h"
#include "LabelReader.h"
#include "MultiThreadDepthBgSub.h"
#include "ObjectMerging.h"
#include "RangeDetection.h"
#include "Resegmentation.h"

#include <opencv2/ml.hpp>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <utility>

namespace {

// Frame size the update rectangles are clipped to.
const int kFrameWidth = 640;
const int kFrameHeight = 480;

} // namespace

CDetectDepthObjs::CDetectDepthObjs() : bgSub(new DepthBgSub::MultiThreadDepthBgSub) {}

CDetectDepthObjs::~CDetectDepthObjs() = default;

void CDetectDepthObjs::setCalibrationParams(float cx, float cy, float fx, float fy)
{
    calibParams.fx = fx;
    calibParams.fy = fy;
    calibParams.cx = cx;
    calibParams.cy = cy;
}

void CDetectDepthObjs::setFloorPlane(const std::vector<double>& plane)
{
    floorPlane = plane;
}

void CDetectDepthObjs::convertImgPos2WorldPos3d(Pos p, int depth, Geometry::Pos3D& out) const
{
    const int cx = int(calibParams.cx), cy = int(calibParams.cy);
    const int fx = int(calibParams.fx), fy = int(calibParams.fy);
    out.z = float(depth);
    out.x = fx != 0 ? float(((p.x - cx) * depth) / fx) : 0.0f;
    out.y = fy != 0 ? float(((p.y - cy) * depth) / fy) : 0.0f;
}

bool CDetectDepthObjs::findPos2d(int label, Pos start, Pos end, Pos& out) const
{
    out.y = start.y;
    if (start.y < 0 || start.y >= labelImg.height)
        return false;
    std::vector<int> columns;
    for (int x = std::max(start.x, 0); x <= end.x && x < labelImg.width; ++x)
        if (labelImg.get(x, start.y) == label)
            columns.push_back(x);
    if (columns.empty())
        return false;
    out.x = columns[columns.size() / 2];
    return true;
}

bool CDetectDepthObjs::detectObjs(const DepthFrame& frame, std::list<DepthObj>& objs)
{
    objs.clear();
    std::list<DepthObj> ghosts;
    if (!depthProcess(frame.depthImg, frame.timestamp, objs, ghosts))
        return false;
    depthColorProcess(frame.depthImg, frame.colourImg, objs);
    update(objs, ghosts);
    carriedHeads.place(calibParams, frame.depthImg, labelImg, objs);
    return true;
}

namespace {

std::string sizeText(int width, int height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

} // namespace

bool CDetectDepthObjs::classifyFrame(const TOMatrix<int>& depth)
{
    message.clear();
    if (bgSub->detectAll(depth, detectionResults))
        return true;
    const bool wholeFrame = depth.width > 0 && depth.height > 0 &&
                            depth.data.size() == std::size_t(depth.width) * std::size_t(depth.height);
    if (frameCount < kWarmUpFrames && wholeFrame) {
        const std::string was = sizeText(bgSub->modelWidth(), bgSub->modelHeight());
        const std::string now = sizeText(depth.width, depth.height);
        if (bgLoaded)
            message = "the stored background " + bgFile + " of " + was + " does not match the frames of " + now +
                      ": it is dropped and the room learnt again";
        else
            message = "the background model starts again at " + now + " (it was " + was + ")";
        restartBackground();
        if (bgSub->detectAll(depth, detectionResults))
            return true;
    }
    message = bgSub->lastError();
    return false;
}

void CDetectDepthObjs::restartBackground()
{
    if (isRangeBackground())
        bgSub.reset(new DepthBgSub::RangeDetection);
    else
        bgSub.reset(new DepthBgSub::MultiThreadDepthBgSub);
    bgLoaded = false;
    bgFile.clear();
    reset();
}

bool CDetectDepthObjs::depthProcess(const TOMatrix<int>& depth, std::uint64_t timestamp, std::list<DepthObj>& objs,
                                    std::list<DepthObj>& ghosts)
{
    if (!classifyFrame(depth))
        return false;
    std::cout << "\n" << std::flush;
    followUncoveredBackground(depth);
    if (frameCount < kWarmUpFrames)
        return true;
    float ratio = 0;
    if (frameCount > kWarmUpFrames) {
        if (segmentation::isWholeSceneChanged(detectionResults, prevForegroundRatio, ratio)) {
            reset();
            return true;
        }
    } else {
        segmentation::isWholeSceneChanged(detectionResults, prevForegroundRatio, ratio);
    }
    prevForegroundRatio = ratio;

    segmentation::eliminateZeroDepth(depth, detectionResults);
    if (removeObjEdge)
        segmentation::removeForegroundEdge(depth, detectionResults);
    segmentation::segmentDepthImg(depth, detectionResults, labelImg, objs, 300);
    segmentation::eliminateSmallRegion(500, objs);
    segmentation::computeWorldBBox(calibParams, objs);
    segmentation::constructBorder(objs);
    for (DepthObj& obj : objs) {
        obj.timestamp = timestamp;
        segmentation::update3dPosCentroid(calibParams, obj);
    }
    regionBoxes.clear();
    for (const DepthObj& obj : objs)
        regionBoxes.push_back(obj.bbox);
    resegmentation::turnOffUnreliablePoints(calibParams, 350, *bgSub, objs, labelImg);
    ghosts.clear();
    ghosts::extractGhostObjs(calibParams, *bgSub, depth, labelImg, objs, ghosts);
    ghosts::extractSeenThroughObjs(calibParams, *bgSub, uncoveredFrames, depth.width, kSeenThroughFrames, labelImg,
                                   objs, ghosts);
    ghosts::extractUncoveredRoomObjs(calibParams, *bgSub, depth, objs, ghosts);
    merging::mergeCloseObjs(calibParams, labelImg, objs);
    merging::mergeBridgedObjs(calibParams, *bgSub, detectionResults, depth, labelImg, objs);
    if (svm && svm->isTrained())
        headResegmentation::splitObjsByHeads(calibParams, floorPlane, *svm, depth, labelImg, prevObjs, objs,
                                                 &heldSplits);
    return true;
}

void CDetectDepthObjs::depthColorProcess(const TOMatrix<int>& depth, const CIntImg& colour, std::list<DepthObj>& objs)
{
    Correspondence::updateCorrespondence(calibParams, depth, appearanceUpdate(depth, colour), prevObjs, false,
                                         objs);
    ghosts::eliminateFlatNoise(calibParams, 300, *bgSub, depth, labelImg, objs);
    ghosts::eliminateForegroundNoise(detectionResults, objs, 4, 0.8f);
    ghosts::eliminateForegroundNoise(detectionResults, objs, 5, 0.9f);
    prevObjs = objs;
    frameCount += 1;
}

void CDetectDepthObjs::update(const std::list<DepthObj>& objs, const std::list<DepthObj>& ghosts)
{
    if (frameCount < kWarmUpFrames && !bgLoaded) {
        bgSub->updateAll();
        return;
    }
    // createUpdateMatrix fills the matrix: its storage is only sized here.
    if (!updateMatrix.sameSize(detectionResults.width, detectionResults.height))
        updateMatrix.init(detectionResults.width, detectionResults.height, 0);
    DetectUpdate::createUpdateMatrix(objs, ghosts, updateMatrix);
    DetectUpdate::setNotUpdatePeopleRegions(objs, regionBoxes, updateMatrix);
    DetectUpdate::holdFollowedPieces(objs, uncoveredFrames, kHeldFrames, heldOut, updateMatrix);
    std::vector<int> people;
    for (const DepthObj& o : objs)
        if (o.isPerson)
            people.push_back(o.curObjId);
    DetectUpdate::setUncoveredUpdate(uncoveredFrames, kUncoveredFrames, kUncoveredPersonFrames, labelImg, people,
                                     updateMatrix);
    bgSub->update(updateMatrix);
}

void CDetectDepthObjs::followUncoveredBackground(const TOMatrix<int>& depth)
{
    const std::size_t n = depth.data.size();
    if (uncoveredDepth.size() != n || detectionResults.data.size() != n || frameCount < kWarmUpFrames) {
        uncoveredDepth.assign(n, 0);
        uncoveredFrames.assign(n, 0);
        return;
    }
    const int* depths = depth.data.data();
    const int* labels = detectionResults.data.data();
    std::uint8_t* frames = uncoveredFrames.data();
    for (int y = 0; y < depth.height; ++y)
        for (int x = 0; x < depth.width; ++x) {
            const std::size_t k = std::size_t(x) + std::size_t(y) * std::size_t(depth.width);
            const int d = depths[k];
            // Only a foreground pixel with a reading has its background
            // looked up; any other pixel counts with no background depth,
            // and nothing lies behind a background of no depth.
            if (labels[k] != 1 || d <= 0) {
                frames[k] = 0;
                continue;
            }
            float background = 0;
            bgSub->getBgDepth(x, y, background);
            const int g = int(background);
            if (!ghosts::isBehindBackground(d, g)) {
                uncoveredFrames[k] = 0;
                continue;
            }
            if (uncoveredFrames[k] > 0 && ghosts::isSteadyBehind(calibParams.fx, uncoveredDepth[k], d)) {
                if (uncoveredFrames[k] < 255)
                    ++uncoveredFrames[k];
            } else {
                uncoveredDepth[k] = d;
                uncoveredFrames[k] = 1;
            }
        }
}

void CDetectDepthObjs::getBgMap(TOMatrix<int>& map) const
{
    map.init(detectionResults.width, detectionResults.height, 0);
    for (int y = 0; y < map.height; ++y)
        for (int x = 0; x < map.width; ++x) {
            float d = 0;
            bgSub->getBgDepth(x, y, d);
            map.set(x, y, int(d));
        }
}

void CDetectDepthObjs::reset()
{
    bgSub->reset();
    frameCount = 0;
    prevObjs.clear();
    heldSplits.clear();
    heldOut.clear();
    carriedHeads.clear();
    prevForegroundRatio = 0;
}

void CDetectDepthObjs::setBgAlgo(const std::string& name)
{
    if (name == "range")
        bgSub.reset(new DepthBgSub::RangeDetection);
}

bool CDetectDepthObjs::isRangeBackground() const
{
    return dynamic_cast<const DepthBgSub::RangeDetection*>(bgSub.get()) != nullptr;
}

bool CDetectDepthObjs::loadSvm(const std::string& path, std::string& error)
{
    cv::Ptr<cv::ml::SVM> loaded = HeadShoulder::loadHeadShoulderSvm(path, error);
    if (!loaded)
        return false;
    svm = loaded;
    return true;
}

bool CDetectDepthObjs::loadHeadModels(const std::string& path, std::string& error)
{
    return loadHeadFeatureModels(path, goodModel, noiseModel, error);
}

bool CDetectDepthObjs::loadHeadShoulderModel(const std::string& directory, const std::string& fileName,
                                             std::string& error)
{
    std::cout << "\n loadHeadShoulderModel: ";
    LabelReader in(directory + fileName);
    std::string headModelFile, skeletonFile;
    if (!in.label("headModelFileName:") || !in.word(headModelFile) || !in.label("skeletonModelFileName:") ||
        !in.word(skeletonFile)) {
        error = in.error();
        return false;
    }
    auto classifier = std::make_shared<HeadClassifier>();
    if (!classifier->load(headModelFile.c_str(), directory.c_str(), error))
        return false;
    skeleton::SkeletonModel model;
    if (!skeleton::loadSkeletonModel(directory + skeletonFile, model, error))
        return false;
    headClassifier = classifier;
    skeletonModel = model;
    return true;
}

bool CDetectDepthObjs::loadCameraParams(const std::string& path, std::string& error)
{
    LabelReader in(path);
    CalibrationParameter c;
    if (!in.label("fx:") || !in.value(c.fx) || !in.label("fy:") || !in.value(c.fy) || !in.label("cx:") ||
        !in.value(c.cx) || !in.label("cy:") || !in.value(c.cy)) {
        error = in.error();
        return false;
    }
    // A focal length of 0 or less projects every point onto the principal
    // point (or divides by zero): nobody could be found.
    for (const auto& [name, focal] : {std::pair<const char*, float>{"fx", c.fx}, {"fy", c.fy}})
        if (!(focal > 0.0f)) {
            std::ostringstream value;
            value << name << ' ' << focal;
            in.fail("the focal length " + value.str() + " is not positive");
            error = in.error();
            return false;
        }
    calibParams = c;
    return true;
}

bool CDetectDepthObjs::loadBg(const std::string& path, std::string& error)
{
    std::cout << "\n CDetectDepthObjs, loadBg, fileName: " << path << "\n";
    TOMatrix<int> image;
    std::uint64_t time = 0;
    if (!loadDepthImg(path, image, time, error))
        return false;
    bgSub->initBackground(image);
    bgLoaded = true;
    bgFile = path;
    return true;
}

namespace DetectUpdate {

void createUpdateMatrix(const std::list<DepthObj>& objs, const std::list<DepthObj>& ghosts, TOMatrix<int>& m)
{
    std::fill(m.data.begin(), m.data.end(), int(DepthBgSub::CodeLearn));
    setNotUpdatePeople(objs, m);
    setIntegrateGhost(ghosts, m);
}

void setUncoveredUpdate(const std::vector<std::uint8_t>& frames, int minFrames, int personFrames,
                        const TOMatrix<int>& labels, const std::vector<int>& people, TOMatrix<int>& m)
{
    const bool labelled = labels.data.size() == m.data.size();
    const std::size_t n = std::min(frames.size(), m.data.size());
    for (std::size_t k = 0; k < n; ++k) {
        if (frames[k] == 0)
            continue;
        const bool person =
            labelled && std::find(people.begin(), people.end(), labels.data[k]) != people.end();
        if (frames[k] >= (person ? personFrames : minFrames))
            m.data[k] = DepthBgSub::CodeIntegrate;
        else if (m.data[k] == DepthBgSub::CodeLearn)
            m.data[k] = DepthBgSub::CodeLeave;
    }
}

void setNotUpdatePeople(const std::list<DepthObj>& objs, TOMatrix<int>& m)
{
    for (const DepthObj& obj : objs)
        if (obj.isPerson)
            setUpdateFlagRect(obj, DepthBgSub::CodeLeave, m);
}

void setNotUpdatePeopleRegions(const std::list<DepthObj>& objs, const std::vector<Rect>& regions, TOMatrix<int>& m)
{
    for (const DepthObj& obj : objs) {
        if (!obj.isPerson)
            continue;
        const Rect& b = obj.bbox;
        const long long area = (long long)(b.xBottom - b.xTop + 1) * (b.yBottom - b.yTop + 1);
        for (const Rect& r : regions) {
            const int w = std::min(b.xBottom, r.xBottom) - std::max(b.xTop, r.xTop) + 1;
            const int h = std::min(b.yBottom, r.yBottom) - std::max(b.yTop, r.yTop) + 1;
            if (w <= 0 || h <= 0 || 2 * (long long)w * h < area)
                continue;
            setUpdateFlagBox(r, DepthBgSub::CodeLeave, m);
        }
    }
}

void holdFollowedPieces(const std::list<DepthObj>& objs, const std::vector<std::uint8_t>& behind, int frames,
                        std::vector<std::uint8_t>& held, TOMatrix<int>& m)
{
    const std::size_t n = m.data.size();
    if (held.size() != n)
        held.assign(n, 0);
    auto index = [&m](const DepthPix& p) { return std::size_t(p.x) + std::size_t(p.y) * std::size_t(m.width); };
    auto isBehind = [&behind](std::size_t k) { return k < behind.size() && behind[k] > 0; };
    std::vector<const DepthObj*> kept;
    for (const DepthObj& obj : objs) {
        std::size_t inside = 0, shared = 0;
        for (const DepthPix& p : obj.pixels)
            if (m.contains(p.x, p.y)) {
                ++inside;
                shared += held[index(p)] > 0 && !isBehind(index(p));
            }
        if (obj.isPerson || (inside > 0 && 2 * shared >= inside))
            kept.push_back(&obj);
    }
    for (std::uint8_t& h : held)
        if (h > 0)
            --h;
    const auto count = std::uint8_t(std::clamp(frames, 0, 255));
    for (const DepthObj* obj : kept) {
        if (!obj->isPerson)
            setUpdateFlagRect(*obj, DepthBgSub::CodeLeave, m);
        for (const DepthPix& p : obj->pixels)
            if (m.contains(p.x, p.y))
                held[index(p)] = isBehind(index(p)) ? 0 : count;
    }
}

void setUpdateFlagRect(const DepthObj& obj, int value, TOMatrix<int>& m)
{
    setUpdateFlagBox(obj.bbox, value, m);
}

void setUpdateFlagBox(const Rect& box, int value, TOMatrix<int>& m)
{
    const int x0 = std::max(box.xTop - 5, 0);
    const int x1 = std::min({box.xBottom + 5, kFrameWidth - 1, m.width - 1});
    const int y0 = std::max(box.yTop - 5, 0);
    const int y1 = std::min({box.yBottom + 5, kFrameHeight - 1, m.height - 1});
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            m.set(x, y, value);
}

void setIntegrateGhost(const std::list<DepthObj>& ghosts, TOMatrix<int>& m)
{
    for (const DepthObj& obj : ghosts)
        setUpdateFlag(obj, DepthBgSub::CodeIntegrate, m);
}

void setUpdateFlag(const DepthObj& obj, int value, TOMatrix<int>& m)
{
    for (const DepthPix& p : obj.pixels)
        if (m.contains(p.x, p.y))
            m.set(p.x, p.y, value);
}

} // namespace DetectUpdate
