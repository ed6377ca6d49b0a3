/*
 * Implements the blob record: copying and releasing it, translating its type codes to and from
 * text, testing its box and type, and editing blob lists. A list is owned forwards through next,
 * while prev is a weak link, so neighbours do not keep each other alive in a cycle. Each blob also
 * owns two prd lists and a malloc-style buffer, which a plain copy leaves empty; copy_blob_data
 * and copy_blob_with_lists add copies of the lists afterwards. The prd functions at the end move
 * class data between a blob and a prob_rel_data record.
 */
#include "RLEblob.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <utility>

namespace mebo
{

RLEblob::RLEblob() = default;

RLEblob::RLEblob(const RLEblob& other)
{
    copyValues(other);
}

// Releases the lists and the buffer first, because copyValues overwrites those pointers with null
// and would leak them. The self-assignment test is needed for the same reason: a blob assigned to
// itself would lose its own data.
RLEblob& RLEblob::operator=(const RLEblob& other)
{
    if (this != &other) {
        free_prd_list(prd_list1);
        free_prd_list(prd_list2);
        std::free(buffer);
        copyValues(other);
    }
    return *this;
}

void RLEblob::copyValues(const RLEblob& o)
{
    ident = o.ident;
    occl_type = o.occl_type;
    subtype = o.subtype;
    bbox = o.bbox;
    parall = o.parall;
    std::copy(std::begin(o.attr6), std::end(o.attr6), attr6);
    // The buffer has a single owner that frees it, so the copy starts without one; sharing the
    // pointer would free it twice.
    buffer = nullptr;
    std::copy(std::begin(o.attr_a), std::end(o.attr_a), attr_a);
    attr_d = o.attr_d;
    std::copy(std::begin(o.attr_e), std::end(o.attr_e), attr_e);
    std::copy(std::begin(o.attr_b), std::end(o.attr_b), attr_b);
    std::copy(std::begin(o.attr_c), std::end(o.attr_c), attr_c);
    type = o.type;
    xcentroid = o.xcentroid;
    ycentroid = o.ycentroid;
    area = o.area;
    std::copy(std::begin(o.attr_f), std::end(o.attr_f), attr_f);
    std::memcpy(fathers, o.fathers, sizeof(fathers));
    nb_fathers = o.nb_fathers;
    sum_pix = o.sum_pix;
    sum_y = o.sum_y;
    sum_x = o.sum_x;
    // The copy takes over the source's links, but the neighbours still point to the source, so the
    // copy is not a member of the list.
    next = o.next;
    prev = o.prev;
    prd_list1 = nullptr;
    prd_list2 = nullptr;
}

RLEblob::~RLEblob()
{
    free_prd_list(prd_list1);
    free_prd_list(prd_list2);
    std::free(buffer);
    prev.reset();
    // Release a long chain one blob at a time rather than by recursion.
    RLEblobPtr n = std::move(next);
    // Moving next out before n is replaced means each blob dies with an empty next, so its
    // destructor has nothing to recurse into. The loop stops at a blob with another owner, whose
    // remaining chain must stay intact.
    while (n && n.use_count() == 1) {
        RLEblobPtr after = std::move(n->next);
        n = std::move(after);
    }
}

RLEblobPtr blob_new()
{
    return std::make_shared<RLEblob>();
}

// Releases what hangs on the blob, not the blob itself, whose links and values stay as they are.
// Setting the pointers to null keeps the destructor, or a second call, from releasing the same
// memory again.
void blob_free(const RLEblobPtr& blob)
{
    if (!blob)
        return;
    free_prd_list(blob->prd_list1);
    free_prd_list(blob->prd_list2);
    blob->prd_list1 = nullptr;
    blob->prd_list2 = nullptr;
    std::free(blob->buffer);
    blob->buffer = nullptr;
}

void blob_clean(const RLEblobPtr& blob)
{
    blob_free(blob);
}

// ---------------------------------------------------------------- names

namespace
{

// Pairs a type code with the text accepted on input and the text produced on output. The two can
// differ, so a written name does not always read back: CONTEXT_OBJECT is written as CONTEXT, which
// get_type_from_name does not accept.
struct TypeName
{
    const char* read;
    const char* written;
    blob_type_t code;
};

const TypeName typeNames[] = {
    {"UNKNOWN", "UNKNOWN", UNKNOWN},
    {"CROWD", "CROWD", CROWD},
    {"PERSON_GROUP", "PERSON_GROUP", PERSON_GROUP},
    {"A_GROUP", "A_GROUP", A_GROUP},
    {"PERSON", "PERSON", PERSON},
    {"CONTEXT_OBJECT", "CONTEXT", CONTEXT_OBJECT},
    {"VEHICLE", "VEHICLE", VEHICLE},
    {"NOISE", "NOISE", NOISE},
    {"VALIDATION", "VALIDATION", VALIDATION},
    {"CAR", "CAR", CAR},
    {"TRUCK", "TRUCK", TRUCK},
    {"MOTORCYCLE", "MOTORCYCLE", MOTORCYCLE},
    {"CHILD", "CHILD", CHILD},
    {"PARKED_VEHICLE", "PARKED_VEHICLE", PARKED_VEHICLE},
    {"FACE", "FACE", FACE},
    {"TWO-PERSONS", "TWO-PERSONS", TWO_PERSONS},
    {"THREE-PERSONS", "THREE-PERSONS", THREE_PERSONS},
    {"PERSON_BENDING", "PERSON_BENDING", PERSON_BENDING},
    {"LEFT_FOOD_CUPBOARD_DOOR", "UNKNOWN", LEFT_FOOD_CUPBOARD_DOOR},
    {"RIGHT_FOOD_CUPBOARD_DOOR", "UNKNOWN", RIGHT_FOOD_CUPBOARD_DOOR},
    {"LEFT_DISH_CUPBOARD_DOOR", "UNKNOWN", LEFT_DISH_CUPBOARD_DOOR},
    {"RIGHT_DISH_CUPBOARD_DOOR", "UNKNOWN", RIGHT_DISH_CUPBOARD_DOOR},
    {"CHAIR", "CHAIR", CHAIR},
    {"FRIDGEDOOR", "FRIDGEDOOR", FRIDGEDOOR},
    {"MICROWAVE_DOOR", "UNKNOWN", MICROWAVE_DOOR},
    {"LUGGAGE", "UNKNOWN", LUGGAGE},
    {"ANY2D", "ANY2D", ANY2D},
    {"ANY3D", "ANY3D", ANY3D},
    {"CARGO-VEHICLE", "CARGO-VEHICLE", CARGO_VEHICLE},
};

// Pairs an occlusion code with its name. With read false the name is only produced:
// get_occl_type_from_name answers MM_OBJECT_BOTTOM_LEFT with a warning and MM_OCCL_NONE.
struct OcclName
{
    const char* name;
    blob_occl_type code;
    bool read;
};

const OcclName occlNames[] = {
    {"MM_OCCL_NONE", MM_OCCL_NONE, true},
    {"MM_CAM_OCCL_BOTTOM", MM_CAM_OCCL_BOTTOM, true},
    {"MM_CAM_OCCL_TOP", MM_CAM_OCCL_TOP, true},
    {"MM_CAM_OCCL_LEFT", MM_CAM_OCCL_LEFT, true},
    {"MM_CAM_OCCL_BOTTOM_LEFT", MM_CAM_OCCL_BOTTOM_LEFT, true},
    {"MM_CAM_OCCL_TOP_LEFT", MM_CAM_OCCL_TOP_LEFT, true},
    {"MM_CAM_OCCL_RIGHT", MM_CAM_OCCL_RIGHT, true},
    {"MM_CAM_OCCL_BOTTOM_RIGHT", MM_CAM_OCCL_BOTTOM_RIGHT, true},
    {"MM_CAM_OCCL_TOP_RIGHT", MM_CAM_OCCL_TOP_RIGHT, true},
    {"MM_OBJECT_BOTTOM", MM_OBJECT_BOTTOM, true},
    {"MM_OBJECT_TOP", MM_OBJECT_TOP, true},
    {"MM_OBJECT_LEFT", MM_OBJECT_LEFT, true},
    {"MM_OBJECT_BOTTOM_LEFT", MM_OBJECT_BOTTOM_LEFT, false},
    {"MM_OBJECT_TOP_LEFT", MM_OBJECT_TOP_LEFT, false},
    {"MM_OBJECT_RIGHT", MM_OBJECT_RIGHT, true},
    {"MM_OBJECT_BOTTOM_RIGHT", MM_OBJECT_BOTTOM_RIGHT, false},
    {"MM_OBJECT_TOP_RIGHT", MM_OBJECT_TOP_RIGHT, false},
    {"MM_AOI_OUTSIDE", MM_AOI_OUTSIDE, true},
    {"MM_AOI_REINSIDE", MM_AOI_REINSIDE, true},
    {"MM_OBJECT_ON_TOP", MM_OBJECT_ON_TOP, true},
    {"MM_OBJECT_INSIDE", MM_OBJECT_INSIDE, true},
    {"MM_OBJECT_SIT", MM_OBJECT_SIT, true},
    {"MM_BLOB_ON_VEHICLE_AOI", MM_BLOB_ON_VEHICLE_AOI, true},
    {"MM_CAM_TOP_VIEW", MM_CAM_TOP_VIEW, true},
};

} // namespace

// Matches the whole name, letter case included. A null or unmatched name prints the warning and
// yields UNKNOWN, so the caller cannot tell it from the text "UNKNOWN" by the result.
blob_type_t get_type_from_name(const char* name)
{
    for (const TypeName& t : typeNames)
        if (name && std::strcmp(name, t.read) == 0)
            return t.code;
    std::cout << "Warning: unknown expected object in context file" << std::endl;
    return UNKNOWN;
}

std::string get_name_from_type(blob_type_t type)
{
    for (const TypeName& t : typeNames)
        if (t.code == type)
            return t.written;
    return "UNKNOWN";
}

// SUBTYPE_GLOBAL is read from "NO_SUBTYPES" but written as "GLOBAL", so that output does not read
// back. Unlike the text "UNKNOWN", a null or unmatched name yields SUBTYPE_UNDEFINED.
blob_subtype_t get_subtype_from_name(const char* name)
{
    static const std::pair<const char*, blob_subtype_t> names[] = {
        {"UNKNOWN", SUBTYPE_UNKNOWN},     {"NO_SUBTYPES", SUBTYPE_GLOBAL}, {"STANDING", SUBTYPE_STANDING},
        {"CROUCHING", SUBTYPE_CROUCHING}, {"LYING", SUBTYPE_LYING},        {"ARMUP", SUBTYPE_ARMUP},
    };
    for (const auto& n : names)
        if (name && std::strcmp(name, n.first) == 0)
            return n.second;
    std::cout << "Warning: undefined expected object subtype in context file. It must be defined in blob "
                 "and in functions get_subtype_from_name and get_name_from_subtype"
              << std::endl;
    return SUBTYPE_UNDEFINED;
}

std::string get_name_from_subtype(blob_subtype_t subtype)
{
    switch (subtype) {
    case SUBTYPE_UNKNOWN: return "UNKNOWN";
    case SUBTYPE_GLOBAL: return "GLOBAL";
    case SUBTYPE_STANDING: return "STANDING";
    case SUBTYPE_CROUCHING: return "CROUCHING";
    case SUBTYPE_LYING: return "LYING";
    case SUBTYPE_ARMUP: return "ARMUP";
    default: return "UNDEFINED";
    }
}

blob_occl_type get_occl_type_from_name(const char* name)
{
    for (const OcclName& o : occlNames)
        if (o.read && name && std::strcmp(name, o.name) == 0)
            return o.code;
    std::cout << "Warning: unknown occultation type " << (name ? name : "") << std::endl;
    return MM_OCCL_NONE;
}

// Looks the code up as a whole, so a combination of bits without its own entry gives
// MM_OCCL_OTHER; get_occl_name_from_type_detailed takes such codes apart.
std::string get_occl_name_from_type(blob_occl_type occl)
{
    for (const OcclName& o : occlNames)
        if (o.code == occl)
            return o.name;
    return "MM_OCCL_OTHER";
}

// Builds one label per set bit, in table order and not by bit value. Code 5 is 0x1 + 0x4 and gives
// "OCC:CAM_BOT-CAM_LEF".
std::string get_occl_name_from_type_detailed(blob_occl_type occl)
{
    unsigned int code = occl;
    if (code == 0)
        return "OCC:NONE";
    static const std::pair<unsigned int, const char*> bits[] = {
        {0x1u, "-CAM_BOT"},        {0x2u, "-CAM_TOP"},        {0x4u, "-CAM_LEF"},        {0x8u, "-CAM_RIG"},
        {0x2000000u, "-AOI_OUT"},  {0x4000000u, "-AOI_REI"},  {0x10u, "-OBJ_BOT"},       {0x20u, "-OBJ_TOP"},
        {0x8000000u, "-OBJ_ONT"},  {0x10000000u, "-OBJ_INS"}, {0x20000000u, "-OBJ_SIT"}, {0x40000000u, "-AOI_VEH"},
        {0x80u, "-OBJ_RIG"},       {0x40u, "-OBJ_LEF"},       {0x100u, "-DYN_BOT"},      {0x200u, "-DYN_TOP"},
        {0x400u, "-DYN_LEF"},      {0x800u, "-DYN_RIG"},      {0x10000u, "-TOT_OCC"},    {0x20000u, "-OBJ_LOS"},
        {0x40000u, "-PAR_DET"},    {0x80000u, "-PAR_BIG"},    {0x80000000u, "-TOP_VIE"},
    };
    std::string text = "OCC:";
    // Each label starts with its separator, and the first one after "OCC:" drops it by starting
    // one character later.
    const auto append = [&text](const char* label) { text += (text == "OCC:") ? label + 1 : label; };
    for (const auto& b : bits)
        if (code & b.first) {
            append(b.second);
            // Known bits are removed, so whatever remains has no label: 0x1001 leaves 0x1000 and
            // ends as "OCC:CAM_BOT-OTHER".
            code &= ~b.first;
        }
    if (code)
        append("-OTHER");
    return text;
}

// ---------------------------------------------------------------- predicates

namespace
{

template <typename T, std::size_t N>
bool oneOf(T value, const T (&codes)[N])
{
    return std::find(std::begin(codes), std::end(codes), value) != std::end(codes);
}

} // namespace

// Compares the whole code with a list and does not test bits: 5 is listed and matches, while 17,
// which is 16 + 1, does not. A new combination has to be added to the lists here and in the two
// functions below.
bool isBlobOcculted(const RLEblobPtr& blob)
{
    static const unsigned int codes[] = {1, 2, 4, 5, 6, 8, 9, 10, 16, 32, 64, 128, 0x20000000u};
    return oneOf(static_cast<unsigned int>(blob->occl_type), codes);
}

bool isBlobTopOcculted(const RLEblobPtr& blob)
{
    static const unsigned int codes[] = {2, 6, 10, 16};
    return oneOf(static_cast<unsigned int>(blob->occl_type), codes);
}

bool isBlobBottomOcculted(const RLEblobPtr& blob)
{
    static const unsigned int codes[] = {1, 5, 9, 32, 0x20000000u};
    return oneOf(static_cast<unsigned int>(blob->occl_type), codes);
}

// The list holds raw blob_type_t values, as does the one in isBlobAVehicle, so renumbering the
// enumeration means changing both.
bool isBlobHuman(const RLEblobPtr& blob)
{
    static const int codes[] = {1, 2, 3, 4, 17, 21};
    return oneOf(static_cast<int>(blob->type), codes);
}

bool isBlobAVehicle(const RLEblobPtr& blob)
{
    static const int codes[] = {6, 9, 10, 11};
    return oneOf(static_cast<int>(blob->type), codes);
}

bool isBlobARealObject(const RLEblobPtr& blob)
{
    return isBlobHuman(blob) || isBlobAVehicle(blob) || blob->type == CONTEXT_OBJECT;
}

// Tests the bounding box alone, edges included, so a background pixel inside the box counts too.
bool isPixBelongsToBlob(const RLEblobPtr& blob, int x, int y)
{
    const rectangle& b = blob->bbox;
    return b.xleft <= x && x <= b.xright && b.ytop <= y && y <= b.ybottom;
}

bool is_blob1_inside_blob2(const RLEblobPtr& b1, const RLEblobPtr& b2)
{
    return rectangle_in_rectangle(&b1->bbox, &b2->bbox);
}

bool same2DBlob(const RLEblobPtr& b1, const RLEblobPtr& b2)
{
    const rectangle& a = b1->bbox;
    const rectangle& b = b2->bbox;
    return a.xleft == b.xleft && a.ytop == b.ytop && a.xright == b.xright && a.ybottom == b.ybottom;
}

// Compares each father of one blob with each of the other, so a blob without fathers shares none.
// nb_fathers must not exceed the entries filled in fathers.
bool blob_same_father(const RLEblobPtr& b1, const RLEblobPtr& b2)
{
    for (int i = 0; i < b1->nb_fathers; ++i)
        for (int j = 0; j < b2->nb_fathers; ++j)
            if (b1->fathers[i] == b2->fathers[j])
                return true;
    return false;
}

// Passes the box with the smaller area first, so swapping the blobs changes nothing unless the
// areas are equal, when b1 goes first. The two functions below keep a fixed order instead.
double compute_overlap_ratio_blob(const RLEblobPtr& b1, const RLEblobPtr& b2)
{
    if (rectangleArea(&b2->bbox) < rectangleArea(&b1->bbox))
        return rectangle_intersect_ratio(&b2->bbox, &b1->bbox);
    return rectangle_intersect_ratio(&b1->bbox, &b2->bbox);
}

double compute_overlap_ratio_blob_strict(const RLEblobPtr& b1, const RLEblobPtr& b2)
{
    return rectangle_intersect_ratio_strict(&b1->bbox, &b2->bbox);
}

double is_blob1_overlap_blob2(const RLEblobPtr& b1, const RLEblobPtr& b2)
{
    return rectangle_intersect_ratio(&b2->bbox, &b1->bbox);
}

// ---------------------------------------------------------------- copies

RLEblobPtr copy_blob(const RLEblobPtr& src)
{
    // The result shares the source's successor and has neither prd lists nor a buffer, as the copy
    // constructor leaves them.
    if (!src)
        return RLEblobPtr();
    return std::make_shared<RLEblob>(*src);
}

// Also replaces the ident and links of dst, which copy_blob_data preserves. A null argument or the
// same blob twice leaves everything as it was.
void copy_blob(const RLEblobPtr& src, const RLEblobPtr& dst)
{
    if (!src || !dst || src == dst)
        return;
    *dst = *src;
}

// Overwrites the values of dst while it keeps its ident and its place in its list.
void copy_blob_data(const RLEblobPtr& src, const RLEblobPtr& dst)
{
    if (!src || !dst || src == dst)
        return;
    const int ident = dst->ident;
    // Saved before the assignment, which replaces the links; holding next here also keeps the rest
    // of the list alive meanwhile.
    RLEblobPtr next = dst->next;
    std::weak_ptr<RLEblob> prev = dst->prev;
    *dst = *src;
    dst->ident = ident;
    dst->next = std::move(next);
    dst->prev = std::move(prev);
    // The assignment has already released the old lists and set both pointers to null, so nothing
    // is lost by writing them here.
    dst->prd_list1 = copy_prdata_list(src->prd_list1);
    dst->prd_list2 = copy_prdata_list(src->prd_list2);
}

RLEblobPtr copy_blob_with_lists(const RLEblobPtr& src)
{
    RLEblobPtr c = copy_blob(src);
    if (c) {
        c->prd_list1 = copy_prdata_list(src->prd_list1);
        c->prd_list2 = copy_prdata_list(src->prd_list2);
    }
    return c;
}

// Copies the values of each blob and links the copies into a chain of their own, without prd lists
// or buffers. An empty list gives an empty pointer; a circular one would never end.
RLEblobPtr copy_blob_list(const RLEblobPtr& head)
{
    RLEblobPtr first;
    RLEblobPtr last;
    for (RLEblob* b = head.get(); b; b = b->next.get()) {
        RLEblobPtr c = std::make_shared<RLEblob>(*b);
        // Drops the link into the source list that the copy constructor brought along; the next
        // round links the copy to its own successor.
        c->next.reset();
        c->prev = last;
        if (last)
            last->next = c;
        else
            first = c;
        last = c;
    }
    return first;
}

// Cuts the box at column x, which stays with the left part: 10..20 cut at 14 leaves 10..14 in blob
// and returns 15..20. An x on or outside either edge returns an empty pointer and changes nothing.
// Only the boxes are adjusted, so both parts carry the area, centroid and sums of the whole, and
// the new part is not inserted into the list.
RLEblobPtr vertical_split_blob(const RLEblobPtr& blob, int x)
{
    if (!(blob->bbox.xleft < x && x < blob->bbox.xright))
        return RLEblobPtr();
    RLEblobPtr c = copy_blob(blob);
    blob->bbox.xright = x;
    c->bbox.xleft = x + 1;
    return c;
}

// Does the same along y: row y stays with the upper part, and the returned part begins at y + 1.
RLEblobPtr horizontal_split_blob(const RLEblobPtr& blob, int y)
{
    if (!(blob->bbox.ytop < y && y < blob->bbox.ybottom))
        return RLEblobPtr();
    RLEblobPtr c = copy_blob(blob);
    blob->bbox.ybottom = y;
    c->bbox.ytop = y + 1;
    return c;
}

// ---------------------------------------------------------------- lists

int blob_list_number(const RLEblobPtr& head)
{
    int n = 0;
    for (const RLEblob* b = head.get(); b; b = b->next.get())
        ++n;
    return n;
}

// Ranks by the area of the bounding box, not by the area field. Among equals the first in the list
// wins, and an empty list gives an empty pointer.
RLEblobPtr blob_get_biggest2D(const RLEblobPtr& head)
{
    RLEblobPtr best;
    int bestArea = 0;
    for (RLEblobPtr b = head; b; b = b->next) {
        const int area = rectangleArea(&b->bbox);
        // Testing best first lets the first blob in even when its area is 0.
        if (!best || area > bestArea) {
            best = b;
            bestArea = area;
        }
    }
    return best;
}

// Unlinks the blob and returns the head to use from then on, which differs from the one passed in
// when the head itself is removed. The removed blob keeps its own next and prev, so following them
// still leads into the list. Neither pointer may be null.
RLEblobPtr remove_blob(const RLEblobPtr& blob, const RLEblobPtr& head)
{
    if (blob == head) {
        RLEblobPtr newHead = head->next;
        if (newHead)
            newHead->prev.reset();
        return newHead;
    }
    RLEblobPtr prev = blob->prev.lock();
    if (prev)
        prev->next = blob->next;
    if (blob->next)
        blob->next->prev = blob->prev;
    return head;
}

// Empties each blob but leaves the chain linked, which is why b->next can still be followed after
// blob_free. The blobs themselves go when their last owner lets go.
void free_blob_list(const RLEblobPtr& head)
{
    for (RLEblobPtr b = head; b; b = b->next)
        blob_free(b);
}

// ---------------------------------------------------------------- class data

void copy_prd_to_blob(const prob_rel_data* prd, const RLEblobPtr& blob)
{
    // The blob keeps its ident, links, occl_type, area and centroid; only class data and the box
    // come from the record.
    blob->type = prd->type;
    blob->subtype = prd->subtype;
    blob->bbox = prd->bbox;
    blob->parall = prd->parall;
    std::copy(std::begin(prd->attr6), std::end(prd->attr6), blob->attr6);
    std::copy(std::begin(prd->attr_a), std::end(prd->attr_a), blob->attr_a);
    std::copy(std::begin(prd->attr_b), std::end(prd->attr_b), blob->attr_b);
    std::copy(std::begin(prd->attr_c), std::end(prd->attr_c), blob->attr_c);
    blob->attr_d = prd->attr_d;
    std::copy(std::begin(prd->attr_e), std::end(prd->attr_e), blob->attr_e);
    std::copy(std::begin(prd->attr_f), std::end(prd->attr_f), blob->attr_f);
}

// Writes neither occl_type nor attr_f, so the record keeps its own values for both.
void copy_blob_to_prd(const RLEblobPtr& blob, prob_rel_data* prd)
{
    prd->type = blob->type;
    prd->subtype = blob->subtype;
    prd->bbox = blob->bbox;
    prd->parall = blob->parall;
    std::copy(std::begin(blob->attr6), std::end(blob->attr6), prd->attr6);
    std::copy(std::begin(blob->attr_a), std::end(blob->attr_a), prd->attr_a);
    std::copy(std::begin(blob->attr_b), std::end(blob->attr_b), prd->attr_b);
    std::copy(std::begin(blob->attr_c), std::end(blob->attr_c), prd->attr_c);
    prd->attr_d = blob->attr_d;
    std::copy(std::begin(blob->attr_e), std::end(blob->attr_e), prd->attr_e);
}

namespace
{

// Zeroes every field of the record except the three list pointers.
void zeroKeepingLists(prob_rel_data* prd)
{
    // The pointers are saved because memset would clear them, cutting the record out of its chain
    // and losing its sub-list.
    prob_rel_data* sub = prd->sub_list;
    prob_rel_data* next = prd->next;
    prob_rel_data* prev = prd->prev;
    std::memset(static_cast<void*>(prd), 0, sizeof(*prd));
    prd->sub_list = sub;
    prd->next = next;
    prd->prev = prev;
}

} // namespace

// Keeps only the type, subtype and list pointers of the record and takes the box from the blob;
// everything else, occl_type included, becomes zero.
void set_null_3D_prd(const RLEblobPtr& blob, prob_rel_data* prd)
{
    const blob_type_t type = prd->type;
    const blob_subtype_t subtype = prd->subtype;
    zeroKeepingLists(prd);
    prd->type = type;
    prd->subtype = subtype;
    prd->bbox = blob->bbox;
}

// rect must not point into prd itself, since the record is zeroed before the box is read from it.
void set_null_3D_prd(prob_rel_data* prd, blob_type_t type, blob_subtype_t subtype, blob_occl_type occl,
                     const rectangle* rect)
{
    zeroKeepingLists(prd);
    prd->type = type;
    prd->subtype = subtype;
    prd->occl_type = occl;
    prd->bbox = *rect;
}

void set_in_height_given_position(int position, int flags[4])
{
    static const int table[9][4] = {
        {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}, {1, 1, 1, 1},
        {0, 1, 1, 1}, {1, 1, 0, 0}, {1, 1, 1, 0}, {0, 1, 1, 0},
    };
    // Positions outside 0 to 8 use row 1: both -1 and 9 give 1, 0, 1, 1, while position 4 gives
    // four ones.
    const int row = (position >= 0 && position <= 8) ? position : 1;
    for (int i = 0; i < 4; ++i)
        flags[i] = table[row][i];
}

} // namespace mebo
