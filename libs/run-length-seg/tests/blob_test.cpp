/*
 * Exercises blob records, their name tables and predicates, the doubly linked blob lists and the
 * class-data lists that hang from a blob. Small helpers build the input and flatten a list into
 * integers, so that a test can compare it in one assertion. Ownership is the common thread: blobs
 * hold their successor strongly and their predecessor weakly, while class data are raw records
 * that a test frees itself unless a blob owns them. Leaks show up in sanitizer builds, not as
 * failed assertions.
 */
#include "ConsoleOutput.h"
#include "RLEblob.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace mebo;

namespace
{

// Corners are inclusive, so (0,0)-(9,9) gets width and height 10.
RLEblobPtr blobWithBox(int x1, int y1, int x2, int y2)
{
    RLEblobPtr b = blob_new();
    b->bbox = {x1, y1, x2, y2, x2 - x1 + 1, y2 - y1 + 1};
    return b;
}

// A class-data list of n records, each with a nested record.
prob_rel_data* classData(int n)
{
    prob_rel_data* head = nullptr;
    // Built from the tail so that each new record becomes the head: the types then read 1..n from
    // the front, with attr_d one less than the type.
    for (int i = n - 1; i >= 0; --i) {
        prob_rel_data* p = prdata_new();
        p->type = static_cast<blob_type_t>(i + 1);
        p->attr_d = i;
        p->sub_list = prdata_new();
        p->sub_list->type = PERSON;
        p->next = head;
        if (head)
            head->prev = p;
        head = p;
    }
    return head;
}

std::vector<int> types(const prob_rel_data* head)
{
    std::vector<int> out;
    for (const prob_rel_data* p = head; p; p = p->next)
        out.push_back(p->type);
    return out;
}

std::vector<int> idents(const RLEblobPtr& head)
{
    std::vector<int> out;
    for (const RLEblob* b = head.get(); b; b = b->next.get())
        out.push_back(b->ident);
    return out;
}

// A list a <-> b <-> c with idents 1, 2, 3.
RLEblobPtr threeBlobs()
{
    // The boxes cover 4, 9 and 9 pixels; the tie between the last two is deliberate, for the
    // search of the biggest blob.
    RLEblobPtr a = blobWithBox(0, 0, 1, 1), b = blobWithBox(0, 0, 2, 2), c = blobWithBox(0, 0, 2, 2);
    a->ident = 1;
    b->ident = 2;
    c->ident = 3;
    a->next = b;
    b->prev = a;
    b->next = c;
    c->prev = b;
    return a;
}

} // namespace

TEST(BlobNames, TablesReadAndWriteTheirOwnSpellings)
{
    const auto printed = vyrTest::ConsoleOutput::of([] {
        EXPECT_EQ(get_type_from_name("CONTEXT_OBJECT"), CONTEXT_OBJECT);
        EXPECT_EQ(get_type_from_name("LEFT_DISH_CUPBOARD_DOOR"), 24);
        EXPECT_EQ(get_type_from_name("TWO-PERSONS"), TWO_PERSONS);
        EXPECT_EQ(get_subtype_from_name("NO_SUBTYPES"), SUBTYPE_GLOBAL);
        EXPECT_EQ(get_subtype_from_name("LYING"), SUBTYPE_LYING);
        EXPECT_EQ(get_occl_type_from_name("MM_CAM_TOP_VIEW"), MM_CAM_TOP_VIEW);
    });
    EXPECT_EQ(printed.out, "");
    // Reading and printing do not mirror each other: CONTEXT_OBJECT is read from its full name but
    // printed as CONTEXT, and code 24 can be read yet prints as UNKNOWN.
    EXPECT_EQ(get_name_from_type(CONTEXT_OBJECT), "CONTEXT");
    EXPECT_EQ(get_name_from_type(static_cast<blob_type_t>(24)), "UNKNOWN");
    EXPECT_EQ(get_name_from_type(static_cast<blob_type_t>(13)), "UNKNOWN");
    EXPECT_EQ(get_name_from_type(CARGO_VEHICLE), "CARGO-VEHICLE");
    EXPECT_EQ(get_name_from_subtype(SUBTYPE_GLOBAL), "GLOBAL");
    EXPECT_EQ(get_name_from_subtype(SUBTYPE_UNDEFINED), "UNDEFINED");
    EXPECT_EQ(get_name_from_subtype(static_cast<blob_subtype_t>(42)), "UNDEFINED");
    EXPECT_EQ(get_occl_name_from_type(static_cast<blob_occl_type>(96)), "MM_OBJECT_TOP_LEFT");
    EXPECT_EQ(get_occl_name_from_type(static_cast<blob_occl_type>(3)), "MM_OCCL_OTHER");
}

TEST(BlobNames, UnknownNamesAreReportedAndMapped)
{
    struct Case
    {
        std::function<int()> read;
        int code;
        std::string printed;
    };
    // The first two names are spellings that the printing functions produce, and the reading
    // functions still reject them.
    const Case cases[] = {
        {[] { return int(get_type_from_name("CONTEXT")); }, 0, "Warning: unknown expected object in context file\n"},
        {[] { return int(get_subtype_from_name("GLOBAL")); }, 1,
         "Warning: undefined expected object subtype in context file. It must be defined in blob and in functions "
         "get_subtype_from_name and get_name_from_subtype\n"},
        {[] { return int(get_occl_type_from_name("MM_OBJECT_TOP_LEFT")); }, 0,
         "Warning: unknown occultation type MM_OBJECT_TOP_LEFT\n"},
    };
    for (const Case& c : cases) {
        // No case expects -1, so a reader that was not run cannot pass by accident.
        int code = -1;
        const auto printed = vyrTest::ConsoleOutput::of([&] { code = c.read(); });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(printed.out, c.printed);
    }
}

TEST(BlobNames, DetailedOcclusionLabel)
{
    // Codes are taken apart bit by bit here: 5 is 1 | 4 and yields two labels joined by a dash,
    // 0xC0 is 0x40 | 0x80. The labels follow a fixed order, with OTHER last.
    const std::pair<unsigned int, const char*> cases[] = {
        {0, "OCC:NONE"},       {5, "OCC:CAM_BOT-CAM_LEF"}, {0x20, "OCC:OBJ_TOP"},
        {0x80000000u, "OCC:TOP_VIE"}, {0x1000, "OCC:OTHER"},   {0x80001000u, "OCC:TOP_VIE-OTHER"},
        {0xC0u, "OCC:OBJ_RIG-OBJ_LEF"}, {0x2000002u, "OCC:CAM_TOP-AOI_OUT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(get_occl_name_from_type_detailed(static_cast<blob_occl_type>(c.first)), c.second) << c.first;
}

TEST(BlobPredicates, CodesCompareAsWholeValues)
{
    RLEblobPtr b = blob_new();
    // A combination is not matched by its bits: 1 counts as occulted, while 3, which contains bit
    // 1, does not.
    const std::pair<unsigned int, bool> occluded[] = {{1, true}, {3, false}, {0x8000000u, false}, {0x20000000u, true}, {128, true}};
    for (const auto& c : occluded) {
        b->occl_type = static_cast<blob_occl_type>(c.first);
        EXPECT_EQ(isBlobOcculted(b), c.second) << c.first;
    }
    b->occl_type = MM_OBJECT_BOTTOM;
    EXPECT_TRUE(isBlobTopOcculted(b));
    EXPECT_FALSE(isBlobBottomOcculted(b));
    b->type = FACE;
    EXPECT_TRUE(isBlobHuman(b));
    EXPECT_TRUE(isBlobARealObject(b));
    b->type = CONTEXT_OBJECT;
    // Real objects are a wider group than humans: a context object is in the first and not in the
    // second.
    EXPECT_FALSE(isBlobHuman(b));
    EXPECT_TRUE(isBlobARealObject(b));
    b->type = MOTORCYCLE;
    EXPECT_TRUE(isBlobAVehicle(b));
    b->type = NOISE;
    EXPECT_FALSE(isBlobARealObject(b));
}

TEST(BlobPredicates, BoxesOfTwoBlobs)
{
    const RLEblobPtr a = blobWithBox(0, 0, 9, 9), same = blobWithBox(0, 0, 9, 9), far = blobWithBox(20, 20, 29, 29);
    const RLEblobPtr small = blobWithBox(5, 5, 6, 6);
    EXPECT_EQ(compute_overlap_ratio_blob(a, same), 1.0);
    EXPECT_EQ(compute_overlap_ratio_blob(a, far), 0.0);
    EXPECT_EQ(compute_overlap_ratio_blob(a, small), 1.0) << "divided by the smaller box";
    // The second box is the divisor: the 4 common pixels over the small box's 4 give 1.0, and over
    // the large box's 100 give 0.04 when the arguments are swapped.
    EXPECT_EQ(is_blob1_overlap_blob2(a, small), 1.0);
    EXPECT_EQ(is_blob1_overlap_blob2(small, a), 0.04);
    EXPECT_TRUE(is_blob1_inside_blob2(small, a));
    EXPECT_TRUE(same2DBlob(a, same));
    // Column 9 is the right edge and still belongs to the blob.
    EXPECT_TRUE(isPixBelongsToBlob(a, 9, 0));
    EXPECT_FALSE(isPixBelongsToBlob(a, 10, 0));
    // The shared father 7 sits in slot 1 of one blob and slot 0 of the other, so a match must not
    // depend on the position.
    a->nb_fathers = 2;
    a->fathers[1] = 7;
    far->nb_fathers = 1;
    far->fathers[0] = 7;
    EXPECT_TRUE(blob_same_father(a, far));
    far->fathers[0] = 8;
    EXPECT_FALSE(blob_same_father(a, far));
}

// A blob owns its class-data lists and its buffer: copies never share them,
// and every path that drops them frees them once (checked by the sanitizer
// builds).
TEST(BlobCopies, OwnedDataIsNeverShared)
{
    RLEblobPtr src = blobWithBox(1, 2, 3, 4);
    src->ident = 9;
    src->area = 5;
    src->fathers[4999] = 3;
    src->prd_list1 = classData(2);
    src->prd_list2 = classData(1);
    // The blob takes ownership of this block, so the test never frees it.
    src->buffer = std::malloc(16);

    // A plain copy takes the values, arrays included, and leaves the owned pointers null.
    const RLEblobPtr plain = copy_blob(src);
    EXPECT_EQ(plain->ident, 9);
    EXPECT_EQ(plain->fathers[4999], 3);
    EXPECT_EQ(plain->prd_list1, nullptr);
    EXPECT_EQ(plain->buffer, nullptr);

    // Here the class data are duplicated down to the nested records, and the prev links must lead
    // to the new nodes rather than the source's. The buffer is still left out.
    const RLEblobPtr deep = copy_blob_with_lists(src);
    EXPECT_EQ(types(deep->prd_list1), (std::vector<int>{1, 2}));
    EXPECT_NE(deep->prd_list1, src->prd_list1);
    EXPECT_NE(deep->prd_list1->sub_list, src->prd_list1->sub_list);
    EXPECT_EQ(deep->prd_list1->next->prev, deep->prd_list1);
    EXPECT_EQ(deep->buffer, nullptr);

    // The target starts with a longer list and a buffer of its own, both of which the copy has to
    // release before it replaces them.
    RLEblobPtr dst = blob_new();
    dst->ident = 1;
    dst->prd_list1 = classData(3);
    dst->buffer = std::malloc(8);
    copy_blob_data(src, dst);
    EXPECT_EQ(dst->ident, 1) << "keeps its own identifier";
    EXPECT_EQ(dst->area, 5);
    EXPECT_EQ(types(dst->prd_list1), (std::vector<int>{1, 2}));
    EXPECT_EQ(dst->buffer, nullptr);

    copy_blob(src, dst);
    EXPECT_EQ(dst->ident, 9);
    EXPECT_EQ(dst->prd_list1, nullptr);
    // A null target is accepted and a null source gives a null copy.
    copy_blob(src, RLEblobPtr());
    EXPECT_EQ(copy_blob(RLEblobPtr()), nullptr);

    // Freeing empties the owned data but not the record: src still holds it, so its plain fields
    // can be read afterwards.
    blob_free(src);
    EXPECT_EQ(src->prd_list1, nullptr);
    EXPECT_EQ(src->buffer, nullptr);
    EXPECT_EQ(src->area, 5);
}

TEST(BlobCopies, SplittingInsideTheBoxOnly)
{
    RLEblobPtr b = blobWithBox(0, 0, 9, 9);
    // A cut on either border column is refused and the blob keeps its box.
    EXPECT_EQ(vertical_split_blob(b, 0), nullptr);
    EXPECT_EQ(vertical_split_blob(b, 9), nullptr);
    EXPECT_EQ(b->bbox.xright, 9);
    // The cut column stays on the left: columns 0..4 remain in b and 5..9 go to the new blob.
    const RLEblobPtr right = vertical_split_blob(b, 4);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(b->bbox.xright, 4);
    EXPECT_EQ(right->bbox.xleft, 5);
    EXPECT_EQ(right->bbox.width, 10) << "sizes are not recomputed";
    const RLEblobPtr lower = horizontal_split_blob(b, 2);
    EXPECT_EQ(b->bbox.ybottom, 2);
    EXPECT_EQ(lower->bbox.ytop, 3);
}

TEST(BlobLists, CountBiggestRemoveAndCopy)
{
    RLEblobPtr head = threeBlobs();
    EXPECT_EQ(blob_list_number(head), 3);
    EXPECT_EQ(blob_list_number(RLEblobPtr()), 0);
    EXPECT_EQ(blob_get_biggest2D(head)->ident, 2) << "areas 4, 9, 9: the first of the largest";

    const RLEblobPtr copy = copy_blob_list(head);
    EXPECT_EQ(idents(copy), (std::vector<int>{1, 2, 3}));
    EXPECT_NE(copy, head);
    // The copy must be linked within itself; prev is weak and has to be locked before it can be
    // compared.
    EXPECT_EQ(copy->next->prev.lock(), copy);
    EXPECT_EQ(copy->prev.lock(), nullptr);

    // This handle keeps the removed blob alive, so its links can still be read after the removal.
    const RLEblobPtr middle = head->next;
    EXPECT_EQ(remove_blob(middle, head), head);
    EXPECT_EQ(idents(head), (std::vector<int>{1, 3}));
    EXPECT_EQ(head->next->prev.lock(), head);
    EXPECT_EQ(middle->next->ident, 3) << "the removed blob keeps its links";
    // Removing the head returns its successor, which must be stored, or the caller would go on
    // with the detached blob.
    head = remove_blob(head, head);
    EXPECT_EQ(idents(head), (std::vector<int>{3}));
    EXPECT_EQ(head->prev.lock(), nullptr);
    EXPECT_EQ(remove_blob(head, head), nullptr);
}

TEST(BlobLists, AListGoesWithItsLastOutsideHandle)
{
    // Weak handles observe the blobs without keeping them alive. They are declared outside the
    // block so that they outlive the list's only strong handle; a strong prev link would form a
    // cycle, and neither would expire.
    std::weak_ptr<RLEblob> first, last;
    {
        RLEblobPtr head = threeBlobs();
        first = head;
        last = head->next->next;
        // Class data on the last blob make the release run through the whole chain and through
        // owned lists too.
        head->next->next->prd_list1 = classData(2);
    }
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(last.expired());
}

TEST(ClassData, CopiesAndSettersKeepWhatTheySay)
{
    prob_rel_data* list = classData(3);
    prob_rel_data* copy = copy_prdata_list(list);
    EXPECT_EQ(types(copy), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(copy->prev, nullptr);

    // Only the nested record is duplicated; next still points into the source list.
    prob_rel_data* one = copy_prdata(list->next);
    EXPECT_EQ(one->next, list->next->next) << "links are the source's";
    EXPECT_NE(one->sub_list, list->next->sub_list);

    prob_rel_data* info = prdata_new();
    prob_rel_data* ownSub = prdata_new();
    info->sub_list = ownSub;
    // Takes the values alone: the target keeps its own nested record and its own links.
    copy_prdata_only_info(info, list);
    EXPECT_EQ(info->type, 1);
    EXPECT_EQ(info->sub_list, ownSub);
    EXPECT_EQ(info->next, nullptr);

    // The form with a target does replace the nested record, by a copy and not by the source's
    // pointer.
    copy_prdata(list->next->next, info);
    EXPECT_EQ(info->type, 3);
    EXPECT_NE(info->sub_list, list->next->next->sub_list);

    RLEblobPtr b = blobWithBox(1, 1, 4, 4);
    b->attr_a[2] = 5.5;
    b->attr_f[1] = 2.0;
    b->occl_type = MM_CAM_OCCL_TOP;
    prob_rel_data* rec = prdata_new();
    rec->attr_f[1] = 9.0;
    // attr_a and the box cross over, but attr_f keeps the record's 9.0 rather than the blob's 2.0,
    // and the occlusion code stays behind.
    copy_blob_to_prd(b, rec);
    EXPECT_EQ(rec->attr_a[2], 5.5);
    EXPECT_EQ(rec->attr_f[1], 9.0);
    EXPECT_EQ(rec->occl_type, MM_OCCL_NONE);
    EXPECT_EQ(rec->bbox.xright, 4);
    rec->type = PERSON;
    rec->attr_d = 3;
    // Clears attr_d but keeps the type, and the box is the blob's.
    set_null_3D_prd(b, rec);
    EXPECT_EQ(rec->type, PERSON);
    EXPECT_EQ(rec->attr_d, 0);
    EXPECT_EQ(rec->bbox.width, 4);
    rectangle r{1, 2, 3, 4, 3, 3};
    set_null_3D_prd(rec, CAR, SUBTYPE_LYING, MM_OBJECT_TOP, &r);
    EXPECT_EQ(rec->occl_type, MM_OBJECT_TOP);
    rec->attr_f[0] = 4.0;
    // In this direction attr_f does cross over, while the blob keeps its own occlusion code.
    copy_prd_to_blob(rec, b);
    EXPECT_EQ(b->type, CAR);
    EXPECT_EQ(b->attr_f[0], 4.0);
    EXPECT_EQ(b->occl_type, MM_CAM_OCCL_TOP);

    prdata_free(rec);
    prdata_free(info);
    // Freed singly, because its next leads into list, whose nodes are freed below.
    prdata_free(one);
    free_prd_list(copy);
    free_prd_list(list);
    prdata_free(nullptr);
}

TEST(BlobFlags, PositionCodes)
{
    const std::pair<int, std::vector<int>> cases[] = {
        {0, {1, 0, 0, 1}}, {1, {1, 0, 1, 1}}, {2, {0, 0, 1, 1}}, {4, {1, 1, 1, 1}},
        {8, {0, 1, 1, 0}}, {9, {1, 0, 1, 1}}, {-3, {1, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        // No expected flag is 7, so a slot that was not written shows up.
        int flags[4] = {7, 7, 7, 7};
        // Codes such as 9 and -3 fall back to the flags of code 1.
        set_in_height_given_position(c.first, flags);
        EXPECT_EQ(std::vector<int>(flags, flags + 4), c.second) << c.first;
    }
}
