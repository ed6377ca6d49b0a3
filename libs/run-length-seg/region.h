#pragma once

#include <memory>
#include <vector>

namespace mebo
{

// Where a region's runs are on one row: `count` runs of the row, the first
// of them at position `first` among the row's runs.
struct RLEregionline
{
    int y = 0;
    int count = 0;
    int first = 0;
};

// One connected set of runs.
struct region
{
    int ytop = 0;
    // The region's slot in the segmenter's region pool; a lower index is an
    // earlier region of the frame.
    int index = 0;
    int area = 0;
    int holes = 0;
    int xmin = 0;
    int xmax = 0;
    int ymax = 0;
    double sumx = 0;
    double sumy = 0;
    // Next region in order of creation within the frame.
    std::shared_ptr<region> next;
    // The region that absorbed this one; empty while it stands for its
    // component.
    std::shared_ptr<region> absorbed_into;
    // The region recorded by the last hole count.
    std::shared_ptr<region> hole;
    // One record per row from ytop to ymax. Held by value so that a region
    // reused frame after frame keeps its storage.
    std::vector<RLEregionline> lines;
};

using RegionPtr = std::shared_ptr<region>;

RegionPtr region_new();
void region_free(RegionPtr& r);
// Drops the three links to other regions (the records keep no cycle alive).
void region_unlink(region& r);

void region_initialize(const RegionPtr& r, int x1, int x2, int y);
void region_absorb_segment(const RegionPtr& r, int x1, int x2, int y);
void region_absorb_region(const RegionPtr& dst, const RegionPtr& src);
void region_add_hole(const RegionPtr& r, const RegionPtr& h);

} // namespace mebo
