// The segmenter against OpenCV's 4-connected component statistics on random
// masks: the same components, as sets, with the same boxes, areas and
// centroids.

#include "MaskHelpers.h"

#include "MV_RLEsegm.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <random>

using namespace mebo;

namespace
{

struct Component
{
    int xleft, ytop, width, height, area;
    double cx, cy;
    bool operator<(const Component& o) const
    {
        return std::tie(xleft, ytop, width, height, area, cx, cy) <
               std::tie(o.xleft, o.ytop, o.width, o.height, o.area, o.cx, o.cy);
    }
};

std::vector<Component> opencvComponents(const cv::Mat& m, int minDim, int minArea)
{
    cv::Mat labels, stats, centroids;
    const int n = cv::connectedComponentsWithStats(m, labels, stats, centroids, 4, CV_32S);
    std::vector<Component> out;
    for (int i = 1; i < n; ++i) {
        const Component c{stats.at<int>(i, cv::CC_STAT_LEFT),   stats.at<int>(i, cv::CC_STAT_TOP),
                          stats.at<int>(i, cv::CC_STAT_WIDTH),  stats.at<int>(i, cv::CC_STAT_HEIGHT),
                          stats.at<int>(i, cv::CC_STAT_AREA),   centroids.at<double>(i, 0),
                          centroids.at<double>(i, 1)};
        if (c.area >= minArea && c.width >= minDim && c.height >= minDim)
            out.push_back(c);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The blobs, each with its centroid from the exact sums; the truncated
// centroid fields must agree with them.
std::vector<Component> segmenterComponents(const RLEblobPtr& head)
{
    std::vector<Component> out;
    for (const RLEblob* b = head.get(); b; b = b->next.get()) {
        EXPECT_EQ(b->bbox.width, b->bbox.xright - b->bbox.xleft + 1);
        EXPECT_EQ(b->bbox.height, b->bbox.ybottom - b->bbox.ytop + 1);
        EXPECT_EQ(b->sum_pix, b->area);
        EXPECT_EQ(b->xcentroid, static_cast<int>(b->sum_x / b->area));
        EXPECT_EQ(b->ycentroid, static_cast<int>(b->sum_y / b->area));
        out.push_back({b->bbox.xleft, b->bbox.ytop, b->bbox.width, b->bbox.height, b->area, b->sum_x / b->area,
                       b->sum_y / b->area});
    }
    std::sort(out.begin(), out.end());
    return out;
}

void expectSame(const std::vector<Component>& ours, const std::vector<Component>& theirs, const std::string& what)
{
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    for (size_t i = 0; i < ours.size(); ++i) {
        const Component& a = ours[i];
        const Component& b = theirs[i];
        EXPECT_EQ(std::tie(a.xleft, a.ytop, a.width, a.height, a.area),
                  std::tie(b.xleft, b.ytop, b.width, b.height, b.area))
            << what << " component " << i;
        EXPECT_NEAR(a.cx, b.cx, 1e-9) << what;
        EXPECT_NEAR(a.cy, b.cy, 1e-9) << what;
    }
}

// Random foreground of the given density, grown into blobs of random sizes
// so that components of every shape occur.
cv::Mat randomMask(std::mt19937& rng, int cols, int rows, double density)
{
    cv::Mat m(rows, cols, CV_8UC1, cv::Scalar(0));
    std::bernoulli_distribution on(density);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            if (on(rng))
                m.at<unsigned char>(y, x) = static_cast<unsigned char>(1 + rng() % 255);
    std::uniform_int_distribution<int> blobs(0, 3);
    for (int k = blobs(rng); k > 0; --k) {
        const int w = 1 + static_cast<int>(rng() % std::max(cols / 2, 1));
        const int h = 1 + static_cast<int>(rng() % std::max(rows / 2, 1));
        const cv::Rect r(static_cast<int>(rng() % cols), static_cast<int>(rng() % rows), w, h);
        cv::ellipse(m, cv::RotatedRect(cv::Point2f(r.x, r.y), cv::Size2f(w, h), static_cast<float>(rng() % 180)),
                    cv::Scalar(255), cv::FILLED);
    }
    return m;
}

// What the segmenter sees of a mask with the row probing: within the region
// of interest, a band of consecutive rows holding foreground is read only
// when one of its rows is a multiple of the probing step.
cv::Mat probedView(const cv::Mat& m, const cv::Rect& roi, int ystep)
{
    cv::Mat seen(m.size(), CV_8UC1, cv::Scalar(0));
    m(roi).copyTo(seen(roi));
    int y = roi.y;
    const int end = roi.y + roi.height;
    while (y < end) {
        if (cv::countNonZero(seen.row(y)) == 0) {
            ++y;
            continue;
        }
        int last = y;
        bool probed = false;
        while (last < end && cv::countNonZero(seen.row(last)) > 0) {
            probed = probed || last % ystep == 0;
            ++last;
        }
        if (!probed)
            seen.rowRange(y, last).setTo(0);
        y = last;
    }
    return seen;
}

} // namespace

TEST(OpenCVProperty, DenseScanFindsTheSameComponents)
{
    std::mt19937 rng(20261214);
    const double densities[] = {0.02, 0.2, 0.45, 0.6, 0.85};
    auto s = std::make_shared<MV_RLEsegm>();
    for (int trial = 0; trial < 300; ++trial) {
        const int cols = 1 + static_cast<int>(rng() % 90);
        const int rows = 1 + static_cast<int>(rng() % 70);
        const double density = densities[trial % 5];
        const cv::Mat m = randomMask(rng, cols, rows, density);
        const int minDim = trial % 3 == 0 ? static_cast<int>(rng() % 4) : 0;
        const int minArea = trial % 4 == 0 ? static_cast<int>(rng() % 12) : 0;
        s->xstep = 1;
        s->ystep = 1;
        s->min_dim = minDim;
        s->min_area = minArea;
        // One segmenter for all sizes: every new size sets it up again.
        RLEsegm_init_privateVYR(s, 0, cols - 1, 0, rows - 1, cols, rows);
        const auto ours = segmenterComponents(RLEsegm_segmentVYR(m, s));
        expectSame(ours, opencvComponents(m, minDim, minArea),
                   "trial " + std::to_string(trial) + " " + std::to_string(cols) + "x" + std::to_string(rows));
        if (HasFailure())
            return;
    }
}

TEST(OpenCVProperty, ProbedScanInsideTheRegionOfInterestMatchesWhatItReads)
{
    std::mt19937 rng(7);
    const double densities[] = {0.01, 0.05, 0.3, 0.6};
    for (int trial = 0; trial < 200; ++trial) {
        const int cols = 2 + static_cast<int>(rng() % 80);
        const int rows = 2 + static_cast<int>(rng() % 80);
        const cv::Mat m = randomMask(rng, cols, rows, densities[trial % 4]);
        // The blob generation's set-up: column 0 and row 0 left out, rows
        // probed one in four.
        auto s = rleTest::segmenter(cols, rows, 1, 4);
        RLEsegm_set_ROI(1, 1, cols - 1, rows - 1, s);
        const cv::Mat seen = probedView(m, cv::Rect(1, 1, cols - 1, rows - 1), 4);
        // Frames of the same size reuse the segmenter's pools.
        for (int frame = 0; frame < 2; ++frame)
            expectSame(segmenterComponents(RLEsegm_segmentVYR(m, s)), opencvComponents(seen, 0, 0),
                       "trial " + std::to_string(trial));
        if (HasFailure())
            return;
    }
}
