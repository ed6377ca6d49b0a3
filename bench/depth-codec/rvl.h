#ifndef RVL_H
#define RVL_H

#include <cstdint>
#include <vector>

// Run-length / variable-length lossless coding of 16-bit depth frames
// (A. D. Wilson, "Fast Lossless Depth Image Compression", 2017): the frame is
// a sequence of (zeros, non-zeros) run pairs; run lengths and the zigzag
// coded differences between successive non-zero pixels are written as
// variable-length groups of 3 payload bits plus a continuation bit, packed
// eight nibbles to a 32-bit word.  Kept here as a reference point for the
// codec's benchmark.
namespace rvl {

std::vector<uint32_t> compress(const uint16_t* input, int count);
// Decodes `count` pixels; false when the words run out first.
bool decompress(const std::vector<uint32_t>& words, uint16_t* output, int count);

} // namespace rvl

#endif
