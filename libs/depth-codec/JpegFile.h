#ifndef JPEGFILE_H
#define JPEGFILE_H

#include <cstddef>
#include <vector>

struct jpeg_common_struct;

// JPEG file writing and reading on libjpeg.  Pixels are always three bytes
// per pixel, rows top to bottom, first byte red.  No state: every call has
// its own error manager, and libjpeg's fatal errors come back as false.
class JpegFile
{
public:
    JpegFile() {}
    ~JpegFile() {}

    // Baseline JPEG of width x height, in colour or as one grey channel
    // (grey = trunc(0.299 R + 0.587 G + 0.114 B)).
    static bool RGBToJpegFile(const char* path, const unsigned char* pixels, int width, int height,
                              bool colour, int quality);
    // Reads a JPEG file as three bytes per pixel.  The caller's buffer must
    // hold width * height * 3 bytes of the stored image.
    static bool JpegFileToRGB_fast(unsigned char* pixels, const char* path, int& width, int& height);
    // Same, refusing images larger than `capacity` bytes and files cut short;
    // `quiet` suppresses the library's own failure lines.
    static bool JpegFileToRGB_bounded(unsigned char* pixels, size_t capacity, const char* path,
                                      int& width, int& height, bool quiet = false);
    // Reads a JPEG file as one grey byte per pixel (a colour file is
    // converted by the library), with the same checks.
    static bool JpegFileToGrey_bounded(unsigned char* pixels, size_t capacity, const char* path,
                                       int& width, int& height, bool quiet = false);

    // Lower-level helpers used by the compressed depth format: a one-channel
    // baseline JPEG into memory, and a JPEG in memory decoded to one byte per
    // pixel (grey) or three (colour expanded).
    static bool GreyToJpegMemory(const unsigned char* grey, int width, int height, int quality,
                                 std::vector<unsigned char>& out);
    static bool JpegMemoryToRGB(const unsigned char* data, size_t size, unsigned char* pixels,
                                size_t capacity, int& width, int& height, bool quiet = false);
};

void j_putRGBScanline(const unsigned char* row, int width, unsigned char* pixels, int y);
void j_putGrayScanlineToRGB(const unsigned char* row, int width, unsigned char* pixels, int y);
// Fatal-error exit installed in libjpeg's error manager: prints
// "JPEG Fatal Error <message>" and returns control to the failing operation.
void my_error_exit(jpeg_common_struct* cinfo);

// The grey value that RGBToJpegFile stores for three equal channels v.
unsigned char depth_io_GreyOfEqualChannels(unsigned char v);

#endif
