/*
 * Allocates runs and keeps linked lists of them in order of start column. Inserting can put the
 * new node in front, so callers must go on with the returned head. Nodes are raw allocations that
 * live until the list is freed.
 */
#include "segment.h"

#include "region.h"

namespace mebo
{

SegmentPtr segment_new()
{
    return std::make_shared<segment>();
}

void segment_free(SegmentPtr& s)
{
    s.reset();
}

segment_list* new_segment_list()
{
    return new segment_list{0, 0, nullptr, nullptr};
}

segment_list* insert_in_seg_list(segment_list* list, int xbegin, int xend, const std::shared_ptr<mebo::region>& region)
{
    segment_list* node = new_segment_list();
    node->xbegin = xbegin;
    node->xend = xend;
    node->region = region;
    if (!list || list->xbegin >= xbegin) {
        node->next = list;
        return node;
    }
    segment_list* at = list;
    while (at->next && at->next->xbegin < xbegin)
        at = at->next;
    node->next = at->next;
    at->next = node;
    return list;
}

void free_segment_list(segment_list* list)
{
    if (!list)
        return;
    list->region.reset();
    // The successor is read before the delete, since the node cannot be read afterwards.
    while (list) {
        segment_list* next = list->next;
        delete list;
        list = next;
    }
}

} // namespace mebo
