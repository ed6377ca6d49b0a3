#pragma once

#include "f2f/pixel_struct.h"

// Colour-space conversions beside RGB_To_LUV (LuvConversion.h): per-pixel
// converters between RGB and YUV, HSV, HMMD, grey and linear transforms,
// plane and buffer conversions from YCbCr and back from L*u*v*, and the
// flattening of masks and label images.
//
// Per-pixel converters take the output record, the input record and two
// numbers they ignore; the two further words of the input are copied to the
// output. "Rounded" below means 0.5 added and the sum truncated toward zero;
// "clamped" means limited to 0 ... 255 (a value that is not a number
// becomes 0).
//
// Plane and buffer functions write nothing when a pointer is null or a size
// is not positive. An L*u*v* buffer holds three floats per pixel, row-major,
// as RGB_To_LUV writes it.

// (G, B, R) to (Y, U, V), each clamped, U and V centred on 128.
void RGB_To_YUV(pixel_struct& out, const pixel_struct& in, short, short);
// (Y, U, V) to (G, B, R), each clamped.
void YUV_To_RGB(pixel_struct& out, const pixel_struct& in, short, short);
// (G, B, R) to (value, hue, saturation): value the largest component,
// saturation (max - min) * 255 / max, hue the hexcone hue scaled to 0 ... 255
// and truncated; black gives (0, 0, 0), a grey hue 0.
void RGB_To_HSV(pixel_struct& out, const pixel_struct& in, short, short);
// (hue, saturation, value), hue 0 ... 255 for 0 ... 360 degrees, to (G, B, R).
// A hue outside 0 ... 255 is taken modulo 360 degrees.
void HSV_To_RGB(pixel_struct& out, const pixel_struct& in, short, short);
// Copy the input unchanged.
void YUV_To_HSV(pixel_struct& out, const pixel_struct& in, short, short);
void NoConvert(pixel_struct& out, const pixel_struct& in, short, short);
// (G, B, R) to (grey, 0, 0): the sum of the three weighted components, each
// rounded down, clamped.
void RGB_To_Monochrome(pixel_struct& out, const pixel_struct& in, short, short);
// (G, B, R) to (hue in degrees, (max + min) / 2, max - min), each rounded.
void RGB_To_HMMD(pixel_struct& out, const pixel_struct& in, short, short);
// (hue, sum, diff) back to (G, B, R). A hue outside 0 ... 360 is taken
// modulo 360.
void HMMD_To_RGB(pixel_struct& out, const pixel_struct& in, short, short);
// d = m * c with the 3 x 3 matrix m (row-major), each rounded and clamped.
void LinearTransform(pixel_struct& out, const pixel_struct& in, short, short, const float* m);
// The same with the inverse of m (matrix_inversion).
void InverseLinearTransform(pixel_struct& out, const pixel_struct& in, short, short, const float* m);
// Inverse of a 3 x 3 matrix by cofactors over the determinant, in single
// precision; a singular matrix gives values that are not finite.
void matrix_inversion(const float* src, float* dst);

// (Y, Cb, Cr) of a pixel, chroma centred on 0.
using YCbCrPixel = int[3];

// Pixels addressed pixels[row][column] to byte planes red, green, blue
// (planes[c][row][column]), clamped and truncated.
void YCrCb_To_RGB(const YCbCrPixel* const* pixels, unsigned char*** planes, int width, int height);
// Int planes Y, Cb, Cr (chroma centred on 128), planes[c][row][column], to
// an L*u*v* buffer.
void YCrCb_To_LUV(const int* const* const* planes, float* luv, int width, int height);
// Pixels addressed pixels[row][column] to an L*u*v* buffer, through
// YCrCb_To_RGB and RGB_To_LUV.
void YCrCb_To_LUV_frame(const YCbCrPixel* const* pixels, float* luv, int width, int height);
// `count` frames, each converted as YCrCb_To_LUV_frame into its own block of
// width * height * 3 floats, one after the other.
void YCrCb_To_LUV_sequence(const YCbCrPixel* const* const* frames, float* luv, int width, int height, int count);

// `count` floats of L, u, v triples to ints R, G, B (a trailing incomplete
// triple is left alone).
void luv2rgb(int* rgb, const float* luv, int count);
// An L*u*v* buffer to byte planes red, green, blue.
void LUV_To_RGB(unsigned char*** planes, const float* luv, int width, int height);

namespace f2f {
// Nearest integer, halves going up; 0 for a value that is not a number,
// limits of int beyond them.
int round(float x);
} // namespace f2f

// Byte rows to flat bytes, out[row * width + column].
void linearize_mask(const unsigned char* const* mask, unsigned char* out, int width, int height);
// 1 where the label equals `key`, else 0.
void linearize_mask_image(const int* const* labels, unsigned char* out, int width, int height, int key);
// Frames 0, step, 2 * step, ... below `count`, each flattened as
// linearize_mask_image into its own block of width * height bytes.
void linearize_object_sequence_masks(const int* const* const* frames, unsigned char* out, int width, int height,
                                     int count, int step, int key);
