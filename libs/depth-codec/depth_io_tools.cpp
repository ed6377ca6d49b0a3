/*
 * Run-length codes label maps, picks the decoding tolerance for a depth, converts integers to and
 * from text, builds frame names and writes a PPM picture. In normal use rle scans the map itself;
 * with debug at 1 it advances through _rle one pixel at a time and yields the same runs. Number
 * text is produced by __TransfromIntsChars, which both __GetStringFromInt forms and
 * depth_io_FrameKey reach, and depth_io_FrameStem joins such a key to a folder and a stem.
 */
#include "depth_io_tools.h"

#include "depth_io_console.h"

#include <cmath>
#include <cstdio>
#include <cstring>

bool _rle(int width, int height, const int* labels, int& row, int& col, int& length, int value,
          int maxRunLength, int debug)
{
    int nextRow = row, nextCol = col + 1;
    if (nextCol >= width) {
        nextCol = 0;
        ++nextRow;
    }
    // The bounds are tested before the label is read: after the last pixel nextRow equals height,
    // and the read would leave the map.
    if (nextRow >= height || length >= maxRunLength)
        return false;
    if (labels[static_cast<long>(nextRow) * width + nextCol] != value)
        return false;
    // The position moves only on success, so a false return leaves (row, col) on the run's last
    // pixel, from which rle steps to the next run.
    row = nextRow;
    col = nextCol;
    ++length;
    if (debug == 1)
        std::printf(" OK %d %d Nb %d\n", row, col, length);
    return true;
}

void rle(int width, int height, const int* labels, int* runLengths, int* runValues, int& nbRuns,
         int maxRunLength, int debug)
{
    nbRuns = 0;
    if (height <= 0 || width <= 0)
        return;
    if (maxRunLength < 1)
        maxRunLength = 1;
    if (debug == 1) {
        int row = 0, col = 0;
        while (row < height) {
            std::printf("_rle %d %d\n", row, col);
            depth_io_WaitForEnter();
            const int value = labels[static_cast<long>(row) * width + col];
            int length = 1;
            while (_rle(width, height, labels, row, col, length, value, maxRunLength, debug)) {
            }
            std::printf("RLE nb %d for value %d\n", length, value);
            runLengths[nbRuns] = length;
            runValues[nbRuns] = value;
            ++nbRuns;
            if (++col >= width) {
                col = 0;
                ++row;
            }
        }
        return;
    }
    // Raster order continues across rows, so the map is one flat scan.
    const long total = static_cast<long>(width) * height;
    long i = 0;
    int n = 0;
    while (i < total) {
        const int value = labels[i];
        long end = i + 1;
        // The end is capped at the map's end: with 12 pixels, i at 5 and a limit of 100, the scan
        // stops at 12.
        const long limit = (total - i < maxRunLength) ? total : i + maxRunLength;
        while (end < limit && labels[end] == value)
            ++end;
        runLengths[n] = static_cast<int>(end - i);
        runValues[n] = value;
        ++n;
        i = end;
    }
    nbRuns = n;
}

int _Power(int base, int exponent)
{
    const double p = std::pow(static_cast<double>(base), static_cast<double>(exponent));
    // The cast truncates toward zero, so 0.5 is added in the direction of the sign first; -8
    // becomes -8.5 and then -8.
    return static_cast<int>(p >= 0 ? p + 0.5 : p - 0.5);
}

float GetCompressionErrorThreshold(float depth)
{
    // A NaN fails every comparison below and would also end at 0.05; the separate test adds the
    // message.
    if (std::isnan(depth)) {
        std::printf("ERROR GetCompressionErrorThreshold\n");
        depth_io_WaitForEnter();
        return 0.05f;
    }
    // Each bound belongs to the next band, so exactly 1.0 gives 0.02, and negative depths fall in
    // this first band.
    if (depth < 1.0f)
        return 0.01f;
    if (depth < 2.0f)
        return 0.02f;
    if (depth < 3.0f)
        return 0.03f;
    if (depth < 4.0f)
        return 0.04f;
    return 0.05f;
}

void __mebo_itoa(int digit, char* out)
{
    if (digit < 0 || digit > 9 || !out)
        return;
    out[0] = static_cast<char>('0' + digit);
    out[1] = '\0';
}

float __GetAbsf(float value)
{
    return value < 0 ? -value : value;
}

void __Modulo(int divisor, int value, int& quotient, int& remainder)
{
    // A zero divisor gives quotient 0 and the whole value as remainder, which still satisfies
    // value = divisor * quotient + remainder.
    if (divisor == 0) {
        quotient = 0;
        remainder = value;
        return;
    }
    const float q = static_cast<float>(value) / static_cast<float>(divisor);
    quotient = static_cast<int>(q);
    remainder = value - divisor * quotient;
}

int __Modulo(int divisor, int value, int& quotient)
{
    int remainder = 0;
    __Modulo(divisor, value, quotient, remainder);
    return remainder;
}

int __Modulo(int divisor, int value)
{
    int quotient = 0;
    return __Modulo(divisor, value, quotient);
}

int __GetNbDigit(int value)
{
    // Widened before negating, because the magnitude of the smallest int does not fit an int. The
    // sign is not counted, and 0 has one digit.
    long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    int digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        ++digits;
    }
    return digits;
}

// The output needs room for up to 12 characters: a minus sign, ten digits and the terminator. The
// sign comes on top of nbDigits.
void __TransfromIntsChars(int value, int nbDigits, char* out)
{
    if (!out)
        return;
    int pos = 0;
    long long magnitude = value;
    if (value < 0) {
        out[pos++] = '-';
        magnitude = -magnitude;
    }
    if (nbDigits > 10)
        nbDigits = 10;
    if (nbDigits <= 0) {
        out[pos] = '\0';
        return;
    }
    char slots[10];
    for (int i = 0; i < nbDigits; ++i)
        slots[i] = '0';
    // Digits are filled from the right until the slots or the value run out: 123456 in four slots
    // keeps 3456, while 7 leaves 0007.
    for (int i = nbDigits - 1; i >= 0 && magnitude > 0; --i) {
        slots[i] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    std::memcpy(out + pos, slots, static_cast<size_t>(nbDigits));
    out[pos + nbDigits] = '\0';
}

int __GetStringFromInt(char* out, int value)
{
    const int digits = __GetNbDigit(value);
    __TransfromIntsChars(value, digits, out);
    return digits;
}

void __GetStringFromInt(char* out, int nbDigits, int value)
{
    __TransfromIntsChars(value, nbDigits, out);
}

std::string depth_io_FrameKey(bool useStamp, const char* stamp, int nbDigits, int index)
{
    if (useStamp)
        return stamp ? stamp : "";
    char digits[32];
    __GetStringFromInt(digits, nbDigits, index);
    return digits;
}

std::string depth_io_FrameStem(bool stampFirst, const char* folder, const char* stem, const std::string& key)
{
    const std::string f(folder ? folder : "");
    const std::string s(stem ? stem : "");
    // With folder "rec/", stem "depth" and key "0007" this gives "rec/0007-depth" or
    // "rec/depth-0007". The folder must bring its own slash.
    return stampFirst ? f + key + "-" + s : f + s + "-" + key;
}

int __GetIntFromString(const char* text)
{
    if (!text)
        return 0;
    const size_t length = std::strlen(text);
    const bool negative = length > 0 && text[0] == '-';
    // The whole text is checked before anything is summed. An empty text or a lone "-" has no
    // character to reject and yields 0.
    for (size_t i = negative ? 1 : 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            std::printf(" ---ERROR--- PROBLEM IN GetIntFromString(..) -> NOT A INTEGER IN STRING '%s'\n", text);
            depth_io_WaitForEnter();
            return -1;
        }
    }
    long long sum = 0;
    for (size_t i = negative ? 1 : 0; i < length; ++i)
        sum = sum * 10 + (text[i] - '0');
    return static_cast<int>(negative ? -sum : sum);
}

float _Magnitudef(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}

float _Magnitudef(float x, float y)
{
    return std::sqrt(x * x + y * y);
}

float _Magnitudef(int x, int y, int z)
{
    return std::sqrt(static_cast<float>(x * x) + static_cast<float>(y * y) + static_cast<float>(z * z));
}

bool __SaveAsPpm(int width, int height, const float* r, const float* g, const float* b, const char* path)
{
    FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file) {
        std::printf(" - ERROR - SaveAsPpm() failed: file '%s' could't be opened for writing\n", path ? path : "");
        depth_io_WaitForEnter();
        return false;
    }
    std::fprintf(file, "P6\n#NoComment\n%d %d\n255\n", width, height);
    const long count = static_cast<long>(width) * height;
    for (long i = 0; i < count; ++i) {
        // The three planes are interleaved as R, G, B bytes. Values are truncated and cut to their
        // low 8 bits, so 200.9 becomes 200 but 256 becomes 0; the planes must already lie within 0
        // to 255.
        const unsigned char pixel[3] = {static_cast<unsigned char>(static_cast<int>(r[i]) & 0xFF),
                                        static_cast<unsigned char>(static_cast<int>(g[i]) & 0xFF),
                                        static_cast<unsigned char>(static_cast<int>(b[i]) & 0xFF)};
        std::fwrite(pixel, 1, 3, file);
    }
    std::fclose(file);
    return true;
}
