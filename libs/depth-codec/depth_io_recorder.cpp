/*
 * Decides whether a frame is worth recording, works out when it was taken and finds its place in
 * the history ring, besides a few pixel helpers. The functions keep no state of their own: results
 * go back as return values or into the caller's arrays. For motion, the masks filled by
 * depth_io_MarkValidPixels are the kind that depth_io_MovedFraction reads. For time,
 * depth_io_LocalStampReadings turns seven stamp integers into up to two local instants, and
 * depth_io_LocalStampInstant and depth_io_KeyInstant choose between them.
 */
#include "depth_io_recorder.h"

#include "JpegFile.h"
#include "depth_io_console.h"
#include "depth_io_timestamp.h"
#include "depth_io_tools.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <utility>

bool depth_io_CameraTypeAccepted(int type)
{
    if (type == 0 || type == 1)
        return true;
    std::printf("ERROR - camera type %d choice error (0 for kinect and 1 for asus)\n", type);
    depth_io_WaitForEnter();
    return false;
}

float depth_io_MovedFraction(int pixels, const bool* valid, const bool* previousValid, const float* before,
                             const float* now, float threshold, float* motionMap)
{
    int moved = 0;
    for (int i = 0; i < pixels; ++i) {
        // The valid test comes first because it also guards the division: a pixel marked valid
        // from this depth is above 0.01. With before 1.2, now 1.0 and threshold 0.1 the change is
        // 0.2, so the pixel counts as moved. Entries of still pixels are left as they were, so
        // clearing the map is up to the caller.
        if (valid[i] && previousValid[i] && std::fabs((before[i] - now[i]) / now[i]) > threshold) {
            ++moved;
            motionMap[i] = 255.0f;
        }
    }
    return static_cast<float>(moved) / static_cast<float>(pixels);
}

void depth_io_MarkValidPixels(const float* depth, int pixels, bool* valid)
{
    for (int i = 0; i < pixels; ++i)
        valid[i] = depth[i] > 0.01f;
}

bool depth_io_MotionTriggered(float percent, float percentThreshold)
{
    // Written as a negated comparison so that a NaN percentage does not trigger a recording.
    if (!(percent > percentThreshold))
        return false;
    std::printf("(Record compressed depth when motion detected ACTIVATED with pct motion %f)\n", percent);
    return true;
}

bool depth_io_PeriodicDue(int frames, int period)
{
    std::printf("(Record compressed depth period)\n");
    return frames >= period;
}

bool depth_io_StampSeconds(const int stamp[7], double& seconds)
{
    if (ConvertTimeStampToUnixTime(seconds, stamp[0], stamp[1], stamp[2], stamp[3], stamp[4], stamp[5], stamp[6], 1))
        return true;
    std::printf("ERROR - converting current timestamp %d.%d.%d|%d %d %d.%d recoding to unixtime\n", stamp[0],
                stamp[1], stamp[2], stamp[3], stamp[4], stamp[5], stamp[6]);
    return false;
}

namespace {

// The fields of a stamp as a calendar record with the given daylight-saving
// flag (1, 0, or -1: let the time zone decide).
std::tm stampRecord(const int stamp[7], int dst)
{
    std::tm record = {};
    // std::tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
    record.tm_year = stamp[0] - 1900;
    record.tm_mon = stamp[1] - 1;
    record.tm_mday = stamp[2];
    record.tm_hour = stamp[3];
    record.tm_min = stamp[4];
    record.tm_sec = stamp[5];
    record.tm_isdst = dst;
    return record;
}

double millisecondFraction(const int stamp[7])
{
    // Divided in single precision, as ConvertTimeStampToUnixTime does, so both give the same
    // fraction for the same millisecond.
    return static_cast<double>(static_cast<float>(stamp[6]) / 1000.0f);
}

} // namespace

int depth_io_LocalStampReadings(const int stamp[7], double readings[2])
{
    // Both readings of the fields, standard and daylight-saving time; a
    // reading is real when mktime keeps its flag and the fields.
    int count = 0;
    for (int dst = 0; dst <= 1; ++dst) {
        std::tm record = stampRecord(stamp, dst);
        const std::time_t t = std::mktime(&record);
        // mktime normalises the record and corrects the flag. Asking for daylight-saving time on a
        // winter date therefore comes back with another flag or hour, and that reading is dropped.
        if (t != static_cast<std::time_t>(-1) && record.tm_isdst == dst && record.tm_mday == stamp[2] &&
            record.tm_hour == stamp[3] && record.tm_min == stamp[4] && record.tm_sec == stamp[5])
            readings[count++] = static_cast<double>(t) + millisecondFraction(stamp);
    }
    // In the repeated hour the daylight-saving reading, found second, is usually the earlier one.
    // With offsets of +1 and +2 hours, 02:30 is 01:30 UTC as standard time but 00:30 UTC as
    // daylight-saving time.
    if (count == 2 && readings[1] < readings[0])
        std::swap(readings[0], readings[1]);
    if (count == 2 && readings[0] == readings[1])
        count = 1;
    return count;
}

double depth_io_LocalStampInstant(const int stamp[7], double notBefore, bool* later)
{
    if (later)
        *later = false;
    double readings[2];
    const int count = depth_io_LocalStampReadings(stamp, readings);
    if (count == 0) { // a time skipped when clocks go forward
        std::tm record = stampRecord(stamp, -1);
        return static_cast<double>(std::mktime(&record)) + millisecondFraction(stamp);
    }
    // With readings 1000 and 4600 and notBefore 2000, the result is 4600. The later reading is
    // also returned when both lie before notBefore.
    if (count == 2 && readings[0] < notBefore) {
        if (later)
            *later = true;
        return readings[1];
    }
    return readings[0];
}

void depth_io_MarkLaterReading(char* stampText)
{
    // Position 23 follows the three millisecond digits. Exactly three characters are replaced, so
    // the terminator at position 26 stays.
    std::memcpy(stampText + 23, depth_io_LaterReadingMark, 3);
}

bool depth_io_KeyFields(const std::string& key, int stamp[7])
{
    // Characters past the 23rd are not examined, so a key with or without the later-reading mark
    // gives the same fields.
    if (key.size() < 23)
        return false;
    for (size_t i : {4u, 7u, 13u, 16u})
        if (key[i] != '-')
            return false;
    if (key[10] != 'T' || key[19] != '.')
        return false;
    // Parsed into a local array so that the caller's stamp stays untouched when a later digit or
    // the date check fails.
    int fields[7];
    for (int f = 0; f < 7; ++f) {
        fields[f] = 0;
        for (int i = depth_io_StampFields[f][0]; i < depth_io_StampFields[f][0] + depth_io_StampFields[f][1]; ++i) {
            if (key[i] < '0' || key[i] > '9')
                return false;
            fields[f] = fields[f] * 10 + (key[i] - '0');
        }
    }
    double seconds = 0.0;
    if (!ConvertTimeStampToUnixTime(seconds, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5],
                                    fields[6], 0))
        return false;
    std::memcpy(stamp, fields, sizeof fields);
    return true;
}

bool depth_io_KeyInstant(const std::string& key, double& seconds)
{
    int stamp[7];
    if (!depth_io_KeyFields(key, stamp))
        return false;
    double readings[2];
    const int count = depth_io_LocalStampReadings(stamp, readings);
    const bool later = key.size() >= 26 && key.compare(23, 3, depth_io_LaterReadingMark) == 0;
    // The mark counts only when the time really has two readings. Otherwise a lower bound of minus
    // infinity makes depth_io_LocalStampInstant choose the earlier or sole one.
    seconds = count == 2 && later ? readings[1] : depth_io_LocalStampInstant(stamp, -HUGE_VAL);
    return true;
}

bool depth_io_RateGatePasses(bool firstFrame, bool limited, float maxFPS, double elapsedSeconds)
{
    // The comparison is strict: at 8 frames per second a gap of exactly 0.125 s is still refused.
    // A rate of zero gives an infinite gap, so with the limit on only the first frame passes.
    return firstFrame || !limited || maxFPS < 0.0f || elapsedSeconds > static_cast<double>(1.0f / maxFPS);
}

void depth_io_PrintRecordDecision(bool moving, bool periodicDue, int framesNotRecorded, bool pass,
                                  double elapsedSeconds, float minimumGap, const int stamp[7],
                                  const int lastRecorded[7])
{
    std::printf(" - info - Moving %d BeenTooLong %d (%d) pass_delta %d (%f vs %f) %d-%d-%d,%d:%d:%d,%d - "
                "(lastrec %d:%d:%d,%d)\n",
                moving ? 1 : 0, periodicDue ? 1 : 0, framesNotRecorded, pass ? 1 : 0, elapsedSeconds,
                static_cast<double>(minimumGap), stamp[0], stamp[1], stamp[2], stamp[3], stamp[4], stamp[5],
                stamp[6], lastRecorded[3], lastRecorded[4], lastRecorded[5], lastRecorded[6]);
}

bool depth_io_ReportWriteFailure()
{
    std::printf("ERROR Qow_RGBD_CameraCompression apply - write_compressed failed\n");
    depth_io_WaitForEnter();
    return false;
}

bool depth_io_InHistoryWindow(int i, int current, int size)
{
    // With current 10 and size 4, indices 7 to 10 are accepted; the frame at index 6 has already
    // left the ring.
    if (i > current - size && i <= current)
        return true;
    std::printf(" - WARNING - depth history corresponding index out of range %d (SizeHistory %d) "
                "current_frame %d [%d:%d]\n",
                i, size, current, current - size, current);
    return false;
}

int depth_io_OldestHistorySlot(const depth_io_ClassBufferINT& years, int size, int newest)
{
    // Starting one past the newest slot visits the oldest first: for size 4 and newest 1 the order
    // is 2, 3, 0, 1. A negative year marks a slot as unfilled.
    for (int i = 1; i <= size; ++i) {
        const int slot = __Modulo(size, newest + i);
        if (slot >= 0 && slot < size && years.arr[slot] >= 0)
            return slot;
    }
    std::printf("ERROR bad oldest history slot\n");
    depth_io_WaitForEnter();
    return -1;
}

bool depth_io_ReadColourImage(unsigned char* pixels, std::size_t capacity, const char* path, int width, int height)
{
    int w = 0, h = 0;
    return JpegFile::JpegFileToRGB_bounded(pixels, capacity, path, w, h) && w == width && h == height;
}

void depth_io_SwapRedBlue(const unsigned char* in, unsigned char* out, std::size_t pixels)
{
    for (std::size_t i = 0; i < pixels; ++i) {
        // The first output byte is written before the first input byte is read, so working in
        // place would lose that byte.
        out[3 * i] = in[3 * i + 2];
        out[3 * i + 1] = in[3 * i + 1];
        out[3 * i + 2] = in[3 * i];
    }
}
