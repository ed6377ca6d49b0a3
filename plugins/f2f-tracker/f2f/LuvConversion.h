#pragma once

#include <cstddef>

namespace cv {
class Mat;
}

// Conversion of 8-bit red, green and blue planes to CIE 1976 L*u*v*.
//
// `planes` holds three planes in the order red, green, blue, each addressed
// planes[c][row][column]. `luv` receives width x height x 3 floats, row-major,
// L, u and v of pixel (row, column) at index (row * width + column) * 3.
// Nothing is written when width or height is not positive.
void RGB_To_LUV(unsigned char*** planes, float* luv, int width, int height);

// One pixel given as red, green and blue values in 0 ... 255, not
// necessarily whole, to L, u, v with the same formulas.
void rgbValuesToLuv(double red, double green, double blue, float* luv);

// One pixel: red, green and blue bytes to L, u, v, with the formulas of
// RGB_To_LUV.
void rgbPixelToLuv(unsigned char red, unsigned char green, unsigned char blue, float* luv);

// Every pixel of an 8-bit BGR image (or view) to L, u, v, row-major, three
// floats per pixel: the values of rgbPixelToLuv, several pixels at a time
// as rgbPixelsToLuv.
void convertBgrToLuv(const cv::Mat& bgr, float* luv);

// `n` pixels given as red, green and blue bytes (red[i], green[i], blue[i])
// to L, u, v at luv[3i ... 3i + 2]: the values of rgbPixelToLuv, several
// pixels at a time where the processor allows.
void rgbPixelsToLuv(const unsigned char* red, const unsigned char* green, const unsigned char* blue, std::size_t n,
                    float* luv);

// Pixels rgbPixelsToLuv and convertBgrToLuv convert at a time: 8 where the
// processor has 512-bit vectors, 4 where it has AVX2, otherwise 1; the
// values are the same with each. A positive `lanes` chooses the most the
// processor allows up to `lanes` for every later conversion. Returns the
// lanes in use.
int luvLanes(int lanes = 0);
