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
#include "StartPeople.h"

#include <opencv2/ml.hpp>

#include <algorithm>
#include <cstdlib>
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
    const std::string blank = blankDepthReason(frame.depthImg);
    if (!blank.empty()) {
        skipFrame(blank);
        return false;
    }
    std::list<DepthObj> ghosts;
    if (!depthProcess(frame.depthImg, frame.timestamp, objs, ghosts)) {
        countSkipped(message);
        return false;
    }
    if (skippedInRow > 0) {
        const std::string restarted = message;
        message = "depth frames read again after " + std::to_string(skippedInRow) + " skipped in a row (" +
                  std::to_string(skippedFrames) + " skipped in all)";
        if (!restarted.empty())
            message += "; " + restarted;
        skippedInRow = 0;
    }
    depthColorProcess(workingDepth, frame.colourImg, objs);
    update(objs, ghosts);
    carriedHeads.place(calibParams, workingDepth, labelImg, objs);
    return true;
}

void CDetectDepthObjs::skipFrame(const std::string& why)
{
    countSkipped(why);
}

void CDetectDepthObjs::countSkipped(const std::string& why)
{
    ++skippedFrames;
    ++skippedInRow;
    if (skippedInRow == 1)
        message = why;
    else if (skippedInRow % kSkippedReportEvery == 0)
        message = std::to_string(skippedInRow) + " depth frames skipped in a row, the last: " + why;
    else
        message.clear();
}

std::string blankDepthReason(const TOMatrix<int>& depth)
{
    const std::size_t n = depth.data.size();
    if (n == 0)
        return std::string();
    std::size_t zero = 0, saturated = 0;
    for (const int d : depth.data) {
        zero += d <= 0;
        saturated += d >= 65535;
    }
    if (zero == n)
        return "depth frame without any reading (every pixel 0)";
    if (saturated == n)
        return "depth frame saturated (every pixel 65535)";
    const std::size_t readings = n - zero - saturated;
    if (100 * readings < n)
        return "depth frame with readings on " + std::to_string(readings) + " of its " + std::to_string(n) +
               " pixels only";
    return std::string();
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
    workingDepth = depth;
    if (frameCount < kWarmUpFrames) {
        if (searchesWarmUpPeople())
            findWarmUpCandidates(depth, timestamp, objs);
        return true;
    }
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

    releaseUncoveredStartPlaces(depth);
    // From here on the frame is read with the gaps of its foreground filled.
    workingDepth = depth;
    segmentation::fillReadingGaps(detectionResults, workingDepth);
    const TOMatrix<int>& filled = workingDepth;
    segmentation::eliminateZeroDepth(filled, detectionResults);
    if (removeObjEdge)
        segmentation::removeForegroundEdge(filled, detectionResults);
    segmentation::segmentDepthImg(filled, detectionResults, labelImg, objs, 300);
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
    ghosts::extractGhostObjs(calibParams, *bgSub, filled, labelImg, objs, ghosts);
    ghosts::extractSeenThroughObjs(calibParams, *bgSub, uncoveredFrames, depth.width, kSeenThroughFrames, labelImg,
                                   objs, ghosts);
    ghosts::extractUncoveredRoomObjs(calibParams, *bgSub, filled, objs, ghosts);
    merging::mergeCloseObjs(calibParams, labelImg, objs);
    merging::mergeBridgedObjs(calibParams, *bgSub, detectionResults, filled, labelImg, objs);
    if (svm && svm->isTrained())
        headResegmentation::splitObjsByHeads(calibParams, floorPlane, *svm, filled, labelImg, prevObjs, objs,
                                                 &heldSplits);
    return true;
}

bool CDetectDepthObjs::searchesWarmUpPeople() const
{
    return floorPlane.size() == 4 && svm && svm->isTrained() && headClassifier && !bgLoaded &&
           !isRangeBackground();
}

void CDetectDepthObjs::findWarmUpCandidates(const TOMatrix<int>& depth, std::uint64_t timestamp,
                                            std::list<DepthObj>& objs)
{
    // The background model's labels say nothing yet: what rises above the
    // floor stands for the foreground of this frame.
    startPeople::markAboveFloor(calibParams, floorPlane, depth, detectionResults);
    segmentation::segmentDepthImg(depth, detectionResults, labelImg, objs, 300);
    segmentation::eliminateSmallRegion(500, objs);
    segmentation::computeWorldBBox(calibParams, objs);
    // Someone standing close before a wall or a cupboard, or touching a
    // chair or a bed, may make one region with it, too wide for a person or
    // without a person's build: such a region is parted again at a finer
    // depth step, and replaced by its pieces when it is too wide, or when
    // one of them could be a person on its own (its head found). What the
    // view's side cuts is left whole: its pieces would not be known as cut.
    const startPeople::ViewColumns view = startPeople::readColumns(depth);
    auto couldBePerson = [this, &view](const DepthObj& o) {
        return startPeople::shapedAsPerson(startPeople::shapeOf(calibParams, floorPlane, o), o, view, 1.0f);
    };
    std::list<DepthObj> parts;
    for (auto o = objs.begin(); o != objs.end();) {
        const bool sized = startPeople::isPersonSized(*o);
        if (sized && (couldBePerson(*o) || startPeople::cutBySide(*o, view))) {
            ++o;
            continue;
        }
        std::list<DepthObj> pieces;
        resegmentation::extractObjsWithDepthThreshold(calibParams, o->pixels, startPeople::kPartingStepMm, pieces);
        segmentation::eliminateSmallRegion(500, pieces);
        segmentation::computeWorldBBox(calibParams, pieces);
        if (sized && (pieces.size() < 2 || std::none_of(pieces.begin(), pieces.end(), couldBePerson))) {
            ++o;
            continue;
        }
        parts.splice(parts.end(), pieces);
        o = objs.erase(o);
    }
    segmentation::eliminateSmallRegion(500, parts);
    segmentation::computeWorldBBox(calibParams, parts);
    resegmentation::insertNewObjs(parts, objs, labelImg);
    startPeople::keepPersonSized(objs);
    segmentation::constructBorder(objs);
    for (DepthObj& obj : objs) {
        obj.timestamp = timestamp;
        segmentation::update3dPosCentroid(calibParams, obj);
    }
}

void CDetectDepthObjs::releaseUncoveredStartPlaces(const TOMatrix<int>& depth)
{
    startReleased.clear();
    const std::size_t m = std::min({startDepth.size(), startOwner.size(), startChanged.size(), depth.data.size()});
    for (std::size_t k = 0; k < m; ++k) {
        const int was = startDepth[k], d = depth.data[k];
        if (was == 0 || startChanged[k] || std::abs(d - was) <= ghosts::behindMargin(was))
            continue;
        startChanged[k] = 1;
        const int owner = startOwner[k] - 1;
        if (owner >= 0 && std::size_t(owner) < ownerChanged.size())
            ++ownerChanged[std::size_t(owner)];
    }
    startPeople::unmarkUncoveredFloor(calibParams, floorPlane, depth, startDepth, detectionResults);
    const std::size_t n = std::min({startDepth.size(), uncoveredFrames.size(), detectionResults.data.size()});
    for (std::size_t k = 0; k < n; ++k) {
        if (startDepth[k] == 0 || uncoveredFrames[k] < kSeenThroughFrames)
            continue;
        detectionResults.data[k] = DepthBgSub::LabelBackground;
        startReleased.push_back(k);
        startDepth[k] = 0;
    }
}

void CDetectDepthObjs::depthColorProcess(const TOMatrix<int>& depth, const CIntImg& colour, std::list<DepthObj>& objs)
{
    if (frameCount < kWarmUpFrames) {
        // A warm-up frame yields the people found on its depth image only:
        // they are kept for the update, and followed into the next frame.
        warmUpPeople.clear();
        if (frameCount == 0 || warmUpVotes.size() != depth.data.size())
            warmUpVotes.assign(depth.data.size(), 0);
        if (!objs.empty()) {
            Correspondence::updateCorrespondence(calibParams, depth, appearanceUpdate(depth, colour), prevObjs,
                                                 false, objs);
            std::vector<bool> shaped;
            const startPeople::ViewColumns view = startPeople::readColumns(depth);
            for (const DepthObj& obj : objs) {
                shaped.push_back(startPeople::shapedAsPerson(startPeople::shapeOf(calibParams, floorPlane, obj), obj,
                                                             view, obj.headCenter.score) &&
                                 !startPeople::seenInPart(depth, calibParams.fx, obj));
                if (shaped.back())
                    startPeople::addVotes(obj, depth.width, warmUpVotes);
            }
            auto isShaped = shaped.begin();
            for (DepthObj& obj : objs) {
                obj.isPerson = *isShaped++ &&
                               startPeople::evidenceOf(obj, depth.width, warmUpVotes, int(frameCount) + 1).enough();
                if (obj.isPerson) {
                    // What stands out of the room is distinct from it, though
                    // the room behind it is not learnt to tell so.
                    obj.distinctCount = std::max(obj.distinctCount, 2);
                    obj.wasDistinct = true;
                    warmUpPeople.emplace_back();
                    warmUpPeople.back().copy(obj);
                }
            }
        }
        // Every region is followed into the next frame; the people only are
        // kept out of learning, and reported once judged over
        // kWarmUpReportFrames frames: someone in view from the first frame
        // is found while the room is learnt.
        prevObjs = objs;
        const bool judged = frameCount + 1 >= kWarmUpReportFrames;
        objs.remove_if([judged](const DepthObj& o) { return !judged || !o.isPerson; });
        frameCount += 1;
        return;
    }
    // The frame before's objects, then the people lost before it.
    const std::size_t fromFrameBefore = prevObjs.size();
    for (const LostPerson& lost : lostPeople) {
        prevObjs.emplace_back();
        prevObjs.back().copy(lost.person);
    }
    Correspondence::updateCorrespondence(calibParams, depth, appearanceUpdate(depth, colour), prevObjs, false,
                                         objs);
    followLostPeople(depth, prevObjs, fromFrameBefore, objs);
    ghosts::eliminateFlatNoise(calibParams, 300, *bgSub, depth, labelImg, objs);
    ghosts::eliminateForegroundNoise(detectionResults, objs, 4, 0.8f);
    ghosts::eliminateForegroundNoise(detectionResults, objs, 5, 0.9f);
    prevObjs = objs;
    frameCount += 1;
}

void CDetectDepthObjs::followLostPeople(const TOMatrix<int>& depth, const std::list<DepthObj>& matched,
                                        std::size_t fromFrameBefore, std::list<DepthObj>& objs)
{
    std::vector<int> continued, personLabels;
    int largest = 0;
    for (const DepthObj& o : objs) {
        if (o.isMatched)
            continued.push_back(o.objId);
        if (o.isPerson)
            personLabels.push_back(o.curObjId);
        largest = std::max(largest, o.objId);
    }
    auto isContinued = [&continued](int id) {
        return std::find(continued.begin(), continued.end(), id) != continued.end();
    };
    // Found again: forgotten. Newly lost: remembered.
    lostPeople.remove_if([&](const LostPerson& l) { return isContinued(l.person.objId); });
    std::size_t k = 0;
    for (const DepthObj& prev : matched) {
        if (k++ >= fromFrameBefore)
            break;
        if (!prev.isPerson || isContinued(prev.objId) || prev.pixels.empty())
            continue;
        lostPeople.emplace_back();
        lostPeople.back().person.copy(prev);
        lostPeople.back().framesLeft = kHeldFrames + 1;
    }
    // Kept while covered, then for kHeldFrames frames.
    for (auto it = lostPeople.begin(); it != lostPeople.end();) {
        std::size_t covered = 0, inside = 0;
        for (const DepthPix& p : it->person.pixels) {
            if (!depth.contains(p.x, p.y))
                continue;
            ++inside;
            const int d = depth.get(p.x, p.y);
            const int label = labelImg.contains(p.x, p.y) ? labelImg.get(p.x, p.y) : 0;
            covered += (d > 0 && p.depth > 0 && d + ghosts::behindMargin(d) < p.depth) ||
                       std::find(personLabels.begin(), personLabels.end(), label) != personLabels.end();
        }
        if (inside > 0 && 2 * covered >= inside)
            it->framesLeft = kHeldFrames;
        else
            --it->framesLeft;
        largest = std::max(largest, it->person.objId);
        it = it->framesLeft > 0 ? std::next(it) : lostPeople.erase(it);
    }
    // A new object takes no identifier of someone remembered.
    for (DepthObj& o : objs)
        if (!o.isMatched && std::any_of(lostPeople.begin(), lostPeople.end(),
                                        [&o](const LostPerson& l) { return l.person.objId == o.objId; }))
            o.objId = ++largest;
}

void CDetectDepthObjs::update(const std::list<DepthObj>& objs, const std::list<DepthObj>& ghosts)
{
    // createUpdateMatrix fills the matrix: its storage is only sized here.
    if (!updateMatrix.sameSize(detectionResults.width, detectionResults.height))
        updateMatrix.init(detectionResults.width, detectionResults.height, 0);
    // The warm-up's frames (frameCount was just counted): everything is
    // learnt but the people found in view.
    if (frameCount <= kWarmUpFrames && !bgLoaded) {
        if (warmUpPeople.empty()) {
            startDepth.clear();
            startOwner.clear();
            bgSub->updateAll();
        } else {
            startPeople::setWarmUpUpdate(warmUpPeople, updateMatrix, startDepth);
            startIdle.assign(startDepth.size(), 0);
            startChanged.assign(startDepth.size(), 0);
            startOwner.assign(startDepth.size(), 0);
            ownerPixels.assign(warmUpPeople.size(), 0);
            ownerChanged.assign(warmUpPeople.size(), 0);
            int owner = 0;
            for (const DepthObj& person : warmUpPeople) {
                ++owner;
                for (const DepthPix& p : person.pixels) {
                    const std::size_t k = std::size_t(p.x) + std::size_t(p.y) * std::size_t(updateMatrix.width);
                    if (updateMatrix.contains(p.x, p.y) && startDepth[k] != 0 && startOwner[k] == 0) {
                        startOwner[k] = owner;
                        ++ownerPixels[std::size_t(owner - 1)];
                    }
                }
            }
            bgSub->update(updateMatrix);
        }
        return;
    }
    DetectUpdate::createUpdateMatrix(objs, ghosts, updateMatrix);
    DetectUpdate::setNotUpdatePeopleRegions(objs, regionBoxes, updateMatrix);
    DetectUpdate::holdFollowedPieces(objs, uncoveredFrames, kHeldFrames, heldOut, updateMatrix);
    for (const LostPerson& lost : lostPeople)
        DetectUpdate::setUpdateFlagRect(lost.person, 1, updateMatrix);
    std::vector<int> people;
    for (const DepthObj& o : objs)
        if (o.isPerson)
            people.push_back(o.curObjId);
    DetectUpdate::setUncoveredUpdate(uncoveredFrames, kUncoveredFrames, kUncoveredPersonFrames, labelImg, people,
                                     updateMatrix);
    for (const std::size_t k : startReleased)
        if (k < updateMatrix.data.size())
            updateMatrix.data[k] = DepthBgSub::CodeIntegrate;
    // A pixel kept out of the learnt room since the warm-up stays so until
    // it learns, or until no person has covered it for kHeldFrames frames.
    const std::size_t n = std::min(startDepth.size(), updateMatrix.data.size());
    if (startIdle.size() != startDepth.size())
        startIdle.assign(startDepth.size(), 0);
    const bool labelled = labelImg.data.size() == updateMatrix.data.size();
    for (std::size_t k = 0; k < n; ++k) {
        if (startDepth[k] == 0)
            continue;
        const int owner = k < startOwner.size() ? startOwner[k] - 1 : -1;
        const bool vacated = owner >= 0 && std::size_t(owner) < ownerChanged.size() &&
                             2 * ownerChanged[std::size_t(owner)] >= ownerPixels[std::size_t(owner)];
        const bool covered = !vacated && labelled &&
                             std::find(people.begin(), people.end(), labelImg.data[k]) != people.end();
        startIdle[k] = covered ? 0 : std::uint8_t(std::min(int(startIdle[k]) + 1, 255));
        if (startIdle[k] >= kHeldFrames)
            updateMatrix.data[k] = DepthBgSub::CodeIntegrate;
        if (updateMatrix.data[k] == DepthBgSub::CodeLearn || updateMatrix.data[k] == DepthBgSub::CodeIntegrate)
            startDepth[k] = 0;
    }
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
            // Where a person was kept out of the learnt room, the room lies
            // behind the depth they showed.
            const int g = k < startDepth.size() && startDepth[k] != 0 ? startDepth[k] : int(background);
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
    lostPeople.clear();
    warmUpPeople.clear();
    warmUpVotes.clear();
    startDepth.clear();
    startIdle.clear();
    startOwner.clear();
    startChanged.clear();
    ownerPixels.clear();
    ownerChanged.clear();
    startReleased.clear();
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
