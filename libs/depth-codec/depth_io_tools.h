#ifndef DEPTH_IO_TOOLS_H
#define DEPTH_IO_TOOLS_H

// Stateless helpers of the depth codec: run-length coding of label maps,
// the tolerated decoding error, and the integer/text conversions used to
// build and parse frame file names and stamps.

#include <string>

// Codes a width x height map of labels (row by row) into runs of at most
// maxRunLength pixels in raster order; a run continues from the end of one
// row onto the next.  Both output arrays need width * height entries.
void rle(int width, int height, const int* labels, int* runLengths, int* runValues, int& nbRuns,
         int maxRunLength, int debug);
// Extends the run that holds `value` by the pixel after (row, col) when it
// has the same value and the run is shorter than maxRunLength; moves
// (row, col) onto that pixel and returns true, else returns false.
bool _rle(int width, int height, const int* labels, int& row, int& col, int& length, int value,
          int maxRunLength, int debug);

// pow in double precision, rounded half away from zero.
int _Power(int base, int exponent);
// Tolerated decoding error (metres) for a depth in metres.
float GetCompressionErrorThreshold(float depth);

void __mebo_itoa(int digit, char* out);
float __GetAbsf(float value);
int __Modulo(int divisor, int value);
int __Modulo(int divisor, int value, int& quotient);
void __Modulo(int divisor, int value, int& quotient, int& remainder);
int __GetNbDigit(int value);
// Sign and the last nbDigits decimal digits, zero-padded (at most 10 digits).
void __TransfromIntsChars(int value, int nbDigits, char* out);
// The value with its own number of digits; returns that number.
int __GetStringFromInt(char* out, int value);
// The value zero-padded to nbDigits digits.
void __GetStringFromInt(char* out, int nbDigits, int value);
// Optionally signed decimal text; -1 after a message for any other text.
int __GetIntFromString(const char* text);

// Key of a frame's files: the stamp text when `useStamp` is set, else the
// index zero-padded to nbDigits digits.
std::string depth_io_FrameKey(bool useStamp, const char* stamp, int nbDigits, int index);
// Path stem of a frame's files: folder + key + "-" + stem with `stampFirst`,
// else folder + stem + "-" + key (the folder text is used unchanged).
std::string depth_io_FrameStem(bool stampFirst, const char* folder, const char* stem, const std::string& key);

float _Magnitudef(float x, float y, float z);
float _Magnitudef(float x, float y);
float _Magnitudef(int x, int y, int z);
bool __SaveAsPpm(int width, int height, const float* r, const float* g, const float* b, const char* path);

#endif
