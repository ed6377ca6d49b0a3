/*
 * Creates, copies, saves, blends, compares, thresholds, draws on and converts pixel images, and
 * paints run-length data into them. Most area operations take one path: check types and buffers,
 * prepare the output with initialize_image, clip the area against the images involved, then visit
 * what is left through forEach, pixel and cell. Coordinates are absolute, so an access subtracts
 * the image's own origin. The owns_data flag decides whether a buffer is freed here or belongs to
 * whoever supplied it. Failures come back mostly as a negative int or a null pointer.
 */
#include "image.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iostream>

namespace mebo
{

namespace
{

bool isColour(const image* i)
{
    return i && (i->type == COLOR_IMG_3BYTES || i->type == COLOR_IMG_4BYTES);
}

// npixels is the capacity of the buffer in pixels and may exceed width times height after
// initialize_image has reused a larger buffer.
bool hasBuffer(const image* i)
{
    return i && i->data && i->npixels != 0;
}

// Bytes per pixel of a kind; 0 for an unknown kind.
std::uint64_t pixelSizeOf(image_type type)
{
    switch (type) {
    case COLOR_IMG_3BYTES: return 3;
    case GREY_IMG: return 1;
    // These kinds are read and written as one 32-bit word through cell, so their size has to stay
    // 4.
    case PACKED_IMG:
    case FLOAT_IMG:
    case INT_IMG:
    case BG_IMG: return 4;
    // An unlisted positive code is itself taken as the byte count. COLOR_IMG_4BYTES needs no case,
    // because initialize_image turns it into the three-byte kind before asking.
    default: return type > 0 ? static_cast<std::uint64_t>(type) : 0;
    }
}

// A wrapped buffer is let go without being freed. Type, size and origin stay as they were, but the
// image counts as having no pixels until data and npixels are set again.
void releaseBuffer(image* img)
{
    if (img->owns_data)
        std::free(img->data);
    img->data = nullptr;
    img->npixels = 0;
    img->owns_data = false;
}

// Rows follow each other without padding. With origin (10, 5), width 100 and 3 bytes per pixel,
// pixel (12, 6) has index 1 * 100 + 2 = 102 and starts at byte 306. The coordinates are not
// checked, so the caller must have bounded them by clip, inside or its own loop limits.
unsigned char* pixel(const image* i, int x, int y)
{
    const std::size_t index = static_cast<std::size_t>(y - i->yorigin) * i->width + (x - i->xorigin);
    return static_cast<unsigned char*>(i->data) + index * i->pixel_size;
}

// T must have the size of one pixel of this image; nothing here checks that.
template <typename T>
T& cell(const image* i, int x, int y)
{
    return *reinterpret_cast<T*>(pixel(i, x, y));
}

// An inclusive pixel area.
struct Area
{
    // Both corners belong to the area: x0 equal to x1 is one column, and a last coordinate below
    // the first means no pixels.
    int x0, y0, x1, y1;
    bool empty() const { return x1 < x0 || y1 < y0; }
};

// The area clipped to the first image, then kept where every image holds
// pixels (a null area is the whole first image).
Area clip(const rectangle* area, std::initializer_list<const image*> images)
{
    // The list needs at least one image and no null entries, since the first one sets the frame
    // and all are read below.
    const image* first = *images.begin();
    Area a{0, 0, static_cast<int>(first->width) - 1, static_cast<int>(first->height) - 1};
    if (area) {
        // The edges alone count here; the width and height fields of the rectangle are not used.
        a.x0 = std::max(area->xleft, 0);
        a.y0 = std::max(area->ytop, 0);
        a.x1 = std::min(area->xright, a.x1);
        a.y1 = std::min(area->ybottom, a.y1);
    }
    // An origin moves the range an image covers. For one image of width 100 with xorigin 10, the
    // frame gives x from 0 to 99 and this step raises the start to 10. Images that do not overlap
    // leave x1 below x0 or y1 below y0, which forEach treats as nothing to do.
    for (const image* i : images) {
        a.x0 = std::max(a.x0, i->xorigin);
        a.y0 = std::max(a.y0, i->yorigin);
        a.x1 = std::min(a.x1, i->xorigin + static_cast<int>(i->width) - 1);
        a.y1 = std::min(a.y1, i->yorigin + static_cast<int>(i->height) - 1);
    }
    return a;
}

template <typename F>
void forEach(const Area& a, F&& f)
{
    for (int y = a.y0; y <= a.y1; ++y)
        for (int x = a.x0; x <= a.x1; ++x)
            f(x, y);
}

// Packed fields: three signed 10-bit values in bits 0-9, 10-19, 20-29.
int packedField(std::uint32_t w, int k)
{
    // Bit 9 is the sign. A field of 0x3ff is 1023 and reads as 1023 - 1024 = -1, while 0x1ff stays
    // 511, so the range is -512 to 511.
    int v = static_cast<int>((w >> (10 * k)) & 0x3ffu);
    return (v & 0x200) ? v - 0x400 : v;
}

// Replaces one field and keeps the other two as well as bits 30 and 31. A value outside -512 to
// 511 wraps, because its low ten bits are what is stored.
void setPackedField(std::uint32_t& w, int k, int v)
{
    const std::uint32_t mask = 0x3ffu << (10 * k);
    w = (w & ~mask) | ((static_cast<std::uint32_t>(v) & 0x3ffu) << (10 * k));
}

// img + trunc((bg - img) * (1 - alpha)), the product in float.
int blend(int bg, int img, float alpha)
{
    // An alpha of 1 gives img and 0 gives bg. With bg 100, img 50 and alpha 0.25 the product is
    // 37.5, cut to 37, and the result is 87. Cutting moves the result towards img.
    return img + static_cast<int>(static_cast<float>(bg - img) * (1.0f - alpha));
}

// Tests the extent after the origin shift and does not look at the buffer, so a caller must know
// that pixels exist.
bool inside(const image* img, int x, int y)
{
    return x >= img->xorigin && y >= img->yorigin && x < img->xorigin + static_cast<int>(img->width) &&
           y < img->yorigin + static_cast<int>(img->height);
}

// Points outside the image are dropped silently, which lets the line functions run past the edges.
// A fourth byte, if the pixel has one, is left alone.
void putColour(image* img, int x, int y, unsigned char c2, unsigned char c1, unsigned char c0)
{
    if (!inside(img, x, y))
        return;
    unsigned char* p = pixel(img, x, y);
    p[2] = c2;
    p[1] = c1;
    p[0] = c0;
}

} // namespace

// ---------------------------------------------------------------- creation

image* make_image(image_type type, int width, int height)
{
    image* img = new image;
    // Both 1 and 0 mean success, so a width or height of 0 yields a valid image without a buffer.
    // The caller owns the result and releases it with destroy_image.
    if (initialize_image(img, type, width, height) < 0) {
        destroy_image(img);
        return nullptr;
    }
    return img;
}

// Returns 1 after allocating a zeroed buffer, 0 when the present buffer is kept or no pixels are
// needed, and -1 on failure. A kept buffer is not cleared, and origin and name stay with it, so a
// caller that needs zeros has to call clear_image.
int initialize_image(image* img, image_type type, int width, int height)
{
    if (!img || width < 0 || height < 0)
        return -1;
    // The type stored can therefore differ from the type asked for: a request for four-byte colour
    // gives three-byte pixels.
    if (type == COLOR_IMG_4BYTES)
        type = COLOR_IMG_3BYTES;
    const std::uint64_t s = pixelSizeOf(type);
    // The product is formed in 64 bits because two valid ints can overflow 32: 50000 by 50000 is
    // 2,500,000,000, above the largest int.
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (s != 0 && img->data && img->npixels != 0) {
        // npixels keeps the old capacity, so a 640 by 480 buffer can serve 320 by 240 and grow
        // back later without a new allocation.
        if (type == img->type && img->npixels >= pixels) {
            img->width = width;
            img->height = height;
            return 0;
        }
        const std::uint64_t bytes = static_cast<std::uint64_t>(img->npixels) * img->pixel_size;
        if (type != img->type && img->type != 0 && pixels * s > 0 && pixels * s <= bytes) {
            img->type = type;
            img->width = width;
            img->height = height;
            img->pixel_size = s;
            // The capacity is recounted in the new pixel size. A 100 by 100 float buffer has 40000
            // bytes, which makes 40000 grey pixels or 13333 three-byte colour pixels.
            img->npixels = static_cast<unsigned int>(bytes / s);
            return 0;
        }
    }
    img->type = type;
    img->width = width;
    img->height = height;
    img->xorigin = 0;
    img->yorigin = 0;
    img->name.clear();
    // From here on the old pixels are gone, even when a later check returns -1.
    releaseBuffer(img);
    if (s == 0)
        return -1;
    // Success without a buffer is possible here, which is why callers test hasBuffer(out) besides
    // the return value.
    if (pixels == 0)
        return 0;
    // npixels is an unsigned int, so a larger count could not be recorded.
    if (pixels > 0xffffffffull)
        return -1;
    // Zeroed memory matters to the area operations: in a fresh output the pixels outside the area
    // read as 0. It also pairs with std::free in releaseBuffer.
    img->data = std::calloc(pixels, s);
    if (!img->data)
        return -1;
    img->npixels = static_cast<unsigned int>(pixels);
    img->pixel_size = s;
    img->owns_data = true;
    return 1;
}

// The image itself must come from new, as it does in make_image and copy_whole_image. A buffer
// that was only wrapped survives the call.
int destroy_image(image* img)
{
    if (!img)
        return -1;
    releaseBuffer(img);
    delete img;
    return 0;
}

int clear_image(image* img)
{
    if (!hasBuffer(img))
        return -1;
    // The full capacity is cleared, beyond width times height, so pixels uncovered by a later
    // enlargement are zero too.
    std::memset(img->data, 0, static_cast<std::size_t>(img->npixels) * img->pixel_size);
    return 0;
}

int clear_image_area(image* img, const rectangle* area)
{
    if (!hasBuffer(img))
        return -1;
    const Area a = clip(area, {img});
    switch (img->type) {
    case COLOR_IMG_3BYTES:
    case COLOR_IMG_4BYTES:
        // Three bytes are cleared even in a four-byte pixel, whose last byte keeps its value.
        forEach(a, [&](int x, int y) { std::memset(pixel(img, x, y), 0, 3); });
        return 0;
    case GREY_IMG:
    case FLOAT_IMG:
    case INT_IMG:
        forEach(a, [&](int x, int y) { std::memset(pixel(img, x, y), 0, img->pixel_size); });
        return 0;
    case PACKED_IMG:
        // Bits 30 and 31 lie outside the three packed fields and are kept.
        forEach(a, [&](int x, int y) { cell<std::uint32_t>(img, x, y) &= 0xc0000000u; });
        return 0;
    // BG_IMG ends here as well and stays unchanged.
    default: return -1;
    }
}

// ---------------------------------------------------------------- files

int _write_header(const image* img, std::FILE* file)
{
    // P6 announces binary colour and P5 binary grey, with 255 as the largest sample. The pixel
    // bytes must follow directly after the second line.
    char letter = '0';
    if (isColour(img))
        letter = '6';
    else if (img->type == GREY_IMG || img->type == FLOAT_IMG || img->type == INT_IMG)
        letter = '5';
    if (std::fprintf(file, "P%c\n", letter) < 0 || std::fprintf(file, "%d %d %d\n", img->width, img->height, 255) < 0)
        return -1;
    return 0;
}

int _write_color_data(const image* img, std::FILE* file)
{
    // Width times height is used instead of npixels, because a reused buffer may hold more pixels
    // than the picture has.
    const std::size_t pixels = static_cast<std::size_t>(img->width) * img->height;
    const unsigned char* p = static_cast<const unsigned char*>(img->data);
    // P6 expects red first, so byte 2 goes out before byte 1 and byte 0. Stepping by pixel_size
    // skips the extra byte of four-byte pixels.
    for (std::size_t i = 0; i < pixels; ++i, p += img->pixel_size)
        if (std::fprintf(file, "%c%c%c", p[2], p[1], p[0]) < 0)
            return -1;
    return 0;
}

int _write_grey_data(const image* img, std::FILE* file)
{
    const std::size_t pixels = static_cast<std::size_t>(img->width) * img->height;
    if (pixels && std::fwrite(img->data, 1, pixels, file) != pixels)
        return -1;
    return 0;
}

int _write_float_data(const image* img, std::FILE* file)
{
    const std::size_t pixels = static_cast<std::size_t>(img->width) * img->height;
    const float* p = static_cast<const float*>(img->data);
    // Values are cut to an integer and reduced to their low eight bits, without scaling: 255.9 is
    // written as 255 and 256.0 as 0.
    for (std::size_t i = 0; i < pixels; ++i)
        if (std::fputc(static_cast<unsigned char>(static_cast<int>(p[i]) & 0xff), file) == EOF)
            return -1;
    return 0;
}

int save_image(const image* img, const std::string& path)
{
    if (!img)
        return -1;
    const bool writable = isColour(img) || img->type == GREY_IMG || img->type == FLOAT_IMG;
    const std::size_t pixels = static_cast<std::size_t>(img->width) * img->height;
    // A picture with no pixels needs no buffer and produces a file with just the header. INT_IMG,
    // PACKED_IMG and BG_IMG are turned away before a file is opened.
    if (!writable || (pixels != 0 && !hasBuffer(img))) {
        std::fprintf(stderr, "Cannot save %s: no picture format for this image\n", path.c_str());
        return -1;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "Error opening %s\n", path.c_str());
        return -1;
    }
    if (_write_header(img, file) < 0) {
        std::fprintf(stderr, "Error writing in %s\n", path.c_str());
        std::fclose(file);
        return -1;
    }
    int written = 0;
    if (isColour(img))
        written = _write_color_data(img, file);
    else if (img->type == GREY_IMG)
        written = _write_grey_data(img, file);
    else
        written = _write_float_data(img, file);
    // Closing flushes the buffered bytes, so a full disk may show up only here. That is why the
    // result counts as part of writing.
    const bool closed = std::fclose(file) == 0;
    if (written < 0 || !closed) {
        std::fprintf(stderr, img->type == FLOAT_IMG ? "Error wrinting in %s" : "Error writing in %s", path.c_str());
        return -1;
    }
    return 0;
}

// Writes four pictures named after base: both absolute components, the magnitude and the direction
// of the gradient. Inputs must be float images of equal size.
int save_gradient(const image* gx, const image* gy, const std::string& base)
{
    if (!hasBuffer(gx) || !hasBuffer(gy) || gx->type != FLOAT_IMG || gy->type != FLOAT_IMG ||
        gx->width != gy->width || gx->height != gy->height)
        return -1;
    const int w = static_cast<int>(gx->width);
    const int h = static_cast<int>(gx->height);
    image* out[4];
    for (image*& o : out)
        o = make_image(FLOAT_IMG, w, h);
    int result = 0;
    if (out[0] && out[1] && out[2] && out[3]) {
        // The outermost rows and columns are left out and stay 0 from the fresh allocation, so an
        // image under 3 pixels wide or high gives black pictures.
        for (int y = 1; y <= h - 2; ++y)
            for (int x = 1; x <= w - 2; ++x) {
                // The outputs have origin (0, 0), so the origins of the inputs are added to reach
                // the matching pixel.
                const float dx = cell<float>(gx, x + gx->xorigin, y + gx->yorigin);
                const float dy = cell<float>(gy, x + gy->xorigin, y + gy->yorigin);
                cell<float>(out[0], x, y) = 2 * std::fabs(dx);
                cell<float>(out[1], x, y) = 2 * std::fabs(dy);
                // The length is scaled by the square root of 2. For dx 30 and dy 40 it is 50 *
                // 1.414 = 70.7, next to 60 and 80 in the first two pictures.
                cell<float>(out[2], x, y) = static_cast<float>(std::sqrt(double(dx) * dx + double(dy) * dy) *
                                                               1.4142135623730951);
                // Moves the angle from -pi..pi to 0..255. A gradient along positive x has angle 0,
                // which gives 127.5 and is saved as 127.
                cell<float>(out[3], x, y) = static_cast<float>((std::atan2(dy, dx) + 3.141592653589793) /
                                                               6.283185307179586 * 255);
            }
        const char* suffix[4] = {"gradx", "grady", "gradm", "grado"};
        // One failed picture does not stop the others, but it makes the final result -1.
        for (int k = 0; k < 4; ++k)
            if (save_image(out[k], base + "_" + suffix[k] + ".ppm") < 0)
                result = -1;
    } else {
        result = -1;
    }
    // destroy_image accepts null, so this loop also cleans up when just some of the four
    // allocations succeeded.
    for (image* o : out)
        destroy_image(o);
    return result;
}

// Turns img into a view on the given memory without copying. The memory must outlive the view and
// has to be freed by its provider. With img null a new image is returned, which the caller has to
// destroy.
image* image_data_encapsulate(void* data, int rows, int cols, image* img, image_type type)
{
    if (rows <= 0 || cols <= 0 || !data)
        return nullptr;
    std::uint64_t s = 0;
    if (type == GREY_IMG)
        s = 1;
    else if (type == COLOR_IMG_3BYTES)
        s = 3;
    else if (type == COLOR_IMG_4BYTES)
        s = 4;
    if (s == 0) {
        std::fputs("image : image_data_encapsulate : ERROR!\nThis function doesn't support yet a type of image "
                   "different from GREY_IMG and COLOR_IMG_3BYTES. Sorry...\n",
                   stderr);
        return nullptr;
    }
    if (!img)
        img = new image;
    // Leaving early keeps releaseBuffer from freeing the very memory that is being passed in.
    // Type, size and origin stay as they were.
    if (img->data == data)
        return img;
    releaseBuffer(img);
    img->data = data;
    img->owns_data = false;
    img->type = type;
    img->pixel_size = s;
    img->height = rows;
    img->width = cols;
    img->xorigin = 0;
    img->yorigin = 0;
    img->npixels = static_cast<unsigned int>(rows) * static_cast<unsigned int>(cols);
    return img;
}

// ---------------------------------------------------------------- copies

image* copy_whole_image(const image* img)
{
    if (!img)
        return nullptr;
    if (!isColour(img) && img->type != FLOAT_IMG) {
        std::cerr << "This type of image is not handled by copy_whole_image" << std::endl;
        return nullptr;
    }
    image* copy = new image;
    copy->type = img->type;
    copy->width = img->width;
    copy->height = img->height;
    copy->pixel_size = img->pixel_size;
    copy->xorigin = img->xorigin;
    copy->yorigin = img->yorigin;
    copy->name = img->name;
    if (hasBuffer(img)) {
        // The whole capacity is copied and the type is taken as it stands, so four-byte pixels
        // stay four-byte here, unlike in initialize_image. The copy owns its memory even when the
        // source merely wraps some.
        const std::size_t bytes = static_cast<std::size_t>(img->npixels) * img->pixel_size;
        copy->data = std::malloc(bytes);
        if (!copy->data) {
            delete copy;
            return nullptr;
        }
        std::memcpy(copy->data, img->data, bytes);
        copy->npixels = img->npixels;
        copy->owns_data = true;
    }
    return copy;
}

// COPY_IN_PLACE sizes dst like the whole of src and keeps the coordinates. COPY_TO_ORIGIN sizes
// dst from the width and height fields of the area and moves the clipped corner to (0, 0).
int copy_image_content(const image* src, const rectangle* area, image* dst, copy_type_t mode)
{
    if (!src || !area || !dst || !hasBuffer(src) || (mode != COPY_IN_PLACE && mode != COPY_TO_ORIGIN))
        return -1;
    const Area a = clip(area, {src});
    if (mode == COPY_IN_PLACE) {
        if (initialize_image(dst, src->type, src->width, src->height) < 0 || !hasBuffer(dst))
            return -1;
        const Area b = clip(area, {src, dst});
        forEach(b, [&](int x, int y) { std::memcpy(pixel(dst, x, y), pixel(src, x, y), src->pixel_size); });
        return 0;
    }
    if (initialize_image(dst, src->type, std::max(area->width, 0), std::max(area->height, 0)) < 0)
        return -1;
    if (a.empty() || !hasBuffer(dst))
        return 0;
    // For a four-byte source initialize_image has made dst three-byte, so the smaller size keeps a
    // copy from running into the next pixel.
    const std::size_t copied = std::min<std::size_t>(src->pixel_size, dst->pixel_size);
    forEach(a, [&](int x, int y) {
        // Offsets count from the clipped corner: for an area starting at x = -5, source column 0
        // lands in column 0 and not in column 5.
        const int tx = x - a.x0, ty = y - a.y0;
        // The width and height fields are independent of the edges and may describe a smaller
        // area, so the target point is checked.
        if (inside(dst, tx, ty))
            std::memcpy(pixel(dst, tx, ty), pixel(src, x, y), copied);
    });
    return 0;
}

namespace
{

// Checks shared by the two background copies; 0 when the copy may go on.
int checkBgCopy(const char* name, const image* colour, const image* bg, const rectangle* area, bool toBg)
{
    const std::string n = name;
    // The checks run in this order because the later ones read through the pointers tested here.
    // The codes -1 to -4 let the caller tell null, wrong kind, inverted edges and size mismatch
    // apart.
    if (!colour || !bg || !area) {
        std::cout << n << (toBg ? " ERROR : from_img or to_bg or rect is NULL." : " ERROR : from_bg or to_img or rect is NULL.")
                  << std::endl;
        return -1;
    }
    if (!isColour(colour) || bg->type != BG_IMG) {
        std::cout << n
                  << (toBg ? " ERROR : from_img is not a COLOR IMAGE or to_bg is not a BG IMAGE."
                           : " ERROR : from_bg is not a BG IMAGE or to_img  is not a COLOR IMAGE.")
                  << std::endl;
        return -2;
    }
    // The cast makes a negative edge huge, so -1 becomes 4294967295. An xleft of -1 with xright 5
    // fails here; when both are negative the size test below rejects them.
    if (static_cast<unsigned int>(area->xright) < static_cast<unsigned int>(area->xleft) ||
        static_cast<unsigned int>(area->ybottom) < static_cast<unsigned int>(area->ytop)) {
        std::cout << n << " ERROR : bbox has invalid dimensions." << std::endl;
        return -3;
    }
    if (static_cast<unsigned int>(area->xright) >= colour->width ||
        static_cast<unsigned int>(area->ybottom) >= colour->height ||
        static_cast<unsigned int>(area->xright) >= bg->width || static_cast<unsigned int>(area->ybottom) >= bg->height ||
        !hasBuffer(colour) || !hasBuffer(bg)) {
        std::cout << n << "  ERROR : bbox  and images have incompatible dimensions." << std::endl;
        return -4;
    }
    return 0;
}

} // namespace

int copy_to_bg(const image* from_img, image* to_bg, const rectangle* area)
{
    const int checked = checkBgCopy("copy_to_bg", from_img, to_bg, area, true);
    if (checked != 0)
        return checked;
    forEach(clip(area, {from_img, to_bg}), [&](int x, int y) {
        const unsigned char* c = pixel(from_img, x, y);
        std::uint32_t& w = cell<std::uint32_t>(to_bg, x, y);
        // A byte fills eight bits of its ten-bit field. Bytes 1, 2, 3 become 1 + 2 * 1024 + 3 *
        // 1048576 = 3147777. Bits 30 and 31 of the old word are kept.
        w = (w & 0xc0000000u) | c[0] | (std::uint32_t(c[1]) << 10) | (std::uint32_t(c[2]) << 20);
    });
    return 0;
}

int copy_from_bg(const image* from_bg, image* to_img, const rectangle* area)
{
    const int checked = checkBgCopy("copy_from_bg", to_img, from_bg, area, false);
    if (checked != 0)
        return checked;
    forEach(clip(area, {from_bg, to_img}), [&](int x, int y) {
        const std::uint32_t w = cell<std::uint32_t>(from_bg, x, y);
        unsigned char* c = pixel(to_img, x, y);
        // Reverses the packing of copy_to_bg by taking the low eight bits of a field. A field
        // above 255 loses its upper bits, so 300 comes out as 44.
        c[0] = w & 0xff;
        c[1] = (w >> 10) & 0xff;
        c[2] = (w >> 20) & 0xff;
    });
    return 0;
}

// ---------------------------------------------------------------- updates

int update(image* bg, const image* img, float alpha, const rectangle* area)
{
    // Both images must have exactly the same type; bg is then moved towards img in place, by the
    // share alpha.
    if (!hasBuffer(bg) || !hasBuffer(img) || bg->type != img->type)
        return -1;
    const Area a = clip(area, {bg, img});
    switch (bg->type) {
    case GREY_IMG:
        forEach(a, [&](int x, int y) {
            unsigned char& b = cell<unsigned char>(bg, x, y);
            b = static_cast<unsigned char>(blend(b, cell<unsigned char>(img, x, y), alpha));
        });
        return 0;
    case COLOR_IMG_3BYTES:
        forEach(a, [&](int x, int y) {
            unsigned char* b = pixel(bg, x, y);
            const unsigned char* i = pixel(img, x, y);
            for (int k = 0; k < 3; ++k)
                b[k] = static_cast<unsigned char>(blend(b[k], i[k], alpha));
        });
        return 0;
    case PACKED_IMG:
        forEach(a, [&](int x, int y) {
            std::uint32_t& b = cell<std::uint32_t>(bg, x, y);
            const std::uint32_t i = cell<std::uint32_t>(img, x, y);
            // Fields are unpacked, blended and stored one by one, because arithmetic on the whole
            // word would carry from one field into the next and lose the signs.
            for (int k = 0; k < 3; ++k)
                setPackedField(b, k, blend(packedField(b, k), packedField(i, k), alpha));
        });
        return 0;
    // COLOR_IMG_4BYTES, FLOAT_IMG, INT_IMG and BG_IMG arrive here, and bg is left as it was.
    default: return -1;
    }
}

int color_thresholded_update(image* bg, const image* img, float alpha, int t2, int t1, int t0,
                             const rectangle* area)
{
    if (!hasBuffer(bg) || !hasBuffer(img) || bg->type != COLOR_IMG_3BYTES || img->type != COLOR_IMG_3BYTES)
        return -1;
    // Reversed from the parameter order so that t[k] belongs to byte k.
    const int t[3] = {t0, t1, t2};
    forEach(clip(area, {bg, img}), [&](int x, int y) {
        unsigned char* b = pixel(bg, x, y);
        const unsigned char* i = pixel(img, x, y);
        // The channels decide separately, so one byte of a pixel can move while the others stay.
        // With a threshold of 20 a difference of 19 is blended and 20 is not; a threshold of 0
        // blocks the channel.
        for (int k = 0; k < 3; ++k)
            if (std::abs(b[k] - i[k]) < t[k])
                b[k] = static_cast<unsigned char>(blend(b[k], i[k], alpha));
    });
    return 0;
}

int grey_thresholded_update(image* bg, const image* img, float alpha, int t, const rectangle* area)
{
    if (!hasBuffer(bg) || !hasBuffer(img) || bg->type != GREY_IMG || img->type != GREY_IMG)
        return -1;
    forEach(clip(area, {bg, img}), [&](int x, int y) {
        unsigned char& b = cell<unsigned char>(bg, x, y);
        const unsigned char i = cell<unsigned char>(img, x, y);
        // The comparison is strict: with t = 10, background 100 moves towards 109 but stays put
        // against 110.
        if (std::abs(b - i) < t)
            b = static_cast<unsigned char>(blend(b, i, alpha));
    });
    return 0;
}

// ---------------------------------------------------------------- differences

namespace
{

// Origins are not compared; where they differ, clip later reduces the work to the overlap.
bool sameShape(const image* a, const image* b)
{
    return hasBuffer(a) && hasBuffer(b) && a->type == b->type && a->width == b->width && a->height == b->height;
}

} // namespace

int abs_difference(const image* a, const image* b, const rectangle* area, image* out)
{
    if (!a || !b || !out || !sameShape(a, b))
        return -1;
    const image_type type = a->type;
    if (!isColour(a) && type != INT_IMG && type != FLOAT_IMG && type != GREY_IMG)
        return -1;
    // out takes the full size of the inputs, but the loop writes just the clipped area. Elsewhere
    // a reused buffer keeps its earlier values.
    if (initialize_image(out, type, a->width, a->height) < 0 || !hasBuffer(out))
        return -1;
    forEach(clip(area, {a, b, out}), [&](int x, int y) {
        if (isColour(a)) {
            const unsigned char* p = pixel(a, x, y);
            const unsigned char* q = pixel(b, x, y);
            unsigned char* o = pixel(out, x, y);
            // The bytes are promoted to int before subtracting, so 10 - 200 is -190 and gives 190.
            // The result cannot exceed 255 and fits the byte again.
            for (int k = 0; k < 3; ++k)
                o[k] = static_cast<unsigned char>(std::abs(p[k] - q[k]));
        } else if (type == INT_IMG) {
            cell<int>(out, x, y) = std::abs(cell<int>(a, x, y) - cell<int>(b, x, y));
        } else if (type == FLOAT_IMG) {
            cell<float>(out, x, y) =
                static_cast<float>(std::fabs(double(cell<float>(a, x, y)) - double(cell<float>(b, x, y))));
        } else {
            cell<unsigned char>(out, x, y) =
                static_cast<unsigned char>(std::abs(cell<unsigned char>(a, x, y) - cell<unsigned char>(b, x, y)));
        }
    });
    return 0;
}

int sign_difference(const image* a, const image* b, const rectangle* area, image* out)
{
    if (!a || !b || !out || !sameShape(a, b))
        return -1;
    const image_type type = a->type;
    if (type != GREY_IMG && type != INT_IMG && type != FLOAT_IMG)
        return -1;
    // Grey differences can be negative, such as 10 - 200 = -190, so the output needs int pixels.
    if (initialize_image(out, INT_IMG, a->width, a->height) < 0 || !hasBuffer(out))
        return -1;
    forEach(clip(area, {a, b, out}), [&](int x, int y) {
        if (type == GREY_IMG)
            cell<int>(out, x, y) = int(cell<unsigned char>(a, x, y)) - int(cell<unsigned char>(b, x, y));
        else if (type == INT_IMG)
            cell<int>(out, x, y) = cell<int>(a, x, y) - cell<int>(b, x, y);
        else
            cell<float>(out, x, y) = cell<float>(a, x, y) - cell<float>(b, x, y);
    });
    return 0;
}

int abs_image(const image* img, const rectangle* area, image* out)
{
    return (img && area && out) ? -1 : 0;
}

int _color_show_chgmt(const image* mask, image* out, const rectangle* area, int xstep, int ystep)
{
    // Steps of zero or less would keep the loops below from ending. Here that case, like a missing
    // buffer, returns 0 with nothing drawn.
    if (!hasBuffer(mask) || !hasBuffer(out) || xstep <= 0 || ystep <= 0)
        return 0;
    const Area a = clip(area, {mask, out});
    for (int y = a.y0; y <= a.y1; y += ystep)
        for (int x = a.x0; x <= a.x1; x += xstep) {
            const unsigned char* m = pixel(mask, x, y);
            // Looking at the raw bytes makes the test independent of the mask's kind: one nonzero
            // byte is enough to mark the pixel.
            const bool set = std::any_of(m, m + mask->pixel_size, [](unsigned char v) { return v != 0; });
            // Marked pixels turn black and the rest of out is untouched. This needs at least three
            // bytes per pixel in out, which show_chgmt ensures by accepting colour images alone.
            if (set)
                std::memset(pixel(out, x, y), 0, 3);
        }
    return 0;
}

int show_chgmt(const image* mask, image* out, const rectangle* area)
{
    if (!mask || !out || mask->width != out->width || mask->height != out->height || !isColour(out))
        return -1;
    return _color_show_chgmt(mask, out, area, 1, 1);
}

// ---------------------------------------------------------------- thresholds

int grey_thresholding(const image* img, int t, const rectangle* area, image* out)
{
    if (!hasBuffer(img) || !out || img->type != GREY_IMG)
        return -1;
    if (initialize_image(out, GREY_IMG, img->width, img->height) < 0 || !hasBuffer(out))
        return -1;
    forEach(clip(area, {img, out}), [&](int x, int y) {
        // The threshold itself counts as reached. A t of 0 or less makes the whole area 255, and a
        // t above 255 makes it 0.
        cell<unsigned char>(out, x, y) = cell<unsigned char>(img, x, y) >= t ? 255 : 0;
    });
    return 0;
}

int float_thresholding(const image* img, float t, const rectangle* area, image* out)
{
    // The test covers the pixel size and not the kind, so the caller has to pass pixels that hold
    // floats.
    if (!hasBuffer(img) || !out || img->pixel_size != sizeof(float))
        return -1;
    if (initialize_image(out, img->type, img->width, img->height) < 0 || !hasBuffer(out))
        return -1;
    forEach(clip(area, {img, out}), [&](int x, int y) {
        const float v = cell<float>(img, x, y);
        // Values that reach t are kept instead of becoming 255. A NaN fails the comparison and
        // turns into 0.
        cell<float>(out, x, y) = v >= t ? v : 0.0f;
    });
    return 0;
}

int int_thresholding(const image* img, int t, const rectangle* area, image* out)
{
    if (!hasBuffer(img) || !out || img->pixel_size != sizeof(int))
        return -1;
    if (initialize_image(out, img->type, img->width, img->height) < 0 || !hasBuffer(out))
        return -1;
    forEach(clip(area, {img, out}), [&](int x, int y) {
        const int v = cell<int>(img, x, y);
        cell<int>(out, x, y) = v >= t ? v : 0;
    });
    return 0;
}

// Mode 0 filters the channels separately, mode 1 takes the first selected channel that reaches its
// threshold, and mode 2 requires all selected channels to reach theirs and takes the last of them.
// With bytes 2, 1, 0 at 200, 50, 90, thresholds of 100 and full selection, the results are (200,
// 0, 0), 200 and 0.
int color_thresholding(const image* img, int t2, int t1, int t0, const rectangle* area, int band, int mode,
                       image* out)
{
    if (!hasBuffer(img) || !out || !isColour(img))
        return -1;
    // An unknown mode is refused before out is resized or overwritten.
    if (mode != 0 && mode != 1 && mode != 2)
        return -2;
    if (initialize_image(out, mode == 0 ? COLOR_IMG_3BYTES : GREY_IMG, img->width, img->height) < 0 ||
        !hasBuffer(out))
        return -1;
    // Channels in the order byte 2, byte 1, byte 0.
    const int byteOf[3] = {2, 1, 0};
    const int threshold[3] = {t2, t1, t0};
    // band is a set of bits, so channels can be combined freely.
    const bool selected[3] = {(band & BAND_BYTE2) != 0, (band & BAND_BYTE1) != 0, (band & BAND_BYTE0) != 0};
    const bool any = selected[0] || selected[1] || selected[2];
    forEach(clip(area, {img, out}), [&](int x, int y) {
        const unsigned char* p = pixel(img, x, y);
        unsigned char* o = pixel(out, x, y);
        if (mode == 0) {
            for (int c = 0; c < 3; ++c) {
                const unsigned char v = p[byteOf[c]];
                o[byteOf[c]] = (selected[c] && v >= threshold[c]) ? v : 0;
            }
            return;
        }
        if (!any)
            return;
        unsigned char value = 0;
        if (mode == 1) {
            for (int c = 0; c < 3; ++c)
                if (selected[c] && p[byteOf[c]] >= threshold[c]) {
                    value = p[byteOf[c]];
                    break;
                }
        } else {
            for (int c = 0; c < 3; ++c)
                if (selected[c]) {
                    if (p[byteOf[c]] < threshold[c]) {
                        // An earlier channel may already have set value, so it has to be reset
                        // when a later one fails.
                        value = 0;
                        break;
                    }
                    value = p[byteOf[c]];
                }
        }
        *o = value;
    });
    return 0;
}

// ---------------------------------------------------------------- drawing

namespace
{

// The outline of rect: top row, right column, bottom row, left column.
template <typename F>
void outline(const rectangle* r, F&& put)
{
    // Corners are visited twice, so put must give the same result when repeated.
    for (int x = r->xleft; x <= r->xright; ++x)
        put(x, r->ytop);
    for (int y = r->ytop; y <= r->ybottom; ++y)
        put(r->xright, y);
    for (int x = r->xright; x >= r->xleft; --x)
        put(x, r->ybottom);
    for (int y = r->ybottom; y >= r->ytop; --y)
        put(r->xleft, y);
}

int drawOutline(const rectangle* rect, image* img, bool coloured, unsigned char c2, unsigned char c1,
                unsigned char c0)
{
    // A rectangle that leaves the image is refused as a whole instead of being cut off, and
    // nothing is drawn.
    if (!rect || !hasBuffer(img) || rect->xleft < 0 || rect->ytop < 0 ||
        rect->xright >= static_cast<int>(img->width) || rect->ybottom >= static_cast<int>(img->height))
        return -1;
    if (!isColour(img) && img->type != FLOAT_IMG && img->type != GREY_IMG)
        return -1;
    outline(rect, [&](int x, int y) {
        // The range test above starts at 0 and ignores the origin, so points before a nonzero
        // origin are dropped here.
        if (!inside(img, x, y))
            return;
        // Without a given colour just byte 0 is raised to 255 and the other bytes stay. Black
        // pixels turn blue in a saved picture, while white ones remain white.
        if (isColour(img)) {
            if (coloured)
                putColour(img, x, y, c2, c1, c0);
            else
                pixel(img, x, y)[0] = 255;
        } else if (img->type == FLOAT_IMG) {
            cell<float>(img, x, y) = 255.0f;
        } else {
            cell<unsigned char>(img, x, y) = 155;
        }
    });
    return 0;
}

} // namespace

int draw_rectangle(const rectangle* rect, image* img)
{
    return drawOutline(rect, img, false, 0, 0, 0);
}

int draw_color_rectangle(const rectangle* rect, image* img, unsigned char c2, unsigned char c1, unsigned char c0)
{
    return drawOutline(rect, img, true, c2, c1, c0);
}

// from and to are both drawn, and at is the fixed coordinate. With from above to nothing is drawn
// and the result is still 0. A kind other than HORIZONTAL_LINE is treated as vertical.
int bb_draw_color_line(int from, int to, int at, line_type kind, image* img, unsigned char c2, unsigned char c1,
                       unsigned char c0)
{
    if (!hasBuffer(img) || !isColour(img))
        return -1;
    for (int i = from; i <= to; ++i) {
        if (kind == HORIZONTAL_LINE)
            putColour(img, i, at, c2, c1, c0);
        else
            putColour(img, at, i, c2, c1, c0);
    }
    return 0;
}

int bb_draw_color_line_diag(int x1, int y1, int x2, int y2, image* img, unsigned char c2, unsigned char c1,
                            unsigned char c0)
{
    if (!hasBuffer(img) || !isColour(img))
        return -1;
    // Takes 201 samples whatever the length, both end points included. Over a span of 400 pixels
    // neighbouring samples lie two pixels apart, and on short lines many samples hit the same
    // pixel.
    for (int i = 0; i <= 200; ++i) {
        const float t = static_cast<float>(i) * 0.005f;
        const int x = static_cast<int>(static_cast<float>(x1) + t * static_cast<float>(x2 - x1));
        const int y = static_cast<int>(static_cast<float>(y1) + t * static_cast<float>(y2 - y1));
        putColour(img, x, y, c2, c1, c0);
    }
    return 0;
}

// ---------------------------------------------------------------- conversions

image* convert_to_grey(image* img, const rectangle* area)
{
    if (!img)
        return nullptr;
    // A grey input is returned itself and not as a copy, so a caller must compare the pointers
    // before destroying both.
    if (img->type == GREY_IMG)
        return img;
    if (!isColour(img) && img->type != PACKED_IMG && img->type != INT_IMG && img->type != FLOAT_IMG)
        return nullptr;
    image* out = make_image(GREY_IMG, img->width, img->height);
    if (!out)
        return nullptr;
    if (!hasBuffer(img))
        return out;
    // The result has the full size of img, and pixels outside the area stay 0.
    forEach(clip(area, {img, out}), [&](int x, int y) {
        int v = 0;
        if (isColour(img)) {
            const unsigned char* p = pixel(img, x, y);
            // The weights add up to 1000, so white stays 255. Bytes 2, 1, 0 at 100, 50, 200 give
            // (29900 + 29350 + 22800) / 1000 = 82.
            v = (587 * p[1] + 299 * p[2] + 114 * p[0]) / 1000;
        } else if (img->type == PACKED_IMG) {
            const std::uint32_t w = cell<std::uint32_t>(img, x, y);
            // In a packed word field 0 takes the weight that byte 2 has in a colour pixel, and
            // field 2 that of byte 0.
            v = (299 * packedField(w, 0) + 587 * packedField(w, 1) + 114 * packedField(w, 2)) / 1000;
        } else if (img->type == INT_IMG) {
            v = cell<int>(img, x, y);
        } else {
            v = static_cast<int>(cell<float>(img, x, y));
        }
        // The low eight bits are kept without limiting the range, so an int pixel of 300 becomes
        // 44 and -1 becomes 255.
        cell<unsigned char>(out, x, y) = static_cast<unsigned char>(v & 0xff);
    });
    return out;
}

namespace
{

// out, or a new image of the kind covering exactly the clipped area.
image* targetFor(const image* img, const rectangle* area, image* out, image_type kind, Area& a)
{
    a = clip(area, {img});
    // A given image is neither resized nor moved; the conversion later writes just where it
    // overlaps the source.
    if (out)
        return out;
    out = make_image(kind, std::max(a.x1 - a.x0 + 1, 0), std::max(a.y1 - a.y0 + 1, 0));
    if (out) {
        // The origin lets the new image be addressed with source coordinates. An area from x = 10
        // to 19 gives width 10 and xorigin 10, so source column 10 is stored in column 0.
        out->xorigin = a.x0;
        out->yorigin = a.y0;
    }
    return out;
}

} // namespace

image* convert_to_4bytes(const image* img, const rectangle* area, image* out)
{
    if (!img)
        return nullptr;
    Area a;
    out = targetFor(img, area, out, COLOR_IMG_3BYTES, a);
    if (!out || !hasBuffer(img) || !hasBuffer(out) || out->pixel_size < 3)
        return out;
    // Byte 0 of the source decides alone, and three bytes are written: nonzero becomes white, zero
    // becomes black.
    forEach(clip(area, {img, out}), [&](int x, int y) {
        std::memset(pixel(out, x, y), pixel(img, x, y)[0] != 0 ? 255 : 0, 3);
    });
    return out;
}

image* convert_to_1byte(const image* img, const rectangle* area, image* out)
{
    if (!img || !isColour(img))
        return nullptr;
    Area a;
    out = targetFor(img, area, out, GREY_IMG, a);
    if (!out || !hasBuffer(img) || !hasBuffer(out))
        return out;
    // Byte 2 decides alone, so a pixel with values just in bytes 0 and 1 becomes 0.
    forEach(clip(area, {img, out}), [&](int x, int y) {
        *pixel(out, x, y) = pixel(img, x, y)[2] != 0 ? 255 : 0;
    });
    return out;
}

// Finds the extremes of one channel in the inner part of a colour image. Both results are -1 when
// the image cannot be used. Channel 0 reads byte 2, channel 1 byte 1, and other numbers read byte
// 0.
void check_RGB_channels_extension(const image* img, int* max, int* min, int channel)
{
    if (!hasBuffer(img)) {
        *max = *min = -1;
        return;
    }
    if (!isColour(img)) {
        std::cout << "image : RGB_channels_extension ERROR : this function handles color image only! Sorry...";
        *max = *min = -1;
        return;
    }
    *max = 0;
    *min = 255;
    const int w = static_cast<int>(img->width);
    const int h = static_cast<int>(img->height);
    // The border left out is a twentieth of the shorter side. For 640 by 480 it is 24, so x runs
    // from 24 to 615 and y from 24 to 455.
    const int m = std::min(w, h) / 20;
    const int byte = channel == 0 ? 2 : (channel == 1 ? 1 : 0);
    for (int y = m; y <= h - m - 1; ++y)
        for (int x = m; x <= w - m - 1; ++x) {
            // Points before a nonzero origin hold no pixels. If no point is left, the results stay
            // at their starting values, 0 for max and 255 for min.
            if (!inside(img, x, y))
                continue;
            const int v = pixel(img, x, y)[byte];
            *max = std::max(*max, v);
            *min = std::min(*min, v);
        }
}

// ---------------------------------------------------------------- door masks

namespace
{

// The checks of the two merges, in order; the message of the first that fails.
const char* mergeError(const image* mask, const image* door, bool colour)
{
    // The null tests come first because the later ones read through both pointers. A null result
    // means that the merge may go on.
    if (!mask)
        return "the Mask image is NULL : this mask image must be defined (use an empty mask (pix=255)if you do not "
               "want to hide any thing)\n";
    if (!door)
        return "the Door Mask image is NULL : this Door mask image must be defined\n";
    if (mask->type != GREY_IMG)
        return colour ? "io_img1 is not a GREY_IMG : no merge color is applied \n"
                      : "io_img1 is not a GREY_IMG : no merge is applied \n";
    if (colour && door->type != COLOR_IMG_3BYTES)
        return "io_img2 is not a COLOR_IMG_3BYTES : no merge color is applied \n";
    if (mask->height != door->height)
        return "io_img1 height and i_img2 height are not the same : no merge is applied \n";
    if (mask->width != door->width)
        return "io_img1 width and i_img2 width are not the same : no merge is applied \n";
    return nullptr;
}

} // namespace

int merge_binary_images(image* mask, const image* door)
{
    if (const char* error = mergeError(mask, door, false)) {
        std::fputs(error, stderr);
        return -1;
    }
    // Missing pixels are not an error: the mask stays as it is and the call succeeds.
    if (!hasBuffer(mask) || !hasBuffer(door))
        return 0;
    const rectangle whole{0, 0, static_cast<int>(mask->width) - 1, static_cast<int>(mask->height) - 1,
                          static_cast<int>(mask->width), static_cast<int>(mask->height)};
    const Area a = clip(&whole, {mask, door});
    if (door->type == GREY_IMG) {
        forEach(a, [&](int x, int y) {
            unsigned char& v = cell<unsigned char>(mask, x, y);
            // The value 125 marks a nonzero mask pixel under a door pixel of 0. A later merge with
            // a nonzero door pixel turns the mark into 255, whatever the value was before it was
            // marked.
            if (cell<unsigned char>(door, x, y) == 0) {
                if (v != 0)
                    v = 125;
            } else if (v == 125) {
                v = 255;
            }
        });
    } else if (isColour(door)) {
        forEach(a, [&](int x, int y) {
            unsigned char& v = cell<unsigned char>(mask, x, y);
            // Marks of an earlier merge are undone first, so that the new door picture starts from
            // 255 or 100. The original two values can be told apart since 50 and 125 come from
            // 255, and 150 and 200 from 100.
            if (v == 50 || v == 125)
                v = 255;
            else if (v == 150 || v == 200)
                v = 100;
            const unsigned char* d = pixel(door, x, y);
            // Byte 2 at 0 marks 255 as 125 and 100 as 150; pure red marks them as 50 and 200. A
            // mask pixel of 125 under a red door thus goes to 255 and then to 50. Other door
            // colours leave the restored value.
            if (d[2] == 0) {
                if (v == 255)
                    v = 125;
                else if (v == 100)
                    v = 150;
            } else if (d[2] == 255 && d[1] == 0 && d[0] == 0) {
                if (v == 255)
                    v = 50;
                else if (v == 100)
                    v = 200;
            }
        });
    }
    return 0;
}

image* merge_binary_images_color(const image* mask, const image* door)
{
    if (const char* error = mergeError(mask, door, true)) {
        std::fputs(error, stderr);
        return nullptr;
    }
    image* out = make_image(COLOR_IMG_3BYTES, mask->width, mask->height);
    if (!out || !hasBuffer(mask) || !hasBuffer(door) || !hasBuffer(out))
        return out;
    // The mask is just read here, unlike in merge_binary_images; the result is a new image owned
    // by the caller.
    forEach(clip(nullptr, {mask, door, out}), [&](int x, int y) {
        const unsigned char v = cell<unsigned char>(mask, x, y);
        // Byte 2 is tested alone, so a white door pixel counts here as well as a pure red one.
        const bool red = pixel(door, x, y)[2] == 255;
        // A mask value of 50 becomes pure red whatever the door shows. Otherwise a door hit gives
        // (0, 100, 100), and without one 0 becomes black and the remaining values white.
        if (v == 0)
            red ? putColour(out, x, y, 0, 100, 100) : putColour(out, x, y, 0, 0, 0);
        else if (v == 50)
            putColour(out, x, y, 255, 0, 0);
        else
            red ? putColour(out, x, y, 0, 100, 100) : putColour(out, x, y, 255, 255, 255);
    });
    return out;
}

// ---------------------------------------------------------------- run-length pictures

namespace
{

// Sets every byte of the pixels of img's runs to value.
void paintRuns(const RLEimage& img, image* target, unsigned char value)
{
    if (!hasBuffer(target))
        return;
    // The smaller of height and line count bounds the loop, so lines[y] exists. The pointers
    // stored in lines and runs must be set, as they are followed unchecked.
    const int rows = std::min<int>(img.height, static_cast<int>(img.lines.size()));
    for (int y = 0; y < rows; ++y) {
        const RLEline& line = *img.lines[y];
        if (!line.runs)
            continue;
        for (int k = 0; k < line.count; ++k) {
            const segment& run = *line.runs[k];
            // xend belongs to the run, so 3 to 5 paints three pixels. Points outside the target
            // are skipped, which allows a target smaller than img.
            for (int x = run.xbegin; x <= run.xend; ++x)
                if (inside(target, x, y))
                    std::memset(pixel(target, x, y), value, target->pixel_size);
        }
    }
}

} // namespace

image* RLEimage_to_binaire(const RLEimagePtr& img, image* target)
{
    if (!img)
        return nullptr;
    // A given target is wiped but keeps its size and type. Otherwise a new colour image is made,
    // which the caller has to destroy.
    if (target)
        clear_image(target);
    else
        target = make_image(COLOR_IMG_3BYTES, img->width, img->height);
    if (target)
        paintRuns(*img, target, 255);
    return target;
}

// Zeroes the pixels under the runs and leaves the rest, which undoes RLEimage_to_binaire as long
// as the runs have not changed in between.
void RLEimage_clear_binaire(const RLEimagePtr& img, image* target)
{
    if (img && target)
        paintRuns(*img, target, 0);
}

void RLEimage_save_binaire(const RLEimagePtr& img, const std::string& path, const RLEblobPtr& blobs)
{
    if (!img)
        return;
    image* picture = RLEimage_to_binaire(img, nullptr);
    if (!picture)
        return;
    // The list is walked with raw pointers while blobs keeps it alive; a null list draws no boxes.
    // A single box reaching outside the picture ends the call before a file is written.
    for (const RLEblob* b = blobs.get(); b; b = b->next.get())
        if (draw_rectangle(&b->bbox, picture) == -1) {
            std::fputs("RLEimage_save_binaire(): drawing rectangles on image failed.\n", stderr);
            destroy_image(picture);
            return;
        }
    if (save_image(picture, path) == -1)
        std::fprintf(stderr, "RLEimage_save_binaire(): saving image file %s failed\n", path.c_str());
    // The picture was made in this function, so it has to be destroyed on each way out, after a
    // failed save too.
    destroy_image(picture);
}

} // namespace mebo
