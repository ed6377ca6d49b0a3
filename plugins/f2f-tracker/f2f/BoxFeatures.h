#pragma once

// Good features to track restricted to object boxes: selection of features
// inside boxes (the smaller eigenvalue of the windowed gradient matrix),
// refilling of boxes that lost features, counting the features of a box and
// drawing a feature list. Nothing in the running tracker calls these; they
// follow feature points inside detected objects.

#include "f2f/CFloat2D.h"
#include "f2f/CRect.h"
#include "f2f/KltKit.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// Select-all mode writes every entry of the list anew; replace mode keeps the
// entries with val >= 0 and fills only the others.
enum selectionMode
{
    SELECTING_ALL = 0,
    REPLACING_SOME = 1,
};

namespace f2f {

// x <= column < x + width and y <= row < y + height.
bool isInsideObject(const CFloat2D& point, const CRect& box);

// Fourteen drawing colours, each three components 0 ... 255.
std::vector<std::array<int, 3>> setVectorColor();

} // namespace f2f

// Features (val >= 0) whose position, truncated toward zero, lies in the box.
int KLTCountRemainingFeaturesIn1Bdb(const KLT_FeatureListRec& fl, const f2f::CRect& box);

// Fills the list from the candidate pixels of one box, best first, at least
// mindist apart and with a value of at least min_eigenvalue. The last column
// and row of the box and the image border (borderx, bordery, half window)
// are never candidates.
void _KLTSelectGoodFeaturesFor1Bdb(KLT_TrackingContextRec& tc, const KLT_PixelType* img, int ncols, int nrows,
                                   KLT_FeatureListRec& fl, selectionMode mode, const f2f::CRect& box);
// The same over the candidates of all boxes taken together.
void _KLTSelectGoodFeatures(KLT_TrackingContextRec& tc, const KLT_PixelType* img, int ncols, int nrows,
                            KLT_FeatureListRec& fl, selectionMode mode, const f2f::CRect* boxes, int nBoxes);
// Selects the list anew from the boxes: their candidates compete for the
// list together (select-all mode). Reports on standard error while
// KLT_verbose > 0.
void KLTSelectGoodFeatures(KLT_TrackingContextRec& tc, const KLT_PixelType* img, int ncols, int nrows,
                           KLT_FeatureListRec& fl, const f2f::CRect* boxes, int nBoxes);
// For each box holding fewer than 100 features: refills the empty entries
// from that box (replace mode).
void KLTReplaceLostFeatures(KLT_TrackingContextRec& tc, const KLT_PixelType* img, int ncols, int nrows,
                            KLT_FeatureListRec& fl, const f2f::CRect* boxes, int nBoxes);

// The grey image with each feature drawn as a 3 x 3 square, red when it was
// tracked (val 0), green when just selected (val > 0), as a binary PPM file.
// False (reported on standard error) when the file cannot be written.
bool KLTWriteFeatureListToPPM(const KLT_FeatureListRec& fl, const KLT_PixelType* greyimg, int ncols, int nrows,
                              const std::string& filename);

// A table of nFrames x nFeatures empty entries; writes " assert done ".
std::unique_ptr<KLT_FeatureTableRec> KLTCreateFeatureTable(int nFrames, int nFeatures);
