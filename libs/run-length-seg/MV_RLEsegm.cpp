/*
 * Turns a byte mask into runs per row and manages the pools of runs, regions and blobs behind a
 * segmentation. RLEsegm_init_privateVYR fills the pools and sets up the run-length image;
 * RLEsegm_build_RLEimageVYR then walks the region of interest and takes its runs from seg_pool. A
 * built line refers to its runs both by pool index and by pointer, so the pointers must be renewed
 * when the pool's storage moves. RLEsegm_reset rewinds the counters between frames; without it the
 * next mask's runs are appended behind the old ones.
 */
#include "MV_RLEsegm.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace mebo
{

MV_RLEsegm::MV_RLEsegm() : blob_pool(BlobPoolSize)
{
    message.sender = this;
}

MV_RLEsegm::~MV_RLEsegm()
{
    rle_img.reset();
    // region_unlink needs the regions still in the pool, so this loop has to come before
    // reg_pool.clear().
    for (RegionPtr& r : reg_pool)
        if (r)
            region_unlink(*r);
    reg_pool.clear();
    seg_pool.clear();
    i2r.reset();
    list_first.reset();
    list_last.reset();
    blob_pool.clear();
}

// Hands out slots in rising order, which keeps the runs of a row contiguous from line.first. A
// full pool doubles, to at least 1024 slots: 100000 becomes 200000. The runs stay where they are,
// but the array of pointers to them may move, and the flag records that.
int MV_RLEsegm::takeRun()
{
    if (seg_used >= static_cast<int>(seg_pool.size())) {
        const size_t size = std::max<size_t>(seg_pool.size() * 2, 1024);
        const SegmentPtr* before = seg_pool.data();
        const size_t from = seg_pool.size();
        seg_pool.resize(size);
        for (size_t i = from; i < size; ++i)
            seg_pool[i] = segment_new();
        if (seg_pool.data() != before)
            m_runPoolMoved = true;
    }
    return seg_used++;
}

// Grows like takeRun but needs no moved flag, since the caller gets a shared pointer and not a
// place in the array. A region's index equals its slot.
RegionPtr MV_RLEsegm::takeRegion()
{
    if (reg_used >= static_cast<int>(reg_pool.size())) {
        const size_t size = std::max<size_t>(reg_pool.size() * 2, 1024);
        const size_t from = reg_pool.size();
        reg_pool.resize(size);
        for (size_t i = from; i < size; ++i) {
            reg_pool[i] = region_new();
            reg_pool[i]->index = static_cast<int>(i);
        }
    }
    return reg_pool[reg_used++];
}

// Recomputes each pointer from the index in first, which stays valid when the array moves.
void MV_RLEsegm::repointLines()
{
    if (!rle_img)
        return;
    for (RLElinePtr& line : rle_img->lines)
        if (line && line->runs)
            line->runs = seg_pool.data() + line->first;
}

int MV_RLEsegm::lastRow(const cv::Mat& mask) const
{
    // Without an image this is 0, the result is at most -1, and row loops that start at 0 do not
    // run.
    const int lines = rle_img ? static_cast<int>(std::min<size_t>(rle_img->lines.size(), std::max(rle_img->height, 0))) : 0;
    return std::min({ymax, mask.rows - 1, lines - 1});
}

namespace
{

inline std::uint64_t load8(const unsigned char* p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// True when one of the eight bytes of w is zero.
inline bool hasZeroByte(std::uint64_t w)
{
    // A zero byte borrows and sets its top bit, while ~w drops bytes whose top bit was already
    // set: 0x00 gives 0xff & 0xff & 0x80 = 0x80, but 0x80 gives 0x7f & 0x7f & 0x80 = 0.
    return ((w - 0x0101010101010101ull) & ~w & 0x8080808080808080ull) != 0;
}

// The first column from x up to end (exclusive) whose byte is not zero.
inline int nextForeground(const unsigned char* row, int x, int end)
{
    // Eight bytes are loaded only while they all lie before end; the block with the hit and the
    // tail go byte by byte.
    while (x + 8 <= end && load8(row + x) == 0)
        x += 8;
    while (x < end && row[x] == 0)
        ++x;
    return x;
}

// The first column from x up to end (exclusive) whose byte is zero.
inline int nextBackground(const unsigned char* row, int x, int end)
{
    while (x + 8 <= end && !hasZeroByte(load8(row + x)))
        x += 8;
    while (x < end && row[x] != 0)
        ++x;
    return x;
}

} // namespace

void MV_RLEsegm::RLEsegm_build_RLElineVYR(int y, const cv::Mat& mask)
{
    if (!rle_img || y < 0 || y >= static_cast<int>(rle_img->lines.size()))
        return;
    RLEline& line = *rle_img->lines[y];
    line.first = seg_used;
    line.runs = seg_pool.data() + seg_used;
    line.count = 0;
    if (xmin > xmax || y >= mask.rows || mask.cols <= 0)
        return;
    const int s = std::max(xstep, 1);
    // Samples are xmin, xmin + s, ...; those left of the mask are skipped.
    int x0 = xmin;
    // Moves to the first sample at or right of column 0 without leaving the grid: xmin -5 with
    // step 4 adds (5 + 3) / 4 * 4 = 8 and gives 3.
    if (x0 < 0)
        x0 += ((-x0 + s - 1) / s) * s;
    const int xe = std::min(xmax, mask.cols - 1);
    const unsigned char* row = mask.ptr<unsigned char>(y);
    int count = 0;
    const auto addRun = [&](int begin, int end) {
        segment& run = *seg_pool[takeRun()];
        run.xbegin = begin;
        run.xend = end;
        // Pooled runs are reused, so a region of an earlier frame would otherwise stay attached.
        run.region.reset();
        ++count;
    };
    if (s == 1) {
        int x = x0;
        while (x <= xe) {
            x = nextForeground(row, x, xe + 1);
            if (x > xe)
                break;
            const int begin = x;
            x = nextBackground(row, x, xe + 1);
            addRun(begin, x - 1);
        }
    } else {
        int x = x0;
        int start = x0;
        while (x <= xe) {
            if (row[x] == 0) {
                while (x <= xe && row[x] == 0)
                    x += s;
                if (x > xe)
                    break;
                // The run is widened up to the clear samples around it. With step 4 from column 0,
                // set samples 8 and 12 between clear samples 4 and 16 give the run 5..15.
                // Foreground that lies wholly between two samples is not seen.
                start = x - s + 1;
            }
            while (x <= xe && row[x] != 0)
                x += s;
            addRun(start, x > xe ? xe : x - 1);
        }
    }
    // addRun may have moved the pool, which makes the pointer stored above stale.
    line.runs = seg_pool.data() + line.first;
    line.count = count;
}

RLEimagePtr MV_RLEsegm::RLEsegm_build_RLEimageVYR(const cv::Mat& mask)
{
    message.type = 1;
    message.param1 = -1;
    message.param2 = -1;
    notifyObservers(message);
    if (!rle_img)
        return rle_img;
    m_runPoolMoved = false;
    const int first = std::max(ymin, 0);
    const int last = lastRow(mask);
    // Rows of the region of interest that the mask does not reach hold no run.
    const int lines = static_cast<int>(rle_img->lines.size());
    for (int y = std::max(last + 1, first); y <= ymax && y < lines; ++y)
        rle_img->lines[y]->count = 0;
    const auto runsOf = [this](int y) { return rle_img->lines[y]->count; };
    if (ystep == 1) {
        for (int y = first; y <= last; ++y)
            RLEsegm_build_RLElineVYR(y, mask);
    } else {
        // Probes every ystep-th row until one holds runs, then encodes row by row until an empty
        // one. With ystep 4 and foreground in rows 6 to 9, rows 0 and 4 are empty, row 8 hits, 7,
        // 6 and 5 are encoded backwards, then 9 and the empty 10, after which probing resumes at
        // 12. A ystep below 1 encodes each row, so the remainder never divides by zero.
        int lastEmpty = first - 1;
        int mode = ystep;
        for (int y = first; y <= last; ++y) {
            if (mode <= 1) {
                RLEsegm_build_RLElineVYR(y, mask);
                if (runsOf(y) == 0) {
                    mode = ystep;
                    lastEmpty = y;
                }
            } else if (y % ystep != 0) {
                // Clears the count an earlier frame left; a later hit may still encode this row on
                // its way back.
                rle_img->lines[y]->count = 0;
            } else {
                RLEsegm_build_RLElineVYR(y, mask);
                if (runsOf(y) == 0) {
                    lastEmpty = y;
                } else {
                    // These rows take their runs after row y, so pool order is not row order.
                    for (int back = y - 1; back > lastEmpty; --back) {
                        RLEsegm_build_RLElineVYR(back, mask);
                        if (runsOf(back) == 0)
                            break;
                    }
                    mode = 1;
                }
            }
        }
    }
    if (m_runPoolMoved)
        repointLines();
    return rle_img;
}

// ---------------------------------------------------------------- set-up

std::vector<RegionPtr> RLEsegm_reg_pool_init(int n, const MV_RLEsegmPtr& segm)
{
    for (RegionPtr& r : segm->reg_pool)
        if (r)
            region_unlink(*r);
    segm->reg_pool.assign(std::max(n, 0), RegionPtr());
    for (int i = 0; i < n; ++i) {
        segm->reg_pool[i] = region_new();
        segm->reg_pool[i]->index = i;
    }
    segm->reg_used = 0;
    return segm->reg_pool;
}

std::vector<SegmentPtr> RLEsegm_seg_pool_init(int n, const MV_RLEsegmPtr& segm)
{
    segm->seg_pool.assign(std::max(n, 0), SegmentPtr());
    for (int i = 0; i < n; ++i)
        segm->seg_pool[i] = segment_new();
    segm->seg_used = 0;
    return segm->seg_pool;
}

// The limits come as xmin, xmax, ymin, ymax, whereas RLEsegm_set_ROI takes xmin, ymin, xmax, ymax;
// all are int, so the compiler accepts a mix-up.
void RLEsegm_init_privateVYR(const MV_RLEsegmPtr& segm, int xmin, int xmax, int ymin, int ymax, int width,
                             int height)
{
    RLEsegm_reg_pool_init(MV_RLEsegm::RegionPoolSize, segm);
    RLEsegm_seg_pool_init(MV_RLEsegm::RunPoolSize, segm);
    segm->i2r = std::make_shared<img2regs>();
    for (int s = 0; s < segm->blob_alloc; ++s) {
        segm->blob_pool[s] = blob_new();
        segm->blob_pool[s]->ident = s;
    }
    segm->blob_last = -1;
    segm->list_first.reset();
    segm->list_last.reset();
    segm->nb_blobs = 0;
    segm->xmin = xmin;
    segm->ymin = ymin;
    segm->xmax = xmax;
    segm->ymax = ymax;
    segm->rle_img = RLEimage_initialize(segm->rle_img, width, height);
}

void RLEsegm_reset(const MV_RLEsegmPtr& segm)
{
    MV_RLEsegm& s = *segm;
    s.seg_used = 0;
    for (int i = 0; i < s.reg_used && i < static_cast<int>(s.reg_pool.size()); ++i)
        s.reg_pool[i]->lines.clear();
    s.reg_used = 0;
    const int b = s.blob_last;
    // Trims a blob pool much larger than the last frame needed: blob_last 30 with 50 allocated
    // releases slots 30 to 49 and sets blob_alloc to 30. It must run before blob_last is set back
    // to -1.
    if (b >= 20 && s.blob_alloc - b > 10) {
        for (int slot = b; slot < s.blob_alloc; ++slot) {
            blob_free(s.blob_pool[slot]);
            s.blob_pool[slot].reset();
        }
        s.blob_alloc = b;
    }
    s.nb_blobs = 0;
    s.blob_last = -1;
    s.list_first.reset();
    s.list_last.reset();
}

void RLEsegm_free_private(const MV_RLEsegmPtr& segm)
{
    RLEimage_free(segm->rle_img);
    for (RegionPtr& r : segm->reg_pool)
        if (r)
            region_unlink(*r);
    segm->reg_pool.clear();
    segm->reg_used = 0;
    segm->seg_pool.clear();
    segm->seg_used = 0;
    segm->i2r.reset();
    for (int s = 0; s < segm->blob_alloc; ++s)
        blob_free(segm->blob_pool[s]);
}

void RLEsegm_set_steps(const MV_RLEsegmPtr& segm, int xstep, int ystep)
{
    segm->xstep = xstep;
    segm->ystep = ystep;
}

void RLEsegm_set_ROI(int xmin, int ymin, int xmax, int ymax, const MV_RLEsegmPtr& segm)
{
    segm->xmin = xmin;
    segm->ymin = ymin;
    segm->xmax = xmax;
    segm->ymax = ymax;
}

RLEimagePtr RLEsegm_get_rle_img(const MV_RLEsegmPtr& segm)
{
    return segm->rle_img;
}

int RLEsegm_get_blobs_number(const MV_RLEsegmPtr& segm)
{
    return segm->nb_blobs;
}

void RLEsegm_increase_blobs_number(const MV_RLEsegmPtr& segm)
{
    segm->nb_blobs += 1;
}

void RLEsegm_decrease_blobs_number(const MV_RLEsegmPtr& segm)
{
    segm->nb_blobs -= 1;
}

void RLEreset_blob_idents(const MV_RLEsegmPtr& segm)
{
    for (int s = 0; s < segm->blob_alloc; ++s)
        if (segm->blob_pool[s])
            segm->blob_pool[s]->ident = s;
}

RegionPtr RLEsegm_get_region(int index, const MV_RLEsegmPtr& segm)
{
    // Slots from reg_used on may hold regions of earlier frames, so they count as absent.
    if (index < 0 || index >= segm->reg_used || index >= static_cast<int>(segm->reg_pool.size()))
        return RegionPtr();
    return segm->reg_pool[index];
}

} // namespace mebo
