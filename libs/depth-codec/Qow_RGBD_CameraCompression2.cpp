/*
 * Records 640 x 480 depth and colour frames to disk, reads them back, and keeps the latest stamped
 * frames in a ring in memory. Construct takes a copy of the settings and has to succeed before
 * recording or reading does anything. A stamped apply call compares depthBuffer with the frame
 * before it, decides whether to write, then stores the frame in the ring even if it was not
 * chosen; recording_from_buffer can write it from there later. Writing into numbered
 * sub-directories relies on SubDirHandle before a frame and SubDirUpdate after it. Read finds its
 * files through a key or a listing file. The free functions at the end produce shell scripts and
 * marker files for the numbered sub-directories.
 */
#include "Qow_RGBD_CameraCompression2.h"

#include "depth_io_console.h"
#include "depth_io_recorder.h"
#include "depth_io_timestamp.h"
#include "depth_io_tools.h"

#include <cstring>
#include <string>

namespace {

// The colour buffer holds three bytes for each of these 307200 pixels, 921600 in all.
const int kPixels = 640 * 480;

// Sub-directory names, marker names and the numeric key of Read all come from here, so a change of
// width would stop existing recordings from being found.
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
    // A null text is treated as empty and gives a pair of quotes, which the shell still takes as
    // one word.
    for (const char* p = text ? text : ""; *p; ++p) {
        // Nothing can be escaped inside single quotes, so a quote in the text closes the word,
        // adds an escaped quote and opens it again: it's becomes 'it'\''s'.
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
        // The letter is kept in the case it was given; it is not folded to a capital.
        writeOrRead = letter;
        writeOrReadSet = true;
        return;
    }
    // A wrong letter never replaces a good one: after a valid call it is ignored without a
    // message. Before one, it is stored and reported, and writeOrReadSet stays false.
    if (!writeOrReadSet) {
        writeOrRead = letter;
        std::printf("ERROR - ReadOrWrite %c wrong, choose R or W\n", letter);
        depth_io_WaitForEnter();
    }
}

// A type that is not accepted leaves the earlier type and its flag as they were.
void Qow_RGBD_CameraCompression2_parameters::SetCameraType(int type)
{
    if (!depth_io_CameraTypeAccepted(type))
        return;
    cameraType = type;
    cameraTypeSet = true;
}

// The size is not checked here; Construct refuses anything below 1 and uses the value as the
// number of ring slots.
void Qow_RGBD_CameraCompression2_parameters::SetSizeBuffer(int size)
{
    sizeBuffer = size;
    sizeBufferSet = true;
}

void Qow_RGBD_CameraCompression2_parameters::SetDirectory(const char* folder)
{
    depth_io_SetText(directory, folder);
    directorySet = true;
}

void Qow_RGBD_CameraCompression2_parameters::SetDepthStem(const char* stem)
{
    depth_io_SetText(depthStem, stem);
    depthStemSet = true;
}

void Qow_RGBD_CameraCompression2_parameters::SetBGRStem(const char* stem)
{
    depth_io_SetText(bgrStem, stem);
    bgrStemSet = true;
}

void Qow_RGBD_CameraCompression2_parameters::SetMaxFPS(float fps)
{
    maxFPS = fps;
    maxFPSSet = true;
}

// Variant for writing, so the letter has to be set first; a refused call changes no setting. With
// a frame count of 0 or less SubDirUpdate never moves on, and all frames go into sub-directory 0.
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

// Variant for reading. It leaves framesPerSubDirectory alone, because Read changes sub-directory
// when a listing runs out and not after a number of frames.
void Qow_RGBD_CameraCompression2_parameters::ActivateSubDirectory()
{
    if (writeOrRead != 'R') {
        std::printf(" - ERROR - ActivateSubDirectory - SetWriteOrRead(R) before\n");
        depth_io_WaitForEnter();
        return;
    }
    // Read looks for the listings below this directory, so it has to be known before the mode is
    // switched on.
    if (!directorySet) {
        std::printf(" - ERROR - ActivateSubDirectory - SetDirectory() before\n");
        depth_io_WaitForEnter();
        return;
    }
    useSubDirectory = true;
}

// Copies the values together with their set flags and text arrays, so setters called later on the
// source object do not reach the copy.
void Qow_RGBD_CameraCompression2_parameters::CopyFrom(const Qow_RGBD_CameraCompression2_parameters& other)
{
    if (this != &other)
        *this = other;
}

// ------------------------------------------------------------------- recorder

Qow_RGBD_CameraCompression2::Qow_RGBD_CameraCompression2()
{
    // No frame buffers exist yet; until Construct succeeds, the apply, read and buffer recording
    // calls return false.
    InitStruct(record);
}

// A failed Construct throws nothing. The object stays usable only for another Construct call, so
// the caller learns of the failure from the printed message or from later calls returning false.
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

// Shared by the destructor and Construct, which lets one object be constructed repeatedly.
// Clearing the file pointer keeps a second call from closing the same file again, and clearing
// constructed makes a Construct that stops halfway leave an object that refuses work.
void Qow_RGBD_CameraCompression2::release()
{
    if (listingFile)
        std::fclose(listingFile);
    listingFile = nullptr;
    depth_io_ReleaseCurrentFrame(*this);
    constructed = false;
}

bool Qow_RGBD_CameraCompression2::Construct(Qow_RGBD_CameraCompression2_parameters& params)
{
    parameters.CopyFrom(params);
    if (!parameters.sizeBufferSet)
        parameters.sizeBuffer = 1;
    // The settings are checked before release runs, so a refused folder, stem or buffer size
    // leaves the earlier buffers and ring in place. The parameters member already holds the new
    // settings by then.
    if (!depth_io_RequireFolderAndStem(parameters, "Qow_RGBD_CameraCompression2"))
        return false;
    depth_io_DefaultMaxFPS(parameters, "Qow_RGBD_CameraCompression2");
    if (parameters.sizeBuffer < 1) {
        std::printf("ERROR Qow_RGBD_CameraCompression2::Construct buffer size %d not positive\n", parameters.sizeBuffer);
        return false;
    }
    release();
    stampFirst = true;
    depth_io_ResetTriggers(*this, kPixels);
    framesSinceRecorded = 0;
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
    // Stamps are copied elsewhere as blocks of 27 characters, between this buffer, the ring and
    // subDirectoryFirstStamp, so the sizes and the copies have to change together.
    stampText.Create(27);
    // The empty parentheses set the pixels to zero; without them the buffers would hold
    // indeterminate values until the first frame arrives.
    depthBuffer = new float[kPixels]();
    colourBuffer = new unsigned char[kPixels * 3]();
    currentFrameSet = currentStampSet = currentStampTextSet = false;
    verificationMode = -1;
    // Numbering restarts at 0 with each Construct. Recording again into a directory that already
    // has its sub-directory 0 is therefore refused by SubDirHandle.
    framesInSubDirectory = 0;
    subDirectoryNumber = 0;
    subDirectoryFirstIndex = -1;
    subDirectoryFirstStamp.Create(27);
    SizeHistory = parameters.sizeBuffer;
    if (!depth_io_CreateHistory(*this, SizeHistory, kPixels))
        return false;
    // A negative year marks a ring slot that has not been filled; the search in
    // _recording_from_buffer skips or reports such slots.
    historyYear.Init(-1);
    historySeconds.Create(SizeHistory);
    ringPosition = 0;
    lastWrittenSlot = 0;
    listingStarted = false;
    readingFinished = false;
    // Set last, so that the early returns above leave the object marked as not constructed.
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

// The frame has to be in depthBuffer and colourBuffer before the call. For a stamped frame the
// result reports failure and not whether the frame was written: a frame that is skipped also
// returns true, and writtenThisCall tells the two apart.
bool Qow_RGBD_CameraCompression2::_apply(bool recordWish, bool useStamp, int frameIndex, int year, int month, int day,
                                         int hour, int minute, int second, int millisecond, int debug)
{
    writtenThisCall = false;
    movedFraction = 0.0f;
    if (!constructed) {
        std::printf("ERROR Qow_RGBD_CameraCompression2 apply - recorder not constructed\n");
        return false;
    }
    const int stamp[7] = {year, month, day, hour, minute, second, millisecond};
    depth_io_MarkValidPixels(depthBuffer, kPixels, validMask.arr);
    bool moving = false;
    if (motionDetection) {
        motionMap.Init(0.0f);
        // The first frame has nothing to be compared with, so movedFraction stays 0.
        if (started) {
            // Steps back one slot with wrap-around: with 5 slots, position 3 gives slot 2 and
            // position 0 gives slot 4. With a single slot it is slot 0, which still holds the
            // previous frame because the new one is stored further down.
            const int previous = ringPosition - 1 < 0 ? SizeHistory - 1 : ringPosition - 1;
            movedFraction = depth_io_MovedFraction(kPixels, validMask.arr, previousValidMask.arr,
                                                   historyDepth.arr[previous].arr, depthBuffer, motionPixelThreshold,
                                                   motionMap.arr);
        }
        // The threshold is in percent, so a fraction of 0.01 is passed as 1.0.
        moving = depth_io_MotionTriggered(movedFraction * 100.0f, motionPercentThreshold);
    }
    const bool tooLong = periodicRecording && depth_io_PeriodicDue(framesSinceRecorded, period);
    bool pass = true;
    double t = 0.0;
    // Used only in the printed report; the rate gate works from maxFPS itself. At 30 frames per
    // second the gap is about 0.033 seconds.
    const float minimumGap = 1.0f / parameters.maxFPS;
    if (useStamp) {
        GetTimeStampString(stampText.arr, year, month, day, hour, minute, second, millisecond, 0);
        // A stamp that fails to convert ends the call before anything is written or stored in the
        // ring.
        if (!depth_io_StampSeconds(stamp, t))
            return false;
        // While no recorded stamp exists, the current one serves as the reference and the gap
        // comes out as 0. The gate is also told that nothing has started, so it can treat this
        // frame separately.
        if (lastRecordedStamp[0] < 0) {
            std::memcpy(lastRecordedStamp, stamp, sizeof stamp);
            lastRecordedSeconds = t;
        }
        pass = depth_io_RateGatePasses(!started, parameters.maxFPSSet, parameters.maxFPS, t - lastRecordedSeconds);
    }
    if (recordWish)
        depth_io_PrintRecordDecision(moving, tooLong, framesSinceRecorded, pass, t - lastRecordedSeconds, minimumGap,
                                     stamp, lastRecordedStamp);
    if (!depth_io_RequireCameraType(parameters, "Qow_RGBD_CameraCompression2"))
        return false;
    // Construct sets the intrinsics to 0, and they get their values here, ahead of the write. Type
    // 0 takes focal values of 528.0144 and centre 320, 267; another accepted type takes 533 and
    // centre 240, 320.
    if (parameters.cameraType == 0) {
        a11 = a22 = 528.0144f;
        cx = 320.0f;
        cy = 267.0f;
    } else {
        a11 = a22 = 533.0f;
        cx = 240.0f;
        cy = 320.0f;
    }
    // Motion, the period and the caller's wish are alternatives, but the rate gate overrules all
    // three. A stamped frame that is wished for but comes too soon is not written; it still enters
    // the ring and counts in framesSinceRecorded.
    if (pass && (moving || tooLong || recordWish)) {
        // Has to run before the write, since it fills writeFolder and creates the sub-directory
        // when a new one begins.
        if (!SubDirHandle(useStamp, frameIndex))
            return false;
        if (!depth_io_WriteRecorderFrame(*this, writeFolder, depthBuffer, colourBuffer, useStamp, frameIndex,
                                         stampText.arr, debug))
            return false;
        writtenThisCall = true;
        // Counted only after a successful write, so a failed frame does not use up a place in the
        // sub-directory.
        SubDirUpdate();
    }
    if (!useStamp) {
        std::printf("ERROR we do not use frame index anymore\n");
        depth_io_WaitForEnter();
        return false;
    }
    // Only stamped calls get this far. The frame is stored after the motion test because it
    // overwrites the oldest slot, which in a ring of one is the very frame the test needs.
    const int slot = ringPosition;
    depth_io_StoreHistoryFrame(*this, slot, depthBuffer, colourBuffer);
    depth_io_StoreHistoryStamp(*this, slot, stamp);
    historySeconds.arr[slot] = t;
    lastWrittenSlot = slot;
    // With 3 slots the positions run 0, 1, 2, 0, so the oldest frame is the next to be replaced.
    ringPosition = slot + 1 >= SizeHistory ? 0 : slot + 1;
    // The mask belongs to the frame just stored; the next motion test uses both together, so they
    // have to advance in the same call.
    previousValidMask.CopyFrom(validMask);
    // The reference moves only when a frame is written. Time gap and frame count are thus measured
    // from the last recorded frame and not from the last one seen.
    if (writtenThisCall) {
        std::memcpy(lastRecordedStamp, stamp, sizeof stamp);
        lastRecordedSeconds = t;
        framesSinceRecorded = 0;
    } else {
        ++framesSinceRecorded;
    }
    started = true;
    return true;
}

// Sets writeFolder for the next frame and, at the first frame of a sub-directory, creates that
// folder. Without sub-directories it is the plain directory with a slash, and nothing is created.
bool Qow_RGBD_CameraCompression2::SubDirHandle(bool useStamp, int frameIndex)
{
    std::string folder = std::string(parameters.directory) + "/";
    if (parameters.useSubDirectory)
        folder += number8(subDirectoryNumber) + "/";
    std::snprintf(writeFolder, sizeof writeFolder, "%s", folder.c_str());
    // A count other than 0 means the current sub-directory was already created for an earlier
    // frame.
    if (!parameters.useSubDirectory || framesInSubDirectory != 0)
        return true;
    // Notes which frame opened the sub-directory; stampText must already hold the stamp of the
    // frame about to be written.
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
    // With 2 frames per sub-directory, the first write leaves the count at 1, and the second
    // raises the number and resets the count to 0. That 0 is what makes the next SubDirHandle
    // create a folder.
    ++framesInSubDirectory;
    if (parameters.framesPerSubDirectory > 0 && framesInSubDirectory >= parameters.framesPerSubDirectory) {
        ++subDirectoryNumber;
        framesInSubDirectory = 0;
    }
}

int Qow_RGBD_CameraCompression2::GetHistoryOldest()
{
    return depth_io_OldestHistorySlot(historyYear, SizeHistory, lastWrittenSlot);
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

// Serves both public overloads: byStamp selects the time range, otherwise first, last and current
// select frames by index. The values of the form not chosen are passed as 0.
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
        // Frames chosen by index go straight into the directory, even when sub-directories are
        // switched on.
        std::snprintf(writeFolder, sizeof writeFolder, "%s/", parameters.directory);
        for (int i = first; i <= last; ++i) {
            // An index outside the ring makes the final result false, but the remaining frames are
            // still written. A failed write, in contrast, ends the loop at once.
            if (!depth_io_InHistoryWindow(i, current, SizeHistory)) {
                result = false;
                continue;
            }
            // The remainder of a negative number is negative in C++, hence the added SizeHistory.
            // With 5 slots, newest slot 1, current 10 and i 8, the difference is -1, the remainder
            // -1, and the slot 4.
            const int slot = ((lastWrittenSlot - (current - i)) % SizeHistory + SizeHistory) % SizeHistory;
            if (historyYear.arr[slot] < 0) {
                std::printf(" - ERROR - depth history corresponding index out of range\n");
                result = false;
                continue;
            }
            std::printf("recording %d history_index %d (SizeHistory %d)\n", i, slot, SizeHistory);
            if (!depth_io_WriteRecorderFrame(*this, writeFolder, historyDepth.arr[slot].arr,
                                             historyColour.arr[slot].arr, false, i, "", debug))
                return false;
        }
        return result;
    }
    if (debug == 1)
        std::printf(" - DEBUG - _recording_from_buffer - start time\n");
    // Both limits become seconds so that they can be compared directly with historySeconds.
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
    if (verbose == 1 && !depth_io_PrintHistoryRange(*this, lastWrittenSlot, y0, mo0, d0, h0, mi0, s0, ms0, y1, mo1,
                                                    d1, h1, mi1, s1, ms1))
        return false;
    int written = 0;
    // Slots are visited by position and not by time. After four frames in a ring of 3, slot 0
    // holds the newest, so it is tested and written first.
    for (int slot = 0; slot < SizeHistory; ++slot) {
        if (debug == 1)
            std::printf(" - DEBUG - _recording_from_buffer - scan history [%d/%d]\n", slot, SizeHistory);
        if (historyYear.arr[slot] < 0)
            continue;
        const double t = historySeconds.arr[slot];
        // Both limits are included in the range.
        if (t < start || t > stop)
            continue;
        // Copied before SubDirHandle runs, because that method takes the first stamp of a new
        // sub-directory from stampText.
        std::memcpy(stampText.arr, historyStamp.arr[slot].arr, 27);
        std::printf("recording timestamp '%s'\n", stampText.arr);
        if (!SubDirHandle(true, current))
            return false;
        if (!depth_io_WriteRecorderFrame(*this, writeFolder, historyDepth.arr[slot].arr, historyColour.arr[slot].arr,
                                         true, -1, stampText.arr, debug))
            return false;
        SubDirUpdate();
        ++written;
    }
    std::printf("INFO %d frame recorded from buffer\n", written);
    // A range that matches no frame is also a success, reported with a count of 0.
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
    depth_io_SetText(currentStampText, stamp);
    currentStampTextSet = true;
}

// The announcement is used as a printf format and must contain exactly one %s for the path. The
// previous listing has to be closed before the call, since its handle is overwritten here.
bool Qow_RGBD_CameraCompression2::openListing(const char* announce)
{
    const std::string path =
        std::string(parameters.directory) + "/" + number8(subDirectoryNumber) + "/" + "list.txt";
    std::printf(announce, path.c_str());
    listingFile = std::fopen(path.c_str(), "r");
    return listingFile != nullptr;
}

// With sub-directories on, each call takes the next listing entry; otherwise it needs exactly one
// key set beforehand. Both ways end in a path stem for the depth data and a .jpg path for the
// colour image, which are loaded by the same code.
bool Qow_RGBD_CameraCompression2::Read(int debug)
{
    if (debug == 1)
        std::printf("DEBUG - read - read_compressed\n");
    // Once the end has been reached, calls keep returning false until Construct clears
    // readingFinished.
    if (!constructed || readingFinished)
        return false;
    std::string stem, colour;
    if (parameters.useSubDirectory) {
        // Done on the first call only: it reports the number of entries and opens the listing of
        // the current sub-directory, which is 0 after Construct.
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
        // An entry is a number and a name of at most 63 characters, which leaves room for the
        // terminator. When no full entry can be read, the listing is closed and the next
        // sub-directory opened; the loop condition then reads its first entry.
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
            // The tested character is put back, otherwise an entry starting with 12 would be read
            // as 2.
            std::ungetc(c, listingFile);
        }
        const std::string folder = std::string(parameters.directory) + "/" + number8(subDirectoryNumber) + "/";
        // Stems are fixed in this mode; depthStem and bgrStem from the parameters do not affect
        // the names.
        stem = depth_io_FrameStem(stampFirst, folder.c_str(), "depth", name);
        colour = depth_io_FrameStem(stampFirst, folder.c_str(), "bgrimage", name) + ".jpg";
    } else {
        // Counting the flags catches both a missing key and competing ones, so no kind of key
        // silently wins over another.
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
        stem = depth_io_FrameStem(stampFirst, parameters.directory, parameters.depthStem, key);
        colour = depth_io_FrameStem(stampFirst, parameters.directory, parameters.bgrStem, key) + ".jpg";
        if (currentStampTextSet) {
            std::printf("1 - '%s'\n", directory.c_str());
            std::printf("2 - '%s'\n", (directory + key).c_str());
            std::printf("3 - '%s'\n", (directory + key + "-").c_str());
            std::printf("4 - '%s'\n", stem.c_str());
        }
    }
    // The loads below use the full strings, so a path cut to fit these members does not change
    // which file is opened.
    std::snprintf(depthPath, sizeof depthPath, "%s", stem.c_str());
    std::snprintf(colourPath, sizeof colourPath, "%s", colour.c_str());
    if (!load_compressed_data(record, stem.c_str(), debug)) {
        std::printf("ERROR Qow_RGBD_CameraCompression read - (1)%d, (2) '%s', (3) '%s'  (%s)\n", currentFrame,
                    stampText.arr, currentStampText, stem.c_str());
        return false;
    }
    // Without a BGR stem only depth is read, and colourBuffer keeps whatever it held before.
    if (parameters.bgrStemSet) {
        if (debug == 1)
            std::printf("DEBUG - read - read_compressed jpeg '%s'\n", colour.c_str());
        if (!LoadColourImage(colour.c_str())) {
            std::printf("failed to read bgr image\n");
            depth_io_WaitForEnter();
            return false;
        }
    }
    // Comes after the colour image, so a failed colour load returns before depthBuffer is handed
    // over.
    depth_io_TakeDecodedFrame(*this, depthBuffer, kPixels);
    // A key is good for one successful read and has to be set again for the next. After a failed
    // read it stays set, so adding a key of another kind would then count as two.
    currentFrameSet = currentStampSet = currentStampTextSet = false;
    started = true;
    if (debug == 1)
        std::printf("DEBUG - read - read_compressed done\n");
    return true;
}

bool Qow_RGBD_CameraCompression2::LoadColourImage(const char* path)
{
    // Also guards direct calls: without a BGR stem the method succeeds and leaves colourBuffer
    // untouched.
    if (!parameters.bgrStemSet)
        return true;
    return depth_io_ReadColourImage(colourBuffer, static_cast<size_t>(kPixels) * 3, path, width, height);
}

bool Qow_RGBD_CameraCompression2::read_for_calib_tool(const char* stemPath)
{
    // The flag is tested first because depthBuffer is still null on an object that was never
    // constructed.
    return constructed && depth_io_ReadCalibrationFrame(*this, depthBuffer, kPixels, stemPath);
}

bool Qow_RGBD_CameraCompression2::read_for_calib_tool(const char* stemPath, const char* colourPath)
{
    if (!read_for_calib_tool(stemPath))
        return false;
    // Depth is read first, so a failure here comes after the depth step has succeeded. Unlike
    // LoadColourImage, this reads the image whether or not a BGR stem is set.
    if (!depth_io_ReadColourImage(colourBuffer, static_cast<size_t>(kPixels) * 3, colourPath, width, height)) {
        std::printf(" - ERROR - Qow_RGBD_CameraCompression - loading JpegFileToRGB failed !!!\n");
        return false;
    }
    return true;
}

// ------------------------------------------------------ sub-directory batches

int CreateSubDirBatch(const char* directory, int count)
{
    // Only writes the script, into the current working directory; the folders appear when someone
    // runs it. The result is count, or 0 if the script cannot be opened.
    std::printf("CreateSubDirBatch\n");
    FILE* file = std::fopen("batch_create_empty_sub_dir.sh", "w");
    if (!file)
        return 0;
    std::fprintf(file, "mkdir %s\n", shellQuoted(directory).c_str());
    // The mkdir lines that follow use bare numbers, so the script has to be inside the directory
    // first.
    std::fprintf(file, "cd %s\n", shellQuoted(directory).c_str());
    for (int i = 0; i < count; ++i)
        std::fprintf(file, "mkdir %s\n", number8(i).c_str());
    std::fclose(file);
    return count;
}

int ReadSubDirBatch_part1(const char* directory, int count)
{
    // The script stores the .rle names of each sub-directory in its ls.txt. It has to be run
    // before ReadSubDirBatch_part2, which opens those files; Read uses list.txt instead.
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
        // A missing or empty listing is passed over, so the result can be smaller than count and
        // the markers can have gaps.
        if (!list)
            continue;
        char word[512], first[512] = {0}, last[512] = {0};
        int words = 0;
        while (std::fscanf(list, "%511s", word) == 1) {
            // The first word is kept once and the last is overwritten on each turn. As ls sorts by
            // name, they are the lowest and highest names; a single entry becomes both start and
            // stop.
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
            // Markers finished before the failure stay on disk and are included in the result.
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
        // Has to match the name built in ReadSubDirBatch_part2, or no marker is found.
        const std::string markerPath = base + "/fresume" + number8(i) + ".txt";
        std::printf("ReadNbSubDir - open '%s' to scan\n", markerPath.c_str());
        FILE* marker = std::fopen(markerPath.c_str(), "r");
        // Counting ends at the first gap: with markers 0, 1 and 3 the result is 2.
        if (!marker)
            break;
        std::fclose(marker);
        ++found;
    }
    return found;
}
