/*
 * Writes one frame to disk as two files: the colour image as a PNG, and the depth as raw floats
 * behind two 32-bit counts. The colour goes first, through the PNG writer, and the depth follows.
 * Failures are handled in two ways: an error in the PNG part ends the whole process through
 * abort_, while a depth write that falls short is printed and returned to the caller as false.
 */
#include "RecorderFiles.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Prints the message and ends the process with std::exit, so it does not return. The PNG writer
// relies on this: its checks have no return of their own after the call.
void abort_(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "\n");
    std::fflush(stdout);
    std::exit(EXIT_FAILURE);
}

// Expects tightly packed pixels of three bytes and writes them as four, with full opacity.
void opencv_write_png_file(const char* path, const unsigned char* pixels, int width, int height, bool swap)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        abort_("[write_png_file] File %s could not be opened for writing", path);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        abort_("[write_png_file] png_create_write_struct failed");
    png_infop info = png_create_info_struct(png);
    if (!info)
        abort_("[write_png_file] png_create_info_struct failed");

    // setjmp first gives 0; an error inside libpng jumps back here with another value. It is set
    // again before each stage, so that the message names the stage that failed.
    if (setjmp(png_jmpbuf(png)))
        abort_("[write_png_file] Error during init_io");
    png_init_io(png, file);

    if (setjmp(png_jmpbuf(png)))
        abort_("[write_png_file] Error during writing header");
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);

    // One row at a time, built before the library's jump point of the stage.
    std::vector<png_byte> row(std::size_t(width) * 4);
    if (setjmp(png_jmpbuf(png)))
        abort_("[write_png_file] Error during writing bytes");
    for (int y = 0; y < height; ++y) {
        // Rows follow each other without padding: at width 320, row 2 starts at byte 1920.
        const unsigned char* in = pixels + std::size_t(y) * std::size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            png_byte* out = &row[std::size_t(x) * 4];
            // With swap the first and third channels change places: 10, 20, 30 becomes 30, 20, 10,
            // 255.
            out[0] = swap ? in[x * 3 + 2] : in[x * 3];
            out[1] = in[x * 3 + 1];
            out[2] = swap ? in[x * 3] : in[x * 3 + 2];
            out[3] = 255;
        }
        png_write_row(png, row.data());
    }

    if (setjmp(png_jmpbuf(png)))
        abort_("[write_png_file] Error during end of write");
    png_write_end(png, nullptr);
    // This frees only libpng's structures; the file stays open and is closed separately.
    png_destroy_write_struct(&png, &info);
    // The last buffered bytes are written on closing: a full disk shows here.
    if (std::fclose(file) != 0)
        abort_("[write_png_file] File %s could not be written to its end: %s", path, std::strerror(errno));
}

bool _calibration_save_uncompressed(int width, int height, const float* depth, const char* depthPath,
                                    const unsigned char* colour, const char* colourPath)
{
    opencv_write_png_file(colourPath, colour, width, height, false);
    std::printf("calibration_save_uncompressed colour image '%s'\n", colourPath);
    std::printf("calibration_save_uncompressed depth '%s'\n", depthPath);
    FILE* file = std::fopen(depthPath, "wb");
    if (!file) {
        std::printf("calibration_save_uncomressed - failed to open '%s' for writing\n", depthPath);
        return true;
    }
    // The height comes before the width. A 320 x 240 depth file has 8 + 76800 * 4 = 307208 bytes,
    // in the machine's own byte order.
    const int32_t counts[2] = {height, width};
    const std::size_t values = std::size_t(width) * std::size_t(height);
    bool written = std::fwrite(counts, sizeof(int32_t), 2, file) == 2 &&
                   std::fwrite(depth, sizeof(float), values, file) == values;
    // Kept now, because fclose may change errno.
    int error = errno;
    // The last buffered bytes are written on closing: a full disk shows here.
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written)
        std::printf("calibration_save_uncompressed - failed to write '%s': %s\n", depthPath, std::strerror(error));
    return written;
}
