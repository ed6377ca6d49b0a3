#ifndef STRUCT_READ_WRITE_DEPTH_H
#define STRUCT_READ_WRITE_DEPTH_H

#include <algorithm>

// Working record of one compressed depth frame, and the frame writer and
// readers that use it.
//
// A frame is stored as four depth files sharing one stem and an optional
// colour JPEG:
//   ".rle"  text: run count, then "length label" per run of the label map;
//   ".ref"  text: "nblabels N a11 .. a22 .. cx .. cy ..", then one reference
//           depth per label;
//   ".jpg"  grey JPEG (quality 95) of the per-pixel codes: depth =
//           code / 100 - 1.25 + reference depth of the pixel's label;
//   ".err"  bytes: six big-endian 16-bit counts (one per 256 x 256 block),
//           then (row, column, exact code) per pixel whose JPEG code strays
//           beyond GetCompressionErrorThreshold.
// Depths are metres; 0 (and any depth that is not a finite number) means no
// measurement: such pixels take the label -1 and read back as exactly 0.
struct struct_read_write_depth {
    char path[515];
    int width;
    int height;
    int* labels;
    float* refDepths;
    int* codes;
    unsigned char* codeImage;
    unsigned char* decodedImage;
    unsigned char* errorFlags;
    int* exactCodes;
    int* runLengths;
    int* runLabels;
    int nbRuns;
    float a11;
    float a22;
    float cx;
    float cy;
    float* depth;
    float* X;
    float* Y;
    int* mask;

    // What the readers fill besides `depth`. A reader that uses the depth
    // alone turns the X and Y maps off (they are then left as they are),
    // and may give a buffer of width x height values that receives each
    // pixel's depth in millimetres (truncated, 0 below 1 mm, 65535 from
    // 65.535 m) in the same pass; the record does not own it.
    bool coordinateMaps = true;
    unsigned short* millimetres = nullptr;
};

// A depth in metres as the readers' millimetres: truncated, 0 below 1 mm and
// for a value that is not a number, at most 65535. The bounds are applied
// before the conversion to int, so a decoding loop needs no call and no
// branch for it.
inline unsigned short depthMillimetres(float metres)
{
    return static_cast<unsigned short>(static_cast<int>(std::min(65535.0f, std::max(0.0f, metres * 1000.0f))));
}

void InitStruct(struct_read_write_depth& record);
// Sizes every array for a width x height frame; refuses a record that
// already holds arrays or a size.
bool Allocate(struct_read_write_depth& record, int width, int height);
bool DeAllocate(struct_read_write_depth& record);

// Writes one frame.  With `stampFirst` the files are folder + key + "-" +
// stem + extension, else folder + stem + "-" + key + extension; the key is
// `stamp` when `useStamp` is set, else `index` with `nbDigits` digits.
// verificationMode 0 re-reads the ".err" file, 1 reads the whole frame back.
bool write_compressed_data(bool stampFirst, int verificationMode, struct_read_write_depth& record,
                           const char* folder, const char* depthStem, bool saveColour, const char* colourStem,
                           const unsigned char* colourPixels, bool useStamp, int nbDigits, int index,
                           const char* stamp, const float* depthMap, float a11, float a22, float cx, float cy,
                           int debug);
// Reads the frame whose files are stemPath + the four depth extensions into
// the record's depth, X and Y maps.  Corrupt or truncated files fail.
bool load_compressed_data(struct_read_write_depth& record, const char* stemPath, int debug);
// The same reading without any output of its own.
bool load_compressed_data_Tarvel(struct_read_write_depth& record, const char* stemPath);
bool check_camera_depth_refbased(struct_read_write_depth& written, struct_read_write_depth& read, const float* X,
                                 const float* Y, const float* Z, int width, int height, float a11, float a22,
                                 float cx, float cy);

#endif
