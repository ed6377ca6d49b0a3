#include "Qow_RGBD_CameraCompression2.h"

#include "JpegFile.h"
#include "depth_io_console.h"
#include "depth_io_timestamp.h"
#include "depth_io_tools.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

const int kPixels = 640 * 480;

std::string number8(int n)
{
    char buffer[32];
    __GetStringFromInt(buffer, 8, n);
    return buffer;
}

// The text as one shell word, whatever characters it holds.
std::string shellQuoted(const char* text)
{
    std::string out = "'";
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '\'')
            out += "'\\''";
        else
            out += *p;
    }
    return out + "'";
}

void printReadUsage()
{
    std::printf("1 : SetCurrentFrame(int current_frame) if you wish to read filename-currentframe files\n");
    std::printf("2 : SetCurrentTimeStamp(int year, month, day, hour, minute, second, millisecond) if you wish to read "
                "filename-timestamp files\n");
    std::printf("3 : SetCurrentTimeStamp(char *timestamp) if you wish to read filename-timestamp files\n");
}

} // namespace

// ----------------------------------------------------------------- parameters

void Qow_RGBD_CameraCompression2_parameters::SetWriteOrRead(char letter)
{
    const bool known = letter == 'R' || letter == 'r' || letter == 'W' || letter == 'w';
    if (known) {
        writeOrRead = letter;
        writeOrReadSet = true;
        return;
    }
    if (!writeOrReadSet) {
        writeOrRead = letter;
        std::printf("ERROR - ReadOrWrite %c wrong, choose R or W\n", letter);
        depth_io_WaitForEnter();
    }
}

void Qow_RGBD_CameraCompression2_parameters::SetCameraType(int type)
{
    if (type != 0 && type != 1) {
        std::printf("ERROR - camera type %d choice error (0 for kinect and 1 for asus)\n", type);
        depth_io_WaitForEnter();
        return;
    }
    cameraType = type;
    cameraTypeSet = true;
}

void Qow_RGBD_CameraCompression2_parameters::SetSizeBuffer(int size)
{
    sizeBuffer = size;
    sizeBufferSet = true;
}

void Qow_RGBD_CameraCompression2_parameters::SetDirectory(const char* folder)
{
    std::snprintf(directory, sizeof directory, "%s", folder ? folder : "");
    directorySet = true;
}

void Qow_RGBD_CameraCompression2_parameters::SetDepthStem(const char* stem)
{
    std::snprintf(depthStem, sizeof depthStem, "%s", stem ? stem : "");
    depthStemSet = true;
}

void Qow_RGBD_CameraCompression2_parameters::SetBGRStem(const char* stem)
{
    std::snprintf(bgrStem, sizeof bgrStem, "%s", stem ? stem : "");
    bgrStemSet = true;
}

void Qow_RGBD_CameraCompression2_parameters::SetMaxFPS(float fps)
{
    maxFPS = fps;
    maxFPSSet = true;
}

void Qow_RGBD_CameraCompression2_parameters::ActivateSubDirectory(int frames)
{
    if (writeOrRead != 'W') {
        std::printf(" - ERROR - ActivateSubDirectory - SetWriteOrRead(W) before\n");
        depth_io_WaitForEnter();
        return;
    }
    framesPerSubDirectory = frames;
    useSubDirectory = true;
}

void Qow_RGBD_CameraCompression2_parameters::ActivateSubDirectory()
{
    if (writeOrRead != 'R') {
        std::printf(" - ERROR - ActivateSubDirectory - SetWriteOrRead(R) before\n");
        depth_io_WaitForEnter();
        return;
    }
    if (!directorySet) {
        std::printf(" - ERROR - ActivateSubDirectory - SetDirectory() before\n");
        depth_io_WaitForEnter();
        return;
    }
    useSubDirectory = true;
}

void Qow_RGBD_CameraCompression2_parameters::CopyFrom(const Qow_RGBD_CameraCompression2_parameters& other)
{
    if (this != &other)
        *this = other;
}

// ------------------------------------------------------------------- recorder

Qow_RGBD_CameraCompression2::Qow_RGBD_CameraCompression2()
{
    InitStruct(record);
}

Qow_RGBD_CameraCompression2::Qow_RGBD_CameraCompression2(Qow_RGBD_CameraCompression2_parameters& params)
{
    InitStruct(record);
    if (!Construct(params)) {
        std::printf("ERROR Qow_RGBD_CameraCompression2 failed at construction\n");
        depth_io_WaitForEnter();
    }
}

Qow_RGBD_CameraCompression2::~Qow_RGBD_CameraCompression2()
{
    release();
}

void Qow_RGBD_CameraCompression2::release()
{
    if (listingFile)
        std::fclose(listingFile);
    listingFile = nullptr;
    DeAllocate(record);
    delete[] depthBuffer;
    delete[] colourBuffer;
    depthBuffer = nullptr;
    colourBuffer = nullptr;
    constructed = false;
}

bool Qow_RGBD_CameraCompression2::Construct(Qow_RGBD_CameraCompression2_parameters& params)
{
    parameters.CopyFrom(params);
    if (!parameters.sizeBufferSet)
        parameters.sizeBuffer = 1;
    if (!parameters.directorySet) {
        std::printf("ERROR Qow_RGBD_CameraCompression2::Construct Directory non set\n");
        depth_io_WaitForEnter();
        return false;
    }
    if (!parameters.depthStemSet) {
        std::printf("ERROR Qow_RGBD_CameraCompression2::Construct DepthStem non set\n");
        depth_io_WaitForEnter();
        return false;
    }
    if (!parameters.maxFPSSet) {
        std::printf("WARNING Qow_RGBD_CameraCompression2::Construct MaxFPS non set, set to default 8.0 fps\n");
        parameters.maxFPS = 8.0f;
        parameters.maxFPSSet = true;
        depth_io_WaitForEnter();
    }
    if (parameters.sizeBuffer < 1) {
        std::printf("ERROR Qow_RGBD_CameraCompression2::Construct buffer size %d not positive\n", parameters.sizeBuffer);
        return false;
    }
    release();
    stampFirst = true;
    motionDetection = false;
    movedFraction = 0.0f;
    motionMap.Create(kPixels);
    motionPixelThreshold = 0.1f;
    motionPercentThreshold = 0.5f;
    periodicRecording = false;
    period = 100;
    framesSinceRecorded = 0;
    for (int& v : lastRecordedStamp)
        v = -1;
    lastRecordedSeconds = -1.0;
    writtenThisCall = false;
    started = false;
    width = 640;
    height = 480;
    validMask.Create(kPixels);
    previousValidMask.Create(kPixels);
    a11 = a22 = cx = cy = 0.0f;
    if (!Allocate(record, width, height))
        return false;
    stampText.Create(27);
    depthBuffer = new float[kPixels]();
    colourBuffer = new unsigned char[kPixels * 3]();
    currentFrameSet = currentStampSet = currentStampTextSet = false;
    verificationMode = -1;
    framesInSubDirectory = 0;
    subDirectoryNumber = 0;
    subDirectoryFirstIndex = -1;
    subDirectoryFirstStamp.Create(27);
    SizeHistory = parameters.sizeBuffer;
    if (!historyDepth.Create(SizeHistory, kPixels) || !historyColour.Create(SizeHistory, kPixels * 3) ||
        !historyStamp.Create(SizeHistory, 27))
        return false;
    depth_io_ClassBufferINT* parts[6] = {&historyMonth, &historyDay, &historyHour,
                                         &historyMinute, &historySecond, &historyMillisecond};
    historyYear.Create(SizeHistory);
    historyYear.Init(-1);
    for (depth_io_ClassBufferINT* part : parts)
        part->Create(SizeHistory);
    historySeconds.Create(SizeHistory);
    ringPosition = 0;
    lastWrittenSlot = 0;
    listingStarted = false;
    readingFinished = false;
    constructed = true;
    return true;
}

bool Qow_RGBD_CameraCompression2::apply_with_index(bool record, int frameIndex, int debug)
{
    return _apply(record, false, frameIndex, 0, 0, 0, 0, 0, 0, 0, debug);
}

bool Qow_RGBD_CameraCompression2::apply_with_timestamp(bool record, int frameIndex, int year, int month, int day,
                                                       int hour, int minute, int second, int millisecond, int debug)
{
    return _apply(record, true, frameIndex, year, month, day, hour, minute, second, millisecond, debug);
}

bool Qow_RGBD_CameraCompression2::writeFrame(const float* depthMap, const unsigned char* colour, bool useStamp,
                                             int key, const char* stamp, int debug)
{
    if (!write_compressed_data(stampFirst, verificationMode, record, writeFolder, parameters.depthStem,
                               parameters.bgrStemSet, parameters.bgrStem, colour, useStamp, 8, key, stamp, depthMap,
                               a11, a22, cx, cy, debug)) {
        std::printf("ERROR Qow_RGBD_CameraCompression apply - write_compressed failed\n");
        depth_io_WaitForEnter();
        return false;
    }
    return true;
}

bool Qow_RGBD_CameraCompression2::_apply(bool recordWish, bool useStamp, int frameIndex, int year, int month, int day,
                                         int hour, int minute, int second, int millisecond, int debug)
{
    writtenThisCall = false;
    movedFraction = 0.0f;
    if (!constructed) {
        std::printf("ERROR Qow_RGBD_CameraCompression2 apply - recorder not constructed\n");
        return false;
    }
    for (int i = 0; i < kPixels; ++i)
        validMask.arr[i] = depthBuffer[i] > 0.01f;
    bool moving = false;
    if (motionDetection) {
        motionMap.Init(0.0f);
        if (started) {
            const int previous = ringPosition - 1 < 0 ? SizeHistory - 1 : ringPosition - 1;
            const float* before = historyDepth.arr[previous].arr;
            int moved = 0;
            for (int i = 0; i < kPixels; ++i) {
                if (validMask.arr[i] && previousValidMask.arr[i] &&
                    std::fabs((before[i] - depthBuffer[i]) / depthBuffer[i]) > motionPixelThreshold) {
                    ++moved;
                    motionMap.arr[i] = 255.0f;
                }
            }
            movedFraction = static_cast<float>(moved) / kPixels;
        }
        const float percent = movedFraction * 100.0f;
        if (percent > motionPercentThreshold) {
            std::printf("(Record compressed depth when motion detected ACTIVATED with pct motion %f)\n", percent);
            moving = true;
        }
    }
    bool tooLong = false;
    if (periodicRecording) {
        std::printf("(Record compressed depth period)\n");
        tooLong = framesSinceRecorded >= period;
    }
    bool pass = true;
    double t = 0.0;
    const float minimumGap = 1.0f / parameters.maxFPS;
    if (useStamp) {
        GetTimeStampString(stampText.arr, year, month, day, hour, minute, second, millisecond, 0);
        if (!ConvertTimeStampToUnixTime(t, year, month, day, hour, minute, second, millisecond, 1)) {
            std::printf("ERROR - converting current timestamp %d.%d.%d|%d %d %d.%d recoding to unixtime\n", year,
                        month, day, hour, minute, second, millisecond);
            return false;
        }
        if (lastRecordedStamp[0] < 0) {
            const int stamp[7] = {year, month, day, hour, minute, second, millisecond};
            std::memcpy(lastRecordedStamp, stamp, sizeof stamp);
            lastRecordedSeconds = t;
        }
        pass = !started || !parameters.maxFPSSet || parameters.maxFPS < 0.0f ||
               (t - lastRecordedSeconds) > static_cast<double>(minimumGap);
    }
    if (recordWish)
        std::printf(" - info - Moving %d BeenTooLong %d (%d) pass_delta %d (%f vs %f) %d-%d-%d,%d:%d:%d,%d - "
                    "(lastrec %d:%d:%d,%d)\n",
                    moving ? 1 : 0, tooLong ? 1 : 0, framesSinceRecorded, pass ? 1 : 0, t - lastRecordedSeconds,
                    static_cast<double>(minimumGap), year, month, day, hour, minute, second, millisecond,
                    lastRecordedStamp[3], lastRecordedStamp[4], lastRecordedStamp[5], lastRecordedStamp[6]);
    if (!parameters.cameraTypeSet) {
        std::printf("ERROR Qow_RGBD_CameraCompression2::Construct CameraType non set\n");
        depth_io_WaitForEnter();
        return false;
    }
    if (parameters.cameraType == 0) {
        a11 = a22 = 528.0144f;
        cx = 320.0f;
        cy = 267.0f;
    } else {
        a11 = a22 = 533.0f;
        cx = 240.0f;
        cy = 320.0f;
    }
    if (pass && (moving || tooLong || recordWish)) {
        if (!SubDirHandle(useStamp, frameIndex))
            return false;
        if (!writeFrame(depthBuffer, colourBuffer, useStamp, frameIndex, stampText.arr, debug))
            return false;
        writtenThisCall = true;
        SubDirUpdate();
    }
    if (!useStamp) {
        std::printf("ERROR we do not use frame index anymore\n");
        depth_io_WaitForEnter();
        return false;
    }
    const int slot = ringPosition;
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
    lastWrittenSlot = slot;
    ringPosition = slot + 1 >= SizeHistory ? 0 : slot + 1;
    previousValidMask.CopyFrom(validMask);
    if (writtenThisCall) {
        const int stamp[7] = {year, month, day, hour, minute, second, millisecond};
        std::memcpy(lastRecordedStamp, stamp, sizeof stamp);
        lastRecordedSeconds = t;
        framesSinceRecorded = 0;
    } else {
        ++framesSinceRecorded;
    }
    started = true;
    return true;
}

bool Qow_RGBD_CameraCompression2::SubDirHandle(bool useStamp, int frameIndex)
{
    std::string folder = std::string(parameters.directory) + "/";
    if (parameters.useSubDirectory)
        folder += number8(subDirectoryNumber) + "/";
    std::snprintf(writeFolder, sizeof writeFolder, "%s", folder.c_str());
    if (!parameters.useSubDirectory || framesInSubDirectory != 0)
        return true;
    if (useStamp)
        std::memcpy(subDirectoryFirstStamp.arr, stampText.arr, 27);
    else
        subDirectoryFirstIndex = frameIndex;
    const std::string path = std::string(parameters.directory) + "/" + number8(subDirectoryNumber);
    std::printf(" - INFO - CREATING SUB FOLDER '%s'\n", path.c_str());
    bool existed = false;
    int status = 0;
    std::string error;
    // A sub-directory left by an earlier recording is never mixed into.
    if (!depth_io_MakeFolder(path, existed, status, error) || existed) {
        std::printf("FAILED to create sub dir '%s' (status %d)\n", path.c_str(), existed ? -1 : status);
        depth_io_WaitForEnter();
        return false;
    }
    return true;
}

void Qow_RGBD_CameraCompression2::SubDirUpdate()
{
    ++framesInSubDirectory;
    if (parameters.framesPerSubDirectory > 0 && framesInSubDirectory >= parameters.framesPerSubDirectory) {
        ++subDirectoryNumber;
        framesInSubDirectory = 0;
    }
}

int Qow_RGBD_CameraCompression2::GetHistoryOldest()
{
    for (int i = 1; i <= SizeHistory; ++i) {
        const int slot = (lastWrittenSlot + i) % SizeHistory;
        if (historyYear.arr[slot] >= 0)
            return slot;
    }
    std::printf("ERROR bad oldest history slot\n");
    depth_io_WaitForEnter();
    return -1;
}

bool Qow_RGBD_CameraCompression2::recording_from_buffer(int first, int last, int current, int verbose, int debug)
{
    return _recording_from_buffer(false, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, first, last, current, verbose,
                                  debug);
}

bool Qow_RGBD_CameraCompression2::recording_from_buffer(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0,
                                                        int y1, int mo1, int d1, int h1, int mi1, int s1, int ms1,
                                                        int verbose, int debug)
{
    return _recording_from_buffer(true, y0, mo0, d0, h0, mi0, s0, ms0, y1, mo1, d1, h1, mi1, s1, ms1, 0, 0, 0,
                                  verbose, debug);
}

bool Qow_RGBD_CameraCompression2::_recording_from_buffer(bool byStamp, int y0, int mo0, int d0, int h0, int mi0,
                                                         int s0, int ms0, int y1, int mo1, int d1, int h1, int mi1,
                                                         int s1, int ms1, int first, int last, int current,
                                                         int verbose, int debug)
{
    if (debug == 1)
        std::printf(" - DEBUG - _recording_from_buffer - SAVE_WITH_TIMESTAMP %d\n", byStamp ? 1 : 0);
    if (!constructed)
        return false;
    if (!byStamp) {
        // The ring holds the newest frames by position: index `current` is
        // the newest slot, current - 1 the one before, and so on.
        if (last < first)
            return true;
        bool result = true;
        std::snprintf(writeFolder, sizeof writeFolder, "%s/", parameters.directory);
        for (int i = first; i <= last; ++i) {
            if (i <= current - SizeHistory || i > current) {
                std::printf(" - WARNING - depth history corresponding index out of range %d (SizeHistory %d) "
                            "current_frame %d [%d:%d]\n",
                            i, SizeHistory, current, current - SizeHistory, current);
                result = false;
                continue;
            }
            const int slot = ((lastWrittenSlot - (current - i)) % SizeHistory + SizeHistory) % SizeHistory;
            if (historyYear.arr[slot] < 0) {
                std::printf(" - ERROR - depth history corresponding index out of range\n");
                result = false;
                continue;
            }
            std::printf("recording %d history_index %d (SizeHistory %d)\n", i, slot, SizeHistory);
            if (!writeFrame(historyDepth.arr[slot].arr, historyColour.arr[slot].arr, false, i, "", debug))
                return false;
        }
        return result;
    }
    if (debug == 1)
        std::printf(" - DEBUG - _recording_from_buffer - start time\n");
    double start = 0.0, stop = 0.0;
    if (!ConvertTimeStampToUnixTime(start, y0, mo0, d0, h0, mi0, s0, ms0, 1)) {
        std::printf("ERROR - converting start timestamp %d.%d.%d|%d %d %d.%d recoding to unixtime\n", y0, mo0, d0, h0,
                    mi0, s0, ms0);
        return false;
    }
    if (debug == 1)
        std::printf(" - DEBUG - _recording_from_buffer - stop time\n");
    if (!ConvertTimeStampToUnixTime(stop, y1, mo1, d1, h1, mi1, s1, ms1, 1)) {
        std::printf("ERROR - converting stop timestamp recoding to unixtime\n");
        return false;
    }
    if (verbose == 1) {
        std::printf("RECORDING FROM BUFFER, wanted range [%d.%d.%d|%d %d %d.%d: %d.%d.%d|%d %d %d.%d]\n", y0, mo0, d0,
                    h0, mi0, s0, ms0, y1, mo1, d1, h1, mi1, s1, ms1);
        const int oldest = GetHistoryOldest();
        if (oldest < 0)
            return false;
        std::printf("[HISTORY RANGE (%d:%d) [%s : %s]\n", oldest, lastWrittenSlot, historyStamp.arr[oldest].arr,
                    historyStamp.arr[lastWrittenSlot].arr);
    }
    int written = 0;
    for (int slot = 0; slot < SizeHistory; ++slot) {
        if (debug == 1)
            std::printf(" - DEBUG - _recording_from_buffer - scan history [%d/%d]\n", slot, SizeHistory);
        if (historyYear.arr[slot] < 0)
            continue;
        const double t = historySeconds.arr[slot];
        if (t < start || t > stop)
            continue;
        std::memcpy(stampText.arr, historyStamp.arr[slot].arr, 27);
        std::printf("recording timestamp '%s'\n", stampText.arr);
        if (!SubDirHandle(true, current))
            return false;
        if (!writeFrame(historyDepth.arr[slot].arr, historyColour.arr[slot].arr, true, -1, stampText.arr, debug))
            return false;
        SubDirUpdate();
        ++written;
    }
    std::printf("INFO %d frame recorded from buffer\n", written);
    return true;
}

void Qow_RGBD_CameraCompression2::SetCurrentFrame(int frame)
{
    currentFrame = frame;
    currentFrameSet = true;
}

void Qow_RGBD_CameraCompression2::SetCurrentTimeStamp(int year, int month, int day, int hour, int minute, int second,
                                                      int millisecond)
{
    const int stamp[7] = {year, month, day, hour, minute, second, millisecond};
    std::memcpy(currentStamp, stamp, sizeof stamp);
    currentStampSet = true;
}

void Qow_RGBD_CameraCompression2::SetCurrentTimeStamp(const char* stamp)
{
    std::snprintf(currentStampText, sizeof currentStampText, "%s", stamp ? stamp : "");
    currentStampTextSet = true;
}

bool Qow_RGBD_CameraCompression2::openListing(const char* announce)
{
    const std::string path =
        std::string(parameters.directory) + "/" + number8(subDirectoryNumber) + "/" + "list.txt";
    std::printf(announce, path.c_str());
    listingFile = std::fopen(path.c_str(), "r");
    return listingFile != nullptr;
}

bool Qow_RGBD_CameraCompression2::Read(int debug)
{
    if (debug == 1)
        std::printf("DEBUG - read - read_compressed\n");
    if (!constructed || readingFinished)
        return false;
    std::string stem, colour;
    if (parameters.useSubDirectory) {
        if (!listingStarted) {
            listingStarted = true;
            const int count = ListEntriesInDir(parameters.directory);
            std::printf(" - INFO - %d Sub Directories in '%s' - PRESS TO START READING\n", count, parameters.directory);
            depth_io_WaitForEnter();
            if (listingFile) {
                std::printf("ERROR - Read - sub dir content file existent at t=0!!\n");
                depth_io_WaitForEnter();
                return false;
            }
            if (!openListing("opening '%s'\n")) {
                std::printf("ERROR - sub dir content file non existent!!\n");
                readingFinished = true;
                return false;
            }
        }
        if (!listingFile) {
            std::printf("ERROR - sub dir content file non existent!!\n");
            return false;
        }
        int rank = 0;
        char name[64] = {0};
        while (std::fscanf(listingFile, "%d %63s", &rank, name) != 2) {
            std::fclose(listingFile);
            listingFile = nullptr;
            ++subDirectoryNumber;
            if (!openListing("opening new subfolder '%s'\n")) {
                // No further sub-directory: the recording is read to its end.
                std::printf("finished reading (no further sub directory)\n");
                readingFinished = true;
                return false;
            }
            const int c = std::fgetc(listingFile);
            if (c == EOF) {
                std::printf("finished reading (case2)\n");
                readingFinished = true;
                return true;
            }
            std::ungetc(c, listingFile);
        }
        const std::string folder = std::string(parameters.directory) + "/" + number8(subDirectoryNumber) + "/";
        stem = stampFirst ? folder + name + "-" + "depth" : folder + "depth" + "-" + name;
        colour = stampFirst ? folder + name + "-" + "bgrimage" + ".jpg" : folder + "bgrimage" + "-" + name + ".jpg";
    } else {
        const int keys = (currentFrameSet ? 1 : 0) + (currentStampSet ? 1 : 0) + (currentStampTextSet ? 1 : 0);
        if (keys == 0) {
            std::printf("ERROR - (USE_SUB_DIR unactivated) input for Read not set: use one of this function before:\n");
            printReadUsage();
            depth_io_WaitForEnter();
            return false;
        }
        if (keys > 1) {
            std::printf("ERROR - (USE_SUB_DIR unactivated) too many input for Read : use only one of this function "
                        "before:\n");
            printReadUsage();
            depth_io_WaitForEnter();
            return false;
        }
        std::string key;
        if (currentFrameSet) {
            key = number8(currentFrame);
        } else if (currentStampSet) {
            GetTimeStampString(stampText.arr, currentStamp[0], currentStamp[1], currentStamp[2], currentStamp[3],
                               currentStamp[4], currentStamp[5], currentStamp[6], debug);
            key = stampText.arr;
        } else {
            key = currentStampText;
        }
        const std::string directory(parameters.directory);
        if (stampFirst) {
            stem = directory + key + "-" + parameters.depthStem;
            colour = directory + key + "-" + parameters.bgrStem + ".jpg";
        } else {
            stem = directory + parameters.depthStem + "-" + key;
            colour = directory + parameters.bgrStem + "-" + key + ".jpg";
        }
        if (currentStampTextSet) {
            std::printf("1 - '%s'\n", directory.c_str());
            std::printf("2 - '%s'\n", (directory + key).c_str());
            std::printf("3 - '%s'\n", (directory + key + "-").c_str());
            std::printf("4 - '%s'\n", stem.c_str());
        }
    }
    std::snprintf(depthPath, sizeof depthPath, "%s", stem.c_str());
    std::snprintf(colourPath, sizeof colourPath, "%s", colour.c_str());
    if (!load_compressed_data(record, stem.c_str(), debug)) {
        std::printf("ERROR Qow_RGBD_CameraCompression read - (1)%d, (2) '%s', (3) '%s'  (%s)\n", currentFrame,
                    stampText.arr, currentStampText, stem.c_str());
        return false;
    }
    if (parameters.bgrStemSet) {
        if (debug == 1)
            std::printf("DEBUG - read - read_compressed jpeg '%s'\n", colour.c_str());
        if (!LoadColourImage(colour.c_str())) {
            std::printf("failed to read bgr image\n");
            depth_io_WaitForEnter();
            return false;
        }
    }
    std::memcpy(depthBuffer, record.depth, sizeof(float) * kPixels);
    a11 = record.a11;
    a22 = record.a22;
    cx = record.cx;
    cy = record.cy;
    for (int i = 0; i < kPixels; ++i)
        validMask.arr[i] = depthBuffer[i] > 0.01f;
    currentFrameSet = currentStampSet = currentStampTextSet = false;
    started = true;
    if (debug == 1)
        std::printf("DEBUG - read - read_compressed done\n");
    return true;
}

bool Qow_RGBD_CameraCompression2::LoadColourImage(const char* path)
{
    if (!parameters.bgrStemSet)
        return true;
    int w = 0, h = 0;
    return JpegFile::JpegFileToRGB_bounded(colourBuffer, static_cast<size_t>(kPixels) * 3, path, w, h) &&
           w == width && h == height;
}

bool Qow_RGBD_CameraCompression2::read_for_calib_tool(const char* stemPath)
{
    if (!constructed)
        return false;
    std::memset(depthBuffer, 0, sizeof(float) * kPixels);
    validMask.Init(false);
    if (!load_compressed_data_Tarvel(record, stemPath)) {
        std::printf("ERROR Qow_RGBD_CameraCompression read - read_compressed '%s' failed\n", stemPath ? stemPath : "");
        return false;
    }
    std::memcpy(depthBuffer, record.depth, sizeof(float) * kPixels);
    a11 = record.a11;
    a22 = record.a22;
    cx = record.cx;
    cy = record.cy;
    for (int i = 0; i < kPixels; ++i)
        validMask.arr[i] = depthBuffer[i] > 0.01f;
    return true;
}

bool Qow_RGBD_CameraCompression2::read_for_calib_tool(const char* stemPath, const char* colourPath)
{
    if (!read_for_calib_tool(stemPath))
        return false;
    int w = 0, h = 0;
    if (!JpegFile::JpegFileToRGB_bounded(colourBuffer, static_cast<size_t>(kPixels) * 3, colourPath, w, h) ||
        w != width || h != height) {
        std::printf(" - ERROR - Qow_RGBD_CameraCompression - loading JpegFileToRGB failed !!!\n");
        return false;
    }
    return true;
}

// ------------------------------------------------------ sub-directory batches

int CreateSubDirBatch(const char* directory, int count)
{
    std::printf("CreateSubDirBatch\n");
    FILE* file = std::fopen("batch_create_empty_sub_dir.sh", "w");
    if (!file)
        return 0;
    std::fprintf(file, "mkdir %s\n", shellQuoted(directory).c_str());
    std::fprintf(file, "cd %s\n", shellQuoted(directory).c_str());
    for (int i = 0; i < count; ++i)
        std::fprintf(file, "mkdir %s\n", number8(i).c_str());
    std::fclose(file);
    return count;
}

int ReadSubDirBatch_part1(const char* directory, int count)
{
    std::printf("ReadSubDirBatch_part1\n");
    FILE* file = std::fopen("batch_read_sub_dir.sh", "w");
    if (!file)
        return 0;
    std::fprintf(file, "cd %s\n", shellQuoted(directory).c_str());
    for (int i = 0; i < count; ++i) {
        std::fprintf(file, "cd %s\n", number8(i).c_str());
        std::fprintf(file, "ls *.rle > ls.txt\n");
        std::fprintf(file, "cd ..\n");
    }
    std::fclose(file);
    std::printf("SUCCESS. NOW RUN ./batch_read_sub_dir.sh BEFORE running ReadSubDirBatch_part2\n");
    return count;
}

int ReadSubDirBatch_part2(const char* directory, int count)
{
    std::printf("ReadSubDirBatch_part2\n");
    const std::string base(directory ? directory : "");
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const std::string listPath = base + "/" + number8(i) + "/" + "ls.txt";
        std::printf("ReadSubDirBatch_part2 - open '%s' to scan\n", listPath.c_str());
        FILE* list = std::fopen(listPath.c_str(), "r");
        if (!list)
            continue;
        char word[512], first[512] = {0}, last[512] = {0};
        int words = 0;
        while (std::fscanf(list, "%511s", word) == 1) {
            if (words++ == 0)
                std::memcpy(first, word, sizeof word);
            std::memcpy(last, word, sizeof word);
        }
        std::fclose(list);
        if (words == 0)
            continue;
        const std::string markerPath = base + "/fresume" + number8(i) + ".txt";
        std::printf("ReadSubDirBatch_part2 - open '%s' to write start and stop\n", markerPath.c_str());
        FILE* marker = std::fopen(markerPath.c_str(), "w");
        if (!marker) {
            std::printf("error opening\n");
            depth_io_WaitForEnter();
            return written;
        }
        std::fprintf(marker, "start %s\n", first);
        std::fprintf(marker, "stop %s\n", last);
        std::fclose(marker);
        ++written;
    }
    return written;
}

int ReadNbSubDir(const char* directory, int count)
{
    std::printf("ReadNbSubDir\n");
    const std::string base(directory ? directory : "");
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const std::string markerPath = base + "/fresume" + number8(i) + ".txt";
        std::printf("ReadNbSubDir - open '%s' to scan\n", markerPath.c_str());
        FILE* marker = std::fopen(markerPath.c_str(), "r");
        if (!marker)
            break;
        std::fclose(marker);
        ++found;
    }
    return found;
}
