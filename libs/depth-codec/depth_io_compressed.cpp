/*
 * Stores a depth frame as four files with one stem and reads it back: label runs (.rle), reference
 * depths and intrinsics (.ref), a grey JPEG of byte codes (.jpg) and exact codes where the JPEG
 * strays too far (.err). A measured pixel becomes a label plus a code in steps of 0.01 around that
 * label's reference. The writer fills the record's work arrays stage by stage, each stage building
 * on earlier ones; the reader takes the files in the same order and decodes last. A record must
 * pass through InitStruct and Allocate before either, and DeAllocate afterwards.
 */
#include "struct_read_write_depth.h"

#include "JpegFile.h"
#include "depth_io_console.h"
#include "depth_io_tools.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Handed to rle by the writer. The reader takes runs of any positive int length, so it does not
// depend on this number.
const int kMaxRunLength = 30000;
// Shared by the colour picture and the code image. What the code image loses at this quality is
// made up for by the records in ".err".
const int kJpegQuality = 95;
// The correction grid has 2 x 3 blocks of 256 x 256 pixels, so it covers rows 0 to 511 and columns
// 0 to 767. With 256 as block size, a position inside a block fits in one byte. Writer and reader
// both rely on these numbers, and the 12-byte header of ".err" is 2 bytes for each of the 6
// blocks.
const int kBlockRows = 2;
const int kBlockCols = 3;
const int kBlockSize = 256;

// Appends the decimal text of a non-negative or negative int.
void appendInt(std::string& out, int value)
{
    char buffer[16];
    int n = 0;
    // Negating in unsigned arithmetic also works for the lowest int, whose magnitude 2147483648
    // does not fit in an int.
    unsigned int magnitude = value < 0 ? 0u - static_cast<unsigned int>(value) : static_cast<unsigned int>(value);
    // Digits come out lowest first and are pushed in reverse afterwards: 120 is buffered as 0, 2,
    // 1. The do loop makes zero yield one digit.
    do {
        buffer[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        out.push_back('-');
    while (n)
        out.push_back(buffer[--n]);
}

bool writeWholeFile(const std::string& path, const char* mode, const void* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), mode);
    if (!file)
        return false;
    const bool ok = std::fwrite(data, 1, size, file) == size;
    // The file is closed even after a short write, and the close counts towards the result because
    // buffered data may fail to reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

// Writes one of a frame's files; a failure is reported.
bool writeFrameFile(const std::string& path, const char* mode, const void* data, size_t size)
{
    if (writeWholeFile(path, mode, data, size))
        return true;
    std::printf("write_compressed_data - failed to write '%s'\n", path.c_str());
    return false;
}

// Replaces the contents of out, so one vector can serve several files in turn. An empty file is a
// success with an empty vector; callers have to check the size themselves.
bool readWholeFile(const std::string& path, const char* mode, std::vector<char>& out)
{
    out.clear();
    FILE* file = std::fopen(path.c_str(), mode);
    if (!file)
        return false;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    std::fclose(file);
    return true;
}

// Cursor over a text file held in memory: whitespace-separated words.
struct TextCursor {
    const char* p;
    const char* end;

    void skipSpace()
    {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    }
    // Parses with a separate pointer and commits it only on success, so a failed read leaves value
    // unchanged and the cursor at the start of the word. Parsing stops at the first non-digit,
    // which stays for the next read.
    bool integer(int& value)
    {
        skipSpace();
        const char* q = p;
        bool negative = false;
        if (q < end && (*q == '-' || *q == '+')) {
            negative = *q == '-';
            ++q;
        }
        if (q >= end || *q < '0' || *q > '9')
            return false;
        long long v = 0;
        while (q < end && *q >= '0' && *q <= '9') {
            v = v * 10 + (*q - '0');
            // Checked after each digit, so v cannot overflow however long the number is. The limit
            // applies before the sign, so -2147483647 is the lowest value accepted.
            if (v > 2147483647LL)
                return false;
            ++q;
        }
        value = static_cast<int>(negative ? -v : v);
        p = q;
        return true;
    }
    // Returns false only when nothing but white space is left.
    bool word(std::string& w)
    {
        skipSpace();
        w.clear();
        while (p < end && *p != ' ' && *p != '\n' && *p != '\r' && *p != '\t')
            w.push_back(*p++);
        return !w.empty();
    }
    bool real(float& value)
    {
        std::string w;
        if (!word(w))
            return false;
        char* stop = nullptr;
        errno = 0;
        value = std::strtof(w.c_str(), &stop);
        // The whole word must be a number: "1.5x" stops at the x and is refused. Words such as
        // "nan" or "inf", and numbers too large for a float, fail the finite test. The value has
        // been overwritten by then, even on failure.
        return stop && *stop == '\0' && std::isfinite(value);
    }
};

// Code 125 gives the reference itself, 0 lies 1.25 below it and 250 lies 1.25 above. With a
// reference of 3.0, code 150 decodes to 1.5 - 1.25 + 3.0 = 3.25.
inline float decodeDepth(int code, float ref)
{
    return static_cast<float>(code) / 100.0f - 1.25f + ref;
}

// code / 100 - 1.25 for every byte code, so that decoding a pixel is one
// addition; the sum is rounded exactly as decodeDepth rounds it.
struct CodeTerms {
    float term[256];
    CodeTerms()
    {
        for (int c = 0; c < 256; ++c)
            term[c] = static_cast<float>(c) / 100.0f - 1.25f;
    }
};

// The table is built on the first call and shared by writer and reader, so both decode with
// identical rounding.
const CodeTerms& codeTerms()
{
    static const CodeTerms terms;
    return terms;
}

inline int roundHalfAway(float v)
{
    return static_cast<int>(v >= 0.0f ? v + 0.5f : v - 0.5f);
}

// Only drops the pointers and frees nothing; DeAllocate deletes the arrays before it comes here.
// The millimetre buffer is not in this list and keeps its value.
void clearArrays(struct_read_write_depth& r)
{
    r.labels = nullptr;
    r.refDepths = nullptr;
    r.codes = nullptr;
    r.codeImage = nullptr;
    r.decodedImage = nullptr;
    r.errorFlags = nullptr;
    r.exactCodes = nullptr;
    r.runLengths = nullptr;
    r.runLabels = nullptr;
    r.depth = nullptr;
    r.X = nullptr;
    r.Y = nullptr;
    r.mask = nullptr;
}

// The per-pixel passes of the reader, kept apart so that they vectorise.
//
// Depths: a pixel without label keeps 0; decoded depths are held to
// [0, 255].  The lowest and highest labels met are returned so that the
// caller can refuse a label map that names labels the frame does not have;
// until then every label is read clamped into the frame's labels.
//
// The code image is the grey ".jpg", one byte per pixel.  With a
// millimetre buffer each depth is also written there in the same pass
// (depthMillimetres).

template <bool withMillimetres>
void decodeDepths(long pixels, int nbLabels, const int* __restrict labels, const int* __restrict exactCodes,
                  const unsigned char* __restrict codeImage, const float* __restrict refs, float* __restrict depth,
                  unsigned short* __restrict millimetres, int& lowest, int& highest)
{
    const float* terms = codeTerms().term;
    // Both start at -1, the value for no label, so a map without labels returns -1 and -1 and
    // passes the caller's test.
    int lo = -1, hi = -1;
    for (long i = 0; i < pixels; ++i) {
        const int label = labels[i];
        lo = std::min(lo, label);
        hi = std::max(hi, label);
        // A code from ".err" wins over the JPEG; -1 in exactCodes means that the pixel has no
        // correction.
        const int code = exactCodes[i] >= 0 ? exactCodes[i] : codeImage[i];
        // The clamp keeps the read inside refs even for a wrong label, but it needs nbLabels >= 1:
        // with 0 the index would be -1. An unlabelled pixel reads refs[0] here, and its result is
        // dropped below.
        const float ref = refs[std::min(std::max(label, 0), nbLabels - 1)];
        const float z = std::min(255.0f, std::max(0.0f, terms[code & 0xFF] + ref));
        depth[i] = label >= 0 ? z : 0.0f;
        if (withMillimetres)
            millimetres[i] = depthMillimetres(depth[i]);
    }
    lowest = lo;
    highest = hi;
}

// X from the row with cx and a11, Y from the column with cy and a22; a pixel
// without label keeps 0 (its bits are masked so that the loop has no branch).
void projectRow(int width, float rowOffset, float cy, float a11, float a22, const int* __restrict labels,
                const float* __restrict depth, float* __restrict X, float* __restrict Y)
{
    for (int col = 0; col < width; ++col) {
        // For example, with rowOffset 40, depth 2 and a11 400, X is 40 * 2 / 400 = 0.2.
        const float x = rowOffset * depth[col] / a11;
        const float y = (static_cast<float>(col) - cy) * depth[col] / a22;
        // Clearing all bits gives exactly +0.0, even where the division produced NaN because a11
        // or a22 is 0. Multiplying by zero would keep the NaN.
        const uint32_t keep = labels[col] >= 0 ? 0xFFFFFFFFu : 0u;
        uint32_t xBits, yBits;
        // The bits are moved with memcpy because reading a float through an integer pointer would
        // break the aliasing rules.
        std::memcpy(&xBits, &x, sizeof x);
        std::memcpy(&yBits, &y, sizeof y);
        xBits &= keep;
        yBits &= keep;
        std::memcpy(X + col, &xBits, sizeof xBits);
        std::memcpy(Y + col, &yBits, sizeof yBits);
    }
}

// Shared reader: `quiet` is the silent calibration-tool form.
class FrameReader
{
public:
    // A null path becomes an empty stem. The quiet form forces debug to 0, which also switches off
    // the traces and the wait at the end of run.
    FrameReader(struct_read_write_depth& record, const char* stemPath, int debug, bool quiet)
        : r(record), stem(stemPath ? stemPath : ""), debug(quiet ? 0 : debug), quiet(quiet)
    {
    }

    // Wraps read so that each failure leaves zeroed maps instead of a half-decoded frame or the
    // previous one. A record without a depth array has nothing to clear.
    bool run()
    {
        const bool ok = read();
        if (!ok && r.depth)
            clearMaps();
        if (debug == 1)
            depth_io_WaitForEnter();
        return ok;
    }

private:
    struct_read_write_depth& r;
    std::string stem;
    int debug;
    bool quiet;

    void say(const char* text)
    {
        if (!quiet)
            std::printf("%s\n", text);
    }
    // The format must contain exactly one %s, which takes the path.
    void sayPath(const char* format, const std::string& path)
    {
        if (!quiet)
            std::printf(format, path.c_str());
    }
    void trace(int step, const std::string& text)
    {
        if (debug == 1)
            std::printf("DEBUG - load_compressed_data  - %d '%s'\n", step, text.c_str());
    }
    // Follows the same switches as the decoding: X and Y are touched only with coordinateMaps set,
    // and the millimetre buffer only when there is one. Width and height must match the allocated
    // arrays.
    void clearMaps()
    {
        const long pixels = static_cast<long>(r.width) * r.height;
        std::fill(r.depth, r.depth + pixels, 0.0f);
        if (r.coordinateMaps) {
            std::fill(r.X, r.X + pixels, 0.0f);
            std::fill(r.Y, r.Y + pixels, 0.0f);
        }
        if (r.millimetres)
            std::fill(r.millimetres, r.millimetres + pixels, static_cast<unsigned short>(0));
    }
    bool fail(const char* text)
    {
        say(text);
        return false;
    }

    // Reads the four files in a fixed order, because the later ones are checked against the size
    // and label count already known, and decodes only once all of them are accepted. Work arrays
    // may be partly overwritten when it fails.
    bool read()
    {
        // Allocate provides either all arrays or none, so testing labels stands for the rest.
        if (!r.labels || r.width <= 0 || r.height <= 0)
            return fail(" - ERROR - load_compressed_data - record not allocated");
        const int width = r.width, height = r.height;
        const long pixels = static_cast<long>(width) * height;
        // The maps are written whole on success and cleared on failure (run).
        std::fill(r.exactCodes, r.exactCodes + pixels, -1);
        if (!quiet) {
            // Only the form that prints records the path; a longer stem is cut to fit.
            std::snprintf(r.path, sizeof r.path, "%s", stem.c_str());
            std::printf("reading compressed data '%s'\n", stem.c_str());
        }

        // Label map.
        std::vector<char> text;
        std::string path = stem + ".rle";
        trace(1, path);
        if (!readWholeFile(path, "r", text)) {
            sayPath(" - WARNING - load_compressed_data - failed to open '%s'\n", path);
            return false;
        }
        TextCursor cursor{text.data(), text.data() + text.size()};
        int nbRuns = 0;
        // White space is skipped first so that a blank file gets its own message instead of that
        // for a malformed number.
        cursor.skipSpace();
        if (cursor.p >= cursor.end)
            return corrupt(path, "run count (file is empty)");
        if (!cursor.integer(nbRuns))
            return corrupt(path, "run count");
        if (nbRuns < 0)
            return corrupt(path, "run count");
        long filled = 0;
        // Each run is a length and a label. A count in the file that is too large does no harm by
        // itself, since the loop ends at the first missing number.
        for (int i = 0; i < nbRuns; ++i) {
            int length = 0, label = 0;
            if (!cursor.integer(length) || !cursor.integer(label))
                return corrupt(path, "runs (file ends before its last run)");
            if (length > 0) {
                // Runs are cut at the end of the map: with 10 pixels, 8 of them filled, a run of 5
                // writes only 2. Later runs are still parsed but write nothing.
                const long n = std::min<long>(length, pixels - filled);
                std::fill_n(r.labels + filled, n, label);
                filled += n;
            }
        }
        std::fill(r.labels + filled, r.labels + pixels, -1); // pixels no run covers
        r.nbRuns = nbRuns;

        // Reference depths and intrinsics.
        path = stem + ".ref";
        trace(2, path);
        if (!readWholeFile(path, "r", text)) {
            sayPath(" - WARNING - load_compressed_data - failed to open '%s'\n", path);
            return false;
        }
        // The vector was refilled, so the old pointers are no longer valid.
        cursor = TextCursor{text.data(), text.data() + text.size()};
        std::string word;
        int nbLabels = 0;
        if (!cursor.word(word) || word != "nblabels" || !cursor.integer(nbLabels))
            return wrongWord("nblabels");
        // A frame without labels is valid and loads as all zeros. It returns before the intrinsics
        // are parsed, so a11, a22, cx and cy keep their earlier values, and ".jpg" and ".err" are
        // not opened.
        if (nbLabels <= 0) {
            say(" - INFO - load_compressed_data - No loaded Labels");
            std::fill(r.labels, r.labels + pixels, -1);
            clearMaps();
            return true;
        }
        // refDepths has one entry per pixel, so a larger count would write past its end.
        if (nbLabels > pixels)
            return corrupt(path, "label count");
        // Resets the entries in use and, where there is room, one beyond them; the cap keeps this
        // inside the array when every pixel has its own label.
        std::fill(r.refDepths, r.refDepths + std::min<long>(pixels, nbLabels + 1L), -1.0f);
        // The names must appear in exactly this order, as the writer prints them. Values go
        // straight into the record, so a bad word leaves those before it already replaced.
        const char* names[4] = {"a11", "a22", "cx", "cy"};
        float* values[4] = {&r.a11, &r.a22, &r.cx, &r.cy};
        for (int i = 0; i < 4; ++i) {
            if (!cursor.word(word) || word != names[i] || !cursor.real(*values[i]))
                return wrongWord(names[i]);
        }
        for (int i = 0; i < nbLabels; ++i) {
            if (!cursor.real(r.refDepths[i]))
                return corrupt(path, "reference depths (file ends before its last label)");
        }

        // Code image.
        path = stem + ".jpg";
        trace(3, path);
        int jpegWidth = 0, jpegHeight = 0;
        // The buffer was allocated with 3 bytes per pixel, and that capacity is passed as the
        // bound. An image of another size is refused, since its pixels would not line up with the
        // labels.
        if (!JpegFile::JpegFileToGrey_bounded(r.codeImage, static_cast<size_t>(pixels) * 3, path.c_str(),
                                              jpegWidth, jpegHeight, quiet) ||
            jpegWidth != width || jpegHeight != height) {
            say(" - ERROR - load_compressed_data - loading JpegFileToRGB failed !!!");
            return false;
        }

        // Corrections.
        path = stem + ".err";
        trace(4, path);
        if (!readWholeFile(path, "rb", text)) {
            sayPath(" - ERROR - load_compressed_data - failed to load '%s'\n", path);
            return false;
        }
        // Read as unsigned, since a plain char may be signed and would turn bytes above 127 into
        // negative counts and positions.
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
        const size_t size = text.size();
        // The header holds six two-byte counts, so the records start at byte 12.
        if (size < 12)
            return corrupt(path, "header (file shorter than 12 bytes)");
        size_t offset = 12;
        for (int block = 0; block < kBlockRows * kBlockCols; ++block) {
            // High byte first: 1 and 44 give 1 * 256 + 44 = 300 records.
            const int count = bytes[2 * block] * 256 + bytes[2 * block + 1];
            // Checking the whole block at once lets the loop below read its three bytes per record
            // without further tests.
            if (offset + 3 * static_cast<size_t>(count) > size)
                return corrupt(path, "records (file ends before its last record)");
            const int blockRow = block / kBlockCols, blockCol = block % kBlockCols;
            for (int k = 0; k < count; ++k, offset += 3) {
                // A record is row in block, column in block, code. In block 4, which is grid row 1
                // and column 1, the bytes 10, 20, 130 set pixel (266, 276) to code 130.
                const int row = blockRow * kBlockSize + bytes[offset];
                const int col = blockCol * kBlockSize + bytes[offset + 1];
                // Blocks can reach beyond a small frame, so a position outside it is skipped
                // instead of being written into another row or past the array.
                if (row < height && col < width)
                    r.exactCodes[static_cast<long>(row) * width + col] = bytes[offset + 2];
            }
        }

        // Decoding.
        trace(5, stem);
        int lowest = -1, highest = -1;
        if (r.millimetres)
            decodeDepths<true>(pixels, nbLabels, r.labels, r.exactCodes, r.codeImage, r.refDepths, r.depth,
                               r.millimetres, lowest, highest);
        else
            decodeDepths<false>(pixels, nbLabels, r.labels, r.exactCodes, r.codeImage, r.refDepths, r.depth,
                                nullptr, lowest, highest);
        // The labels can be judged only after the pass, which read wrong ones clamped. The depths
        // written so far are then zeroed by run.
        if (lowest < -1 || highest >= nbLabels) {
            say(" - ERROR - load_compressed_data - label wrong");
            return false;
        }
        // With coordinateMaps off the loop does not run, and X and Y are left as they were.
        for (int row = 0; row < height && r.coordinateMaps; ++row) {
            const long base = static_cast<long>(row) * width;
            projectRow(width, static_cast<float>(row) - r.cx, r.cy, r.a11, r.a22, r.labels + base, r.depth + base,
                       r.X + base, r.Y + base);
        }
        trace(6, stem);
        return true;
    }

    // Returns false so that a caller can report and leave in one statement.
    bool corrupt(const std::string& path, const char* what)
    {
        if (!quiet)
            std::printf(" - ERROR - load_compressed_data - '%s' is corrupt or truncated: %s\n", path.c_str(), what);
        return false;
    }

    bool wrongWord(const char* name)
    {
        if (!quiet) {
            std::printf(" - ERROR - load_compressed_data - loading %s\n", name);
            // Unlike the other read errors, this one waits for Enter even when debug is off,
            // though not in the quiet form.
            depth_io_WaitForEnter();
        }
        return false;
    }
};

} // namespace

// Gives a new record the empty state that Allocate demands. It must not be used on a record that
// still owns arrays, because their pointers would be lost.
void InitStruct(struct_read_write_depth& record)
{
    std::memset(record.path, 0, sizeof record.path);
    record.width = 0;
    record.height = 0;
    clearArrays(record);
    record.nbRuns = 0;
    record.a11 = record.a22 = record.cx = record.cy = 0.0f;
}

// Accepts only an empty record, so that live arrays are not overwritten and leaked. On success the
// arrays are all zeroed and the size is set last; on failure the record is empty or unchanged.
bool Allocate(struct_read_write_depth& record, int width, int height)
{
    const char* refusal = nullptr;
    if (record.labels)
        refusal = "ERROR Allocate 1";
    else if (record.refDepths)
        refusal = "ERROR Allocate 2";
    else if (record.codes)
        refusal = "ERROR Allocate 3";
    else if (record.width != 0)
        refusal = "ERROR Allocate 4";
    else if (record.height != 0)
        refusal = "ERROR Allocate 5";
    if (refusal) {
        std::printf("%s\n", refusal);
        depth_io_WaitForEnter();
        return false;
    }
    // Refused without a message, and the record stays empty.
    if (width <= 0 || height <= 0)
        return false;
    // Multiplied as size_t, because the product of two ints could overflow.
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The nothrow form returns null instead of throwing, so all the allocations are tried and then
    // checked together.
    record.labels = new (std::nothrow) int[n]();
    record.refDepths = new (std::nothrow) float[n]();
    record.codes = new (std::nothrow) int[n]();
    // Three bytes per pixel, because the writer stores RGB triples here and the JPEG is decoded to
    // RGB in decodedImage.
    record.codeImage = new (std::nothrow) unsigned char[3 * n]();
    record.decodedImage = new (std::nothrow) unsigned char[3 * n]();
    record.errorFlags = new (std::nothrow) unsigned char[n]();
    record.exactCodes = new (std::nothrow) int[n]();
    record.runLengths = new (std::nothrow) int[n]();
    record.runLabels = new (std::nothrow) int[n]();
    record.depth = new (std::nothrow) float[n]();
    record.X = new (std::nothrow) float[n]();
    record.Y = new (std::nothrow) float[n]();
    record.mask = new (std::nothrow) int[n]();
    if (!record.labels || !record.refDepths || !record.codes || !record.codeImage || !record.decodedImage ||
        !record.errorFlags || !record.exactCodes || !record.runLengths || !record.runLabels || !record.depth ||
        !record.X || !record.Y || !record.mask) {
        std::printf("ERROR Allocate - no memory for a %d x %d frame\n", width, height);
        // Deleting a null pointer does nothing, so this also works when only some of the arrays
        // were obtained.
        DeAllocate(record);
        return false;
    }
    record.width = width;
    record.height = height;
    record.nbRuns = 0;
    return true;
}

// Can be called twice, since InitStruct leaves null pointers behind. The millimetre buffer is not
// released here.
bool DeAllocate(struct_read_write_depth& record)
{
    delete[] record.labels;
    delete[] record.refDepths;
    delete[] record.codes;
    delete[] record.codeImage;
    delete[] record.decodedImage;
    delete[] record.errorFlags;
    delete[] record.exactCodes;
    delete[] record.runLengths;
    delete[] record.runLabels;
    delete[] record.depth;
    delete[] record.X;
    delete[] record.Y;
    delete[] record.mask;
    InitStruct(record);
    return true;
}

// Encodes one frame and writes its files, stopping at the first error; files already written then
// stay on disk. The record supplies the size, the mask and the work space, and keeps labels, codes
// and reference depths afterwards. The colour stem must differ from the depth stem when colour is
// saved, since both pictures end in ".jpg".
bool write_compressed_data(bool stampFirst, int verificationMode, struct_read_write_depth& record,
                           const char* folder, const char* depthStem, bool saveColour, const char* colourStem,
                           const unsigned char* colourPixels, bool useStamp, int nbDigits, int index,
                           const char* stamp, const float* depthMap, float a11, float a22, float cx, float cy,
                           int debug)
{
    auto trace = [debug](const char* step) {
        if (debug == 1)
            std::printf(" - DEBUG - write_compressed_data - %s\n", step);
    };
    trace("init");
    const char* folderText = folder ? folder : "";
    const char* stampText = stamp ? stamp : "";
    if (saveColour)
        std::printf("saving '%s/%s|%s' index %d, timestamp %s\n", folderText, depthStem ? depthStem : "",
                    colourStem ? colourStem : "", index, stampText);
    else
        std::printf("saving '%s/%s' index %d timestamp %s\n", folderText, depthStem ? depthStem : "", index,
                    stampText);
    if (!record.labels || record.width <= 0 || record.height <= 0 || !depthMap) {
        std::printf("ERROR write_compressed_data - record not allocated or no depth given\n");
        return false;
    }
    const int width = record.width, height = record.height;
    const long pixels = static_cast<long>(width) * height;

    // One key goes into both stems, which ties the colour picture to its depth files.
    const std::string key = depth_io_FrameKey(useStamp, stampText, nbDigits, index);

    // Colour first.
    if (saveColour) {
        trace("colour");
        const std::string path = depth_io_FrameStem(stampFirst, folder, colourStem, key) + ".jpg";
        // The colour picture has no size of its own: colourPixels must match the width and height
        // of the record.
        if (!colourPixels || !JpegFile::RGBToJpegFile(path.c_str(), colourPixels, width, height, true, kJpegQuality)) {
            std::printf("write_compressed_data - liblinjpeg - failed to save encode jpeg '%s' %d x %d\n", path.c_str(),
                        width, height);
            return false;
        }
        std::printf("saving done\n");
    }
    const std::string stem = depth_io_FrameStem(stampFirst, folder, depthStem, key);

    // Labelling in raster order: the first label whose reference lies within
    // 1.25 m, else a new label.
    trace("labelling");
    int* labels = record.labels;
    int* codes = record.codes;
    float* refs = record.refDepths;
    // There can be at most one label per pixel, so an array of this length cannot run out.
    std::fill(refs, refs + pixels, -1.0f);
    std::memset(record.errorFlags, 0, static_cast<size_t>(pixels));
    int nbLabels = 0;
    const float* terms = codeTerms().term;
    for (long i = 0; i < pixels; ++i) {
        // A negative mask value excludes the pixel. Code 0 is a filler, as the reader ignores the
        // code of an unlabelled pixel.
        if (record.mask[i] < 0) {
            labels[i] = -1;
            codes[i] = 0;
            continue;
        }
        const float z = depthMap[i];
        // No measurement (0, or a value that is not a finite number) takes no
        // label, so that it reads back as exactly 0 instead of a few
        // millimetres of JPEG noise around a reference depth.
        if (z == 0.0f || !std::isfinite(z)) {
            labels[i] = -1;
            codes[i] = 0;
            continue;
        }
        int label = -1;
        // Takes the first match, not the nearest. With references 2.0 and 4.0, a depth of 3.1 goes
        // to the first label, 1.1 away, although 4.0 is closer. Its code is (3.1 - 2.0 + 1.25) *
        // 100 = 235.
        for (int j = 0; j < nbLabels; ++j) {
            if (std::fabs(z - refs[j]) <= 1.25f) {
                label = j;
                break;
            }
        }
        if (label < 0) {
            label = nbLabels++;
            refs[label] = z;
            labels[i] = label;
            // The pixel that opens a label is its own reference, and 125 / 100 - 1.25 is exactly
            // 0.
            codes[i] = 125;
            continue;
        }
        // A distance of at most 1.25 either way gives codes from 0 to 250, so the result fits in a
        // byte; the test below guards that.
        const int code = roundHalfAway((z - refs[label] + 1.25f) * 100.0f);
        if (code < 0 || code > 255) {
            std::printf("error encode\n");
            depth_io_WaitForEnter();
            return false;
        }
        const float estimate = code <= 255 ? terms[code] + refs[label] : decodeDepth(code, refs[label]);
        // Rounding to steps of 0.01 can be off by half a step, 0.005; the limit adds a margin of
        // 0.000001 for float error.
        if (std::fabs(estimate - z) > 0.005001f) {
            std::printf("ERROR dpth map saving - at %ld %ld Z %f bestreflabel %d Z %f -- encode %d estZ %f => error %f\n",
                        i / width, i % width, z, label, refs[label], code, estimate, std::fabs(estimate - z));
            depth_io_WaitForEnter();
            return false;
        }
        labels[i] = label;
        codes[i] = code;
    }

    // Runs of the label map.
    trace("rle");
    rle(width, height, labels, record.runLengths, record.runLabels, record.nbRuns, kMaxRunLength, 0);
    {
        std::string out;
        // Only an estimate to save reallocations; the string still grows when the lines are
        // longer.
        out.reserve(static_cast<size_t>(record.nbRuns) * 12 + 16);
        if (record.nbRuns > 0) {
            appendInt(out, record.nbRuns);
            out.push_back('\n');
        }
        for (int k = 0; k < record.nbRuns; ++k) {
            appendInt(out, record.runLengths[k]);
            out.push_back(' ');
            appendInt(out, record.runLabels[k]);
            out.push_back('\n');
        }
        // The extra newline does not matter to the reader, which stops after the announced number
        // of runs.
        out.push_back('\n');
        const std::string path = stem + ".rle";
        if (!writeFrameFile(path, "w", out.data(), out.size()))
            return false;
    }

    // Reference depths and intrinsics.
    trace("ref");
    {
        std::string out;
        char line[256];
        // The names and their order are what the reader checks word by word. Values are kept to
        // six decimals, so a reference read back can differ slightly from the one used here.
        std::snprintf(line, sizeof line, "nblabels %d a11 %f a22 %f cx %f cy %f\n", nbLabels, a11, a22, cx, cy);
        out += line;
        for (int j = 0; j < nbLabels; ++j) {
            std::snprintf(line, sizeof line, "%f\n", refs[j]);
            out += line;
        }
        const std::string path = stem + ".ref";
        if (!writeFrameFile(path, "w", out.data(), out.size()))
            return false;
    }

    // Code image: written grey, then decoded again to find the pixels whose
    // JPEG code strays too far.
    trace("jpeg");
    std::vector<unsigned char> grey(static_cast<size_t>(pixels));
    unsigned char greyOf[256];
    // Worked out once for each of the 256 codes and then looked up per pixel.
    for (int v = 0; v < 256; ++v)
        greyOf[v] = depth_io_GreyOfEqualChannels(static_cast<unsigned char>(v));
    unsigned char* codeImage = record.codeImage;
    for (long i = 0; i < pixels; ++i) {
        const unsigned char c = static_cast<unsigned char>(codes[i] & 0xFF);
        // The writer leaves RGB triples in codeImage, while the reader leaves one grey byte per
        // pixel in the same array.
        codeImage[3 * i] = codeImage[3 * i + 1] = codeImage[3 * i + 2] = c;
        grey[static_cast<size_t>(i)] = greyOf[c];
    }
    {
        const std::string path = stem + ".jpg";
        // The JPEG is made in memory, and the same bytes are both written and decoded, so the test
        // below sees what a reader will get from the file.
        std::vector<unsigned char> jpeg;
        if (!JpegFile::GreyToJpegMemory(grey.data(), width, height, kJpegQuality, jpeg) ||
            !writeWholeFile(path, "wb", jpeg.data(), jpeg.size())) {
            std::printf("write_compressed_data - liblinjpeg - failed to save encode jpeg '%s' %d x %d\n", path.c_str(),
                        width, height);
            return false;
        }
        int w = 0, h = 0;
        if (!JpegFile::JpegMemoryToRGB(jpeg.data(), jpeg.size(), record.decodedImage, static_cast<size_t>(pixels) * 3,
                                       w, h) ||
            w != width || h != height) {
            std::printf("ERROR - ORVEK_ReadJpgImage - JpegFileToRGB failed !!!\n");
            depth_io_WaitForEnter();
            return false;
        }
    }

    // Corrections, counted per 256 x 256 block; each block's records are
    // gathered in raster order, which is row by row within the block.
    trace("errors");
    int blockCounts[kBlockRows * kBlockCols] = {0, 0, 0, 0, 0, 0};
    std::vector<long> blockPixels[kBlockRows * kBlockCols];
    // Counts all strays, including those outside the block grid, to be compared with the block
    // totals later.
    long flagged = 0;
    // The thresholds of GetCompressionErrorThreshold by whole metres, so that
    // the test runs without branches on the common path.
    const float thresholds[5] = {GetCompressionErrorThreshold(0.0f), GetCompressionErrorThreshold(1.0f),
                                 GetCompressionErrorThreshold(2.0f), GetCompressionErrorThreshold(3.0f),
                                 GetCompressionErrorThreshold(4.0f)};
    // Gives unlabelled pixels a usable reference, so that the loop can compute for them too; the
    // result is dropped by the label test.
    const float noReference = nbLabels > 0 ? refs[0] : 0.0f;
    for (int row = 0; row < height; ++row) {
        const long base = static_cast<long>(row) * width;
        for (int col = 0; col < width; ++col) {
            const long i = base + col;
            const int label = labels[i];
            const float ref = label >= 0 ? refs[label] : noReference;
            // The comparison is with the rounded code, not with the measured depth, because the
            // rounded code is what a correction restores.
            const float exact = terms[codes[i] & 0xFF] + ref;
            float fromJpeg = terms[record.decodedImage[3 * i]] + ref;
            // Held to the range the reader uses, so that the difference matches what a load would
            // produce.
            fromJpeg = std::min(255.0f, std::max(0.0f, fromJpeg));
            // Counts the metre marks reached: 2.4 passes 1 and 2, so band is 2, and anything from
            // 4 up uses band 4. This equals the threshold function only as long as that function
            // is constant within each whole metre and beyond 4.
            const int band = (exact >= 1.0f) + (exact >= 2.0f) + (exact >= 3.0f) + (exact >= 4.0f);
            const bool stray = std::fabs(exact - fromJpeg) > thresholds[band];
            // The single & evaluates both sides and so avoids a second branch.
            if (stray & (label >= 0)) {
                record.errorFlags[i] = 1;
                ++flagged;
                // Row and column pick the block: row 300, column 520 gives 1 * 3 + 2 = 5. A stray
                // outside the grid gets no record and is only counted in flagged.
                if (row < kBlockRows * kBlockSize && col < kBlockCols * kBlockSize) {
                    const int block = (row / kBlockSize) * kBlockCols + col / kBlockSize;
                    ++blockCounts[block];
                    blockPixels[block].push_back(i);
                }
            }
        }
    }
    long sum = 0;
    for (int b = 0; b < kBlockRows * kBlockCols; ++b)
        sum += blockCounts[b];
    // The totals differ when a stray lies beyond row 511 or column 767, where it cannot be
    // recorded. The write then fails, so a larger frame passes only if it has no strays there.
    if (sum != flagged) {
        std::printf("ERROR errors v2 check_NbErrors %ld vs %ld\n", sum, flagged);
        depth_io_WaitForEnter();
        return false;
    }
    trace("err file");
    std::vector<unsigned char> err;
    err.reserve(12 + 3 * static_cast<size_t>(flagged));
    for (int b = 0; b < kBlockRows * kBlockCols; ++b) {
        // Two bytes hold at most 65535, while a full block has 65536 pixels, so a block in which
        // every pixel strays cannot be stored.
        if (blockCounts[b] > 65535) {
            std::printf("error error modulo\n");
            depth_io_WaitForEnter();
            return false;
        }
        int high = 0, low = 0;
        // The reader rebuilds the count as high * 256 + low, so 300 has to end up as 1 and 44.
        __Modulo(256, blockCounts[b], high, low);
        err.push_back(static_cast<unsigned char>(high));
        err.push_back(static_cast<unsigned char>(low));
    }
    // The records follow after all six counts, in the same block order, because the reader finds
    // each block only by adding up the counts before it.
    for (int b = 0; b < kBlockRows * kBlockCols; ++b) {
        const int rowBegin = (b / kBlockCols) * kBlockSize, colBegin = (b % kBlockCols) * kBlockSize;
        for (const long i : blockPixels[b]) {
            if (codes[i] > 255) {
                std::printf("error errro 3\n");
                depth_io_WaitForEnter();
                return false;
            }
            // Taking off the block's origin leaves 0 to 255: in block 5, row 300 becomes 44 and
            // column 520 becomes 8.
            err.push_back(static_cast<unsigned char>(i / width - rowBegin));
            err.push_back(static_cast<unsigned char>(i % width - colBegin));
            err.push_back(static_cast<unsigned char>(codes[i]));
        }
    }
    const std::string errPath = stem + ".err";
    if (!writeFrameFile(errPath, "wb", err.data(), err.size()))
        return false;

    // Verification.
    if (verificationMode == 0) {
        trace("verification err");
        std::vector<char> back;
        if (!readWholeFile(errPath, "rb", back) || back.size() < 12) {
            std::printf("error error nb errors\n");
            depth_io_WaitForEnter();
            return false;
        }
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(back.data());
        size_t offset = 12;
        for (int b = 0; b < kBlockRows * kBlockCols; ++b) {
            const int count = bytes[2 * b] * 256 + bytes[2 * b + 1];
            // A wrong count fails the write at once, since it would shift all later records.
            if (count != blockCounts[b]) {
                std::printf("error error nb errors\n");
                depth_io_WaitForEnter();
                return false;
            }
        }
        for (int b = 0; b < kBlockRows * kBlockCols; ++b) {
            for (int k = 0; k < blockCounts[b] && offset + 3 <= back.size(); ++k, offset += 3) {
                const int rowIn = bytes[offset], colIn = bytes[offset + 1];
                const int row = (b / kBlockCols) * kBlockSize + rowIn, col = (b % kBlockCols) * kBlockSize + colIn;
                // A record that differs is reported and waited on, but the write still returns
                // true. The bounds come first, so codes is not read outside the frame.
                if (row >= height || col >= width || codes[static_cast<long>(row) * width + col] != bytes[offset + 2]) {
                    std::printf("ERRRRRRRROR %d %d, %d %d\n", b / kBlockCols, b % kBlockCols, rowIn, colIn);
                    depth_io_WaitForEnter();
                }
            }
        }
    } else if (verificationMode == 1) {
        std::printf(" --- VERIFICATION of DEPTH CONTENT ---\n");
        // A separate record is needed because labels, codes and references in the caller's record
        // are what the loaded depths are compared with. It owns its arrays, so each exit after
        // Allocate has to release it.
        struct_read_write_depth check;
        InitStruct(check);
        if (!Allocate(check, width, height)) {
            std::printf("ERROR VERIFICATION - init - 'read_compressed' init failed\n");
            depth_io_WaitForEnter();
            return false;
        }
        if (!load_compressed_data(check, stem.c_str(), debug)) {
            std::printf("ERROR VERIFICATION apply - read_compressed failed\n");
            depth_io_WaitForEnter();
            DeAllocate(check);
            return false;
        }
        for (long i = 0; i < pixels; ++i) {
            const int label = labels[i];
            if (label < -1 || label >= nbLabels) {
                std::printf("error encode3\n");
                depth_io_WaitForEnter();
                DeAllocate(check);
                return false;
            }
            // A pixel without label reads back as no depth.
            const float expected = label == -1 ? 0.0f : static_cast<float>(codes[i]) / 100.0f - 1.25f + refs[label];
            // Loaded depths may differ from the exact code by the tolerated JPEG error; the extra
            // 0.001 leaves room for references rounded to six decimals. Larger deviations are
            // reported but do not fail the write.
            const float threshold = GetCompressionErrorThreshold(expected);
            const float deviation = std::fabs(check.depth[i] - expected);
            if (deviation > threshold + 0.001f) {
                std::printf("VERIFICATION - large dev : at %ld %ld: loaded %f vs gtZ %f ThresholdError %f vs %f\n",
                            i / width, i % width, check.depth[i], expected, deviation, threshold);
                depth_io_WaitForEnter();
            }
        }
        DeAllocate(check);
    }
    trace("done");
    return true;
}

// Prints its errors and, with debug 1, traces each step and waits for Enter at the end. On failure
// the result is false and the maps are zero.
bool load_compressed_data(struct_read_write_depth& record, const char* stemPath, int debug)
{
    return FrameReader(record, stemPath, debug, false).run();
}

// Decodes exactly as load_compressed_data does, but prints nothing itself, does not wait and
// leaves record.path unchanged, so the return value is the caller's only sign of failure.
bool load_compressed_data_Tarvel(struct_read_write_depth& record, const char* stemPath)
{
    return FrameReader(record, stemPath, 0, true).run();
}

// Compares a reloaded frame with the original maps and stops at the first pixel out of tolerance.
// Only the mask is used from the written record, besides its size. X, Y and Z must each hold width
// * height values.
bool check_camera_depth_refbased(struct_read_write_depth& written, struct_read_write_depth& read, const float* X,
                                 const float* Y, const float* Z, int width, int height, float a11, float a22,
                                 float cx, float cy)
{
    // The sizes must agree exactly before any pixel is indexed. The intrinsics get a tolerance of
    // 0.01, as they have been through decimal text.
    if (written.width != read.width || written.height != read.height || read.width != width ||
        read.height != height || std::fabs(read.a11 - a11) > 0.01f || std::fabs(read.a22 - a22) > 0.01f ||
        std::fabs(read.cx - cx) > 0.01f || std::fabs(read.cy - cy) > 0.01f) {
        std::printf("error reading\n");
        depth_io_WaitForEnter();
        return false;
    }
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            const long i = static_cast<long>(row) * width + col;
            // Masked pixels were stored without a label and read back as 0, so comparing them with
            // Z would report false errors. Without a mask all pixels are compared.
            if (written.mask && written.mask[i] < 0)
                continue;
            const float d = read.depth[i];
            if (std::fabs(d - Z[i]) > 0.2f) {
                std::printf("error reconstructewde depth at %ld %f vs %f\n", i, d, Z[i]);
                return false;
            }
            // X and Y are recomputed from the loaded depth with the projection the reader uses, so
            // the check also works when the record was loaded without coordinate maps.
            if (std::fabs((static_cast<float>(row) - cx) * d / a11 - X[i]) > 0.1f) {
                std::printf("error reconstructewde X\n");
                return false;
            }
            if (std::fabs((static_cast<float>(col) - cy) * d / a22 - Y[i]) > 0.1f) {
                std::printf("error reconstructewde Y\n");
                return false;
            }
        }
    }
    return true;
}
