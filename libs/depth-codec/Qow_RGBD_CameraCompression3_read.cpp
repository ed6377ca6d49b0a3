// Reading a version-3 recording in time order between a start and a stop.

#include "Qow_RGBD_CameraCompression3.h"

#include "depth_io_console.h"
#include "depth_io_recorder.h"
#include "depth_io_timestamp.h"
#include "depth_io_tools.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

namespace {

// The closing zero of a short name is not a digit, so the scan stops there instead of running past
// the end. On failure `value` may hold the digits taken so far and must not be used. For "07" it
// goes 0, then 0 * 10 + 7 = 7.
bool digitsAt(const char* name, int from, int count, int& value)
{
    value = 0;
    for (int i = from; i < from + count; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
        value = value * 10 + (name[i] - '0');
    }
    return true;
}

// A folder name of two digits and `suffix` ("h" for hours, "mn" for
// minutes) whose number is at most `largest`.
bool numberedFolder(const char* name, const char* suffix, int largest, int& value)
{
    // The length is tested first, so that `name + 2` lies within the text. With suffix "h" and
    // largest 23, "07h" gives 7, while "7h" and "24h" are refused.
    return std::strlen(name) == 2 + std::strlen(suffix) && std::strcmp(name + 2, suffix) == 0 &&
           digitsAt(name, 0, 2, value) && value <= largest;
}

// `seconds` serves for sorting. A day fills all three fields with year, month and day; an hour or
// a minute fills only the first.
struct NamedTime {
    double seconds;
    int fields[3];
};

// Sub-folders of `folder` whose names parse with `parse`, in the order of
// their names' times.
template <typename Parse>
std::vector<NamedTime> listFolders(const std::string& folder, Parse parse)
{
    std::vector<NamedTime> out;
    DIR* dir = opendir(folder.c_str());
    // A folder that cannot be opened gives the same empty list as one without matching names, so
    // the search simply moves on.
    if (!dir)
        return out;
    while (struct dirent* entry = readdir(dir)) {
        NamedTime item;
        // `item` starts out unset: `parse` must fill `seconds` and the fields it uses whenever it
        // returns true. Entries such as "." and ".." drop out here.
        if (parse(entry->d_name, item))
            out.push_back(item);
    }
    closedir(dir);
    // readdir promises no order, and the early breaks in findNextMinuteFolder depend on an
    // ascending list.
    std::sort(out.begin(), out.end(), [](const NamedTime& a, const NamedTime& b) { return a.seconds < b.seconds; });
    return out;
}

// The instants at which a wall-clock minute begins in the process's time
// zone, ascending: two for a minute of the hour repeated when clocks go
// back, else one.
int minuteInstants(int year, int month, int day, int hour, int minute, double instants[2])
{
    const int stamp[7] = {year, month, day, hour, minute, 0, 0};
    const int count = depth_io_LocalStampReadings(stamp, instants);
    if (count > 0)
        return count;
    // With no reading reported for the stamp, one instant is still supplied, so callers can use
    // the first and the last entry without testing the count.
    instants[0] = depth_io_LocalStampInstant(stamp, -HUGE_VAL);
    return 1;
}

// The span of instants, [from, to), of the wall-clock minutes `first` to
// `last` of one day and hour pair (hour -1: the whole day).
void wallClockSpan(int year, int month, int day, int hour, double& from, double& to)
{
    double first[2], last[2];
    minuteInstants(year, month, day, hour < 0 ? 0 : hour, 0, first);
    const int n = minuteInstants(year, month, day, hour < 0 ? 23 : hour, 59, last);
    // Takes the earliest reading of the first minute and the latest of the last one, so a repeated
    // hour is covered in both passes. The added 60 s turns the beginning of minute 59 into the end
    // of the hour: 14h spans 14:00 up to, but not including, 15:00.
    from = first[0];
    to = last[n - 1] + 60.0;
}

} // namespace

// Searches days, hours and minutes in nested loops and keeps the earliest beginning found in
// `best`. The folders are listed from disk again on each call. When nothing is found, `folder` and
// `folderSeconds` are left unwritten.
bool Qow_RGBD_CameraCompression3::findNextMinuteFolder(double lowerBound, int* folder, double& folderSeconds)
{
    // The folders are named by wall-clock time, so the minute folders of
    // the hour repeated when clocks go back are visited twice: once for each
    // pass. The visit wanted is the one that begins first at or after the
    // lower bound.
    const double stop = stopInstant;
    double best = HUGE_VAL;
    const std::vector<NamedTime> days = listFolders(parameters.directory, [](const char* name, NamedTime& item) {
        int y, mo, d;
        // The length is checked before the fixed positions are read; the accepted shape is that of
        // 2024-05-01.
        if (std::strlen(name) != 10 || name[4] != '-' || name[7] != '-' || !digitsAt(name, 0, 4, y) ||
            !digitsAt(name, 5, 2, mo) || !digitsAt(name, 8, 2, d))
            return false;
        item.fields[0] = y;
        item.fields[1] = mo;
        item.fields[2] = d;
        return ConvertTimeStampToUnixTime(item.seconds, y, mo, d, 0, 0, 0, 0, 0) == 1;
    });
    for (const NamedTime& day : days) {
        double dayFrom = 0.0, dayTo = 0.0;
        wallClockSpan(day.fields[0], day.fields[1], day.fields[2], -1, dayFrom, dayTo);
        // Days come in ascending order, so once one begins after the stop, or no earlier than the
        // best found, the later ones cannot help either.
        if (dayFrom > stop || dayFrom >= best)
            break;
        // `dayTo` is itself outside the day, so a day ending exactly at the lower bound has
        // nothing left to visit.
        if (dayTo <= lowerBound)
            continue;
        const std::string dayPath =
            depth_io_DayFolder(parameters.directory, day.fields[0], day.fields[1], day.fields[2]);
        const std::vector<NamedTime> hours = listFolders(dayPath, [&day](const char* name, NamedTime& item) {
            if (!numberedFolder(name, "h", 23, item.fields[0]))
                return false;
            // Good for ordering only, for example 14h as the day plus 50400 s; comparisons with
            // the window use wallClockSpan, which takes clock changes into account.
            item.seconds = day.seconds + 3600.0 * item.fields[0];
            return true;
        });
        for (const NamedTime& hour : hours) {
            double hourFrom = 0.0, hourTo = 0.0;
            wallClockSpan(day.fields[0], day.fields[1], day.fields[2], hour.fields[0], hourFrom, hourTo);
            if (hourFrom > stop || hourFrom >= best)
                break;
            if (hourTo <= lowerBound)
                continue;
            const std::string hourPath = depth_io_HourFolder(dayPath, hour.fields[0]);
            const std::vector<NamedTime> minutes = listFolders(hourPath, [&hour](const char* name, NamedTime& item) {
                if (!numberedFolder(name, "mn", 59, item.fields[0]))
                    return false;
                item.seconds = hour.seconds + 60.0 * item.fields[0];
                return true;
            });
            for (const NamedTime& minute : minutes) {
                double instants[2];
                const int count =
                    minuteInstants(day.fields[0], day.fields[1], day.fields[2], hour.fields[0], minute.fields[0],
                                   instants);
                for (int i = 0; i < count; ++i) {
                    // Lower bound and stop are both included. For a minute repeated one hour
                    // later, with beginnings T and T + 3600, a bound of T + 60 rules out the first
                    // and leaves the second as candidate.
                    if (instants[i] < lowerBound || instants[i] > stop || instants[i] >= best)
                        continue;
                    best = instants[i];
                    folder[0] = day.fields[0];
                    folder[1] = day.fields[1];
                    folder[2] = day.fields[2];
                    folder[3] = hour.fields[0];
                    folder[4] = minute.fields[0];
                }
            }
        }
    }
    // `best` still has its initial value only if no visit lies within the bounds.
    if (best == HUGE_VAL)
        return false;
    folderSeconds = best;
    return true;
}

// Returns false in every case so that callers can pass the result straight on. Setting
// readingEnded is what makes ReadNextFrame answer NoMoreFrames rather than FrameFailed.
bool Qow_RGBD_CameraCompression3::endOfWindow()
{
    reachedWantedStopTime = true;
    readingEnded = true;
    std::printf("REACHED asked stop reading time (press)\n");
    depth_io_WaitForEnter();
    return false;
}

// Moves to the next minute visit that has frames and fills visitKeys with them. The caller must
// have set nextIndex to 0, as Read does; any other value is taken to mean that the current folder
// is unfinished. After a true return there is at least one key to read.
bool Qow_RGBD_CameraCompression3::Read_FindNextFolder_and_update_CurrentTime(int)
{
    if (nextIndex != 0) {
        std::printf("ERROR - FindNextFolder_and_update_CurrentTime - cannot be performed if current folder not done yet\n");
        depth_io_WaitForEnter();
        return false;
    }
    if (readingEnded)
        return false;
    Qow_RGBD_CameraCompression3_parameters& p = parameters;
    // Both seconds start at -1, so this catches a window that was never set; the search itself
    // uses the instants computed below.
    if (p.mode != 'R' || p.startSeconds < 0.0 || p.stopSeconds < 0.0) {
        std::printf("ERROR - reading - start and stop times not set\n");
        return false;
    }
    // The window in instants: a start or stop of the repeated hour taken
    // at its earlier or later instant, so that the window holds both passes.
    const int start[7] = {p.startYear, p.startMonth, p.startDay, p.startHour, p.startMinute, p.startSecond,
                          p.startMillisecond};
    const int stop[7] = {p.stopYear, p.stopMonth, p.stopDay, p.stopHour, p.stopMinute, p.stopSecond,
                         p.stopMillisecond};
    startInstant = depth_io_LocalStampInstant(start, -HUGE_VAL);
    stopInstant = depth_io_LocalStampInstant(stop, HUGE_VAL);
    // The first search starts at the start minute itself, later ones after
    // the minute folder just read.
    double lowerBound;
    if (currentFolderSeconds == -HUGE_VAL) {
        double instants[2];
        // The search begins at the full minute: for a start of 10:05:30 the folder of 10:05 is
        // opened, and Read passes over its frames before second 30.
        minuteInstants(p.startYear, p.startMonth, p.startDay, p.startHour, p.startMinute, instants);
        lowerBound = instants[0];
    } else {
        // The bound is included in the search, so a whole minute is added to keep the visit just
        // finished from being found again.
        lowerBound = currentFolderSeconds + 60.0;
    }
    for (;;) {
        int folder[5];
        double folderSeconds = 0.0;
        if (!findNextMinuteFolder(lowerBound, folder, folderSeconds))
            return endOfWindow();
        p.currentYear = folder[0];
        p.currentMonth = folder[1];
        p.currentDay = folder[2];
        p.currentHour = folder[3];
        p.currentMinute = folder[4];
        // Noted before the folder is listed, so that the next call continues after it whatever it
        // holds.
        currentFolderSeconds = folderSeconds;
        const std::string dayPath = depth_io_DayFolder(p.directory, folder[0], folder[1], folder[2]);
        const std::string hourPath = depth_io_HourFolder(dayPath, folder[3]);
        const std::string minutePath = depth_io_MinuteFolder(hourPath, folder[4]);
        // Reading ends here rather than going on to another folder, as a shortened path would
        // point to a different place.
        if (minutePath.size() >= sizeof minuteFolder) {
            std::printf("ERROR - reading - folder path longer than %d characters '%s'\n",
                        static_cast<int>(sizeof minuteFolder) - 1, minutePath.c_str());
            readingEnded = true;
            reachedWantedStopTime = true;
            return false;
        }
        depth_io_SetText(dayFolder, dayPath.c_str());
        depth_io_SetText(hourFolder, hourPath.c_str());
        depth_io_SetText(minuteFolder, minutePath.c_str());
        const int count = ListEntriesInSubDir(minuteFolder, listedKeys, listingWork, listingTimes, listingOrder);
        std::printf("searching for '%s'\n", minuteFolder);
        // The frames of this visit, in the order they were taken: in the
        // repeated hour a folder holds the frames of both passes.
        std::vector<std::pair<double, std::string>> frames;
        for (int i = 0; i < count; ++i) {
            const std::string key = listedKeys.arr[i].arr;
            double t = folderSeconds;
            // Keeps only keys within this visit's minute: with the visit beginning at T, a key at
            // T + 3605 waits for the second pass. A key without a readable instant is not filtered
            // out.
            if (depth_io_KeyInstant(key, t) && (t < folderSeconds || t >= folderSeconds + 60.0))
                continue; // the other pass
            frames.emplace_back(t, key);
        }
        // Stable, so that frames with equal instants keep the order of the listing.
        std::stable_sort(frames.begin(), frames.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        visitKeys.clear();
        for (const auto& frame : frames)
            visitKeys.push_back(frame.second);
        nextIndex = 0;
        LAST_STAMP_INDEX = 0;
        if (!visitKeys.empty()) {
            // This is the last valid index, not the count: three keys give 2.
            LAST_STAMP_INDEX = static_cast<int>(visitKeys.size()) - 1;
            return true;
        }
        // An empty visit does not end the search. The bound grows by at least a minute each round,
        // so the loop ends once no folder is left before the stop.
        lowerBound = folderSeconds + 60.0;
    }
}

// Handles one key per call. A true return means either a decoded frame or one passed over before
// the start; lastReadSkipped tells which. A false return is final only if readingEnded is set.
bool Qow_RGBD_CameraCompression3::Read(bool withColour, int debug)
{
    auto trace = [debug](const char* text) {
        if (debug == 1)
            std::printf("%s\n", text);
    };
    lastReadSkipped = false;
    trace("DEBUG - read - read_compressed start");
    if (!constructed) {
        std::printf("ERROR Qow_RGBD_CameraCompression3 read - recorder not constructed\n");
        return false;
    }
    if (readingEnded)
        return false;
    // The window is opened on the first call, so the start and stop must be in `parameters` by
    // then.
    if (!walkStarted) {
        trace("DEBUG - read - not initialised so do that now: Read_FindNextFolder_and_update_CurrentTime");
        walkStarted = true;
        parameters.currentYear = parameters.startYear;
        parameters.currentMonth = parameters.startMonth;
        parameters.currentDay = parameters.startDay;
        parameters.currentHour = parameters.startHour;
        parameters.currentMinute = parameters.startMinute;
        nextIndex = 0;
        if (!Read_FindNextFolder_and_update_CurrentTime(0)) {
            // Nothing to read in the window (or no window): reading is over.
            readingEnded = true;
            reachedWantedStopTime = true;
            std::printf(" WARNING - sub dir content file non existent\n");
            depth_io_WaitForEnter();
            return false;
        }
    }
    if (LAST_STAMP_INDEX < 0) {
        std::printf("ERROR - LAST_STAMP_INDEX %d should not be 0\n", LAST_STAMP_INDEX);
        if (debug == 1)
            depth_io_WaitForEnter();
        return false;
    }
    if (nextIndex > LAST_STAMP_INDEX) {
        trace("DEBUG - read - EOF redo Read_FindNextFolder_and_update_CurrentTime");
        // The folder search refuses to run unless the index is 0.
        nextIndex = 0;
        if (!Read_FindNextFolder_and_update_CurrentTime(0))
            return false;
    }
    const std::string key = visitKeys[static_cast<size_t>(nextIndex)];
    // Advanced before the frame is decoded, so a frame that fails is not tried again and the next
    // call goes on to its successor.
    ++nextIndex;
    if (debug == 1)
        std::printf("DEBUG - read - current stamp (next index %d)\n", nextIndex);
    // Set before loading, so the key of a frame that fails or is passed over can still be asked
    // for.
    currentTimestamp = key;

    const std::string depthStemPath = depth_io_FrameStem(stampFirst, minuteFolder, "depth", key);
    // Both paths are built from the same key, which is what pairs colour with depth. Only the
    // colour path gets its extension here.
    const std::string colourFilePath = depth_io_FrameStem(stampFirst, minuteFolder, "bgrimage", key) + ".jpg";
    if (colourFilePath.size() >= sizeof colourPath || depthStemPath.size() >= sizeof depthPath) {
        std::printf("ERROR Qow_RGBD_CameraCompression read - path too long '%s'\n", depthStemPath.c_str());
        return false;
    }
    // The added one copies the closing zero, for which the length check above has left room.
    std::memcpy(depthPath, depthStemPath.c_str(), depthStemPath.size() + 1);
    std::memcpy(colourPath, colourFilePath.c_str(), colourFilePath.size() + 1);

    int s[7] = {0, 0, 0, 0, 0, 0, 0};
    double t = 0.0;
    // These fields serve the debug print; the decisions below use the instant `t`.
    GetTimeStampFromString(key.c_str(), s[0], s[1], s[2], s[3], s[4], s[5], s[6], 0);
    const bool timed = depth_io_KeyInstant(key, t);
    // Never a frame after the stop time.
    if (timed && t > stopInstant)
        return endOfWindow();
    // Once the start is reached, the flag stays set and later frames skip this test. Until then a
    // key without a readable instant counts as lying before the start.
    if (!REACHED_WANTED_START_TIME) {
        if (timed && t >= startInstant)
            REACHED_WANTED_START_TIME = true;
        if (debug == 1) {
            std::printf("DEBUG - read - check if we reach wanted start time '%s''%s' : %d %d %d, %d %d %d.%d "
                        "REACHED_WANTED_START_TIME %d\n",
                        minuteFolder, key.c_str(), s[0], s[1], s[2], s[3], s[4], s[5], s[6],
                        REACHED_WANTED_START_TIME ? 1 : 0);
            std::printf("DEBUG - read - REACHED_WANTED_START_TIME %d\n", REACHED_WANTED_START_TIME ? 1 : 0);
        }
        if (!REACHED_WANTED_START_TIME) {
            // Returns without decoding: depthBuffer and colourBuffer keep their former content,
            // though the paths and currentTimestamp already belong to the skipped frame.
            currentFrameSet = currentStampSet = currentStampTextSet = false;
            initialised = true;
            lastReadSkipped = true;
            trace("DEBUG - read - done");
            return true;
        }
    }

    trace("DEBUG - read - load_compressed_data");
    if (!load_compressed_data(record, depthPath, debug)) {
        std::printf("ERROR Qow_RGBD_CameraCompression read - (1)%d, (2) '%s', (3) '%s'  (%s)\n", currentFrame,
                    stampText.arr ? stampText.arr : "", currentStampText, depthPath);
        return false;
    }
    const int pixels = width * height;
    if (parameters.bgrStemSet && withColour) {
        if (debug == 1)
            std::printf("DEBUG - read - read_compressed jpeg '%s'\n", colourPath);
        trace("DEBUG - read - LoadColourImage");
        if (!LoadColourImage(colourPath)) {
            std::printf("failed to read bgr image\n");
            depth_io_WaitForEnter();
            return false;
        }
    } else {
        trace("DEBUG - read - norgb recorded => set rgb to depth");
        float largest = 0.0f;
        for (int i = 0; i < pixels; ++i)
            largest = std::max(largest, record.depth[i]);
        for (int i = 0; i < pixels; ++i) {
            // Scales the depth to grey by the frame's largest value: with a largest of 5.0, a
            // depth of 2.5 gives 127.5, stored as 127. A frame without positive depth becomes
            // black instead of being divided by zero.
            const float value = largest > 0.0f ? record.depth[i] * 255.0f / largest : 0.0f;
            if (debug == 1 && value > 255.0f)
                std::printf("ERROR val > 255\n");
            if (debug == 1 && value < 0.0f)
                std::printf("ERROR val < 0\n");
            // Clamped before the cast, because converting a float outside the range of unsigned
            // char is undefined.
            const unsigned char v = static_cast<unsigned char>(std::min(255.0f, std::max(0.0f, value)));
            colourBuffer[3 * i] = colourBuffer[3 * i + 1] = colourBuffer[3 * i + 2] = v;
        }
    }
    trace("DEBUG - read - set map depth validity");
    // Runs last, so a colour image that cannot be loaded makes the call return before this step.
    depth_io_TakeDecodedFrame(*this, depthBuffer, pixels);
    currentFrameSet = currentStampSet = currentStampTextSet = false;
    initialised = true;
    trace("DEBUG - read - done");
    return true;
}

bool Qow_RGBD_CameraCompression3::LoadColourImage(const char* path)
{
    // Without a colour stem this counts as success and leaves colourBuffer as it is.
    if (!parameters.bgrStemSet)
        return true;
    const size_t capacity = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    return depth_io_ReadColourImage(colourBuffer, capacity, path, width, height);
}

bool Qow_RGBD_CameraCompression3::read_for_calib_tool(const char* stemPath)
{
    // `constructed` is tested first, since depthBuffer is allocated by Construct. The window and
    // the folder walk play no part here.
    return constructed && depth_io_ReadCalibrationFrame(*this, depthBuffer, width * height, stemPath);
}

bool Qow_RGBD_CameraCompression3::read_for_calib_tool(const char* stemPath, const char* colourPath)
{
    // The depth is loaded first, so a failure of the colour image returns false with the new depth
    // already taken in. The parameter colourPath hides the member of that name.
    if (!read_for_calib_tool(stemPath))
        return false;
    const size_t capacity = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    if (!depth_io_ReadColourImage(colourBuffer, capacity, colourPath, width, height)) {
        std::printf(" - ERROR - Qow_RGBD_CameraCompression - loading JpegFileToRGB failed !!!\n");
        return false;
    }
    return true;
}

bool Qow_RGBD_CameraCompression3::StampFromKey(const std::string& key, int* stamp)
{
    return stamp && depth_io_KeyFields(key, stamp);
}

// Turns the result of Read and its two flags into one status. The output arrays are written only
// for FrameRead. After FrameSkippedBeforeStart or FrameFailed the caller may call again, as the
// walk goes on with the next key.
Qow_RGBD_CameraCompression3::FrameStatus Qow_RGBD_CameraCompression3::ReadNextFrame(bool withColour,
                                                                                  float* depthMetres,
                                                                                  unsigned char* bgr, int* stamp)
{
    if (readingEnded)
        return NoMoreFrames;
    // readingEnded has to be looked at again after Read, which may have set it during this very
    // call.
    if (!Read(withColour, 0))
        return readingEnded ? NoMoreFrames : FrameFailed;
    if (lastReadSkipped)
        return FrameSkippedBeforeStart;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (depthMetres)
        std::memcpy(depthMetres, depthBuffer, pixels * sizeof(float));
    if (bgr)
        depth_io_SwapRedBlue(colourBuffer, bgr, pixels);
    // A key that gives no valid stamp does not spoil the frame: all seven fields become -1 and the
    // status is still FrameRead.
    if (stamp && !StampFromKey(currentTimestamp, stamp))
        for (int f = 0; f < 7; ++f)
            stamp[f] = -1;
    return FrameRead;
}
