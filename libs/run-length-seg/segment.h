#pragma once

#include <memory>

namespace mebo
{

struct region;

// One run of foreground pixels of a row, both ends inclusive.
struct segment
{
    int xend = 0;
    int xbegin = 0;
    // The run's region; empty until the labelling assigns one.
    std::shared_ptr<mebo::region> region;
};

using SegmentPtr = std::shared_ptr<segment>;

// A node of a list of runs sorted by start column (allocated zero-filled).
struct segment_list
{
    int xend;
    int xbegin;
    std::shared_ptr<mebo::region> region;
    segment_list* next;
};

SegmentPtr segment_new();
void segment_free(SegmentPtr& s);

segment_list* new_segment_list();
// Inserts a new node before the first node whose xbegin is at least xbegin
// (at the end when there is none); returns the list's head.
segment_list* insert_in_seg_list(segment_list* list, int xbegin, int xend,
                                 const std::shared_ptr<mebo::region>& region);
// Releases the head's region handle and frees every node.
void free_segment_list(segment_list* list);

} // namespace mebo
