#pragma once

#include "blob_codes.h"
#include "parallelepiped.h"
#include "rectangle.h"

namespace mebo
{

// One classification hypothesis of a blob. Records are allocated
// zero-filled and released with free; a list is a doubly linked chain of
// plain pointers, and every record owns its nested `sub_list`.
struct prob_rel_data
{
    blob_type_t type;
    blob_subtype_t subtype;
    blob_occl_type occl_type;
    rectangle bbox;
    parallelepiped parall;
    double attr6[6];
    double attr_a[3];
    double attr_f[3];
    double attr_b[3];
    double attr_c[3];
    double attr_d;
    double attr_e[4];
    prob_rel_data* sub_list;
    prob_rel_data* next;
    prob_rel_data* prev;
};

// Null when the allocation fails.
prob_rel_data* prdata_new();
// Frees the nested list, then the record; null is ignored.
void prdata_free(prob_rel_data* prd);
void free_prd_list(prob_rel_data* head);
// A deep copy in the same order; a record whose allocation fails is left out.
prob_rel_data* copy_prdata_list(const prob_rel_data* head);
// All fields with a deep copy of the nested list; next and prev are src's.
prob_rel_data* copy_prdata(const prob_rel_data* src);
void copy_prdata(const prob_rel_data* src, prob_rel_data* dst);
// Every field as it is, list pointers included (no deep copy).
void copy_prdata_no_lists(const prob_rel_data* src, prob_rel_data* dst);
// Every field except dst's own sub_list, next and prev.
void copy_prdata_only_info(prob_rel_data* dst, const prob_rel_data* src);

} // namespace mebo
