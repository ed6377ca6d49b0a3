#ifndef DEPTH_IO_RECORDER_H
#define DEPTH_IO_RECORDER_H

// Pieces of logic that the three recorder classes (Qow_RGBD_CameraCompression,
// ...2 and ...3) share: the motion measure, the rate gate, the history ring,
// the write and read steps around the frame format.  Library-internal.
//
// The templates take a recorder (or its parameters) and use the public
// members that the recorder classes name alike: the triggers, the history
// ring, stampText, record, validMask and a11 ... cy in all three; parameters,
// stampFirst, verificationMode, depthBuffer and colourBuffer in versions 2
// and 3.

#include "depth_io_ClassBufferINT.h"
#include "depth_io_console.h"
#include "struct_read_write_depth.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

// ------------------------------------------------------------------ texts

// Copies a text into a fixed field, cut to fit; a null text gives "".
template <std::size_t N>
void depth_io_SetText(char (&out)[N], const char* text)
{
    std::snprintf(out, N, "%s", text ? text : "");
}

// --------------------------------------------------------- construction

// What Construct of a version-2 or version-3 recorder (named `recorder` in
// the messages) requires of its settings: a directory and a depth stem, else
// a message, a wait for Enter and false.
template <typename Parameters>
bool depth_io_RequireFolderAndStem(const Parameters& p, const char* recorder)
{
    if (!p.directorySet) {
        std::printf("ERROR %s::Construct Directory non set\n", recorder);
        depth_io_WaitForEnter();
        return false;
    }
    if (!p.depthStemSet) {
        std::printf("ERROR %s::Construct DepthStem non set\n", recorder);
        depth_io_WaitForEnter();
        return false;
    }
    return true;
}

// What offering a frame to a version-2 or version-3 recorder requires: a
// camera type, else a message, a wait for Enter and false.
template <typename Parameters>
bool depth_io_RequireCameraType(const Parameters& p, const char* recorder)
{
    if (p.cameraTypeSet)
        return true;
    std::printf("ERROR %s::Construct CameraType non set\n", recorder);
    depth_io_WaitForEnter();
    return false;
}

// An unset maximum rate becomes 8.0 frames per second, with a warning and a
// wait for Enter.
template <typename Parameters>
void depth_io_DefaultMaxFPS(Parameters& p, const char* recorder)
{
    if (p.maxFPSSet)
        return;
    std::printf("WARNING %s::Construct MaxFPS non set, set to default 8.0 fps\n", recorder);
    p.maxFPS = 8.0f;
    p.maxFPSSet = true;
    depth_io_WaitForEnter();
}

// Releases the frame record and the current depth and colour buffers of a
// version-2 or version-3 recorder.
template <typename Recorder>
void depth_io_ReleaseCurrentFrame(Recorder& r)
{
    DeAllocate(r.record);
    delete[] r.depthBuffer;
    delete[] r.colourBuffer;
    r.depthBuffer = nullptr;
    r.colourBuffer = nullptr;
}

// The motion and periodic triggers of a recorder as it is constructed: both
// off, a cleared motion map of `pixels` entries, the thresholds 0.1 (relative
// depth change of a pixel) and 0.5 (percentage of moved pixels), a period of
// 100 frames, and no recorded frame yet.
template <typename Recorder>
void depth_io_ResetTriggers(Recorder& r, int pixels)
{
    r.motionDetection = false;
    r.movedFraction = 0.0f;
    r.motionMap.Create(pixels);
    r.motionPixelThreshold = 0.1f;
    r.motionPercentThreshold = 0.5f;
    r.periodicRecording = false;
    r.period = 100;
    for (int& v : r.lastRecordedStamp)
        v = -1;
}

// ------------------------------------------------------------- recording

// The camera types of the parameters: 0 (Kinect) or 1 (ASUS); any other
// value is reported (message and wait for Enter) and refused.
bool depth_io_CameraTypeAccepted(int type);

// The fraction of the pixels that moved: valid in both maps, with a relative
// depth change |(before - now) / now| above `threshold`; each gets 255 in
// `motionMap`.
float depth_io_MovedFraction(int pixels, const bool* valid, const bool* previousValid, const float* before,
                             const float* now, float threshold, float* motionMap);
// Marks the pixels with a measured depth (above 0.01 m) as valid.
void depth_io_MarkValidPixels(const float* depth, int pixels, bool* valid);
// The motion trigger: true, with its console line, when the percentage of
// moved pixels exceeds the threshold.
bool depth_io_MotionTriggered(float percent, float percentThreshold);
// The periodic trigger: its console line; true when `frames` (frames since
// the reference frame) reach the period.
bool depth_io_PeriodicDue(int frames, int period);
// Seconds of a frame's stamp (year ... millisecond); false after the error
// line when it is no valid date.
bool depth_io_StampSeconds(const int stamp[7], double& seconds);
// The instants, in seconds since the epoch, at which the process's time zone
// shows the wall-clock time of a valid stamp, ascending: two for a time of
// the hour repeated when clocks go back, none for a time skipped when they
// go forward, else one. Returns their number.
int depth_io_LocalStampReadings(const int stamp[7], double readings[2]);
// The instant, in seconds since the epoch, of a valid stamp read as local
// time of the process's time zone with the daylight-saving rule in force.
// A wall-clock time of the hour repeated when clocks go back reads as the
// earlier of its two instants that is not before `notBefore`; `later`, when
// given, tells whether that is the later one.
double depth_io_LocalStampInstant(const int stamp[7], double notBefore, bool* later = nullptr);
// Frame keys of the repeated hour. A stamp text ends in three zeros; a frame
// taken at the later of the two instants of a repeated wall-clock time ends
// in this mark instead, so that the two passes of that hour keep distinct
// names and are read back in the order they were taken. Readers that look
// only at the first 23 characters see the same wall-clock time.
constexpr const char* depth_io_LaterReadingMark = "001";
// The stamp fields (year ... millisecond) of a frame key, from its first 23
// characters; false when they are no valid stamp.
bool depth_io_KeyFields(const std::string& key, int stamp[7]);
// Puts the mark into a 26-character stamp text.
void depth_io_MarkLaterReading(char* stampText);
// The instant of a frame key: its wall-clock time, at the later instant when
// the key carries the mark, else at the earlier; false when the key is no
// valid stamp.
bool depth_io_KeyInstant(const std::string& key, double& seconds);
// The rate gate: a frame may be recorded when it is the first one, when no
// rate limit applies (`limited` false, or a negative rate), or when more than
// 1 / maxFPS seconds (formed in single precision) have passed.
bool depth_io_RateGatePasses(bool firstFrame, bool limited, float maxFPS, double elapsedSeconds);
// The recording decision line of versions 2 and 3.
void depth_io_PrintRecordDecision(bool moving, bool periodicDue, int framesNotRecorded, bool pass,
                                  double elapsedSeconds, float minimumGap, const int stamp[7],
                                  const int lastRecorded[7]);
// A failed frame write: the message, a wait for Enter, false.
bool depth_io_ReportWriteFailure();

// The seven stamp-part buffers of a recorder's history, year first.
template <typename Recorder>
std::array<depth_io_ClassBufferINT*, 7> depth_io_HistoryStampParts(Recorder& r)
{
    return {&r.historyYear, &r.historyMonth, &r.historyDay, &r.historyHour,
            &r.historyMinute, &r.historySecond, &r.historyMillisecond};
}

// Creates a recorder's history ring of `size` frames of `pixels` pixels:
// depth, colour (three bytes per pixel), stamp texts and the seven stamp
// parts (zero).  False when the depth, colour or stamp ring was refused;
// every buffer is created either way.
template <typename Recorder>
bool depth_io_CreateHistory(Recorder& r, int size, int pixels)
{
    bool made = r.historyDepth.Create(size, pixels);
    made = r.historyColour.Create(size, pixels * 3) && made;
    made = r.historyStamp.Create(size, 27) && made;
    for (depth_io_ClassBufferINT* part : depth_io_HistoryStampParts(r))
        part->Create(size);
    return made;
}

// Copies a frame's depth and colour into history slot `slot`.
template <typename Recorder>
void depth_io_StoreHistoryFrame(Recorder& r, int slot, const float* depth, const unsigned char* colour)
{
    r.historyDepth.arr[slot].CopyFrom(depth);
    r.historyColour.arr[slot].CopyFromUC(colour);
}

// Stores the current stamp text and the seven stamp parts in slot `slot`.
template <typename Recorder>
void depth_io_StoreHistoryStamp(Recorder& r, int slot, const int stamp[7])
{
    std::memcpy(r.historyStamp.arr[slot].arr, r.stampText.arr, 27);
    const std::array<depth_io_ClassBufferINT*, 7> parts = depth_io_HistoryStampParts(r);
    for (int f = 0; f < 7; ++f)
        parts[f]->arr[slot] = stamp[f];
}

// Recording from the history by frame index: whether index `i` lies within
// the last `size` frames up to `current`; outside, the warning line.
bool depth_io_InHistoryWindow(int i, int current, int size);

// The slot of the oldest filled frame: the slots after `newest` in ring
// order (newest itself last) whose year is set; -1 after a message and a
// wait for Enter when there is none.
int depth_io_OldestHistorySlot(const depth_io_ClassBufferINT& years, int size, int newest);

// The range lines of a recording from the history of a version-2 or
// version-3 recorder: the wanted start and stop stamps, then the oldest and
// the newest slot with their stamp texts; false when no slot is filled.
template <typename Recorder>
bool depth_io_PrintHistoryRange(Recorder& r, int newest, int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0,
                                int y1, int mo1, int d1, int h1, int mi1, int s1, int ms1)
{
    std::printf("RECORDING FROM BUFFER, wanted range [%d.%d.%d|%d %d %d.%d: %d.%d.%d|%d %d %d.%d]\n", y0, mo0, d0, h0,
                mi0, s0, ms0, y1, mo1, d1, h1, mi1, s1, ms1);
    const int oldest = r.GetHistoryOldest();
    if (oldest < 0)
        return false;
    std::printf("[HISTORY RANGE (%d:%d) [%s : %s]\n", oldest, newest, r.historyStamp.arr[oldest].arr,
                r.historyStamp.arr[newest].arr);
    return true;
}

// Writes one frame of a version-2 or version-3 recorder into `folder`, with
// its parameters' stems and its intrinsics, keyed by `stamp` or by `index`
// with 8 digits; a failure is reported (message and wait).
template <typename Recorder>
bool depth_io_WriteRecorderFrame(Recorder& r, const char* folder, const float* depth, const unsigned char* colour,
                                 bool useStamp, int index, const char* stamp, int debug)
{
    if (!write_compressed_data(r.stampFirst, r.verificationMode, r.record, folder, r.parameters.depthStem,
                               r.parameters.bgrStemSet, r.parameters.bgrStem, colour, useStamp, 8, index, stamp,
                               depth, r.a11, r.a22, r.cx, r.cy, debug))
        return depth_io_ReportWriteFailure();
    return true;
}

// --------------------------------------------------------------- reading

// Takes the frame decoded into the recorder's record: its depth into
// `depthOut` (`pixels` floats), its intrinsics, and the validity of each
// pixel (depth above 0.01 m).
template <typename Recorder>
void depth_io_TakeDecodedFrame(Recorder& r, float* depthOut, int pixels)
{
    std::memcpy(depthOut, r.record.depth, static_cast<std::size_t>(pixels) * sizeof(float));
    r.a11 = r.record.a11;
    r.a22 = r.record.a22;
    r.cx = r.record.cx;
    r.cy = r.record.cy;
    depth_io_MarkValidPixels(r.record.depth, pixels, r.validMask.arr);
}

// The calibration tool's read of one frame named by its stem path, without
// the decoder's own output: the current depth and validity are cleared, then
// the frame is taken.  A frame that cannot be read is reported.
template <typename Recorder>
bool depth_io_ReadCalibrationFrame(Recorder& r, float* depthOut, int pixels, const char* stemPath)
{
    std::memset(depthOut, 0, static_cast<std::size_t>(pixels) * sizeof(float));
    r.validMask.Init(false);
    if (!load_compressed_data_Tarvel(r.record, stemPath)) {
        std::printf("ERROR Qow_RGBD_CameraCompression read - read_compressed '%s' failed\n", stemPath ? stemPath : "");
        return false;
    }
    depth_io_TakeDecodedFrame(r, depthOut, pixels);
    return true;
}

// Three-byte pixels with the first and third byte exchanged (blue-green-red
// to red-green-blue and back); `in` and `out` do not overlap.
void depth_io_SwapRedBlue(const unsigned char* in, unsigned char* out, std::size_t pixels);
// Reads a colour JPEG file into `pixels` (at most `capacity` bytes); true
// only for an image of exactly width x height.
bool depth_io_ReadColourImage(unsigned char* pixels, std::size_t capacity, const char* path, int width, int height);

#endif
