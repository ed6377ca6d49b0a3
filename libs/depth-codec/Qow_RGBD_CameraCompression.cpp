/*
 * Records 640 x 480 depth frames, with or without colour, as compressed files and reads them back.
 * A frame enters through input; _apply decides whether to write it at once and then stores it in a
 * ring of recent frames, from which _recording can write an index range or a stamp range later.
 * Both write through writeSlot, and the public apply, recording and read overloads hand over to
 * the underscore methods. Reading fills the same current-frame buffers as input, so a read
 * replaces the frame that the next apply would handle. These operations report failure by
 * returning false.
 */
#include "Qow_RGBD_CameraCompression.h"

#include "depth_io_console.h"
#include "depth_io_recorder.h"
#include "depth_io_timestamp.h"
#include "depth_io_tools.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Equals 307200. The frame size is fixed, so a depth pointer handed in or out has to cover that
// many floats, and a colour pointer three times as many bytes, 921600.
const int kPixels = 640 * 480;

} // namespace

Qow_RGBD_CameraCompression::Qow_RGBD_CameraCompression()
{
    // Construct begins by deallocating the record, so the record has to be in its initial state
    // before that call. The history size of 1 keeps just the latest frame.
    InitStruct(record);
    Construct(1);
}

Qow_RGBD_CameraCompression::Qow_RGBD_CameraCompression(int sizeHistory)
{
    InitStruct(record);
    Construct(sizeHistory);
}

Qow_RGBD_CameraCompression::~Qow_RGBD_CameraCompression()
{
    DeAllocate(record);
}

// Puts a new or already used object into its starting state. The old record is released first,
// which lets the method run again on a live object. Folder, stems, digit count and recording flag
// go back to their defaults, so a caller that was recording has to call start_recording again.
bool Qow_RGBD_CameraCompression::Construct(int sizeHistory)
{
    DeAllocate(record);
    stampFirst = false;
    recordingOn = false;
    std::snprintf(folder, sizeof folder, "./");
    std::snprintf(depthStem, sizeof depthStem, "depth");
    std::snprintf(colourStem, sizeof colourStem, "bgrimage");
    nbDigits = 8;
    SizeHistory = sizeHistory;
    depth_io_CreateHistory(*this, sizeHistory, kPixels);
    depth_io_ResetTriggers(*this, kPixels);
    lastTriggerIndex = 0;
    writtenThisCall = false;
    started = false;
    verificationMode = 0;
    readPath[0] = '\0';
    width = 640;
    height = 480;
    colourImage.Create(kPixels * 3);
    saveColour = false;
    X.Create(kPixels);
    Y.Create(kPixels);
    depth.Create(kPixels);
    validMask.Create(kPixels);
    previousValidMask.Create(kPixels);
    a11 = a22 = cx = cy = 0.0f;
    stampText.Create(27);
    stampedFrames = 0;
    // Allocate stands first so that the record is set up even when a history size below 1 makes
    // the result false.
    return Allocate(record, width, height) && sizeHistory >= 1;
}

// An index outside the buffer gives 0, which the caller cannot tell from a stored depth of 0.
float Qow_RGBD_CameraCompression::GetDepthAt(int i) const
{
    return (i >= 0 && i < depth.N) ? depth.arr[i] : 0.0f;
}

// An index out of range is dropped without a message. The validity mask is not touched here;
// _apply marks it anew from the depths on each call.
void Qow_RGBD_CameraCompression::SetDepthAt(int i, float value)
{
    if (i >= 0 && i < depth.N)
        depth.arr[i] = value;
}

// The index counts bytes, not pixels. Pixel p begins at 3 * p, so pixel 100 takes indices 300 to
// 302.
unsigned char Qow_RGBD_CameraCompression::GetBgrImageAt(int i) const
{
    return (i >= 0 && i < colourImage.N) ? colourImage.arr[i] : 0;
}

void Qow_RGBD_CameraCompression::SetBgrImageAt(int i, unsigned char value)
{
    if (i >= 0 && i < colourImage.N)
        colourImage.arr[i] = value;
}

// Takes a frame without colour. Clearing the flag keeps apply from writing an older colour image
// beside the new depth; a NULL pointer leaves both the previous frame and the flag as they were.
void Qow_RGBD_CameraCompression::input(const float* depthIn)
{
    if (!depthIn) {
        std::printf("error - Qow_RGBD_CameraCompression::input - NULL input\n");
        return;
    }
    depth.CopyFrom(depthIn);
    saveColour = false;
}

// Both pointers are tested before either copy, so a missing colour image cannot leave new depth
// paired with old colour.
void Qow_RGBD_CameraCompression::input(const float* depthIn, const unsigned char* colour)
{
    if (!depthIn || !colour) {
        std::printf("error - Qow_RGBD_CameraCompression::input - NULL input\n");
        return;
    }
    depth.CopyFrom(depthIn);
    colourImage.CopyFromUC(colour);
    saveColour = true;
}

// The length of the copy comes from the depth buffer, not from the caller, so the target has to
// hold the whole map.
void Qow_RGBD_CameraCompression::output_to_cvMat_depth(float* out) const
{
    if (!out) {
        std::printf("error - Qow_RGBD_CameraCompression::output_to_cvMat - NULL input\n");
        return;
    }
    std::memcpy(out, depth.arr, static_cast<size_t>(depth.N) * sizeof(float));
}

void Qow_RGBD_CameraCompression::output_to_cvMat_bgrImage(unsigned char* out) const
{
    if (out)
        std::memcpy(out, colourImage.arr, static_cast<size_t>(colourImage.N));
}

// Sets the flag and the names; the writing itself happens in later apply calls. This overload
// leaves the colour stem alone, so frames given with colour go on using the earlier one.
void Qow_RGBD_CameraCompression::start_recording(const char* folderText, const char* depthStemText, int digits)
{
    recordingOn = true;
    depth_io_SetText(folder, folderText);
    depth_io_SetText(depthStem, depthStemText);
    nbDigits = digits;
}

void Qow_RGBD_CameraCompression::start_recording(const char* folderText, const char* depthStemText,
                                                 const char* colourStemText, int digits)
{
    start_recording(folderText, depthStemText, digits);
    depth_io_SetText(colourStem, colourStemText);
}

// Without a stamp the rate gate is never consulted, so the -1 passed as maximum rate reaches the
// printed line and nothing else.
bool Qow_RGBD_CameraCompression::apply(int frameIndex, int debug)
{
    return _apply(false, frameIndex, 0, 0, 0, 0, 0, 0, 0, -1.0f, debug);
}

bool Qow_RGBD_CameraCompression::apply_with_timestamp(int frameIndex, int year, int month, int day, int hour,
                                                      int minute, int second, int millisecond, float maxFPS,
                                                      int debug)
{
    return _apply(true, frameIndex, year, month, day, hour, minute, second, millisecond, maxFPS, debug);
}

// Writes one frame, either the current one (negative slot) or a ring entry. A slot of 0 or more is
// used as an array index without a check, so callers test it first. The ring keeps no intrinsics:
// an old frame is written with the a11, a22, cx and cy that the object holds now.
bool Qow_RGBD_CameraCompression::writeSlot(int slot, bool useStamp, int key, const char* stamp, const char* folderText,
                                           const char* depthStemText, bool withColour, const char* colourStemText,
                                           int digits, int debug)
{
    const float* depthMap = slot < 0 ? depth.arr : historyDepth.arr[slot].arr;
    const unsigned char* colour = slot < 0 ? colourImage.arr : historyColour.arr[slot].arr;
    if (!write_compressed_data(stampFirst, verificationMode, record, folderText, depthStemText, withColour,
                               colourStemText, colour, useStamp, digits, key, stamp, depthMap, a11, a22, cx, cy,
                               debug))
        return depth_io_ReportWriteFailure();
    return true;
}

// Runs the triggers, writes the current frame if one fires and the rate gate agrees, then stores
// the frame in the ring. Storing comes last because the motion test needs the preceding frame
// still in place. A stamp that cannot be converted or a failed write returns early, leaving the
// ring, the previous mask and the last recorded stamp unchanged.
bool Qow_RGBD_CameraCompression::_apply(bool useStamp, int frameIndex, int year, int month, int day, int hour,
                                        int minute, int second, int millisecond, float maxFPS, int debug)
{
    writtenThisCall = false;
    const int stamp[7] = {year, month, day, hour, minute, second, millisecond};
    depth_io_MarkValidPixels(depth.arr, kPixels, validMask.arr);
    bool moving = false;
    if (motionDetection) {
        // Map and fraction are cleared first, so that a call with no earlier frame to compare
        // reports no movement instead of the result of the call before.
        motionMap.Init(0.0f);
        movedFraction = 0.0f;
        const int previous = GetHistoryCorrespondingIndex(frameIndex - 1);
        // A recorder without history (size below 1) has no previous frame.
        if (previous >= 0 && previous < SizeHistory && historyDepth.arr)
            movedFraction = depth_io_MovedFraction(kPixels, validMask.arr, previousValidMask.arr,
                                                   historyDepth.arr[previous].arr, depth.arr, motionPixelThreshold,
                                                   motionMap.arr);
        // The fraction is scaled to percent to match the threshold: 0.01 of the pixels moved
        // becomes 1.0, set against a default of 0.5.
        moving = depth_io_MotionTriggered(movedFraction * 100.0f, motionPercentThreshold);
    }
    // The period counts frame indices since the last trigger of whatever kind, not since the last
    // file written.
    const bool tooLong = periodicRecording && depth_io_PeriodicDue(frameIndex - lastTriggerIndex, period);
    bool pass = true;
    double now = 0.0, last = 0.0;
    if (useStamp) {
        GetTimeStampString(stampText.arr, year, month, day, hour, minute, second, millisecond, 0);
        if (!depth_io_StampSeconds(stamp, now))
            return false;
        // A first year of -1 means that no stamp has been recorded. The current stamp is then
        // taken as the reference, which makes the elapsed time now - last come out as 0 on that
        // call.
        if (lastRecordedStamp[0] == -1)
            std::memcpy(lastRecordedStamp, stamp, sizeof stamp);
        if (!depth_io_StampSeconds(lastRecordedStamp, last))
            return false;
        pass = depth_io_RateGatePasses(!started, true, maxFPS, now - last);
    }
    const int* l = lastRecordedStamp;
    // The second stamp on the line is the last recorded one. For unstamped calls both times print
    // as 0 and the limit as -1, from 1 / -1.
    std::printf(" --- info Moving %d, ItsBeenTooLong %d, pass_delta_unix_time %d (%f-%f=%f vs %f) %d-%d-%d,%d:%d:%d,%d - "
                "%d-%d-%d,%d:%d:%d,%d ---\n",
                moving ? 1 : 0, tooLong ? 1 : 0, pass ? 1 : 0, now, last, now - last,
                static_cast<double>(1.0f / maxFPS), year, month, day, hour, minute, second, millisecond, l[0], l[1],
                l[2], l[3], l[4], l[5], l[6]);
    // One reason is enough, so motion or the period can cause a write while recording is switched
    // off.
    if (recordingOn || moving || tooLong) {
        // Moved before the rate gate is looked at: a trigger that the gate holds back still
        // restarts the period count.
        lastTriggerIndex = frameIndex;
        if (pass) {
            writtenThisCall = true;
            if (!writeSlot(-1, useStamp, frameIndex, stampText.arr, folder, depthStem, saveColour, colourStem,
                           nbDigits, debug))
                return false;
        }
    }
    // Stamped frames take ring places from their own counter, so the caller's frame index does not
    // decide where they land. Unstamped frames are placed by frame index, which is how _recording
    // finds them again.
    int slot;
    if (useStamp)
        slot = GetHistoryCorrespondingIndex(stampedFrames++);
    else
        slot = GetHistoryCorrespondingIndex(frameIndex);
    // With a history size below 1 no slot can pass this test, so the call returns false even if
    // the frame has just been written to disk.
    if (slot < 0 || slot >= SizeHistory) {
        std::printf("depth history corresponding index out of range (SizeHistory %d)\n", SizeHistory);
        return false;
    }
    // The colour buffer is stored whether or not the latest input brought colour, so after a
    // depth-only input the slot receives whatever image the buffer still holds.
    depth_io_StoreHistoryFrame(*this, slot, depth.arr, colourImage.arr);
    if (useStamp)
        depth_io_StoreHistoryStamp(*this, slot, stamp);
    // Has to follow the motion test above, which compares the new mask with that of the preceding
    // frame.
    previousValidMask.CopyFrom(validMask);
    // Copied just for frames that were written, so that in stamped use the rate gate measures from
    // the last file and not from the last frame seen.
    if (writtenThisCall)
        std::memcpy(lastRecordedStamp, stamp, sizeof stamp);
    started = true;
    return true;
}

int Qow_RGBD_CameraCompression::GetHistoryCorrespondingIndex(int n) const
{
    return __Modulo(SizeHistory, n);
}

// Copies the stamp text of ring entry n and returns its slot, or -1 if there is none. The target
// needs 27 bytes; with NULL the call only looks up the slot.
int Qow_RGBD_CameraCompression::GetHistoryCorrespondingTimeStamp(char* out, int n) const
{
    const int slot = GetHistoryCorrespondingIndex(n);
    if (slot < 0 || slot >= SizeHistory) {
        std::printf("ERROR BUFFER TIMESTAMP HISTORY BUFFER\n");
        return -1;
    }
    if (out)
        std::memcpy(out, historyStamp.arr[slot].arr, 27);
    return slot;
}

bool Qow_RGBD_CameraCompression::recording(int first, int last, int current, const char* folderText,
                                           const char* depthStemText, int digits, int debug)
{
    return _recording(false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, first, last, current, folderText,
                      depthStemText, false, "", digits, debug);
}

bool Qow_RGBD_CameraCompression::recording(int first, int last, int current, const char* folderText,
                                           const char* depthStemText, const char* colourStemText, int digits,
                                           int debug)
{
    return _recording(false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, first, last, current, folderText,
                      depthStemText, true, colourStemText, digits, debug);
}

// The stamp is the file key here, so the caller gives no digit count and the member's value is
// passed along.
bool Qow_RGBD_CameraCompression::recording(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0, int y1, int mo1,
                                           int d1, int h1, int mi1, int s1, int ms1, const char* folderText,
                                           const char* depthStemText, int debug)
{
    return _recording(true, y0, mo0, d0, h0, mi0, s0, ms0, y1, mo1, d1, h1, mi1, s1, ms1, 0, 0, 0, folderText,
                      depthStemText, false, "", nbDigits, debug);
}

bool Qow_RGBD_CameraCompression::recording(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0, int y1, int mo1,
                                           int d1, int h1, int mi1, int s1, int ms1, const char* folderText,
                                           const char* depthStemText, const char* colourStemText, int debug)
{
    return _recording(true, y0, mo0, d0, h0, mi0, s0, ms0, y1, mo1, d1, h1, mi1, s1, ms1, 0, 0, 0, folderText,
                      depthStemText, true, colourStemText, nbDigits, debug);
}

// Writes frames out of the ring in one of two ways. By index, it walks first to last inclusive and
// needs the current index to know which frames are still held. By stamp, it goes through the whole
// ring and picks the entries whose time lies in the range, so files appear in slot order, which
// need not be time order.
bool Qow_RGBD_CameraCompression::_recording(bool byStamp, int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0,
                                            int y1, int mo1, int d1, int h1, int mi1, int s1, int ms1, int first,
                                            int last, int current, const char* folderText, const char* depthStemText,
                                            bool withColour, const char* colourStemText, int digits, int debug)
{
    if (!byStamp) {
        // An empty range counts as success, with nothing written.
        if (last < first)
            return true;
        bool result = true;
        for (int i = first; i <= last; ++i) {
            // Slots are reused, so without this test a newer frame could be written under an old
            // index. A frame outside the window makes the result false but does not stop the loop:
            // if 10 is gone from the range 10 to 12, then 11 and 12 are still written.
            if (!depth_io_InHistoryWindow(i, current, SizeHistory)) {
                result = false;
                continue;
            }
            const int slot = GetHistoryCorrespondingIndex(i);
            if (slot < 0) {
                std::printf(" - ERROR - depth history corresponding index out of range\n");
                return false;
            }
            std::printf("recording %d history_index %d (SizeHistory %d)\n", i, slot, SizeHistory);
            // Unlike a frame that has left the window, a failed write ends the whole range at
            // once.
            if (!writeSlot(slot, false, i, "", folderText, depthStemText, withColour, colourStemText, digits, debug))
                return false;
        }
        return result;
    }
    double start = 0.0, stop = 0.0;
    if (!ConvertTimeStampToUnixTime(start, y0, mo0, d0, h0, mi0, s0, ms0, 1)) {
        std::printf("ERROR - converting start timestamp %d.%d.%d|%d %d %d.%d recoding to unixtime\n", y0, mo0, d0, h0,
                    mi0, s0, ms0);
        return false;
    }
    if (!ConvertTimeStampToUnixTime(stop, y1, mo1, d1, h1, mi1, s1, ms1, 1)) {
        std::printf("ERROR - converting stop timestamp recoding to unixtime\n");
        return false;
    }
    int written = 0;
    for (int slot = 0; slot < SizeHistory; ++slot) {
        double t = 0.0;
        // Slots never filled by a stamped frame hold no valid date.
        if (!ConvertTimeStampToUnixTime(t, historyYear.arr[slot], historyMonth.arr[slot], historyDay.arr[slot],
                                        historyHour.arr[slot], historyMinute.arr[slot], historySecond.arr[slot],
                                        historyMillisecond.arr[slot], 0))
            continue;
        // Both limits belong to the range, so a frame stamped exactly at the start or stop is
        // written. A start later than the stop selects nothing and still returns true.
        if (t < start || t > stop)
            continue;
        // The shared stamp text is overwritten here, so after a range recording it holds the stamp
        // of the last entry picked.
        std::memcpy(stampText.arr, historyStamp.arr[slot].arr, 27);
        std::printf("recording timestamp '%s'\n", stampText.arr);
        if (!writeSlot(slot, true, -1, stampText.arr, folderText, depthStemText, withColour, colourStemText, digits,
                       debug))
            return false;
        ++written;
    }
    std::printf("INFO %d frame recorded from buffer\n", written);
    return true;
}

// Copies the coordinate maps out of the record, so it must follow a successful decode. The caller
// may pass NULL to leave the depth in the object only.
void Qow_RGBD_CameraCompression::takeCoordinates(float* depthOut)
{
    X.CopyFrom(record.X);
    Y.CopyFrom(record.Y);
    if (depthOut)
        std::memcpy(depthOut, depth.arr, sizeof(float) * kPixels);
}

// The buffer is blacked out before the load, so a failure cannot leave the previous image in it.
// The caller's buffer is filled on success only, while the colour flag stays set in either case.
bool Qow_RGBD_CameraCompression::readColour(const char* path, unsigned char* colourOut)
{
    saveColour = true;
    colourImage.Init(0);
    if (!depth_io_ReadColourImage(colourImage.arr, static_cast<size_t>(colourImage.N), path, width, height))
        return false;
    if (colourOut)
        std::memcpy(colourOut, colourImage.arr, static_cast<size_t>(colourImage.N));
    return true;
}

// Clears the maps first, builds the path from folder, stem and key, decodes into the record and
// then takes depth and coordinates from there. If loading fails, the depth and coordinate maps
// stay zero and the caller's buffer is untouched.
bool Qow_RGBD_CameraCompression::_read(float* depthOut, const char* folderText, const char* depthStemText,
                                       bool useStamp, int digits, int index, int year, int month, int day, int hour,
                                       int minute, int second, int millisecond)
{
    saveColour = false;
    X.Init(0.0f);
    Y.Init(0.0f);
    depth.Init(0.0f);
    validMask.Init(false);
    if (useStamp)
        GetTimeStampString(stampText.arr, year, month, day, hour, minute, second, millisecond, 0);
    const std::string key = depth_io_FrameKey(useStamp, stampText.arr, digits, index);
    const std::string path = depth_io_FrameStem(stampFirst, folderText, depthStemText, key);
    // A copy for later inspection, cut short if it exceeds the array; the load below uses the full
    // path.
    std::snprintf(readPath, sizeof readPath, "%s", path.c_str());
    if (!load_compressed_data(record, path.c_str(), 0)) {
        std::printf("ERROR Qow_RGBD_CameraCompression read - read_compressed at %d stamp %s ('%s'%s' stamp %d nbdgt %d) "
                    "failed\n",
                    index, stampText.arr, folderText ? folderText : "", depthStemText ? depthStemText : "",
                    useStamp ? 1 : 0, digits);
        return false;
    }
    depth_io_TakeDecodedFrame(*this, depth.arr, kPixels);
    takeCoordinates(depthOut);
    return true;
}

bool Qow_RGBD_CameraCompression::_read(float* depthOut, unsigned char* colourOut, const char* folderText,
                                       const char* depthStemText, const char* colourStemText, bool useStamp,
                                       int digits, int index, int year, int month, int day, int hour, int minute,
                                       int second, int millisecond)
{
    // Depth has to be read first, since that call also sets the stamp text from which the colour
    // file's key is built. If the colour image then fails, the result is false although the
    // caller's depth is already filled.
    if (!_read(depthOut, folderText, depthStemText, useStamp, digits, index, year, month, day, hour, minute, second,
               millisecond))
        return false;
    const std::string path = depth_io_FrameStem(stampFirst, folderText, colourStemText,
                                                 depth_io_FrameKey(useStamp, stampText.arr, digits, index)) +
                             ".jpg";
    return readColour(path.c_str(), colourOut);
}

bool Qow_RGBD_CameraCompression::read(float* depthOut, const char* folderText, const char* depthStemText, int digits,
                                      int index)
{
    return _read(depthOut, folderText, depthStemText, false, digits, index, 0, 0, 0, 0, 0, 0, 0);
}

bool Qow_RGBD_CameraCompression::read(float* depthOut, const char* folderText, const char* depthStemText, int year,
                                      int month, int day, int hour, int minute, int second, int millisecond)
{
    return _read(depthOut, folderText, depthStemText, true, 0, -1, year, month, day, hour, minute, second,
                 millisecond);
}

// The stem is turned into seven numbers and the file name is built again from them, so the lookup
// depends on the stamp found in the stem and not on its exact spelling.
bool Qow_RGBD_CameraCompression::read(float* depthOut, const char* folderText, const char* depthStemText,
                                      const char* stampStem)
{
    int s[7];
    if (!_get_timestamp_from_stamp_stem(folderText, depthStemText, stampStem, s[0], s[1], s[2], s[3], s[4], s[5],
                                        s[6]))
        return false;
    return _read(depthOut, folderText, depthStemText, true, 0, -1, s[0], s[1], s[2], s[3], s[4], s[5], s[6]);
}

bool Qow_RGBD_CameraCompression::read(float* depthOut, unsigned char* colourOut, const char* folderText,
                                      const char* depthStemText, const char* colourStemText, int digits, int index)
{
    return _read(depthOut, colourOut, folderText, depthStemText, colourStemText, false, digits, index, 0, 0, 0, 0, 0,
                 0, 0);
}

bool Qow_RGBD_CameraCompression::read(float* depthOut, unsigned char* colourOut, const char* folderText,
                                      const char* depthStemText, const char* colourStemText, int year, int month,
                                      int day, int hour, int minute, int second, int millisecond)
{
    return _read(depthOut, colourOut, folderText, depthStemText, colourStemText, true, 0, -1, year, month, day, hour,
                 minute, second, millisecond);
}

bool Qow_RGBD_CameraCompression::read(float* depthOut, unsigned char* colourOut, const char* folderText,
                                      const char* depthStemText, const char* colourStemText, const char* stampStem)
{
    std::printf("Qow_RGBD_CameraCompression::read - stem_stamp '%s'\n", stampStem ? stampStem : "");
    int s[7];
    if (!_get_timestamp_from_stamp_stem(folderText, depthStemText, stampStem, s[0], s[1], s[2], s[3], s[4], s[5],
                                        s[6]))
        return false;
    return _read(depthOut, colourOut, folderText, depthStemText, colourStemText, true, 0, -1, s[0], s[1], s[2], s[3],
                 s[4], s[5], s[6]);
}

// Reads from a path given whole, so no key or stamp is involved and the recorded read path is not
// updated. The coordinate maps are cleared beforehand, but the depth map is not cleared here as it
// is in _read.
bool Qow_RGBD_CameraCompression::read_for_calib_tool(float* depthOut, const char* path)
{
    saveColour = false;
    X.Init(0.0f);
    Y.Init(0.0f);
    if (!depth_io_ReadCalibrationFrame(*this, depth.arr, kPixels, path))
        return false;
    takeCoordinates(depthOut);
    return true;
}

bool Qow_RGBD_CameraCompression::read_for_calib_tool(float* depthOut, unsigned char* colourOut, const char* path,
                                                     const char* colourPath)
{
    if (!read_for_calib_tool(depthOut, path))
        return false;
    if (!readColour(colourPath, colourOut)) {
        std::printf(" - ERROR - Qow_RGBD_CameraCompression - loading JpegFileToRGB failed !!!\n");
        return false;
    }
    return true;
}

// With four-byte integers and floats the file is 8 + 307200 * 4 = 1228808 bytes long.
bool calibration_save_uncompressed(int, int, const float* depthMap, const char* path)
{
    std::printf("calibration_save_uncompressed\n");
    std::printf("calibration_save_uncompressed depth '%s'\n", path ? path : "");
    FILE* file = path ? std::fopen(path, "wb") : nullptr;
    if (!file || !depthMap) {
        std::printf("calibration_save_uncomressed - failed to open '%s' for writing\n", path ? path : "");
        if (file)
            std::fclose(file);
        return false;
    }
    const int rows = 480, cols = 640;
    bool ok = std::fwrite(&rows, sizeof rows, 1, file) == 1 && std::fwrite(&cols, sizeof cols, 1, file) == 1 &&
              std::fwrite(depthMap, sizeof(float), kPixels, file) == static_cast<size_t>(kPixels);
    // The close is evaluated before the earlier result, so the file is closed even after a short
    // write, and an error while flushing the last bytes also gives false.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
