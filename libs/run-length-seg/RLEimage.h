#pragma once

#include "segment.h"

#include <memory>
#include <vector>

namespace mebo
{

// The runs of one row: `count` consecutive entries of the segmenter's run
// pool from `runs`. `runs` is null for a row not encoded since the image was
// initialised; a row that the probing skips keeps it and gets count 0.
struct RLEline
{
    int count = 0;
    SegmentPtr* runs = nullptr;
    // Position of `runs` in the run pool (kept so that the pointer can follow
    // the pool when it grows).
    int first = 0;
};

using RLElinePtr = std::shared_ptr<RLEline>;

// A mask encoded as runs, one line per row.
struct RLEimage
{
    int width = 0;
    int height = 0;
    std::vector<RLElinePtr> lines;
};

using RLEimagePtr = std::shared_ptr<RLEimage>;

RLEimagePtr RLEimage_new();
// Creates the image when img is empty; every line is renewed.
RLEimagePtr RLEimage_initialize(RLEimagePtr img, int width, int height);
// Drops every line (the image object stays); returns an empty handle.
RLEimagePtr RLEimage_free(const RLEimagePtr& img);
// Line y, or an empty handle for an empty image or a row outside it.
RLElinePtr RLEimage_get_line(const RLEimagePtr& img, int y);
// Paints the runs with 255 into a buffer of width x height bytes; -1 (and a
// message on standard error) for a null buffer, 0 otherwise.
int RLEimage_to_binary_raw_gray(const RLEimagePtr& img, unsigned char* buffer);

} // namespace mebo
