#pragma once

// The per-frame people detector: background subtraction and segmentation
// into objects, frame-to-frame correspondence with the head, shoulder and
// skeleton analysis of every object, noise removal, and the update of the
// background outside the people. It also loads its models from the files the
// parameter file names.
//
// The first ten frames after construction or after a whole-scene change
// yield no objects (the background learns them). While the room is learnt,
// people already in view are looked for on the depth image itself, given the
// floor plane and the head-and-shoulder models (StartPeople.h): their pixels
// are kept out of the learnt room, so that they are found from the first
// frame after the warm-up, still, and leave no ghost where they were. Model
// loaders never end the program: a missing or damaged file gives false and a
// message naming it.
//
// The background model takes its size from the first frame (or from a
// stored background). A frame of another size is refused: nothing is found
// or learnt, and the next frame is read as if it had not come. During the
// warm-up, before anything was found from what was learnt, the model starts
// again at the new size instead: an odd first frame, or a stored background
// that does not fit the camera, does not decide the size for the whole run.
//
// A blank depth frame (every reading 0, every reading saturated at 65,535,
// or fewer than 1 % of the pixels with a reading: a camera that lost its
// pattern or sends filler) is skipped as a refused one is: nothing is found,
// learnt or counted, and the people of the frame before stay followed into
// the next frame. A run of skipped frames is told once when it starts, every
// kSkippedReportEvery frames while it lasts and once when the frames are
// read again, with the count; the frames skipped in all are counted.
// lastMessage() tells what happened to the last frame; it is empty while a
// run of skipped frames goes on between those reports.

#include "CalibrationParameter.h"
#include "Correspondence.h"
#include "DepthFrame.h"
#include "DepthObj.h"
#include "HeadFeatureModels.h"
#include "HeadRefinement.h"
#include "SkeletonModel.h"
#include "StartPeople.h"
#include "TDepthBgSub.h"
#include "TOMatrix.h"
#include "bvCommon.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace cv { namespace ml { class SVM; } }
class HeadClassifier;

class CDetectDepthObjs
{
public:
    using Background = DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>;

    // Frames of start-up learning: they yield only the people found on the
    // depth image itself (StartPeople.h), none without the models, and
    // none before kWarmUpReportFrames of them were seen (a piece of
    // furniture may have a person's shape in a single frame, as its
    // outline flickers over the sensor's steps).
    static constexpr std::uint64_t kWarmUpFrames = 10;
    static constexpr std::uint64_t kWarmUpReportFrames = 3;
    // Frames a pixel must show a steady depth behind its background before
    // the background there restarts from it; a pixel of a person, longer.
    static constexpr int kUncoveredFrames = 30;
    static constexpr int kUncoveredPersonFrames = 90;
    // An object seen behind the learnt background, still for this many
    // frames, is a ghost (ghosts::isSeenThroughObj).
    static constexpr int kSeenThroughFrames = 10;
    // Frames a person's pixels stay held out of learning after the person
    // (or a piece followed with them) last covered them: one hidden for a
    // moment behind someone passing in front is followed again when they
    // show (the same second the tracker keeps a missed person's identity).
    static constexpr int kHeldFrames = 30;

    // Skipped frames in a row between two reports of the run.
    static constexpr std::uint64_t kSkippedReportEvery = 300;

    CDetectDepthObjs();
    virtual ~CDetectDepthObjs();

    CDetectDepthObjs(const CDetectDepthObjs&) = delete;
    CDetectDepthObjs& operator=(const CDetectDepthObjs&) = delete;

    // The principal point first, then the focal lengths.
    void setCalibrationParams(float cx, float cy, float fx, float fy);
    CalibrationParameter getCalibrationParams() const { return calibParams; }
    // The room's floor plane {a, b, c, d} (a x + b y + c z + d = 0, camera
    // millimetres); empty while unknown. People close together are told
    // apart by the shape of their bodies above it.
    void setFloorPlane(const std::vector<double>& plane);
    const std::vector<double>& getFloorPlane() const { return floorPlane; }

    // Integer back-projection with the truncated intrinsics.
    void convertImgPos2WorldPos3d(Pos p, int depth, Geometry::Pos3D& out) const;
    // Upper median column of `label` on row start.y between start.x and
    // end.x (inclusive) of the label image; false (out.x unchanged) when the
    // row holds none.
    bool findPos2d(int label, Pos start, Pos end, Pos& out) const;

    // One frame; `objs` is emptied first. False when the frame was refused.
    bool detectObjs(const DepthFrame& frame, std::list<DepthObj>& objs);
    // Why the last frame was refused, or how its size restarted the
    // background model; empty when it was read as usual (see above for a run
    // of refused frames).
    const std::string& lastMessage() const { return message; }
    // A frame the caller could not make into depths (an image of another
    // type): skipped as a blank one, `why` telling what was wrong with it.
    void skipFrame(const std::string& why);
    // Frames skipped (refused) since construction, and in the current run.
    std::uint64_t getSkippedFrames() const { return skippedFrames; }
    std::uint64_t getSkippedInRow() const { return skippedInRow; }

    void getBgMap(TOMatrix<int>& map) const;
    const TOMatrix<int>& getDetectionResults() const { return detectionResults; }
    const TOMatrix<int>& getLabelImg() const { return labelImg; }
    // The last frame's depth as the objects were found on it: the readings
    // missing inside the foreground filled from those around them
    // (segmentation::fillReadingGaps); the frame as it came during the
    // warm-up. The stages after depthProcess read it.
    const TOMatrix<int>& getWorkingDepth() const { return workingDepth; }
    std::uint64_t getFrameCount() const { return frameCount; }

    // Back to warm-up with an empty background model.
    void reset();
    // "range" selects the range model; any other name changes nothing.
    void setBgAlgo(const std::string& name);
    bool isRangeBackground() const;
    void setRemoveObjEdge(bool on) { removeObjEdge = on; }
    bool getRemoveObjEdge() const { return removeObjEdge; }
    bool isBgLoaded() const { return bgLoaded; }

    // Model loaders: false with `error` naming the file when it is missing or
    // damaged; the detector's model is then unchanged.
    bool loadSvm(const std::string& path, std::string& error);
    bool loadHeadModels(const std::string& path, std::string& error);
    bool loadHeadShoulderModel(const std::string& directory, const std::string& fileName, std::string& error);
    bool loadCameraParams(const std::string& path, std::string& error);
    bool loadBg(const std::string& path, std::string& error);

    // The loaded models, for the per-object analysis and the tools.
    const cv::Ptr<cv::ml::SVM>& getSvm() const { return svm; }
    const HeadFeatureModels& getGoodModel() const { return goodModel; }
    const HeadFeatureModels& getNoiseModel() const { return noiseModel; }
    const std::shared_ptr<HeadClassifier>& getHeadClassifier() const { return headClassifier; }
    const skeleton::SkeletonModel& getSkeletonModel() const { return skeletonModel; }
    const Background& getBackground() const { return *bgSub; }

    // A person of the frame before whom no object of this frame continues
    // (hidden behind someone passing in front, merged with them, cut apart by
    // them) is remembered: every frame's objects are matched with them too, so
    // that the object they show again as continues them (their identifier,
    // held as a person), and their last image box stays out of learning. They
    // are remembered while at least half of their last pixels are covered (by
    // something nearer, or by a person of the frame) and kHeldFrames frames
    // more.
    struct LostPerson
    {
        DepthObj person;
        int framesLeft = 0;
    };
    const std::list<LostPerson>& getLostPeople() const { return lostPeople; }

    // The stages of one frame, public for the training tools that label the
    // detector's own candidates.
    bool depthProcess(const TOMatrix<int>& depth, std::uint64_t timestamp, std::list<DepthObj>& objs,
                      std::list<DepthObj>& ghosts);
    void depthColorProcess(const TOMatrix<int>& depth, const CIntImg& colour, std::list<DepthObj>& objs);
    void update(const std::list<DepthObj>& objs, const std::list<DepthObj>& ghosts);

private:
    // Counts, per pixel, the frames it has shown the room behind what the
    // background learnt there (see ghosts::isBehindBackground).
    void followUncoveredBackground(const TOMatrix<int>& depth);
    // The background model's labels of the frame, or false when the frame is
    // refused (see the size rule above).
    bool classifyFrame(const TOMatrix<int>& depth);
    // A new, empty background model of the same kind.
    void restartBackground();
    // Counts a refused frame and tells of the run it belongs to.
    void countSkipped(const std::string& why);
    // True when people in view during the warm-up can be looked for: the
    // floor plane and the head-and-shoulder models are known and the room
    // is learnt from the frames.
    bool searchesWarmUpPeople() const;
    // The regions of a warm-up frame that may be people (StartPeople.h),
    // with their labels in labelImg.
    void findWarmUpCandidates(const TOMatrix<int>& depth, std::uint64_t timestamp, std::list<DepthObj>& objs);
    // The room seen behind where a person stood during the warm-up, steady
    // there for kSeenThroughFrames frames: background from this frame on,
    // and learnt with it (startReleased).
    void releaseUncoveredStartPlaces(const TOMatrix<int>& depth);

    // After the correspondence of a frame (`matched`: the frame before's
    // objects, then the lost people): the people left without a successor
    // are remembered, those found again forgotten, the others kept while
    // covered (see LostPerson); a new object never takes the identifier of
    // someone remembered.
    void followLostPeople(const TOMatrix<int>& depth, const std::list<DepthObj>& matched, std::size_t fromFrameBefore,
                          std::list<DepthObj>& objs);
    // The per-object appearance analysis (head, shoulders, skeleton) the
    // correspondence runs, bound to this frame's maps and the loaded models.
    Correspondence::AppearanceUpdate appearanceUpdate(const TOMatrix<int>& depth, const CIntImg& colour) const;

    CalibrationParameter calibParams;
    std::vector<double> floorPlane;
    std::unique_ptr<Background> bgSub;
    std::uint64_t frameCount = 0;
    std::list<DepthObj> prevObjs;
    // The tops of the pieces of last frame's splits, held into this frame
    // (headResegmentation::splitTops).
    std::vector<HeadCenter> heldSplits;
    // Writes each object's reported head point, last in detectObjs, so that
    // nothing the frame decides, nor the next frame's detection, reads it:
    // its skeleton's head, placed on the whole head with the readings the
    // segmentation left out; a body lying across the view keeps its head at
    // the end where last frame's reported head was. Holds last frame's
    // reported heads.
    headRefinement::CarriedHeads carriedHeads;
    cv::Ptr<cv::ml::SVM> svm;
    HeadFeatureModels goodModel;
    HeadFeatureModels noiseModel;
    std::shared_ptr<HeadClassifier> headClassifier;
    skeleton::SkeletonModel skeletonModel;
    TOMatrix<int> detectionResults;
    TOMatrix<int> labelImg;
    TOMatrix<int> workingDepth;
    TOMatrix<int> updateMatrix;
    // Per pixel: the depth at which it began to show behind its background,
    // and for how many frames since.
    std::vector<int> uncoveredDepth;
    std::vector<std::uint8_t> uncoveredFrames;
    // Per pixel: frames left of being held out of learning with a person or
    // a piece of one (see DetectUpdate::holdFollowedPieces).
    std::vector<std::uint8_t> heldOut;
    // The people found during the warm-up, kept out of learning; per pixel,
    // the depth a person showed there (0 elsewhere, and once the room behind
    // was learnt); the pixels whose room was uncovered in this frame.
    std::list<LostPerson> lostPeople;
    std::list<DepthObj> warmUpPeople;
    // Per pixel, the warm-up frames it lay in a region of a person's shape.
    std::vector<std::uint8_t> warmUpVotes;
    std::vector<int> startDepth;
    // Per such pixel, the frames since a person last covered it: the room
    // a person left there (the chair they sat on) is learnt after
    // kHeldFrames. Once half the pixels of a person found during the
    // warm-up have shown another depth (they moved away), what still shows
    // their depth there is the room they left, even where it is taken for
    // them: per pixel, the person (1 on) and whether it changed; per person,
    // their pixels and those changed.
    std::vector<std::uint8_t> startIdle;
    std::vector<int> startOwner;
    std::vector<std::uint8_t> startChanged;
    std::vector<int> ownerPixels, ownerChanged;
    std::vector<std::size_t> startReleased;
    // The image boxes of the frame's regions before the pixels near the
    // background were taken away from them.
    std::vector<Rect> regionBoxes;
    float prevForegroundRatio = 0;
    bool bgLoaded = false;
    std::string bgFile; // the stored background's file, while it is in use
    bool removeObjEdge = false;
    std::string message;
    std::uint64_t skippedFrames = 0;
    std::uint64_t skippedInRow = 0;
};

// Why a depth frame holds nothing to detect on (every reading 0, every one
// saturated, or fewer than 1 % of its pixels with a reading); empty when it
// can be read.
std::string blankDepthReason(const TOMatrix<int>& depth);

// The update map of the background, of update codes (DepthBgSub::UpdateCode):
// learn, leave and integrate.
namespace DetectUpdate {

// Fills `m` with CodeLearn, marks the people's boxes CodeLeave and the
// ghosts' pixels CodeIntegrate.
void createUpdateMatrix(const std::list<DepthObj>& objs, const std::list<DepthObj>& ghosts, TOMatrix<int>& m);

// The room a ghost uncovers, learnt again at once: every pixel that has
// shown a steady depth behind its background (ghosts::isBehindBackground) for
// `minFrames` frames or more (`frames`, one count per pixel) gets
// CodeIntegrate (the model restarts from the current depth); a pixel of a
// person (its label in `labels` is one of `people`) only after
// `personFrames` frames. A pixel behind its background that has not been
// steady so long gets CodeLeave where it would learn: what moves behind the learnt background (a person walking
// away from where the room learnt them) is not learnt.
void setUncoveredUpdate(const std::vector<std::uint8_t>& frames, int minFrames, int personFrames,
                        const TOMatrix<int>& labels, const std::vector<int>& people, TOMatrix<int>& m);
void setNotUpdatePeople(const std::list<DepthObj>& objs, TOMatrix<int>& m);
// A person's parts that lie close to the background (legs on a chair, a body
// lying on the floor) may be taken from its object: the box of every region
// of the frame (`regions`, before that step) that holds at least half of a
// person's image box is left out of learning (CodeLeave) with it, widened as the
// person's box is.
void setNotUpdatePeopleRegions(const std::list<DepthObj>& objs, const std::vector<Rect>& regions, TOMatrix<int>& m);
// A piece that splits off a person (a lying body cut in two by the floor's
// depth, a seated person's legs apart from the trunk) is followed by the
// detection without being accepted as a person on its own: an object at
// least half of whose pixels are held (`held`, one count per pixel of `m`:
// the frames left of holding it, 0 when free) is held out too (its box CodeLeave,
// as a person's), as long as it stays. People are always held. Every held
// count then goes down by one, and the pixels of this frame's held objects
// are held for `frames` frames more: a person hidden for a moment behind
// someone passing in front, and refused on their cut outline when they show
// again, is still followed. Pixels seen behind their background (`behind`
// non-zero, one count per pixel as setUncoveredUpdate takes) are what a
// person uncovered, never a piece of them: they are neither counted nor
// held, so a ghost is never held.
void holdFollowedPieces(const std::list<DepthObj>& objs, const std::vector<std::uint8_t>& behind, int frames,
                        std::vector<std::uint8_t>& held, TOMatrix<int>& m);
// The object's image box widened by 5 pixels, clipped to the 640 x 480 frame
// (and to the matrix).
void setUpdateFlagRect(const DepthObj& obj, int value, TOMatrix<int>& m);
void setUpdateFlagBox(const Rect& box, int value, TOMatrix<int>& m);
void setIntegrateGhost(const std::list<DepthObj>& ghosts, TOMatrix<int>& m);
// Every pixel of the object's pixel list that lies inside the matrix.
void setUpdateFlag(const DepthObj& obj, int value, TOMatrix<int>& m);

} // namespace DetectUpdate
