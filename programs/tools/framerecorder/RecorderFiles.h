#pragma once

// The files of one recorded frame: the colour image as an 8-bit RGBA PNG
// (alpha 255) and the raw depth frame (int32 rows, int32 columns, then
// rows x columns float32 metres in the machine's byte order).

// Prints the formatted message and a line break on standard error and ends
// the program with a failure status.
[[noreturn]] void abort_(const char* format, ...);

// Writes width x height pixels of three bytes, row by row, as an RGBA PNG;
// with `swap` the first and third byte of each pixel are exchanged on the
// way. A file that cannot be opened or written to its end, or a failure of
// the PNG library, ends the program through abort_.
void opencv_write_png_file(const char* path, const unsigned char* pixels, int width, int height, bool swap);

// One frame: the PNG first, then its two console lines, then the depth file.
// A depth file that cannot be opened is reported and left out. False, with a
// line naming the file, when the depth file could not be written whole (a
// full disk): the recording cannot go on.
bool _calibration_save_uncompressed(int width, int height, const float* depth, const char* depthPath,
                                    const unsigned char* colour, const char* colourPath);
