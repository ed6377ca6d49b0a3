/*
 * Encodes and decodes JPEG pictures with libjpeg, in files or in memory. The public functions
 * check their arguments, then pass a small callable to compressWith or decompressWith, which sets
 * up the error handling, creates the libjpeg object and lets the callable connect its source or
 * destination. The row functions then do the work; a fatal error in them jumps back to their
 * setjmp, where the object is destroyed and false returned. Warnings of cut or damaged data do not
 * stop a decode but are remembered in the ErrorManager and make it fail at the end.
 */
#include "JpegFile.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// libjpeg knows only `pub`; the callbacks cast its address back to the whole ErrorManager, so
// `pub` must stay the first member.
struct ErrorManager {
    jpeg_error_mgr pub;
    // Filled by setjmp in compressRows or decompressRows, and valid only while that function is
    // running.
    jmp_buf jump;
    bool quiet = false;
    bool truncated = false;
    // The library's first warning of damaged data ("Corrupt JPEG data:
    // ..."); empty when it gave none.
    std::string damage;
};

// The warnings by which the library says that the data it decodes is
// damaged: it goes on with pixels it made up (grey blocks, shifted rows).
// Its "Corrupt JPEG data: ..." texts, and the sequence faults.
bool damageWarning(int code, const char* text)
{
    switch (code) {
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_TOO_MUCH_DATA:
        return true;
    default:
        // The 17 characters compared are exactly "Corrupt JPEG data". The bad ICC marker warning
        // begins the same way but concerns the colour profile, not the pixels, so it does not
        // count.
        return std::strncmp(text, "Corrupt JPEG data", 17) == 0 && code != JWRN_BOGUS_ICC;
    }
}

// Warnings are not printed; a file cut short or damaged is remembered so
// that the reader can refuse it instead of returning a half-grey picture.
void silentMessage(j_common_ptr cinfo, int level)
{
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // libjpeg passes a negative level for warnings and zero or more for trace messages, which are
    // dropped here.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        err->truncated = true;
    // Only the first damage text is kept. A warning that is not damage leaves the field empty, so
    // later ones are still looked at.
    if (level < 0 && err->damage.empty()) {
        char text[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, text);
        if (damageWarning(cinfo->err->msg_code, text))
            err->damage = text;
    }
    // The library's own emit_message would count warnings; as this one replaces it, the count is
    // kept here.
    if (level < 0)
        cinfo->err->num_warnings++;
}

void quietErrorExit(j_common_ptr cinfo)
{
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // libjpeg requires that error_exit does not return to it, hence the jump.
    std::longjmp(err->jump, 1);
}

void setUpErrors(ErrorManager& err, bool quiet)
{
    // Fills in every handler, format_message included, so it must come before the two replacements
    // below or it would undo them.
    jpeg_std_error(&err.pub);
    err.quiet = quiet;
    err.pub.error_exit = quiet ? quietErrorExit : my_error_exit;
    err.pub.emit_message = silentMessage;
}

struct FileCloser {
    void operator()(FILE* f) const { if (f) std::fclose(f); }
};

// Writes `height` rows of `components` bytes per pixel through an already
// configured compressor.  Returns false after a fatal libjpeg error.
bool compressRows(jpeg_compress_struct& cinfo, ErrorManager& err, const unsigned char* rows,
                  int width, int height, int components, int quality)
{
    // setjmp gives 0 on the way in; a fatal error in the calls below comes back here with 1. It
    // has to stand in this function, whose frame is still alive when the jump is made.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The defaults depend on in_color_space, so that is set first; the quality comes after, since
    // the defaults would overwrite it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Rows are packed without padding: 640 RGB pixels give 1920 bytes, so row 2 starts at byte
    // 3840.
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rows + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Writes out what is still buffered and the end marker; for a memory destination it also sets
    // the final pointer and size.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Decodes through an already created decompressor whose source is set.
// With `grey` the output is one byte per pixel, else three.
bool decompressRows(jpeg_decompress_struct& cinfo, ErrorManager& err, unsigned char* pixels,
                    size_t capacity, int& width, int& height, bool grey)
{
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_read_header(&cinfo, TRUE);
    // Reading the header picks a default output colour space, so the change belongs after it and
    // before decompression starts.
    if (grey)
        cinfo.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&cinfo);
    // The output size is known only now, and is checked before any pixel is written: 640 x 480
    // needs 921600 bytes, or 307200 with `grey`. width and height are set only once the picture
    // fits.
    const size_t needed = static_cast<size_t>(cinfo.output_width) * cinfo.output_height * (grey ? 1u : 3u);
    if (needed > capacity) {
        if (!err.quiet)
            std::printf("JPEG image %u x %u does not fit the destination (%zu bytes)\n",
                        cinfo.output_width, cinfo.output_height, capacity);
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    width = static_cast<int>(cinfo.output_width);
    height = static_cast<int>(cinfo.output_height);
    const int components = cinfo.output_components;
    const int rowBytes = static_cast<int>(cinfo.output_width) * components;
    // The one-row buffer belongs to the decompressor's image pool, so it is released with it, also
    // after a jump, and needs no free here.
    JSAMPARRAY buffer = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                   static_cast<JDIMENSION>(rowBytes), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        const int y = static_cast<int>(cinfo.output_scanline);
        jpeg_read_scanlines(&cinfo, buffer, 1);
        if (grey) {
            if (components == 1)
                std::memcpy(pixels + static_cast<size_t>(y) * cinfo.output_width, buffer[0],
                            cinfo.output_width);
        } else if (components == 3) {
            j_putRGBScanline(buffer[0], width, pixels, y);
        } else if (components == 1) {
            // A greyscale file gives one byte per pixel, which is repeated to fill the three bytes
            // the caller expects.
            j_putGrayScanlineToRGB(buffer[0], width, pixels, y);
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    // Tested after the last row because a warning can come at any point of the decode. The pixels
    // are already written by then, so on false the buffer may hold part of a picture.
    if (err.truncated) {
        if (!err.quiet)
            std::printf("JPEG Fatal Error file ends before the image does\n");
        return false;
    }
    if (!err.damage.empty()) {
        if (!err.quiet)
            std::printf("JPEG Fatal Error damaged image: %s\n", err.damage.c_str());
        return false;
    }
    return true;
}

// A compressor with the library's error handling, its destination attached
// by `attach`, writing `rows`.
template <typename Attach>
bool compressWith(Attach attach, const unsigned char* rows, int width, int height, int components, int quality)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    // Creating the object clears it except for its error handler: err goes in before, the
    // destination after.
    cinfo.err = &err.pub;
    setUpErrors(err, false);
    jpeg_create_compress(&cinfo);
    attach(cinfo);
    return compressRows(cinfo, err, rows, width, height, components, quality);
}

// A decompressor with the library's error handling, its source attached by
// `attach`, decoding to three bytes per pixel, or one with `grey`.
template <typename Attach>
bool decompressWith(Attach attach, bool quiet, unsigned char* pixels, size_t capacity, int& width, int& height,
                    bool grey = false)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    // Same order as in compressWith: error handler, creation, then source.
    cinfo.err = &err.pub;
    setUpErrors(err, quiet);
    jpeg_create_decompress(&cinfo);
    attach(cinfo);
    return decompressRows(cinfo, err, pixels, capacity, width, height, grey);
}

// Reads a JPEG file into `pixels`, three bytes per pixel or, with `grey`,
// one.
bool readFile(unsigned char* pixels, size_t capacity, const char* path, int& width, int& height, bool quiet,
              bool grey)
{
    if (!pixels) {
        if (!quiet)
            std::printf("JpegFile unsigned char stream needs to be allocated beforehand\n");
        return false;
    }
    // Zeroed first, so a file that cannot be opened or decoded reports 0 x 0.
    width = 0;
    height = 0;
    std::unique_ptr<FILE, FileCloser> file(path ? std::fopen(path, "rb") : nullptr);
    if (!file) {
        if (!quiet)
            std::printf("JPEG :\nCan't open %s\n", path ? path : "");
        return false;
    }
    // libjpeg only borrows the stream; `file` closes it on return, whether or not the decode
    // succeeded.
    FILE* in = file.get();
    return decompressWith([in](jpeg_decompress_struct& cinfo) { jpeg_stdio_src(&cinfo, in); }, quiet, pixels,
                          capacity, width, height, grey);
}

} // namespace

// Looks up the grey of a pixel whose three channels all equal v. The table is filled once, on the
// first call, with the same truncated sum RGBToJpegFile uses for other pixels, so both ways agree.
// The cast cuts off decimals, so a sum rounded to just under v would give v - 1; returning v
// itself is not the same thing.
unsigned char depth_io_GreyOfEqualChannels(unsigned char v)
{
    static const struct Table {
        unsigned char g[256];
        Table()
        {
            for (int i = 0; i < 256; ++i) {
                const double r = i, gg = i, b = i;
                g[i] = static_cast<unsigned char>(static_cast<int>(0.299 * r + 0.587 * gg + 0.114 * b));
            }
        }
    } table;
    return table.g[v];
}

// The printing counterpart of quietErrorExit. It may only serve an object whose err is the `pub`
// of an ErrorManager with `jump` already set. The message is formatted before the jump because the
// object is destroyed after it.
void my_error_exit(jpeg_common_struct* cinfo)
{
    char buffer[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, buffer);
    std::printf("JPEG Fatal Error %s\n", buffer);
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::longjmp(err->jump, 1);
}

void j_putRGBScanline(const unsigned char* row, int width, unsigned char* pixels, int y)
{
    std::memcpy(pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 3, row,
                static_cast<size_t>(width) * 3);
}

void j_putGrayScanlineToRGB(const unsigned char* row, int width, unsigned char* pixels, int y)
{
    // Three output bytes per pixel: with width 4, row 2 starts at byte 24.
    unsigned char* out = pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x) {
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = row[x];
    }
}

bool JpegFile::RGBToJpegFile(const char* path, const unsigned char* pixels, int width, int height,
                             bool colour, int quality)
{
    if (!pixels || width <= 0 || height <= 0 || !path)
        return false;
    // Stays empty for colour output, where the caller's pixels are compressed directly.
    std::unique_ptr<unsigned char[]> grey;
    if (!colour) {
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        grey.reset(new unsigned char[count]);
        for (size_t i = 0; i < count; ++i) {
            const unsigned char* p = pixels + 3 * i;
            // Equal channels take the table instead of three multiplications. Otherwise (200, 100,
            // 50) gives 59.8 + 58.7 + 5.7 = 124.2, stored as 124.
            if (p[0] == p[1] && p[1] == p[2])
                grey[i] = depth_io_GreyOfEqualChannels(p[0]);
            else
                grey[i] = static_cast<unsigned char>(
                    static_cast<int>(0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]));
        }
    }
    // Opening with "wb" empties an existing file, so it waits until the arguments are checked.
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path, "wb"));
    if (!file) {
        std::printf("JpegFile :\nCan't open %s\n", path);
        return false;
    }
    FILE* out = file.get();
    return compressWith([out](jpeg_compress_struct& cinfo) { jpeg_stdio_dest(&cinfo, out); },
                        colour ? pixels : grey.get(), width, height, colour ? 3 : 1, quality);
}

bool JpegFile::GreyToJpegMemory(const unsigned char* grey, int width, int height, int quality,
                                std::vector<unsigned char>& out)
{
    // Emptied before the checks, so no earlier picture is left in `out` when false is returned.
    out.clear();
    if (!grey || width <= 0 || height <= 0)
        return false;
    // Null and 0 make jpeg_mem_dest allocate the buffer itself. Both are captured by reference
    // because libjpeg writes the final address and size into them.
    unsigned char* memory = nullptr;
    unsigned long size = 0;
    const auto toMemory = [&memory, &size](jpeg_compress_struct& cinfo) { jpeg_mem_dest(&cinfo, &memory, &size); };
    const bool ok = compressWith(toMemory, grey, width, height, 1, quality);
    if (ok && memory)
        out.assign(memory, memory + size);
    // The buffer came from malloc inside libjpeg, hence free and not delete; its bytes are in
    // `out` by now.
    std::free(memory);
    return ok;
}

bool JpegFile::JpegMemoryToRGB(const unsigned char* data, size_t size, unsigned char* pixels,
                               size_t capacity, int& width, int& height, bool quiet)
{
    if (!pixels || !data || size == 0)
        return false;
    // The data is read in place, so it must stay valid until the call returns.
    return decompressWith(
        [data, size](jpeg_decompress_struct& cinfo) { jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size)); },
        quiet, pixels, capacity, width, height);
}

bool JpegFile::JpegFileToRGB_bounded(unsigned char* pixels, size_t capacity, const char* path,
                                     int& width, int& height, bool quiet)
{
    return readFile(pixels, capacity, path, width, height, quiet, false);
}

bool JpegFile::JpegFileToGrey_bounded(unsigned char* pixels, size_t capacity, const char* path,
                                      int& width, int& height, bool quiet)
{
    return readFile(pixels, capacity, path, width, height, quiet, true);
}


bool JpegFile::JpegFileToRGB_fast(unsigned char* pixels, const char* path, int& width, int& height)
{
    // -1 as size_t is the largest value, so the size check refuses nothing: `pixels` must already
    // have room for width x height x 3 bytes.
    return JpegFileToRGB_bounded(pixels, static_cast<size_t>(-1), path, width, height, false);
}
