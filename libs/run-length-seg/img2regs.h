#pragma once

#include "region.h"
#include "segment.h"

#include <memory>

namespace mebo
{

class MV_RLEsegm;
using MV_RLEsegmPtr = std::shared_ptr<MV_RLEsegm>;

// The state of the labelling of one frame: two consecutive rows of runs are
// linked in a merge walk, and runs that touch join their regions.
struct img2regs
{
    RegionPtr first;
    RegionPtr last;
    int y = 0;
    SegmentPtr curseg;
    SegmentPtr prevseg;
    SegmentPtr* prevsegs = nullptr;
    int prevcount = 0;
    SegmentPtr* cursegs = nullptr;
    int curcount = 0;
    int previdx = 0;
    int curidx = 0;
};

using img2regsPtr = std::shared_ptr<img2regs>;

void img2regs_init(const img2regsPtr& i2r, const MV_RLEsegmPtr& segm);
void img2regs_exec(const img2regsPtr& i2r, int n, const MV_RLEsegmPtr& segm);
void img2regs_initstep(const img2regsPtr& i2r, const MV_RLEsegmPtr& segm);
void img2regs_iter(const img2regsPtr& i2r, const MV_RLEsegmPtr& segm);
void img2regs_avanp(const img2regsPtr& i2r);
void img2regs_avanc(const img2regsPtr& i2r, const MV_RLEsegmPtr& segm);
void img2regs_fusion(const img2regsPtr& i2r);
void img2regs_replace(const img2regsPtr& i2r, const RegionPtr& oldRegion, const RegionPtr& newRegion);
void img2regs_new_region(const img2regsPtr& i2r, int xbegin, const SegmentPtr& run, const MV_RLEsegmPtr& segm);
void img2regs_pass2(const img2regsPtr& i2r, const MV_RLEsegmPtr& segm);

} // namespace mebo
