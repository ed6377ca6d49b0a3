/*
 * Files offered depth and colour frames into day, hour and minute folders and keeps the latest
 * ones in a ring in memory. Construct copies the settings and allocates the buffers; until it has
 * succeeded, frames are refused. An offered frame passes through _apply, which judges it against
 * the previous frame and the last written one, writes it if due, and then stores it in the ring.
 * recording_from_buffer later writes a time range out of that ring. Both ways go through
 * makeFrameFolders, whose remembered minuteFolder is the folder handed to the writer, so the
 * folders must be made before each write.
 */
#include "Qow_RGBD_CameraCompression3.h"

#include "depth_io_console.h"
#include "depth_io_recorder.h"
#include "depth_io_timestamp.h"
#include "depth_io_tools.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// ----------------------------------------------------------------- parameters

bool Qow_RGBD_CameraCompression3_parameters::SetWriteMode()
{
    mode = 'W';
    modeSet = true;
    return true;
}

// The stamps and the mode are stored before the conversions are tried, so a false return still
// leaves mode 'R' with the new fields. The start is converted first; if that fails, stopSeconds
// keeps its former value.
bool Qow_RGBD_CameraCompression3_parameters::SetReadMode(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0,
                                                        int y1, int mo1, int d1, int h1, int mi1, int s1, int ms1)
{
    startYear = y0; startMonth = mo0; startDay = d0; startHour = h0;
    startMinute = mi0; startSecond = s0; startMillisecond = ms0;
    stopYear = y1; stopMonth = mo1; stopDay = d1; stopHour = h1;
    stopMinute = mi1; stopSecond = s1; stopMillisecond = ms1;
    currentYear = y0; currentMonth = mo0; currentDay = d0; currentHour = h0;
    mode = 'R';
    modeSet = true;
    if (!ConvertTimeStampToUnixTime(startSeconds, y0, mo0, d0, h0, mi0, s0, ms0, 1)) {
        std::printf("ERROR - reading - parameters - converting start timestamp %d.%d.%d|%d %d %d.%d to unixtime\n", y0,
                    mo0, d0, h0, mi0, s0, ms0);
        return false;
    }
    if (!ConvertTimeStampToUnixTime(stopSeconds, y1, mo1, d1, h1, mi1, s1, ms1, 1)) {
        std::printf("ERROR - reading - parameters - converting stop timestamp %d.%d.%d|%d %d %d.%d to unixtime\n", y1,
                    mo1, d1, h1, mi1, s1, ms1);
        return false;
    }
    return true;
}

void Qow_RGBD_CameraCompression3_parameters::SetCameraType(int type)
{
    // A type that is not accepted changes neither the type nor its flag, so an earlier valid
    // choice stays in force.
    if (!depth_io_CameraTypeAccepted(type))
        return;
    cameraType = type;
    cameraTypeSet = true;
}

void Qow_RGBD_CameraCompression3_parameters::SetSizeBuffer(int size)
{
    sizeBuffer = size;
    sizeBufferSet = true;
}

void Qow_RGBD_CameraCompression3_parameters::SetDirectory(const char* folder)
{
    depth_io_SetText(directory, folder);
    directorySet = true;
}

void Qow_RGBD_CameraCompression3_parameters::SetDepthStem(const char* stem)
{
    depth_io_SetText(depthStem, stem);
    depthStemSet = true;
}

void Qow_RGBD_CameraCompression3_parameters::SetBGRStem(const char* stem)
{
    depth_io_SetText(bgrStem, stem);
    bgrStemSet = true;
}

void Qow_RGBD_CameraCompression3_parameters::SetMaxFPS(float fps)
{
    maxFPS = fps;
    maxFPSSet = true;
}

void Qow_RGBD_CameraCompression3_parameters::CopyFrom(const Qow_RGBD_CameraCompression3_parameters& other)
{
    // Every setting is a plain value or an array held inside the object, so member-wise assignment
    // gives a copy that shares nothing with the source.
    if (this != &other)
        *this = other;
}

// ------------------------------------------------------------------- recorder

Qow_RGBD_CameraCompression3::Qow_RGBD_CameraCompression3()
{
    InitStruct(record);
}

Qow_RGBD_CameraCompression3::Qow_RGBD_CameraCompression3(Qow_RGBD_CameraCompression3_parameters& params)
{
    InitStruct(record);
    // A failure does not throw: the object exists with `constructed` still false, and later calls
    // to record or read return false.
    if (!Construct(params)) {
        std::printf("ERROR Qow_RGBD_CameraCompression3 failed at construction\n");
        depth_io_WaitForEnter();
    }
}

Qow_RGBD_CameraCompression3::~Qow_RGBD_CameraCompression3()
{
    release();
}

// Clearing `constructed` makes recording and reading refuse to work until Construct has run again.
void Qow_RGBD_CameraCompression3::release()
{
    depth_io_ReleaseCurrentFrame(*this);
    constructed = false;
}

// `constructed` is set in the last step, after release has cleared it, so a failure in any
// allocation step leaves an object that refuses frames. The reading window is taken from `params`
// here as well, since Read looks at the copy.
bool Qow_RGBD_CameraCompression3::Construct(Qow_RGBD_CameraCompression3_parameters& params)
{
    nextIndex = 0;
    LAST_STAMP_INDEX = 0;
    stampFirst = true;
    parameters.CopyFrom(params);
    if (!parameters.sizeBufferSet)
        parameters.sizeBuffer = 1;
    if (!depth_io_RequireFolderAndStem(parameters, "Qow_RGBD_CameraCompression3"))
        return false;
    // One slot is the least the ring can work with: slot 0 is then both the previous frame and the
    // next one to be overwritten.
    if (parameters.sizeBuffer < 1) {
        std::printf("ERROR Qow_RGBD_CameraCompression3::Construct buffer size %d not positive\n", parameters.sizeBuffer);
        return false;
    }
    depth_io_DefaultMaxFPS(parameters, "Qow_RGBD_CameraCompression3");
    // Has to come before the allocations, because depthBuffer and colourBuffer are given new
    // arrays below.
    release();

    notRecordedCount = 0;
    lastRecordedSeconds = -1.0;
    recordedThisFrame = false;
    initialised = false;
    REACHED_WANTED_START_TIME = false;
    reachedWantedStopTime = false;
    verificationMode = -1;
    width = 640;
    height = 480;
    const int pixels = width * height;

    depth_io_ResetTriggers(*this, pixels);
    // The closing parentheses zero the arrays: 640 x 480 gives 307200 floats here and 921600
    // colour bytes on the next line.
    depthBuffer = new float[static_cast<size_t>(pixels)]();
    colourBuffer = new unsigned char[static_cast<size_t>(pixels) * 3]();
    // The same 27 bytes are copied back from the ring when a buffered frame is written, so the two
    // sizes must stay equal.
    stampText.Create(27);
    if (!Allocate(record, width, height))
        return false;
    validMask.Create(pixels);
    previousValidMask.Create(pixels);
    previousValidMask.Init(false);
    a11 = a22 = cx = cy = 0.0f;
    currentFrameSet = currentStampSet = currentStampTextSet = false;

    SizeHistory = parameters.sizeBuffer;
    // The last slot is looked at only when the helper reports success, and its sizes (307200 and
    // 921600) show that the ring was made to its end.
    if (!depth_io_CreateHistory(*this, SizeHistory, pixels) || historyDepth.arr[SizeHistory - 1].N != pixels ||
        historyColour.arr[SizeHistory - 1].N != pixels * 3) {
        std::printf("ERROR Qow_RGBD_CameraCompression3::Construct history of %d frames could not be made\n",
                    SizeHistory);
        return false;
    }
    // A negative year marks an empty slot; _recording_from_buffer relies on it to skip slots that
    // have not been filled.
    historyYear.Init(-1);
    historySeconds.Create(SizeHistory);
    historyNext = 0;
    HistoryIndex = 0;

    listingWork.Create(10000, 30);
    listedKeys.Create(10000, 30);
    listingTimes.Create(10000);
    listingOrder.Create(10000);
    dayFolder[0] = hourFolder[0] = minuteFolder[0] = '\0';
    // With nothing remembered, the first frame has all three folder levels made, whatever the path
    // texts hold.
    foldersRemembered = false;
    walkStarted = false;
    readingEnded = false;
    lastReadSkipped = false;
    // This exact value means that no minute folder has been visited, and the folder search tests
    // for it to begin at the start minute.
    currentFolderSeconds = -HUGE_VAL;
    visitKeys.clear();
    lastOfferedInstant = -HUGE_VAL;
    currentTimestamp.clear();
    constructed = true;
    return true;
}

// The parameter `record` hides the member of the same name; here it is the wish to have the frame
// written.
bool Qow_RGBD_CameraCompression3::apply_with_timestamp(bool record, int frame, int year, int month, int day,
                                                       int hour, int minute, int second, int millisecond, int debug)
{
    return _apply(record, frame, year, month, day, hour, minute, second, millisecond, debug);
}

bool Qow_RGBD_CameraCompression3::RecordFrameBGR(const float* depthMetres, const unsigned char* bgr, int frame,
                                                 int year, int month, int day, int hour, int minute, int second,
                                                 int millisecond)
{
    if (!constructed || !depthMetres) {
        std::printf("ERROR Qow_RGBD_CameraCompression3::RecordFrameBGR - recorder not constructed or no depth\n");
        return false;
    }
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::memcpy(depthBuffer, depthMetres, pixels * sizeof(float));
    // Without colour and without a colour stem, colourBuffer keeps its former content, and that
    // content goes into the ring with the new depth.
    if (bgr) {
        depth_io_SwapRedBlue(bgr, colourBuffer, pixels);
    } else if (parameters.bgrStemSet) {
        std::printf("ERROR Qow_RGBD_CameraCompression3::RecordFrameBGR - colour is recorded but none was given\n");
        return false;
    }
    return _apply(true, frame, year, month, day, hour, minute, second, millisecond, 0);
}

// The order matters: motion and rate are judged against the old state, then the frame is written,
// and only then do the ring and the reference values move on. On a false return the ring,
// previousValidMask and notRecordedCount are as before, though lastOfferedInstant may have
// advanced.
bool Qow_RGBD_CameraCompression3::_apply(bool recordWish, int frame, int year, int month, int day, int hour,
                                         int minute, int second, int millisecond, int debug)
{
    recordedThisFrame = false;
    movedFraction = 0.0f;
    if (!constructed) {
        std::printf("ERROR Qow_RGBD_CameraCompression3 apply - recorder not constructed\n");
        return false;
    }
    const int pixels = width * height;
    const int stamp[7] = {year, month, day, hour, minute, second, millisecond};
    // Valid pixels of the incoming frame, as the reading side marks them.
    depth_io_MarkValidPixels(depthBuffer, pixels, validMask.arr);

    float motionPercent = 0.0f;
    if (motionDetection) {
        motionMap.Init(0.0f);
        // The first frame has nothing to be compared with, so its movedFraction stays 0.
        if (initialised) {
            // Steps back one slot with wrap-around: in a ring of 5, historyNext 3 gives slot 2 and
            // historyNext 0 gives slot 4. This must happen before the new frame is stored, or a
            // ring of one would compare the frame with itself.
            const int previous = historyNext == 0 ? SizeHistory - 1 : historyNext - 1;
            movedFraction = depth_io_MovedFraction(pixels, validMask.arr, previousValidMask.arr,
                                                   historyDepth.arr[previous].arr, depthBuffer, motionPixelThreshold,
                                                   motionMap.arr);
        }
        // The trigger takes a percentage, so a movedFraction of 0.02 is passed on as 2.0.
        motionPercent = movedFraction * 100.0f;
    }
    const bool moving = depth_io_MotionTriggered(motionPercent, motionPercentThreshold);
    const bool periodicDue = periodicRecording && depth_io_PeriodicDue(notRecordedCount, period);

    GetTimeStampString(stampText.arr, year, month, day, hour, minute, second, millisecond, 0);
    // `t` is kept in historySeconds for the later range search, while the rate gate uses
    // `instant`; the two are not interchangeable.
    double t = 0.0;
    if (!depth_io_StampSeconds(stamp, t))
        return false;
    // The rate gate compares instants: the stamps are local wall-clock times,
    // which jump at clock changes. Frames come in time order, so a time of
    // the repeated hour is the first of its two instants that does not lie
    // before the previous frame; the second pass of that hour is marked in
    // the key (the history ring keeps the marked key too).
    bool laterReading = false;
    const double instant = depth_io_LocalStampInstant(stamp, lastOfferedInstant, &laterReading);
    lastOfferedInstant = instant;
    if (laterReading)
        depth_io_MarkLaterReading(stampText.arr);
    // A negative year means that no frame has been recorded yet. Taking this frame as the
    // reference makes the time difference 0 instead of a meaningless large number.
    if (lastRecordedStamp[0] < 0) {
        std::memcpy(lastRecordedStamp, stamp, sizeof stamp);
        lastRecordedSeconds = instant;
    }
    // Used for the printed decision alone, for example 0.1 s at 10 frames per second; the gate is
    // given maxFPS itself.
    const float minimumGap = 1.0f / parameters.maxFPS;
    const bool pass = depth_io_RateGatePasses(!initialised, parameters.maxFPSSet, parameters.maxFPS,
                                              instant - lastRecordedSeconds);
    if (recordWish)
        depth_io_PrintRecordDecision(moving, periodicDue, notRecordedCount, pass, instant - lastRecordedSeconds,
                                     minimumGap, stamp, lastRecordedStamp);
    if (!depth_io_RequireCameraType(parameters, "Qow_RGBD_CameraCompression3"))
        return false;
    if (parameters.cameraType == 0) {
        a11 = 528.0144f;
        a22 = 528.0144f;
        cx = 320.0f;
        cy = 267.0f;
    } else if (parameters.cameraType == 1) {
        a11 = 526.12384f;
        a22 = 320.56854f;
        cx = 240.0f;
        cy = 320.0f;
    }

    // The rate gate binds even an explicit wish: a frame that comes too soon is not written, yet
    // it still enters the ring and the call returns true. Callers must look at recordedThisFrame
    // to learn whether it was written.
    if (pass && (moving || periodicDue || recordWish)) {
        if (!SubDirHandle(frame, year, month, day, hour, minute, second, millisecond))
            return false;
        if (!depth_io_WriteRecorderFrame(*this, minuteFolder, depthBuffer, colourBuffer, true, frame, stampText.arr,
                                         debug))
            return false;
        recordedThisFrame = true;
    }

    if (historyNext < 0 || historyNext >= SizeHistory) {
        std::printf("depth history corresponding index out of range (SizeHistory %d)\n", SizeHistory);
        return false;
    }
    // HistoryIndex ends up at the newest frame and historyNext at the slot to overwrite next. With
    // three slots the frames go to 0, 1, 2 and then 0 again.
    const int slot = historyNext;
    depth_io_StoreHistoryFrame(*this, slot, depthBuffer, colourBuffer);
    depth_io_StoreHistoryStamp(*this, slot, stamp);
    historySeconds.arr[slot] = t;
    HistoryIndex = slot;
    historyNext = slot + 1 >= SizeHistory ? 0 : slot + 1;

    // The mask has to move on together with the stored depth, because the next motion test uses
    // both as its previous frame.
    previousValidMask.CopyFrom(validMask);
    // The reference moves only with written frames. After a write at 0 s, frames at 0.03 s and
    // 0.06 s are both measured from 0 s, not from each other.
    if (recordedThisFrame) {
        std::memcpy(lastRecordedStamp, stamp, sizeof stamp);
        lastRecordedSeconds = instant;
    } else {
        ++notRecordedCount;
    }
    initialised = true;
    return true;
}

bool Qow_RGBD_CameraCompression3::SubDirHandle(int, int year, int month, int day, int hour, int minute, int, int)
{
    return makeFrameFolders(year, month, day, hour, minute, true);
}

// Buffered frames can belong to any minute, so all three levels are made for each of them without
// relying on the remembered folders.
bool Qow_RGBD_CameraCompression3::SubDirHandle_for_buffer_recording(int year, int month, int day, int hour,
                                                                    int minute, int, int)
{
    return makeFrameFolders(year, month, day, hour, minute, false);
}

bool Qow_RGBD_CameraCompression3::makeFrameFolders(int year, int month, int day, int hour, int minute,
                                                   bool onlyNewOnes)
{
    const std::string dayPath = depth_io_DayFolder(parameters.directory, year, month, day);
    const std::string hourPath = depth_io_HourFolder(dayPath, hour);
    const std::string minutePath = depth_io_MinuteFolder(hourPath, minute);
    // The frame files are written into the remembered minute folder: a path
    // that does not fit it would send them elsewhere.
    if (minutePath.size() >= sizeof minuteFolder) {
        // The longest path that fits has 511 characters, because the array of 512 also holds the
        // closing zero.
        std::printf("FAILED to create sub dir '%s' (path longer than %d characters)\n", minutePath.c_str(),
                    static_cast<int>(sizeof minuteFolder) - 1);
        depth_io_WaitForEnter();
        foldersRemembered = false;
        return false;
    }
    // A change at one level forces the levels below it. Going from 10h/05mn to 10h/06mn makes one
    // folder; going past midnight makes all three.
    const bool newDay = !onlyNewOnes || !foldersRemembered || dayPath != dayFolder;
    const bool newHour = newDay || hourPath != hourFolder;
    const bool newMinute = newHour || minutePath != minuteFolder;
    const struct {
        bool make;
        const std::string* path;
        const char* level;
    } levels[3] = {{newDay, &dayPath, "DAY"}, {newHour, &hourPath, "HOUR"}, {newMinute, &minutePath, "MINUTE"}};
    // Runs from day to minute, since a folder can be made only once its parent exists.
    for (int i = 0; i < 3; ++i) {
        if (!levels[i].make)
            continue;
        if (onlyNewOnes)
            std::printf(" - INFO - CREATING NEW %s FOLDER '%s'\n", levels[i].level, levels[i].path->c_str());
        bool existed = false;
        int status = 0;
        std::string error;
        if (!depth_io_MakeFolder(*levels[i].path, existed, status, error)) {
            if (i == 0)
                std::printf("MKDIR ERROR: %s\n", error.c_str());
            std::printf("FAILED to create sub dir '%s' (status %d)\n", levels[i].path->c_str(), status);
            depth_io_WaitForEnter();
            // Forgetting the folders makes the next frame try all three levels again, even if its
            // paths equal the remembered ones.
            foldersRemembered = false;
            return false;
        }
        if (existed && onlyNewOnes)
            std::printf("(already exists)\n");
    }
    // Reached only when each needed level exists, so the remembered paths name folders that could
    // be made or were already there.
    depth_io_SetText(dayFolder, dayPath.c_str());
    depth_io_SetText(hourFolder, hourPath.c_str());
    depth_io_SetText(minuteFolder, minutePath.c_str());
    foldersRemembered = true;
    return true;
}

int Qow_RGBD_CameraCompression3::GetHistoryOldest()
{
    return depth_io_OldestHistorySlot(historyYear, SizeHistory, HistoryIndex);
}

bool Qow_RGBD_CameraCompression3::recording_from_buffer(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0,
                                                        int y1, int mo1, int d1, int h1, int mi1, int s1, int ms1,
                                                        int printRange, int debug)
{
    return _recording_from_buffer(y0, mo0, d0, h0, mi0, s0, ms0, y1, mo1, d1, h1, mi1, s1, ms1, printRange, debug,
                                  -1, -1, -1);
}

// Slots are scanned by index, not by time: in a ring of three that has taken four frames, slot 0
// holds the newest and is written first. The ring is not emptied, so a second call with an
// overlapping range writes the same frames again. A failure stops the scan but leaves the frames
// already written.
bool Qow_RGBD_CameraCompression3::_recording_from_buffer(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0,
                                                         int y1, int mo1, int d1, int h1, int mi1, int s1, int ms1,
                                                         int printRange, int debug, int, int, int)
{
    auto trace = [debug](const char* text) {
        if (debug == 1)
            std::printf(" - DEBUG - _recording_from_buffer%s\n", text);
    };
    trace("");
    if (!constructed)
        return false;
    double start = 0.0, stop = 0.0;
    trace(" - start time");
    if (!ConvertTimeStampToUnixTime(start, y0, mo0, d0, h0, mi0, s0, ms0, 1)) {
        std::printf("ERROR - converting start timestamp %d.%d.%d|%d %d %d.%d recoding to unixtime\n", y0, mo0, d0, h0,
                    mi0, s0, ms0);
        return false;
    }
    trace(" - stop time");
    if (!ConvertTimeStampToUnixTime(stop, y1, mo1, d1, h1, mi1, s1, ms1, 0)) {
        std::printf("ERROR - converting stop timestamp recoding to unixtime\n");
        return false;
    }
    if (printRange == 1) {
        if (!depth_io_PrintHistoryRange(*this, HistoryIndex, y0, mo0, d0, h0, mi0, s0, ms0, y1, mo1, d1, h1, mi1, s1,
                                        ms1))
            return false;
        trace(" - old time");
    }
    trace(" - scan history");
    int written = 0;
    for (int slot = 0; slot < SizeHistory; ++slot) {
        if (debug == 1)
            std::printf(" - DEBUG - _recording_from_buffer - scan history [%d/%d]\n", slot, SizeHistory);
        trace(" - unixtime comparison");
        // Empty slots hold no frame and are never written.
        if (historyYear.arr[slot] < 0)
            continue;
        const double t = historySeconds.arr[slot];
        // Both ends belong to the range: a frame exactly at `start` or `stop` is written.
        if (t < start || t > stop)
            continue;
        trace(" - updating timestamp history");
        // The key is copied as it was stored rather than rebuilt from the date fields, which could
        // not tell the two passes of a repeated hour apart.
        std::memcpy(stampText.arr, historyStamp.arr[slot].arr, 27);
        std::printf("recording timestamp '%s'\n", stampText.arr);
        trace(" - write_compressed_data");
        if (!SubDirHandle_for_buffer_recording(historyYear.arr[slot], historyMonth.arr[slot], historyDay.arr[slot],
                                               historyHour.arr[slot], historyMinute.arr[slot], historySecond.arr[slot],
                                               historyMillisecond.arr[slot]))
            return false;
        // The ring keeps no frame number, so -1 is passed in its place.
        if (!depth_io_WriteRecorderFrame(*this, minuteFolder, historyDepth.arr[slot].arr, historyColour.arr[slot].arr,
                                         true, -1, stampText.arr, debug))
            return false;
        trace(" - su directory update");
        ++written;
        trace(" - next scan");
    }
    // A range that matches no frame counts as success and reports 0.
    std::printf("INFO %d frame recorded from buffer\n", written);
    return true;
}

// The flag lasts until Construct or a Read that returns true clears it; the number itself stays.
// The two stamp setters below follow the same rule.
void Qow_RGBD_CameraCompression3::SetCurrentFrame(int frame)
{
    currentFrame = frame;
    currentFrameSet = true;
}

void Qow_RGBD_CameraCompression3::SetCurrentTimeStamp(int year, int month, int day, int hour, int minute, int second,
                                                      int millisecond)
{
    const int stamp[7] = {year, month, day, hour, minute, second, millisecond};
    std::memcpy(currentStamp, stamp, sizeof stamp);
    currentStampSet = true;
}

void Qow_RGBD_CameraCompression3::SetCurrentTimeStamp(const char* stamp)
{
    depth_io_SetText(currentStampText, stamp);
    currentStampTextSet = true;
}
