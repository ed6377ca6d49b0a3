/*
 * Gives fixed integer codes to object classes, postures and occlusion situations, as plain enums
 * so that the values convert to integers without a cast.
 */
#pragma once

namespace mebo
{

// Object classes of a blob. Codes 12-14 and 20 are not used.
enum blob_type_t : int {
    UNKNOWN = 0,
    CROWD = 1,
    PERSON_GROUP = 2,
    A_GROUP = 3,
    PERSON = 4,
    CONTEXT_OBJECT = 5,
    VEHICLE = 6,
    NOISE = 7,
    VALIDATION = 8,
    CAR = 9,
    TRUCK = 10,
    MOTORCYCLE = 11,
    CHILD = 15,
    PARKED_VEHICLE = 16,
    FACE = 17,
    TWO_PERSONS = 18,
    THREE_PERSONS = 19,
    PERSON_BENDING = 21,
    LEFT_FOOD_CUPBOARD_DOOR = 22,
    RIGHT_FOOD_CUPBOARD_DOOR = 23,
    LEFT_DISH_CUPBOARD_DOOR = 24,
    RIGHT_DISH_CUPBOARD_DOOR = 25,
    CHAIR = 26,
    FRIDGEDOOR = 27,
    MICROWAVE_DOOR = 28,
    LUGGAGE = 29,
    ANY2D = 30,
    ANY3D = 31,
    CARGO_VEHICLE = 32
};

// Posture subtypes.
enum blob_subtype_t : int {
    SUBTYPE_UNKNOWN = 0,
    SUBTYPE_UNDEFINED = 1,
    SUBTYPE_GLOBAL = 2,
    SUBTYPE_STANDING = 3,
    SUBTYPE_CROUCHING = 4,
    SUBTYPE_LYING = 5,
    SUBTYPE_ARMUP = 6
};

// Occlusion codes; one value names one situation, the high codes are bits.
enum blob_occl_type : unsigned int {
    MM_OCCL_NONE = 0,
    MM_CAM_OCCL_BOTTOM = 1,
    MM_CAM_OCCL_TOP = 2,
    MM_CAM_OCCL_LEFT = 4,
    // Corner codes are the sum of two sides: bottom 1 plus left 4 gives 5, so a mask with 4 still
    // finds the left side.
    MM_CAM_OCCL_BOTTOM_LEFT = 5,
    MM_CAM_OCCL_TOP_LEFT = 6,
    MM_CAM_OCCL_RIGHT = 8,
    MM_CAM_OCCL_BOTTOM_RIGHT = 9,
    MM_CAM_OCCL_TOP_RIGHT = 10,
    MM_OBJECT_BOTTOM = 16,
    MM_OBJECT_TOP = 32,
    MM_OBJECT_LEFT = 64,
    // The object codes repeat the camera codes four bits higher: 16 plus 64 gives 80, which is 5
    // shifted left by 4.
    MM_OBJECT_BOTTOM_LEFT = 80,
    MM_OBJECT_TOP_LEFT = 96,
    MM_OBJECT_RIGHT = 128,
    MM_OBJECT_BOTTOM_RIGHT = 144,
    MM_OBJECT_TOP_RIGHT = 160,
    MM_AOI_OUTSIDE = 0x2000000u,
    MM_AOI_REINSIDE = 0x4000000u,
    MM_OBJECT_ON_TOP = 0x8000000u,
    MM_OBJECT_INSIDE = 0x10000000u,
    MM_OBJECT_SIT = 0x20000000u,
    MM_BLOB_ON_VEHICLE_AOI = 0x40000000u,
    // Bit 31 fits because the underlying type is unsigned int; an enum based on int could not hold
    // this value.
    MM_CAM_TOP_VIEW = 0x80000000u
};

} // namespace mebo
