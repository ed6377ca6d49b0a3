#pragma once

#include "CSegmentMessage.h"
#include "Observable.h"
#include "RLEblob.h"
#include "RLEimage.h"
#include "img2regs.h"
#include "rectangle.h"
#include "region.h"
#include "segment.h"

#include <opencv2/core/mat.hpp>

#include <map>
#include <memory>
#include <vector>

namespace mebo
{

// Cuts a foreground mask (one byte per pixel, non-zero = foreground) into
// blobs: the mask is encoded as runs row by row inside a region of interest,
// runs that touch (4-connectivity) are labelled into regions, and every
// region that passes the size filter comes out as a blob of a list.
//
// Runs and regions come from pools filled once by RLEsegm_init_privateVYR;
// a frame that needs more grows them (the storage stays for later frames).
// Blobs come from a pool of at most 2000; the regions beyond the 2000th of a
// frame are reported on standard error and described by the last blob.
class MV_RLEsegm : public Observable<CSegmentMessage>
{
public:
    static constexpr int RegionPoolSize = 50000;
    static constexpr int RunPoolSize = 100000;
    static constexpr int BlobPoolSize = 2000;

    MV_RLEsegm();
    ~MV_RLEsegm() override;
    MV_RLEsegm(const MV_RLEsegm&) = delete;
    MV_RLEsegm& operator=(const MV_RLEsegm&) = delete;

    // Encodes row y of the mask into the run-length image.
    void RLEsegm_build_RLElineVYR(int y, const cv::Mat& mask);
    // Encodes the mask with adaptive row probing; returns rle_img.
    RLEimagePtr RLEsegm_build_RLEimageVYR(const cv::Mat& mask);

    // The index of a free run of the pool (grown when all are taken).
    int takeRun();
    // A free region of the pool (grown when all are taken).
    RegionPtr takeRegion();

    RLEimagePtr rle_img;
    img2regsPtr i2r;
    std::vector<SegmentPtr> seg_pool;
    int seg_used = 0;
    std::vector<RegionPtr> reg_pool;
    int reg_used = 0;
    std::vector<RLEblobPtr> blob_pool;
    int blob_last = 0;
    int blob_alloc = 0;
    RLEblobPtr list_first;
    RLEblobPtr list_last;
    int nb_blobs = 0;
    int xmin = 0;
    int ymin = 0;
    int xmax = 0;
    int ymax = 0;
    int xstep = 4;
    int ystep = 2;
    int min_dim = 0;
    int min_area = 0;
    int nb_blobs_cur = -1;
    int boxes_cur = -1;
    int nb_blobs_prev = -1;
    int boxes_prev = -1;
    std::map<rectangle*, double> rect_ratios;
    CSegmentMessage message;

private:
    // Re-points the lines at the run pool after it moved.
    void repointLines();
    // The last row of the region of interest that both the mask and the
    // run-length image hold.
    int lastRow(const cv::Mat& mask) const;

    bool m_runPoolMoved = false;
};

using MV_RLEsegmPtr = std::shared_ptr<MV_RLEsegm>;

// Set-up.
void RLEsegm_init_privateVYR(const MV_RLEsegmPtr& segm, int xmin, int xmax, int ymin, int ymax, int width,
                             int height);
std::vector<RegionPtr> RLEsegm_reg_pool_init(int n, const MV_RLEsegmPtr& segm);
std::vector<SegmentPtr> RLEsegm_seg_pool_init(int n, const MV_RLEsegmPtr& segm);
void RLEsegm_reset(const MV_RLEsegmPtr& segm);
void RLEsegm_free_private(const MV_RLEsegmPtr& segm);
void RLEsegm_set_steps(const MV_RLEsegmPtr& segm, int xstep, int ystep);
void RLEsegm_set_ROI(int xmin, int ymin, int xmax, int ymax, const MV_RLEsegmPtr& segm);
RLEimagePtr RLEsegm_get_rle_img(const MV_RLEsegmPtr& segm);
int RLEsegm_get_blobs_number(const MV_RLEsegmPtr& segm);
void RLEsegm_increase_blobs_number(const MV_RLEsegmPtr& segm);
void RLEsegm_decrease_blobs_number(const MV_RLEsegmPtr& segm);
void RLEreset_blob_idents(const MV_RLEsegmPtr& segm);
RegionPtr RLEsegm_get_region(int index, const MV_RLEsegmPtr& segm);

// One frame: the head of its blob list, empty when no blob. The blobs belong
// to the segmenter and are rewritten by the next frame.
RLEblobPtr RLEsegm_segmentVYR(const cv::Mat& mask, const MV_RLEsegmPtr& segm);
void set_segs_in_regsVYR(const MV_RLEsegmPtr& segm, int rows);
RLEblobPtr RLEsegm_regions2blobsVYR(int min_dim, int min_area, const MV_RLEsegmPtr& segm);

// The blob list of the current frame.
RLEblobPtr RLEsegm_get_new_blob(const MV_RLEsegmPtr& segm);
void RLEsegm_blob_list_append(const RLEblobPtr& blob, const MV_RLEsegmPtr& segm);
void RLEsegm_blob_list_append_to_head(const RLEblobPtr& blob, const MV_RLEsegmPtr& segm);
void RLEsegm_blob_list_remove_blob(const RLEblobPtr& blob, const MV_RLEsegmPtr& segm);

// Sums and limits of the part of a region (by index) inside the inclusive
// rectangle x1..x2, y1..y2 of the last frame.
double subregion_get_sumy(int index, int x1, int y1, int x2, int y2, const MV_RLEsegmPtr& segm);
double subregion_get_sumx(int index, int x1, int y1, int x2, int y2, const MV_RLEsegmPtr& segm);
int subregion_get_sumxsumy(int index, int x1, int y1, int x2, int y2, double& sumx, double& sumy,
                           const MV_RLEsegmPtr& segm);
int subregion_get_xlimit(int index, int x1, int y1, int x2, int y2, int& xleft, int& xright,
                         const MV_RLEsegmPtr& segm);
int subregion_get_ylimit(int index, int x1, int y1, int x2, int y2, int& ytop, int& ybottom,
                         const MV_RLEsegmPtr& segm);

} // namespace mebo
