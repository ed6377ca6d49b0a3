/*
 * Manages the memory of hypothesis records that can be chained in a list and can each own a nested
 * list. Freeing and deep copying both recurse, the list function calling the record function and
 * the record function calling the list function on sub_list, so any depth of nesting is covered.
 */
#include "prob_rel_data.h"

#include <cstdlib>

namespace mebo
{

prob_rel_data* prdata_new()
{
    return static_cast<prob_rel_data*>(std::calloc(1, sizeof(prob_rel_data)));
}

// Neighbours in a list are not relinked, so a record still in a chain must be unlinked by the
// caller first.
void prdata_free(prob_rel_data* prd)
{
    if (!prd)
        return;
    free_prd_list(prd->sub_list);
    std::free(prd);
}

void free_prd_list(prob_rel_data* head)
{
    while (head) {
        // The link is read before the record is freed, since head->next is gone afterwards.
        prob_rel_data* next = head->next;
        prdata_free(head);
        head = next;
    }
}

prob_rel_data* copy_prdata_list(const prob_rel_data* head)
{
    prob_rel_data* first = nullptr;
    prob_rel_data* last = nullptr;
    for (const prob_rel_data* p = head; p; p = p->next) {
        prob_rel_data* c = copy_prdata(p);
        if (!c)
            continue;
        // copy_prdata leaves the source's next and prev in the copy; both are replaced here so the
        // new chain never points into the old one.
        c->next = nullptr;
        c->prev = last;
        if (last)
            last->next = c;
        else
            first = c;
        last = c;
    }
    return first;
}

prob_rel_data* copy_prdata(const prob_rel_data* src)
{
    if (!src)
        return nullptr;
    prob_rel_data* c = prdata_new();
    if (!c)
        return nullptr;
    *c = *src;
    // The assignment also copied the sub_list pointer; without this deep copy two records would
    // own, and later free, the same nested list.
    c->sub_list = copy_prdata_list(src->sub_list);
    return c;
}

void copy_prdata(const prob_rel_data* src, prob_rel_data* dst)
{
    if (!dst || !src)
        return;
    free_prd_list(dst->sub_list);
    *dst = *src;
    dst->sub_list = copy_prdata_list(src->sub_list);
}

void copy_prdata_no_lists(const prob_rel_data* src, prob_rel_data* dst)
{
    *dst = *src;
}

void copy_prdata_only_info(prob_rel_data* dst, const prob_rel_data* src)
{
    if (!dst || !src)
        return;
    // The three links are saved around the assignment, so dst keeps its place in its own list and
    // its own nested records.
    prob_rel_data* sub = dst->sub_list;
    prob_rel_data* next = dst->next;
    prob_rel_data* prev = dst->prev;
    *dst = *src;
    dst->sub_list = sub;
    dst->next = next;
    dst->prev = prev;
}

} // namespace mebo
