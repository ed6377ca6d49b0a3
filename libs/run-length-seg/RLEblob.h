#pragma once

#include "blob_codes.h"
#include "parallelepiped.h"
#include "prob_rel_data.h"
#include "rectangle.h"

#include <memory>
#include <string>

namespace mebo
{

struct RLEblob;
using RLEblobPtr = std::shared_ptr<RLEblob>;

// One connected foreground area with its classification data.
//
// A blob list runs from its head along `next`. `next` holds the following
// blob; `prev` only refers back to the preceding one, so a list is released
// with its last outside handle. A record owns its two class-data lists and
// its `buffer` (a block obtained with malloc): its destructor frees them, and
// a copy never shares them (a copied record starts with no lists and no
// buffer).
struct RLEblob
{
    RLEblob();
    RLEblob(const RLEblob& other);
    // Frees this record's lists and buffer, then takes every value of other
    // except those two.
    RLEblob& operator=(const RLEblob& other);
    ~RLEblob();

    int ident = 0;
    blob_occl_type occl_type = MM_OCCL_NONE;
    blob_subtype_t subtype = SUBTYPE_UNKNOWN;
    rectangle bbox{};
    parallelepiped parall{};
    double attr6[6] = {};
    void* buffer = nullptr;
    double attr_a[3] = {};
    double attr_d = 0;
    double attr_e[4] = {};
    double attr_b[3] = {};
    double attr_c[3] = {};
    blob_type_t type = UNKNOWN;
    int xcentroid = 0;
    int ycentroid = 0;
    int area = 0;
    double attr_f[3] = {};
    int fathers[5000] = {};
    int nb_fathers = 0;
    double sum_pix = 0;
    double sum_y = 0;
    double sum_x = 0;
    RLEblobPtr next;
    std::weak_ptr<RLEblob> prev;
    prob_rel_data* prd_list1 = nullptr;
    prob_rel_data* prd_list2 = nullptr;

private:
    void copyValues(const RLEblob& other);
};

// Creation and release.
RLEblobPtr blob_new();
// Frees both class-data lists and the buffer; the other fields stay.
void blob_free(const RLEblobPtr& blob);
// The same as blob_free, for a pool blob handed out again.
void blob_clean(const RLEblobPtr& blob);

// Name conversions; names match whole and case-sensitive.
blob_type_t get_type_from_name(const char* name);
std::string get_name_from_type(blob_type_t type);
blob_subtype_t get_subtype_from_name(const char* name);
std::string get_name_from_subtype(blob_subtype_t subtype);
blob_occl_type get_occl_type_from_name(const char* name);
std::string get_occl_name_from_type(blob_occl_type occl);
// A short label built bit by bit, such as OCC:CAM_BOT-CAM_LEF.
std::string get_occl_name_from_type_detailed(blob_occl_type occl);

// Predicates on one blob; codes compare as whole values.
bool isBlobOcculted(const RLEblobPtr& blob);
bool isBlobTopOcculted(const RLEblobPtr& blob);
bool isBlobBottomOcculted(const RLEblobPtr& blob);
bool isBlobHuman(const RLEblobPtr& blob);
bool isBlobAVehicle(const RLEblobPtr& blob);
bool isBlobARealObject(const RLEblobPtr& blob);
bool isPixBelongsToBlob(const RLEblobPtr& blob, int x, int y);

// Two blobs, on their boxes.
bool is_blob1_inside_blob2(const RLEblobPtr& b1, const RLEblobPtr& b2);
bool same2DBlob(const RLEblobPtr& b1, const RLEblobPtr& b2);
bool blob_same_father(const RLEblobPtr& b1, const RLEblobPtr& b2);
double compute_overlap_ratio_blob(const RLEblobPtr& b1, const RLEblobPtr& b2);
double compute_overlap_ratio_blob_strict(const RLEblobPtr& b1, const RLEblobPtr& b2);
double is_blob1_overlap_blob2(const RLEblobPtr& b1, const RLEblobPtr& b2);

// Copies.
RLEblobPtr copy_blob(const RLEblobPtr& src);
void copy_blob(const RLEblobPtr& src, const RLEblobPtr& dst);
void copy_blob_data(const RLEblobPtr& src, const RLEblobPtr& dst);
RLEblobPtr copy_blob_with_lists(const RLEblobPtr& src);
RLEblobPtr copy_blob_list(const RLEblobPtr& head);
// The blob keeps the part up to x (resp. y); the returned copy the rest.
RLEblobPtr vertical_split_blob(const RLEblobPtr& blob, int x);
RLEblobPtr horizontal_split_blob(const RLEblobPtr& blob, int y);

// Lists.
int blob_list_number(const RLEblobPtr& head);
RLEblobPtr blob_get_biggest2D(const RLEblobPtr& head);
// Unlinks blob from the list starting at head; returns the list's head.
RLEblobPtr remove_blob(const RLEblobPtr& blob, const RLEblobPtr& head);
void free_blob_list(const RLEblobPtr& head);

// Between blobs and class-data records.
void copy_prd_to_blob(const prob_rel_data* prd, const RLEblobPtr& blob);
void copy_blob_to_prd(const RLEblobPtr& blob, prob_rel_data* prd);
void set_null_3D_prd(const RLEblobPtr& blob, prob_rel_data* prd);
void set_null_3D_prd(prob_rel_data* prd, blob_type_t type, blob_subtype_t subtype, blob_occl_type occl,
                     const rectangle* rect);

// Four flags for a position code.
void set_in_height_given_position(int position, int flags[4]);

} // namespace mebo
