/*
 * Picks well-textured pixels inside object boxes as feature points and keeps a feature list filled
 * with them. A Selection prepares the image, its gradients and their window sums once, scan() then
 * appends the candidates of each box, and fill() sorts them and writes the list, in that order. A
 * fresh selection lets all boxes compete in a single fill, while replacing works box by box and
 * only where too few features remain. The tracking context is shared with the caller, and invalid
 * window sizes or a negative minimum distance are corrected in it for good.
 */
#include "f2f/BoxFeatures.h"

#include "f2f/Common.h"

#include <opencv2/core/types.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace f2f {

// cv::Point holds integers, so a fraction in the point is dropped before the test.
bool isInsideObject(const CFloat2D& point, const CRect& box)
{
    return Common::isInsideObject(cv::Point(point.x, point.y), box);
}

std::vector<std::array<int, 3>> setVectorColor()
{
    return {{{0, 0, 255}},     {{0, 255, 0}},   {{255, 0, 0}},     {{255, 255, 0}}, {{0, 255, 255}},
            {{255, 255, 255}}, {{0, 0, 128}},   {{0, 128, 0}},     {{128, 0, 0}},   {{0, 128, 128}},
            {{128, 128, 0}},   {{128, 0, 128}}, {{128, 128, 128}}, {{255, 0, 255}}};
}

} // namespace f2f

// A negative val marks an empty entry; 0 (tracked) and positive values (just selected) both count.
// Truncation toward zero also moves -0.4 to column 0, so such a feature counts for a box that
// starts at the image edge.
int KLTCountRemainingFeaturesIn1Bdb(const KLT_FeatureListRec& fl, const f2f::CRect& box)
{
    int count = 0;
    for (int i = 0; i < fl.nFeatures; ++i) {
        const KLT_FeatureRec& f = fl.feature[i];
        // Positions truncated toward zero: 99.7 lies in column 99.
        const f2f::CFloat2D at{static_cast<std::int32_t>(f.x), static_cast<std::int32_t>(f.y)};
        if (f.val >= 0 && f2f::isInsideObject(at, box))
            ++count;
    }
    return count;
}

namespace {

// Steps shared by the one-box and the all-box selection.
class Selection
{
public:
    Selection(KLT_TrackingContextRec& tc, const KLT_PixelType* img, int ncols, int nrows, selectionMode mode)
        : m_tc(tc), m_ncols(ncols), m_nrows(nrows)
    {
        // Must come first: it sets the half window sizes used for the sums below and in scan().
        checkWindow();
        // When replacing in sequential mode, the context still holds the pyramids of the last
        // image, so smoothing and gradients are not computed again. img is not read in this case;
        // the stored level 0 must be of the same image and size.
        if (mode == REPLACING_SOME && tc.sequentialMode && tc.pyramid_last && !tc.pyramid_last->img.empty() &&
            tc.pyramid_last_gradx && tc.pyramid_last_grady) {
            // Assigning a cv::Mat shares its pixels, so these three must only be read here;
            // writing to them would change the context's pyramids.
            m_image = tc.pyramid_last->img[0];
            m_gradx = tc.pyramid_last_gradx->img[0];
            m_grady = tc.pyramid_last_grady->img[0];
        } else {
            m_image = _KLTCreateFloatImage(ncols, nrows);
            if (tc.smoothBeforeSelecting) {
                cv::Mat raw;
                _KLTToFloatImage(img, ncols, nrows, raw);
                _KLTComputeSmoothedImage(raw, _KLTComputeSmoothSigma(tc), m_image);
            } else {
                _KLTToFloatImage(img, ncols, nrows, m_image);
            }
            _KLTComputeGradients(m_image, tc.grad_sigma, m_gradx, m_grady);
        }
        // The file names are fixed, so each selection overwrites the images of the one before,
        // also between boxes when features are replaced.
        if (tc.writeInternalImages) {
            _KLTWriteFloatImageToPGM(m_image, "kltimg_sgfrlf.pgm");
            _KLTWriteFloatImageToPGM(m_gradx, "kltimg_sgfrlf_gx.pgm");
            _KLTWriteFloatImageToPGM(m_grady, "kltimg_sgfrlf_gy.pgm");
        }
        // Window sums of the gradient products, for every pixel whose window
        // lies in the image (the only ones scanned).
        cv::Mat gxx = m_gradx.mul(m_gradx), gxy = m_gradx.mul(m_grady), gyy = m_grady.mul(m_grady);
        // Rebuilt from the half sizes, so the window is odd and centred on its pixel: width 7
        // gives half size 3 and again 7.
        const cv::Size window(2 * m_hw + 1, 2 * m_hh + 1);
        // The false switches off normalising: the results are sums, not means, and the eigenvalues
        // compared with min_eigenvalue scale with the window area.
        cv::boxFilter(gxx, m_gxx, CV_32F, window, cv::Point(-1, -1), false, cv::BORDER_CONSTANT);
        cv::boxFilter(gxy, m_gxy, CV_32F, window, cv::Point(-1, -1), false, cv::BORDER_CONSTANT);
        cv::boxFilter(gyy, m_gyy, CV_32F, window, cv::Point(-1, -1), false, cv::BORDER_CONSTANT);
    }

    // The candidates of one box, appended.
    void scan(const f2f::CRect& box)
    {
        // The larger of half window and border keeps every scanned window inside the image, even
        // with a border of 0.
        const int bx = std::max(m_hw, m_tc.borderx);
        const int by = std::max(m_hh, m_tc.bordery);
        // 0 skipped pixels visits every pixel, 2 visits every third.
        const int step = m_tc.nSkippedPixels + 1;
        // Both ends are exclusive and already one short of the box. With x = 30, width 10, 320
        // columns and bx = 24, xEnd is min(39, 296) = 39, so columns 30 to 38 are scanned.
        const int yEnd = std::min(box.y + box.height - 1, m_nrows - by);
        const int xEnd = std::min(box.x + box.width - 1, m_ncols - bx);
        const int yStart = std::max(box.y, by);
        const int xStart = std::max(box.x, bx);
        // The check keeps a negative extent, from a box outside the usable area, from becoming a
        // huge unsigned size. The division rounds up: 10 columns at step 3 give 4 candidates, at
        // offsets 0, 3, 6 and 9.
        if (yEnd > yStart && xEnd > xStart)
            m_points.reserve(m_points.size() + static_cast<std::size_t>((yEnd - yStart + step - 1) / step) *
                                                   ((xEnd - xStart + step - 1) / step));
        // Appends without looking for duplicates, so a pixel in two overlapping boxes becomes two
        // candidates.
        for (int y = yStart; y < yEnd; y += step)
            for (int x = xStart; x < xEnd; x += step)
                m_points.push_back(KLT_Candidate{x, y, value(x, y)});
    }

    void fill(KLT_FeatureListRec& fl, selectionMode mode)
    {
        // Sorting comes first because the minimum distance is enforced in list order: the better
        // candidate keeps its place and its weaker neighbours give way.
        _sortCandidates(m_points);
        if (m_tc.mindist < 0) {
            KLTWarning("(_KLTSelectGoodFeatures) Tracking context field tc->mindist is negative (%d); setting to zero",
                       m_tc.mindist);
            // Written to the caller's context, so the warning does not return on the next
            // selection.
            m_tc.mindist = 0;
        }
        _enforceMinimumDistance(m_points, fl, m_ncols, m_nrows, m_tc.mindist, m_tc.min_eigenvalue,
                                mode == SELECTING_ALL);
    }

private:
    // An odd window has a centre pixel. Evenness is handled before the minimum, so 4 becomes 5,
    // and 0 becomes first 1 and then 3.
    void checkWindow()
    {
        if (m_tc.window_width % 2 != 1) {
            m_tc.window_width = m_tc.window_width + 1;
            KLTWarning("Tracking context's window width must be odd.  Changing to %d.\n", m_tc.window_width);
        }
        if (m_tc.window_height % 2 != 1) {
            m_tc.window_height = m_tc.window_height + 1;
            KLTWarning("Tracking context's window height must be odd.  Changing to %d.\n", m_tc.window_height);
        }
        if (m_tc.window_width < 3) {
            m_tc.window_width = 3;
            KLTWarning("Tracking context's window width must be at least three.  \nChanging to %d.\n",
                       m_tc.window_width);
        }
        if (m_tc.window_height < 3) {
            m_tc.window_height = 3;
            KLTWarning("Tracking context's window height must be at least three.  \nChanging to %d.\n",
                       m_tc.window_height);
        }
        m_hw = m_tc.window_width / 2;
        m_hh = m_tc.window_height / 2;
    }

    // The smaller eigenvalue of the window's gradient matrix, as an integer.
    int value(int x, int y) const
    {
        // With gxx = 10, gyy = 4 and gxy = 4 the root is sqrt(36 + 64) = 10 and the value (14 -
        // 10) / 2 = 2. A straight edge, such as 9, 0 and 0, gives 0: only texture in two
        // directions scores. Note that at() takes the row first.
        const float gxx = m_gxx.at<float>(y, x), gxy = m_gxy.at<float>(y, x), gyy = m_gyy.at<float>(y, x);
        const float v = static_cast<float>(
            (gxx + gyy - std::sqrt(double(gxx - gyy) * double(gxx - gyy) + 4.0 * double(gxy) * double(gxy))) / 2.0);
        if (v > 4294967296.0f) {
            KLTWarning("(_KLTSelectGoodFeatures) minimum eigenvalue %f is greater than the capacity of an int; "
                       "setting to maximum value",
                       double(v));
            return 2147483647;
        }
        return static_cast<int>(v);
    }

    // The caller's context, not a copy: it must outlive the Selection.
    KLT_TrackingContextRec& m_tc;
    int m_ncols;
    int m_nrows;
    int m_hw = 0;
    int m_hh = 0;
    cv::Mat m_image, m_gradx, m_grady;
    cv::Mat m_gxx, m_gxy, m_gyy;
    // Collects the candidates of all scanned boxes until fill() uses them.
    std::vector<KLT_Candidate> m_points;
};

} // namespace

void _KLTSelectGoodFeaturesFor1Bdb(KLT_TrackingContextRec& tc, const KLT_PixelType* img, int ncols, int nrows,
                                   KLT_FeatureListRec& fl, selectionMode mode, const f2f::CRect& box)
{
    Selection selection(tc, img, ncols, nrows, mode);
    selection.scan(box);
    selection.fill(fl, mode);
}

void _KLTSelectGoodFeatures(KLT_TrackingContextRec& tc, const KLT_PixelType* img, int ncols, int nrows,
                            KLT_FeatureListRec& fl, selectionMode mode, const f2f::CRect* boxes, int nBoxes)
{
    Selection selection(tc, img, ncols, nrows, mode);
    // All boxes are scanned before the one fill, so strong candidates in one box can leave none of
    // the entries to a weaker box.
    for (int b = 0; b < nBoxes; ++b)
        selection.scan(boxes[b]);
    selection.fill(fl, mode);
}

void KLTSelectGoodFeatures(KLT_TrackingContextRec& tc, const KLT_PixelType* img, int ncols, int nrows,
                           KLT_FeatureListRec& fl, const f2f::CRect* boxes, int nBoxes)
{
    if (KLT_verbose > 0) {
        std::fprintf(stderr, "(KLT) Selecting the %d best features from a %d by %d image...  ", fl.nFeatures, ncols,
                     nrows);
        std::fflush(stderr);
    }
    // One selection over all boxes: a box does not wipe out the features of
    // the boxes before it.
    _KLTSelectGoodFeatures(tc, img, ncols, nrows, fl, SELECTING_ALL, boxes, nBoxes);
    if (KLT_verbose > 0) {
        std::fprintf(stderr, "\n\t%d features found.\n", KLTCountRemainingFeatures(fl));
        if (tc.writeInternalImages)
            std::fprintf(stderr, "\tWrote images to 'kltimg_sgfrlf*.pgm'.\n");
        std::fflush(stderr);
    }
}

void KLTReplaceLostFeatures(KLT_TrackingContextRec& tc, const KLT_PixelType* img, int ncols, int nrows,
                            KLT_FeatureListRec& fl, const f2f::CRect* boxes, int nBoxes)
{
    // The count is taken anew for each box, after the refills before it. Earlier boxes can use up
    // the empty entries, so the order of the boxes matters. A box with 99 features is refilled,
    // one with 100 is not, and a refill may go beyond 100.
    for (int b = 0; b < nBoxes; ++b)
        if (KLTCountRemainingFeaturesIn1Bdb(fl, boxes[b]) < 100)
            _KLTSelectGoodFeaturesFor1Bdb(tc, img, ncols, nrows, fl, REPLACING_SOME, boxes[b]);
}

bool KLTWriteFeatureListToPPM(const KLT_FeatureListRec& fl, const KLT_PixelType* greyimg, int ncols, int nrows,
                              const std::string& filename)
{
    if (KLT_verbose > 0)
        std::fprintf(stderr, "(KLT) Writing %d features to PPM file: '%s'\n", KLTCountRemainingFeatures(fl),
                     filename.c_str());
    const std::size_t size = static_cast<std::size_t>(ncols) * nrows;
    // The same grey values in all three channels keep the picture grey wherever no feature is
    // drawn.
    std::vector<unsigned char> red(greyimg, greyimg + size), green(red), blue(red);
    for (int i = 0; i < fl.nFeatures; ++i) {
        const KLT_FeatureRec& f = fl.feature[i];
        if (f.val < 0)
            continue;
        // Rounds to the nearest pixel, unlike the count per box, which truncates: 99.7 is drawn at
        // column 100.
        const int cx = static_cast<int>(double(f.x) + 0.5);
        const int cy = static_cast<int>(double(f.y) + 0.5);
        const unsigned char r = f.val == 0 ? 255 : 0, g = f.val == 0 ? 0 : 255;
        // Squares at the image edge are clipped pixel by pixel: with cx = 0 only columns 0 and 1
        // are painted.
        for (int y = cy - 1; y <= cy + 1; ++y)
            for (int x = cx - 1; x <= cx + 1; ++x)
                if (x >= 0 && x < ncols && y >= 0 && y < nrows) {
                    const std::size_t at = static_cast<std::size_t>(y) * ncols + x;
                    red[at] = r;
                    green[at] = g;
                    blue[at] = 0;
                }
    }
    if (!ppmWriteFileRGB(filename, red.data(), green.data(), blue.data(), ncols, nrows)) {
        std::fprintf(stderr, "(KLTWriteFeaturesToPPM) Can't open file '%s' for writing\n", filename.c_str());
        return false;
    }
    return true;
}

std::unique_ptr<KLT_FeatureTableRec> KLTCreateFeatureTable(int nFrames, int nFeatures)
{
    std::unique_ptr<KLT_FeatureTableRec> table(new KLT_FeatureTableRec);
    table->nFrames = nFrames;
    table->nFeatures = nFeatures;
    // Indexed by feature first, then by frame. A negative count is taken as 0 here, since it would
    // otherwise turn into a huge size.
    table->feature.assign(static_cast<std::size_t>(std::max(nFeatures, 0)),
                          std::vector<KLT_FeatureRec>(static_cast<std::size_t>(std::max(nFrames, 0))));
    std::cout << " assert done " << std::flush;
    return table;
}
