#include "Qow_RGBD_CameraCompression3.h"

#include "depth_io_console.h"
#include "depth_io_timestamp.h"
#include "depth_io_tools.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void copyText(char* out, size_t capacity, const char* text)
{
    std::snprintf(out, capacity, "%s", text ? text : "");
}

} // namespace

// ----------------------------------------------------------------- parameters

bool Qow_RGBD_CameraCompression3_parameters::SetWriteMode()
{
    mode = 'W';
    modeSet = true;
    return true;
}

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
    if (static_cast<unsigned>(type) > 1u) {
        std::printf("ERROR - camera type %d choice error (0 for kinect and 1 for asus)\n", type);
        depth_io_WaitForEnter();
        return;
    }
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
    copyText(directory, sizeof directory, folder);
    directorySet = true;
}

void Qow_RGBD_CameraCompression3_parameters::SetDepthStem(const char* stem)
{
    copyText(depthStem, sizeof depthStem, stem);
    depthStemSet = true;
}

void Qow_RGBD_CameraCompression3_parameters::SetBGRStem(const char* stem)
{
    copyText(bgrStem, sizeof bgrStem, stem);
    bgrStemSet = true;
}

void Qow_RGBD_CameraCompression3_parameters::SetMaxFPS(float fps)
{
    maxFPS = fps;
    maxFPSSet = true;
}

void Qow_RGBD_CameraCompression3_parameters::CopyFrom(const Qow_RGBD_CameraCompression3_parameters& other)
{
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
    if (!Construct(params)) {
        std::printf("ERROR Qow_RGBD_CameraCompression3 failed at construction\n");
        depth_io_WaitForEnter();
    }
}

Qow_RGBD_CameraCompression3::~Qow_RGBD_CameraCompression3()
{
    release();
}

void Qow_RGBD_CameraCompression3::release()
{
    DeAllocate(record);
    delete[] depthBuffer;
    delete[] colourBuffer;
    depthBuffer = nullptr;
    colourBuffer = nullptr;
    constructed = false;
}

bool Qow_RGBD_CameraCompression3::Construct(Qow_RGBD_CameraCompression3_parameters& params)
{
    nextIndex = 0;
    LAST_STAMP_INDEX = 0;
    stampFirst = true;
    parameters.CopyFrom(params);
    if (!parameters.sizeBufferSet)
        parameters.sizeBuffer = 1;
    if (!parameters.directorySet) {
        std::printf("ERROR Qow_RGBD_CameraCompression3::Construct Directory non set\n");
        depth_io_WaitForEnter();
        return false;
    }
    if (!parameters.depthStemSet) {
        std::printf("ERROR Qow_RGBD_CameraCompression3::Construct DepthStem non set\n");
        depth_io_WaitForEnter();
        return false;
    }
    if (parameters.sizeBuffer < 1) {
        std::printf("ERROR Qow_RGBD_CameraCompression3::Construct buffer size %d not positive\n", parameters.sizeBuffer);
        return false;
    }
    if (!parameters.maxFPSSet) {
        std::printf("WARNING Qow_RGBD_CameraCompression3::Construct MaxFPS non set, set to default 8.0 fps\n");
        parameters.maxFPS = 8.0f;
        parameters.maxFPSSet = true;
        depth_io_WaitForEnter();
    }
    release();

    motionDetection = false;
    movedFraction = 0.0f;
    motionPixelThreshold = 0.1f;
    motionPercentThreshold = 0.5f;
    periodicRecording = false;
    period = 100;
    notRecordedCount = 0;
    for (int& v : lastRecordedStamp)
        v = -1;
    lastRecordedSeconds = -1.0;
    recordedThisFrame = false;
    initialised = false;
    REACHED_WANTED_START_TIME = false;
    reachedWantedStopTime = false;
    verificationMode = -1;
    width = 640;
    height = 480;
    const int pixels = width * height;

    motionMap.Create(pixels);
    depthBuffer = new float[static_cast<size_t>(pixels)]();
    colourBuffer = new unsigned char[static_cast<size_t>(pixels) * 3]();
    stampText.Create(27);
    if (!Allocate(record, width, height))
        return false;
    validMask.Create(pixels);
    previousValidMask.Create(pixels);
    previousValidMask.Init(false);
    a11 = a22 = cx = cy = 0.0f;
    currentFrameSet = currentStampSet = currentStampTextSet = false;

    SizeHistory = parameters.sizeBuffer;
    if (!historyDepth.Create(SizeHistory, pixels) || !historyColour.Create(SizeHistory, pixels * 3) ||
        !historyStamp.Create(SizeHistory, 27) || historyDepth.arr[SizeHistory - 1].N != pixels ||
        historyColour.arr[SizeHistory - 1].N != pixels * 3) {
        std::printf("ERROR Qow_RGBD_CameraCompression3::Construct history of %d frames could not be made\n",
                    SizeHistory);
        return false;
    }
    depth_io_ClassBufferINT* parts[6] = {&historyMonth, &historyDay, &historyHour,
                                         &historyMinute, &historySecond, &historyMillisecond};
    historyYear.Create(SizeHistory);
    historyYear.Init(-1);
    for (depth_io_ClassBufferINT* part : parts)
        part->Create(SizeHistory);
    historySeconds.Create(SizeHistory);
    historyNext = 0;
    HistoryIndex = 0;

    listingWork.Create(10000, 30);
    listedKeys.Create(10000, 30);
    listingTimes.Create(10000);
    listingOrder.Create(10000);
    dayFolder[0] = hourFolder[0] = minuteFolder[0] = '\0';
    foldersRemembered = false;
    walkStarted = false;
    readingEnded = false;
    lastReadSkipped = false;
    currentFolderSeconds = -1.0;
    currentTimestamp.clear();
    constructed = true;
    return true;
}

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
    if (bgr) {
        for (size_t i = 0; i < pixels; ++i) {
            colourBuffer[3 * i] = bgr[3 * i + 2];
            colourBuffer[3 * i + 1] = bgr[3 * i + 1];
            colourBuffer[3 * i + 2] = bgr[3 * i];
        }
    } else if (parameters.bgrStemSet) {
        std::printf("ERROR Qow_RGBD_CameraCompression3::RecordFrameBGR - colour is recorded but none was given\n");
        return false;
    }
    return _apply(true, frame, year, month, day, hour, minute, second, millisecond, 0);
}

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
    // Valid pixels of the incoming frame, as the reading side marks them.
    for (int i = 0; i < pixels; ++i)
        validMask.arr[i] = depthBuffer[i] > 0.01f;

    float motionPercent = 0.0f;
    if (motionDetection) {
        motionMap.Init(0.0f);
        if (initialised) {
            const int previous = historyNext == 0 ? SizeHistory - 1 : historyNext - 1;
            const float* before = historyDepth.arr[previous].arr;
            int moved = 0;
            for (int i = 0; i < pixels; ++i) {
                if (!validMask.arr[i] || !previousValidMask.arr[i])
                    continue;
                const float r = std::fabs((before[i] - depthBuffer[i]) / depthBuffer[i]);
                if (r > motionPixelThreshold) {
                    ++moved;
                    motionMap.arr[i] = 255.0f;
                }
            }
            movedFraction = static_cast<float>(moved) / static_cast<float>(pixels);
        }
        motionPercent = movedFraction * 100.0f;
    }
    const bool moving = motionPercent > motionPercentThreshold;
    if (moving)
        std::printf("(Record compressed depth when motion detected ACTIVATED with pct motion %f)\n", motionPercent);
    bool periodicDue = false;
    if (periodicRecording) {
        std::printf("(Record compressed depth period)\n");
        periodicDue = notRecordedCount >= period;
    }

    GetTimeStampString(stampText.arr, year, month, day, hour, minute, second, millisecond, 0);
    double t = 0.0;
    if (!ConvertTimeStampToUnixTime(t, year, month, day, hour, minute, second, millisecond, 1)) {
        std::printf("ERROR - converting current timestamp %d.%d.%d|%d %d %d.%d recoding to unixtime\n", year, month,
                    day, hour, minute, second, millisecond);
        return false;
    }
    if (lastRecordedStamp[0] < 0) {
        const int stamp[7] = {year, month, day, hour, minute, second, millisecond};
        std::memcpy(lastRecordedStamp, stamp, sizeof stamp);
        lastRecordedSeconds = t;
    }
    const float minimumGap = 1.0f / parameters.maxFPS;
    const bool pass = !initialised || !parameters.maxFPSSet || parameters.maxFPS < 0.0f ||
                      (t - lastRecordedSeconds) > static_cast<double>(minimumGap);
    if (recordWish)
        std::printf(" - info - Moving %d BeenTooLong %d (%d) pass_delta %d (%f vs %f) %d-%d-%d,%d:%d:%d,%d - "
                    "(lastrec %d:%d:%d,%d)\n",
                    moving ? 1 : 0, periodicDue ? 1 : 0, notRecordedCount, pass ? 1 : 0, t - lastRecordedSeconds,
                    static_cast<double>(minimumGap), year, month, day, hour, minute, second, millisecond,
                    lastRecordedStamp[3], lastRecordedStamp[4], lastRecordedStamp[5], lastRecordedStamp[6]);
    if (!parameters.cameraTypeSet) {
        std::printf("ERROR Qow_RGBD_CameraCompression3::Construct CameraType non set\n");
        depth_io_WaitForEnter();
        return false;
    }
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

    if (pass && (moving || periodicDue || recordWish)) {
        if (!SubDirHandle(frame, year, month, day, hour, minute, second, millisecond))
            return false;
        if (!write_compressed_data(stampFirst, verificationMode, record, minuteFolder, parameters.depthStem,
                                   parameters.bgrStemSet, parameters.bgrStem, colourBuffer, true, 8, frame,
                                   stampText.arr, depthBuffer, a11, a22, cx, cy, debug)) {
            std::printf("ERROR Qow_RGBD_CameraCompression apply - write_compressed failed\n");
            depth_io_WaitForEnter();
            return false;
        }
        recordedThisFrame = true;
    }

    if (historyNext < 0 || historyNext >= SizeHistory) {
        std::printf("depth history corresponding index out of range (SizeHistory %d)\n", SizeHistory);
        return false;
    }
    const int slot = historyNext;
    historyDepth.arr[slot].CopyFrom(depthBuffer);
    historyColour.arr[slot].CopyFromUC(colourBuffer);
    std::memcpy(historyStamp.arr[slot].arr, stampText.arr, 27);
    historyYear.arr[slot] = year;
    historyMonth.arr[slot] = month;
    historyDay.arr[slot] = day;
    historyHour.arr[slot] = hour;
    historyMinute.arr[slot] = minute;
    historySecond.arr[slot] = second;
    historyMillisecond.arr[slot] = millisecond;
    historySeconds.arr[slot] = t;
    HistoryIndex = slot;
    historyNext = slot + 1 >= SizeHistory ? 0 : slot + 1;

    previousValidMask.CopyFrom(validMask);
    if (recordedThisFrame) {
        const int stamp[7] = {year, month, day, hour, minute, second, millisecond};
        std::memcpy(lastRecordedStamp, stamp, sizeof stamp);
        lastRecordedSeconds = t;
    } else {
        ++notRecordedCount;
    }
    initialised = true;
    return true;
}

bool Qow_RGBD_CameraCompression3::SubDirHandle(int, int year, int month, int day, int hour, int minute, int, int)
{
    const std::string dayPath = depth_io_DayFolder(parameters.directory, year, month, day);
    const std::string hourPath = depth_io_HourFolder(dayPath, hour);
    const std::string minutePath = depth_io_MinuteFolder(hourPath, minute);
    const bool newDay = !foldersRemembered || dayPath != dayFolder;
    const bool newHour = newDay || hourPath != hourFolder;
    const bool newMinute = newHour || minutePath != minuteFolder;
    const struct {
        bool make;
        const std::string* path;
        const char* level;
    } levels[3] = {{newDay, &dayPath, "DAY"}, {newHour, &hourPath, "HOUR"}, {newMinute, &minutePath, "MINUTE"}};
    for (int i = 0; i < 3; ++i) {
        if (!levels[i].make)
            continue;
        std::printf(" - INFO - CREATING NEW %s FOLDER '%s'\n", levels[i].level, levels[i].path->c_str());
        bool existed = false;
        int status = 0;
        std::string error;
        if (!depth_io_MakeFolder(*levels[i].path, existed, status, error)) {
            if (i == 0)
                std::printf("MKDIR ERROR: %s\n", error.c_str());
            std::printf("FAILED to create sub dir '%s' (status %d)\n", levels[i].path->c_str(), status);
            depth_io_WaitForEnter();
            foldersRemembered = false;
            return false;
        }
        if (existed)
            std::printf("(already exists)\n");
    }
    copyText(dayFolder, sizeof dayFolder, dayPath.c_str());
    copyText(hourFolder, sizeof hourFolder, hourPath.c_str());
    copyText(minuteFolder, sizeof minuteFolder, minutePath.c_str());
    foldersRemembered = true;
    return true;
}

bool Qow_RGBD_CameraCompression3::SubDirHandle_for_buffer_recording(int year, int month, int day, int hour,
                                                                    int minute, int, int)
{
    const std::string dayPath = depth_io_DayFolder(parameters.directory, year, month, day);
    const std::string hourPath = depth_io_HourFolder(dayPath, hour);
    const std::string minutePath = depth_io_MinuteFolder(hourPath, minute);
    const std::string* paths[3] = {&dayPath, &hourPath, &minutePath};
    for (int i = 0; i < 3; ++i) {
        bool existed = false;
        int status = 0;
        std::string error;
        if (!depth_io_MakeFolder(*paths[i], existed, status, error)) {
            if (i == 0)
                std::printf("MKDIR ERROR: %s\n", error.c_str());
            std::printf("FAILED to create sub dir '%s' (status %d)\n", paths[i]->c_str(), status);
            depth_io_WaitForEnter();
            foldersRemembered = false;
            return false;
        }
    }
    copyText(dayFolder, sizeof dayFolder, dayPath.c_str());
    copyText(hourFolder, sizeof hourFolder, hourPath.c_str());
    copyText(minuteFolder, sizeof minuteFolder, minutePath.c_str());
    foldersRemembered = true;
    return true;
}

int Qow_RGBD_CameraCompression3::GetHistoryOldest()
{
    for (int i = 1; i <= SizeHistory; ++i) {
        const int slot = __Modulo(SizeHistory, HistoryIndex + i);
        if (slot >= 0 && slot < SizeHistory && historyYear.arr[slot] >= 0)
            return slot;
    }
    std::printf("ERROR bad oldest history slot\n");
    depth_io_WaitForEnter();
    return -1;
}

bool Qow_RGBD_CameraCompression3::recording_from_buffer(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0,
                                                        int y1, int mo1, int d1, int h1, int mi1, int s1, int ms1,
                                                        int printRange, int debug)
{
    return _recording_from_buffer(y0, mo0, d0, h0, mi0, s0, ms0, y1, mo1, d1, h1, mi1, s1, ms1, printRange, debug,
                                  -1, -1, -1);
}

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
        std::printf("RECORDING FROM BUFFER, wanted range [%d.%d.%d|%d %d %d.%d: %d.%d.%d|%d %d %d.%d]\n", y0, mo0, d0,
                    h0, mi0, s0, ms0, y1, mo1, d1, h1, mi1, s1, ms1);
        const int oldest = GetHistoryOldest();
        if (oldest < 0)
            return false;
        std::printf("[HISTORY RANGE (%d:%d) [%s : %s]\n", oldest, HistoryIndex, historyStamp.arr[oldest].arr,
                    historyStamp.arr[HistoryIndex].arr);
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
        if (t < start || t > stop)
            continue;
        trace(" - updating timestamp history");
        std::memcpy(stampText.arr, historyStamp.arr[slot].arr, 27);
        std::printf("recording timestamp '%s'\n", stampText.arr);
        trace(" - write_compressed_data");
        if (!SubDirHandle_for_buffer_recording(historyYear.arr[slot], historyMonth.arr[slot], historyDay.arr[slot],
                                               historyHour.arr[slot], historyMinute.arr[slot], historySecond.arr[slot],
                                               historyMillisecond.arr[slot]))
            return false;
        if (!write_compressed_data(stampFirst, verificationMode, record, minuteFolder, parameters.depthStem,
                                   parameters.bgrStemSet, parameters.bgrStem, historyColour.arr[slot].arr, true, 8, -1,
                                   stampText.arr, historyDepth.arr[slot].arr, a11, a22, cx, cy, debug)) {
            std::printf("ERROR Qow_RGBD_CameraCompression apply - write_compressed failed\n");
            depth_io_WaitForEnter();
            return false;
        }
        trace(" - su directory update");
        ++written;
        trace(" - next scan");
    }
    std::printf("INFO %d frame recorded from buffer\n", written);
    return true;
}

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
    copyText(currentStampText, sizeof currentStampText, stamp);
    currentStampTextSet = true;
}
