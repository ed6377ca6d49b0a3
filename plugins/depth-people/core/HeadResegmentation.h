#pragma once

// Objects that hold several people: people close together (side by side,
// one arm on the other's shoulder) make one region of the segmentation. The
// head search of the person analysis finds their heads; the heads the
// head-and-shoulder machine accepts, and the heads of the previous frame's
// people inside the object (so that people once told apart stay apart while
// a head is not accepted), are the object's people when two or more lie far
// enough apart: the object's pixels go to the head nearest to them on the
// floor and are segmented again, one object per person.

#include "CalibrationParameter.h"
#include "DepthObj.h"
#include "HeadCenter.h"
#include "TOMatrix.h"

#include <functional>
#include <list>
#include <vector>

namespace cv { namespace ml { class SVM; } }

namespace headResegmentation {

// Objects narrower than this on the floor (millimetres, across the view and
// along it) hold one person.
const int kMinWidth = 650;
// The object's extent on the floor: the larger of its world box's width and
// the depth spread of its pixels (5th to 95th percentile), so that two people
// one behind the other count as wide.
int floorExtent(const DepthObj& obj);
// The object's extent on the floor plane `floor` (bodySummits::isUsablePlane):
// its pixels dropped onto the plane, their spread (5th to 95th percentile)
// along the direction in which they spread most; 0 without a usable plane.
// Two people side by side whose line runs obliquely to the view, seen by a
// camera looking down, span less across the view and in depth than on the
// floor.
int planeExtent(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj);
// Wide enough to hold two people: floorExtent or planeExtent reaches
// kMinWidth. Each alone misses a pair the other sees: one behind the other
// stands about half a metre apart on the floor but spans more in depth,
// where the body's lower points lie further along the view.
bool isWide(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj);
// One body lying (on the floor, a bed, a couch): all of the object within
// kLyingThickness of its lowest part above the floor plane `floor` (a body
// on its back or side is 200 to 500 mm thick, a seated or standing one
// stands a metre and more above its feet), its top under any seated
// person's head (bodySummits::kMinHeadHeight: people seated behind a table,
// seen from the chest up, are as thin) and no longer on the floor
// (planeExtent) than kLyingLength, one tall person stretched out. Seen along
// its length, its head and its knees or feet can both pass for heads; it is
// never split between them. False without a usable plane.
const int kLyingThickness = 600;
const int kLyingLength = 2300;
bool isOneLyingBody(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj);
// Heads nearer to each other than this on the floor (on the floor plane
// when it is known, in camera x and z otherwise; millimetres) are one
// person's.
const int kMinHeadDistance = 350;

// The accepted heads of an object, best first, each a person besides the
// ones before (isSecondPerson on the floor plane `floor`), then the previous
// people (addPreviousPeople). `others`, when given, receives the reliable candidates of the
// search that the machine refused on the whole object, best first. Each
// candidate of the search is placed at the object's depth around it
// (atOwnDepth).
void findHeads(const CalibrationParameter& cal, const cv::ml::SVM& svm, const TOMatrix<int>& depthMap,
               const TOMatrix<int>& labelMap, const DepthObj& obj, const std::list<DepthObj>& previous,
               std::vector<HeadCenter>& heads, std::vector<HeadCenter>* others = nullptr,
               const std::vector<double>& floor = {});
// A part of a split seen beside the person it touches and behind them (its
// depths where it meets them left or right in the image farther than theirs
// by more than kBehindStep millimetres on average) is hidden by them, not
// joined to them: where two bodies meet in the image the nearer hides the
// farther. One body's own surface changes far less than that between
// neighbouring pixels. A part that meets a person only above it may be a
// limb of theirs stepping back from the hip.
const int kBehindStep = 50;
// Two heads with the object rising above both between them are one
// person's two shoulders, the head between them missed by the search or
// refused by the machine: at least kRisingPoints of the object's points
// stand bodySummits::kMinRise higher above the floor plane `floor` than
// the higher of the two, over the middle half of the line between them on
// the floor and within bodySummits::kColumnRadius of it. Two people's heads
// have nothing of theirs above them but a raised hand. False without a
// usable plane.
const int kRisingPoints = 10;
bool risesBetween(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                  const Geometry::Pos3D& a, const Geometry::Pos3D& b);
// The object's pixels to their nearest head on the floor (the head whose
// vertical, the normal of the floor plane `floor` through it, passes nearest
// when the plane is usable; camera x and z otherwise), each group segmented
// again. The head's part of a group is the one holding the head's pixel, or
// else the largest whose image box holds it, or else the one with a pixel
// nearest to it within kHeadRadius (at the head's depth): a held head is the
// top of last frame's outline. A part of a group without the group's head
// joins the head's part it touches most across depth steps of less than
// 300 mm; a part that touches none stays a piece of its own. A part hidden
// by the person it touches (kBehindStep) joins its own group's head's part
// instead: it stands under that head on the floor (the legs of someone
// behind, seen beside the nearer one's). When that head has no part, the
// part joins the person it touches all the same: a head without a body of
// its own is no second person. The group's parts of any size take part:
// the head's part is one of a piece's size when one holds the head
// (resegmentation::isSmallObj), else the small fragment that does, and
// the size is judged on the joined pieces (resegmentation::removeSmallObjs):
// someone far off and half hidden comes apart in fragments each smaller
// than a piece. False (no pieces) when fewer than two pieces come out.
bool splitByHeads(const CalibrationParameter& cal, const std::vector<HeadCenter>& heads, const DepthObj& obj,
                  std::list<DepthObj>& pieces, const std::vector<double>& floor = {});
// Seen from above, a body's lower points lie further along the view than
// its head, while of two people of a height the one further off shows
// higher in the image. So two positions less than kMinHeadDistance apart
// across the view (camera x) of which the lower in the image is not the
// nearer are taken for one person's head and body.
bool isOnePersonsColumn(const HeadCenter& a, const HeadCenter& b);
// With the room's floor plane (`floor`, bodySummits::isUsablePlane) the
// floor itself tells a body's column: two positions whose 3-D offset, less
// its part along the plane's normal, is shorter than kMinHeadDistance are
// one person's head and body, whatever their order in the image (a shorter
// person further off shows lower in the image and further along the view,
// as a body's lower points do). Without a usable plane, the rule above.
bool isOnePersonsColumn(const HeadCenter& a, const HeadCenter& b, const std::vector<double>& floor);
// True when `c` is at least kMinHeadDistance on the floor from each of
// `heads`: along the floor plane `floor` when it is usable (the 3-D offset
// less its part along the plane's normal), in camera x and z otherwise.
bool isApart(const HeadCenter& c, const std::vector<HeadCenter>& heads, const std::vector<double>& floor = {});
// True when `c` is apart from `heads` (isApart) and no head and `c` are one
// person's shoulders (risesBetween on the object `obj`, the floor plane
// `floor`): a head candidate of the search stands for a second person.
bool isSecondPerson(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                    const HeadCenter& c, const std::vector<HeadCenter>& heads);
// True when `c` is apart from `heads` (isApart) and in no head's column
// (isOnePersonsColumn, told on the floor plane `floor` when it is usable).
bool isNewPerson(const HeadCenter& c, const std::vector<HeadCenter>& heads, const std::vector<double>& floor = {});
// Adds to `heads` the head of each previous person (`previous`: objects
// with the person flag or a head scored 0.5 or more) that lies in the
// object's image box, or the centre of one without a head, when it is apart
// from them (isApart). A previous head is also left out when it is in the
// column (isOnePersonsColumn) of one of `heads` that lies in that previous
// person's image box: the head was placed on the back last frame. Both
// are told on the floor plane `floor` when it is usable.
void addPreviousPeople(const DepthObj& obj, const std::list<DepthObj>& previous, std::vector<HeadCenter>& heads,
                       const std::vector<double>& floor = {});
// A wide object with one head: the outline of one person beside another
// is not a head-and-shoulder outline while both are one object, so a second
// person's head is often refused. Each refused candidate (`others`, at most
// kMaxSecondHeads of them, at least kMinHeadDistance from the head) is tried:
// the object is split between the two heads, and the split holds when the
// machine accepts each head on the outline of its own piece. True with the
// pieces and both heads in `heads`.
const int kMaxSecondHeads = 3;
bool splitBySecondHead(const CalibrationParameter& cal, const cv::ml::SVM& svm, const TOMatrix<int>& depthMap,
                       const TOMatrix<int>& labelMap, const std::vector<HeadCenter>& others, const DepthObj& obj,
                       std::vector<HeadCenter>& heads, std::list<DepthObj>& pieces,
                       const std::vector<double>& floor = {});
// A wide object with fewer than two heads: the summits of its body seen
// from above (bodySummits::findSummits on the floor plane `floor`) that are
// new people beside `heads` (isNewPerson on that plane, highest summit
// first) are heads too; with two or more, the object is split between them
// (splitByHeads).
// True with the pieces and the heads used in `heads`.
bool splitBySummits(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                    std::vector<HeadCenter>& heads, std::list<DepthObj>& pieces);
// The image's border cuts the object (its box reaches the border): the top
// of its body may lie beyond it, so the summits of what is seen are no
// measure of its people (splitObjsByHeads does not split it by them).
bool isCutByBorder(const DepthObj& obj, int width, int height);
// A split once made holds while its pieces stay: the people of a piece
// whose head the machine refuses are no previous people next frame, and the
// body's second summit is not found in every frame. The top of each piece
// of a split (its highest summit above `floor`) is kept as a held head.
void splitTops(const CalibrationParameter& cal, const std::vector<double>& floor, const std::list<DepthObj>& pieces,
               std::vector<HeadCenter>& tops);
// True when the object still holds the held head: a pixel of the object
// within a head's radius of its image position (at its depth), less than
// resegmentation::kObjStep from its depth, also when that position lies
// just outside the object's box now. The top of a head lies on its
// outline seen from the camera, where single pixels come and go.
const int kHeadRadius = 75;
bool holdsHead(const CalibrationParameter& cal, const DepthObj& obj, const HeadCenter& held);
// The candidate `c` at the depth of the object's own readings around it:
// the median depth of the object's pixels within kHeadRadius of its image
// point, its camera x and y taken again at that depth; `c` as it is when
// none is there. The head search reads one pixel of the depth map, which on
// a head's outline may mix with the room behind it, hundreds of millimetres
// off: a head and a chest of one person so measured lie as far apart on the
// floor as two people's heads.
HeadCenter atOwnDepth(const CalibrationParameter& cal, const DepthObj& obj, const HeadCenter& c);
// Adds to `heads` each of last frame's held heads (splitTops) that the
// object still holds (holdsHead) and that is a new person beside them
// (isNewPerson, told on the floor plane `floor` when it is usable). When
// the object holds two or more held heads that are new people beside each
// other, a head of `heads` that is no new person beside two of them first
// leaves `heads`: it lies between two people and is neither's (a previous
// head placed on the neck of someone half hidden behind another, at a
// depth mixed from both, is near enough on the floor to both).
void addHeldHeads(const CalibrationParameter& cal, const DepthObj& obj, const std::vector<HeadCenter>& held,
                  std::vector<HeadCenter>& heads, const std::vector<double>& floor = {});
// The object still holds two or more of last frame's held heads that are
// apart people (addHeldHeads): the people of last frame's split are still
// there, whatever the object's width. Two people one behind the other span
// little more than their distance on the floor (the camera sees only their
// fronts), so that their width comes and goes about kMinWidth as they walk.
bool holdsSplit(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& obj,
                const std::vector<HeadCenter>& held);
// Every wide object (isWide) or one that holds last frame's split (holdsSplit),
// unless it is one body lying (isOneLyingBody), with two heads or more
// (accepted heads, previous people, the held heads of last frame's splits, a
// second head accepted on its own piece, or the summits of its body above
// `floor`, the room's floor plane, when known and the border does not cut it)
// is replaced by its pieces (new labels above every label of the frame,
// contours built); then the headless pieces beside a whole body join it
// (joinHeadlessPieces), a piece holding a held head counting as one with a
// head. `held`, when given, brings last frame's held heads and takes this
// frame's (splitTops of every split).
void splitObjsByHeads(const CalibrationParameter& cal, const std::vector<double>& floor, const cv::ml::SVM& svm,
                      const TOMatrix<int>& depthMap, TOMatrix<int>& labelMap, const std::list<DepthObj>& previous,
                      std::list<DepthObj>& objs, std::vector<HeadCenter>* held = nullptr);
// A piece of a body beside the whole body (the far leg parted from the near
// one by its depth step): an object without a head, not full size, that the
// merging's closeness test pairs with a full-size object, or that touches it
// in 3-D (merging::isTouchingPiece, when `depthMap` is given) and lies in its
// lower half above the floor plane `floor` (isLowerPart), joins that object
// (see below when several); the merging itself never lets a full-size
// object absorb one. With the floor, a piece in the lower half of
// any object above it (isLowerPart), under that object's image columns and
// with mean depths within the merging's 500 mm, joins it too: a leg seen
// below a seat or a table top that hides the thigh. So does such a piece
// whose points' mean lies less than kMinHeadDistance from the object's top
// on the floor plane, whatever their mean depths: a leg stands under its
// own head, while a camera looking down sees it far further along the view
// than the head and shoulders (the leg of someone behind, seen below the
// nearer one's body). Of several objects a piece may join, one in whose
// column on the floor it so stands comes first, then the nearest in depth.
// `hasHead`: the piece holds an accepted head or a previous person's
// (findHeads); such a piece is never joined.
void joinHeadlessPieces(const CalibrationParameter& cal, const std::function<bool(const DepthObj&)>& hasHead,
                        TOMatrix<int>& labelMap, std::list<DepthObj>& objs,
                        const TOMatrix<int>* depthMap = nullptr, const std::vector<double>* floor = nullptr);
// The piece lies in the lower half of the body: its highest point above the
// floor plane is at most half the body's (a leg ends at the hip, about half
// an adult's height); false without a plane.
bool isLowerPart(const CalibrationParameter& cal, const std::vector<double>& floor, const DepthObj& body,
                 const DepthObj& piece);

} // namespace headResegmentation
