#pragma once

#include "RLEblob.h"
#include "RLEimage.h"
#include "rectangle.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace mebo
{

// Pixel kinds; a positive kind n is a custom pixel of n bytes.
typedef int image_type;
const image_type COLOR_IMG_3BYTES = -1;
const image_type PACKED_IMG = -2;
const image_type GREY_IMG = -3;
const image_type FLOAT_IMG = -4;
const image_type INT_IMG = -5;
const image_type BG_IMG = -6;
const image_type COLOR_IMG_4BYTES = -7;

// How copy_image_content places the copied area.
enum copy_type_t : int { COPY_IN_PLACE = 0, COPY_TO_ORIGIN = 1 };
// Channels selected by color_thresholding.
enum band_t : int { BAND_BYTE2 = 1, BAND_BYTE1 = 2, BAND_BYTE0 = 4 };
// Direction of bb_draw_color_line.
enum line_type : int { HORIZONTAL_LINE = 0, VERTICAL_LINE = 1 };

// A typed raster. Pixel (x, y) is element (y - yorigin) * width +
// (x - xorigin) of the buffer, each element pixel_size bytes. The buffer is
// freed with the image only when the image owns it (`owns_data`); a buffer
// wrapped with image_data_encapsulate stays its caller's.
struct image
{
    image_type type = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    // Pixels the buffer holds (0: no buffer).
    unsigned int npixels = 0;
    std::uint64_t pixel_size = 0;
    int xorigin = 0;
    int yorigin = 0;
    void* data = nullptr;
    std::string name;
    bool owns_data = false;
};

// Integer results: 0 success, -1 failure, unless said otherwise. No function
// ends the process: every failure is reported and returned.

// Creation, release and files.
image* make_image(image_type type, int width, int height);
// 1: new zero-filled buffer; 0: buffer kept (or a 0 by 0 image); -1: failure.
int initialize_image(image* img, image_type type, int width, int height);
int destroy_image(image* img);
int clear_image(image* img);
int clear_image_area(image* img, const rectangle* area);
// A PPM (colour) or PGM (grey, float) file; any other kind is refused and
// no file is written.
int save_image(const image* img, const std::string& path);
int _write_header(const image* img, std::FILE* file);
int _write_color_data(const image* img, std::FILE* file);
int _write_grey_data(const image* img, std::FILE* file);
int _write_float_data(const image* img, std::FILE* file);
// base_gradx.ppm, base_grady.ppm, base_gradm.ppm and base_grado.ppm; 0, or
// -1 when the images do not match or a file cannot be written.
int save_gradient(const image* gx, const image* gy, const std::string& base);
// Wraps the caller's buffer (which stays the caller's) in img, or in a new
// image when img is null.
image* image_data_encapsulate(void* data, int rows, int cols, image* img, image_type type);

// Copies.
// Colour (three or four bytes per pixel) and float images; null otherwise.
image* copy_whole_image(const image* img);
int copy_image_content(const image* src, const rectangle* area, image* dst, copy_type_t mode);
int copy_to_bg(const image* from_img, image* to_bg, const rectangle* area);
int copy_from_bg(const image* from_bg, image* to_img, const rectangle* area);

// Running-average background updates.
int update(image* bg, const image* img, float alpha, const rectangle* area);
int color_thresholded_update(image* bg, const image* img, float alpha, int t2, int t1, int t0,
                             const rectangle* area);
int grey_thresholded_update(image* bg, const image* img, float alpha, int t, const rectangle* area);

// Differences and change display.
int abs_difference(const image* a, const image* b, const rectangle* area, image* out);
int sign_difference(const image* a, const image* b, const rectangle* area, image* out);
int abs_image(const image* img, const rectangle* area, image* out);
int _color_show_chgmt(const image* mask, image* out, const rectangle* area, int xstep, int ystep);
int show_chgmt(const image* mask, image* out, const rectangle* area);

// Thresholding.
int grey_thresholding(const image* img, int t, const rectangle* area, image* out);
int float_thresholding(const image* img, float t, const rectangle* area, image* out);
int int_thresholding(const image* img, int t, const rectangle* area, image* out);
// -2 for a mode other than 0, 1 and 2.
int color_thresholding(const image* img, int t2, int t1, int t0, const rectangle* area, int band, int mode,
                       image* out);

// Drawing; points outside the image are not drawn.
int draw_rectangle(const rectangle* rect, image* img);
int draw_color_rectangle(const rectangle* rect, image* img, unsigned char c2, unsigned char c1,
                         unsigned char c0);
int bb_draw_color_line(int from, int to, int at, line_type kind, image* img, unsigned char c2,
                       unsigned char c1, unsigned char c0);
int bb_draw_color_line_diag(int x1, int y1, int x2, int y2, image* img, unsigned char c2, unsigned char c1,
                            unsigned char c0);

// Conversions and statistics.
image* convert_to_grey(image* img, const rectangle* area);
image* convert_to_4bytes(const image* img, const rectangle* area, image* out);
image* convert_to_1byte(const image* img, const rectangle* area, image* out);
void check_RGB_channels_extension(const image* img, int* max, int* min, int channel);

// Door-mask merging; -1 (resp. null) with a message on standard error when
// the images are missing or do not match.
int merge_binary_images(image* mask, const image* door);
image* merge_binary_images_color(const image* mask, const image* door);

// Pictures of a run-length image.
image* RLEimage_to_binaire(const RLEimagePtr& img, image* target);
void RLEimage_clear_binaire(const RLEimagePtr& img, image* target);
void RLEimage_save_binaire(const RLEimagePtr& img, const std::string& path, const RLEblobPtr& blobs);

} // namespace mebo
