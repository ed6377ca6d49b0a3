#pragma once

// Appearance of one depth object per frame: its head candidates, the chosen
// head centre with its 3-D position, whether its head-and-shoulder
// silhouette is a person's, its appearance score and, when a body plane can
// be fitted, its upper-body skeleton.
//
// Two head strategies, chosen by a flag:
// - false (the detector's): candidates from the depth-sample head search,
//   accepted outright by the head-shoulder machine, otherwise re-scored by
//   the head classifier and the upper body axis; then the shoulders and the
//   skeleton are built;
// - true: candidates from the silhouette contour, scored by additive bonuses
//   (shoulder test, height, distance to the body centre).
//
// Lengths "k mm in pixels" are the integer part of k x fy / zi in single
// precision, zi being the integer part of the object's depth.

#include "CalibrationParameter.h"
#include "CgalForward.h"
#include "DepthObj.h"
#include "HeadClassifier.h"
#include "HeadFeatureModels.h"
#include "SkeletonModel.h"
#include "TOMatrix.h"
#include "bvCommon.h"

#include <list>
#include <memory>
#include <vector>

namespace cv { namespace ml { class SVM; } }

namespace headShoulderDetection {

// The per-object entry point. A world box taller than 2.5 m scores 0.1 and
// is not searched; otherwise the score is the head centre's, or 0 when there
// is no head or the head (4 radii) is larger than the object's larger world
// extent. `floor` is the room's floor plane {a, b, c, d} (camera
// millimetres; empty when unknown), passed on to the head's choice.
void updateObjAppearanceProperty(const CalibrationParameter& calibration, const cv::ml::SVM& svm,
                                 const HeadFeatureModels& goodModel, const HeadFeatureModels& noiseModel,
                                 std::shared_ptr<HeadClassifier> classifier, const skeleton::SkeletonModel& model,
                                 const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const CIntImg& colour,
                                 bool flag, DepthObj& obj, const std::vector<double>& floor = {});
// Runs the strategy of the flag; a head centre scored exactly 1 makes the
// object a person (never undone here).
void detectHeadShoulder(const CalibrationParameter& calibration, const cv::ml::SVM& svm,
                        const HeadFeatureModels& goodModel, const HeadFeatureModels& noiseModel,
                        std::shared_ptr<HeadClassifier> classifier, const skeleton::SkeletonModel& model,
                        const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const CIntImg& colour,
                        bool flag, DepthObj& obj, const std::vector<double>& floor = {});
void detectHeadUsingDepthColor(const CalibrationParameter& calibration, const cv::ml::SVM& svm,
                               const HeadFeatureModels& goodModel, const HeadFeatureModels& noiseModel,
                               std::shared_ptr<HeadClassifier> classifier, const skeleton::SkeletonModel& model,
                               const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap, const CIntImg& colour,
                               DepthObj& obj, const std::vector<double>& floor = {});

// Fewer pixels than three squares of 200 mm at the object's depth; an object
// without depth counts as small.
bool isSmallObj(const CalibrationParameter& calibration, const DepthObj& obj);
// The object's image box reaches the outermost two rows or columns of a
// width x height image: the image's edge may cut it.
bool isCutByImageEdge(const DepthObj& obj, int width, int height);
// The head-search seeds of a large enough object; true when seeds remain.
// An object the image's edge cuts is large enough from one square of
// 200 mm at its depth: of a person close below a steep camera, or coming
// into the image, the head and shoulders may be all that is seen.
bool getInitialSeeds(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                     const TOMatrix<int>& labelMap, const DepthObj& obj, std::list<Pos>& seeds);

// Above the mean row, more above than beside the mean pixel, and scored
// above 0.319375 (strictly, in double precision).
bool isReliableHeadCandidate(const HeadCenter& candidate, const DepthObj& obj);
// Orders the candidates from the top of the image down (stable: candidates on
// one row keep their order). The search lists them in the order of its seeds,
// column by column from the left, and a body seen from the side is as narrow
// as a head: its chest and neck fit the head pattern as well as the head
// does, and the first column's chest came before the head. The head is the
// highest of the head-like candidates of an upright body.
void orderCandidatesFromTheTop(std::list<HeadCenter>& candidates);
// The first reliable candidate the machine accepts (in list order) becomes the
// head centre.
bool hasValidHeadShoulder(const cv::ml::SVM& svm, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                          DepthObj& obj);
// Drops the candidates not above the object's mean row, except on an object
// that lies across the view: there the mean row does not tell the head's end
// from the feet's, and the head classifier chooses among all candidates.
void removeLowHeadCandidates(DepthObj& obj);
// When the room's floor plane is known and a candidate has a body under it
// (BodySummits' hasBodyBelow: the object reaches down the neck to the chest
// within a head's breadth of its vertical), the candidates that have none
// are dropped before the head classifier chooses: a hand raised sideways
// above the head is a small round end of the body the classifier may rate
// above a head whose shoulder the raised arm hides, but only its forearm
// lies under it. Nothing is dropped when no candidate has a body under it
// (a body lying down: its head is as low as the rest).
void keepHeadsOnABody(const CalibrationParameter& calibration, const std::vector<double>& floor, DepthObj& obj);

// Every candidate's score becomes its head probability (adjusted by the
// upper axis when the mean pixel lies more than 100 mm from the upper-axis
// point); the most probable becomes the head centre and `head`. Without a
// positive probability the head centre is all zero and `head` keeps
// column and row -1.
void recomputeCandidateScores(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                              const TOMatrix<int>& labelMap, std::shared_ptr<HeadClassifier> classifier,
                              DepthObj& obj, skeleton::Position& head, HeadClassifier::HeadType& type);
// Column, row and 3-D point of the candidate; the joint state is kept.
void constructHeadPosition(const CalibrationParameter& calibration, const TOMatrix<int>& depthMap,
                           const HeadCenter& candidate, skeleton::Position& head);

// Every pixel as a point; `upper` = the integer mean of the pixels above
// row meanY + a (unchanged when there are none).
void getUpperPoints(int a, const DepthObj& obj, Pos& upper, std::vector<Point_2>& points);
// `upper` as above and `axis` = the least-squares line of all pixels
// (unchanged for an object without pixels).
void computeUpperAxe(int a, const DepthObj& obj, Pos& upper, Line_2& axis);
// exp(-angle^2 / (2 x 30^2)) for the angle in degrees (0 ... 90) between the
// axis and the direction from `upper` to `head`; 1 when the two coincide.
void computeAxeScore(const DepthObj& obj, const Line_2& axis, Pos upper, Pos head, float& score);
// probability := 0.8 x probability + 0.2 x axis score.
void adjustHeadProbWithUpperAxe(const DepthObj& obj, const Line_2& axis, Pos upper, Pos head,
                                float& probability);

// Contour strategy bonuses.
// +0.7 for each candidate the machine accepts.
void computeShoulderScore(const cv::ml::SVM& svm, const TOMatrix<int>& depthMap, const TOMatrix<int>& labelMap,
                          DepthObj& obj, std::list<HeadCenter>& candidates);
// Up to +0.07 for a head 800 mm above the object's centre, nothing at
// 1000 mm above or 500 mm below.
void computeHighHeadCenterScore(DepthObj& obj);
// Up to +0.1 for a head six head radii from the body centre; prints its
// working on standard output.
void computeCentroidHeadCenterDistanceScore(const Geometry::Pos3D& pos, std::list<HeadCenter>& candidates);
void computeSingleCentroidHeadCenterDistanceScore(const Geometry::Pos3D& pos, HeadCenter& candidate);
// The highest positive score (first of equals) becomes the head centre; the
// all-zero head centre when none is positive; nothing for no candidates.
void selectFinalHeadCenter(DepthObj& obj);

// The head centre with every field zero and an empty colour model.
HeadCenter zeroHeadCenter();

// Person probability and candidate selection helpers that the detection
// does not use.
enum MOTION { STILL = 0, MOVING = 1 };
// Bayesian update of `prior` with a motion and an appearance observation.
float personProbability(MOTION m, float appearance, float prior);
void computeSinglePersonProb(DepthObj& obj);
void computePersonProb(std::list<DepthObj>& objs);
// +0.07 to every candidate at or above row maxRow.
void computeHighHeadCenterScore(int unused, int maxRow, std::list<HeadCenter>& candidates);
// Single-candidate choice among those at or above row maxRow (among all when
// there are none). The list must not be empty.
void selectHighHeadCenter(int unused, int maxRow, const std::list<HeadCenter>& candidates, HeadCenter& out);
// The candidates scored within 0.0001 of the best.
void selectHighestScoreHeadCenters(const std::list<HeadCenter>& in, std::list<HeadCenter>& out);
// The candidate nearest to p (first of equals). The list must not be empty.
void selectClosestHeadCenter(Pos p, const std::list<HeadCenter>& candidates, HeadCenter& out);

// Vertical speed of the centre of mass of a rigid rod of `length` falling
// about its foot when its top reaches `height`, integrated in steps of dt
// seconds (lengths in metres). A step that is not positive gives speed 0.
void computeModelSpeed(float length, float height, float dt, float& speed);
void computeNextVerticalSpeedStep(float omega, float dt, float theta, float half, float& nextOmega,
                                  float& nextTheta);

} // namespace headShoulderDetection
