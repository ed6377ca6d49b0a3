/*
 * Converts between stamp texts, calendar fields and seconds, and lists recorded frames in order of
 * time. A listing reads a folder, cuts keys from the names ending in ".rle", parses each key into
 * fields, turns these into seconds and sorts, so that the keys come out oldest first.
 * ListEntriesInDir does this for the sub folders and leaves text files behind, one of which
 * ReadInfoNbSubDir reads later, so it has to run first. The calendar arithmetic uses 64-bit day
 * counts without any time zone. The last functions build and create the day, hour and minute
 * folders.
 */
#include "depth_io_timestamp.h"

#include "depth_io_ClassBufferChar1D.h"
#include "depth_io_ClassBufferDOUBLE.h"
#include "depth_io_ClassBufferINT.h"
#include "depth_io_console.h"
#include "depth_io_tools.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// Start position and digit count of the year, month, day, hour, minute, second and millisecond. In
// "2024-03-05T14-07-09.250" the month is the 2 characters from 5 and the millisecond the 3 from
// 20; the characters between are separators.
const int depth_io_StampFields[7][2] = {{0, 4}, {5, 2}, {8, 2}, {11, 2}, {14, 2}, {17, 2}, {20, 3}};

namespace {

// Integer division in C++ rounds toward zero, but dates before the epoch need rounding down: -1 /
// 12 must give -1, not 0. The divisor must not be zero.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

bool isLeapYear(int64_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, since it indexes the table; callers check or clamp it beforehand.
int monthLength(int64_t year, int month)
{
    static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && isLeapYear(year))
        return 29;
    return lengths[month - 1];
}

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // January and February are counted with the year before, so that a leap day falls at the very
    // end of the shifted year and does not disturb the month formula.
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    // With months counted from March as 0, (153 * month + 2) / 5 gives the days before that month:
    // 0, 31, 61, 92 and so on.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 the days from 0000-03-01 to
    // 1970-01-01. For 1970-01-01 the era is 4 and doe is 135080; 584388 + 135080 - 719468 gives 0.
    return era * 146097 + doe - 719468;
}

// Inverse of daysFromCivil, using the same years that begin in March; the two must be changed
// together.
void civilFromDays(int64_t z, int64_t& y, int& m, int& d)
{
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    // The correction terms take out the leap days before dividing by 365. On the last day of an
    // era, doe 146096, they give 145999 / 365 = 399, where the plain division would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Shifted months 0 to 9 are March to December; 10 and 11 are January and February, which
    // belong to the next calendar year, hence the adjustment below.
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y += m <= 2;
}

// Copies characters [from, from + count) of text, stopping at its end.
void field(const char* text, size_t length, size_t from, size_t count, char* out)
{
    size_t n = 0;
    for (size_t i = from; i < from + count && i < length; ++i)
        out[n++] = text[i];
    out[n] = '\0';
}

// Separators are not checked here, unlike in depth_io_KeyFields. A text that ends early yields
// shortened or empty fields rather than a failure.
void parseStampFields(const char* text, size_t length, int& year, int& month, int& day, int& hour,
                      int& minute, int& second, int& millisecond)
{
    int* const fields[7] = {&year, &month, &day, &hour, &minute, &second, &millisecond};
    for (int f = 0; f < 7; ++f) {
        // Room for the longest field, four digits, and its terminator.
        char buffer[8];
        field(text, length, static_cast<size_t>(depth_io_StampFields[f][0]),
              static_cast<size_t>(depth_io_StampFields[f][1]), buffer);
        *fields[f] = __GetIntFromString(buffer);
    }
}

// Key of a folder entry: names ending in ".rle" without their last 10
// characters.  Empty when the entry is not a frame's depth file or its key
// would not fit a listing slot.
bool entryKey(const char* name, std::string& key)
{
    const size_t length = std::strlen(name);
    if (length < 4 || std::strcmp(name + length - 4, ".rle") != 0)
        return false;
    // A name of 10 characters or fewer would leave an empty key.
    if (length <= 10)
        return false;
    key.assign(name, length - 10);
    // At most 29 characters, so that key and terminator fit the 30-byte slots that
    // ListEntriesInDir creates.
    return key.size() < 30;
}

// Owns an open directory and closes it on every way out of the scope, early returns included. It
// may hold null. Copying one would close the same directory twice.
struct DirCloser {
    DIR* dir;
    ~DirCloser() { if (dir) closedir(dir); }
};

// Steps 2 to 4 of a folder listing: counts the entries, gathers the keys into
// `work`, then orders them by time into `sorted`.  Returns the key count and
// gives the number of files (entries less "." and "..").
int gatherKeys(DIR* dir, depth_io_ClassBufferChar1D& sorted, depth_io_ClassBufferChar1D& work,
               depth_io_ClassBufferDOUBLE& times, depth_io_ClassBufferINT& order, int& nbFiles)
{
    int entries = 0;
    std::string key;
    while (struct dirent* entry = readdir(dir)) {
        ++entries;
        if (entryKey(entry->d_name, key))
            work.Insert(key.c_str());
    }
    // The count covers whatever the folder holds, not just depth files, so it can exceed the
    // number of keys.
    nbFiles = entries - 2;
    const int nbKeys = work.GetCounter();
    if (nbFiles < 1 || nbKeys == 0)
        return nbKeys;
    // Only as many keys as the time and order buffers hold are ordered.
    const int count = std::min(nbKeys, std::min(times.N, order.N));
    for (int i = 0; i < count; ++i) {
        int y, mo, d, h, mi, s, ms;
        GetTimeStampFromString(work.arr[i].arr, y, mo, d, h, mi, s, ms, 0);
        // The result is ignored: a key with out-of-range fields still gets a time and keeps its
        // place in the listing.
        ConvertTimeStampToUnixTime(times.arr[i], y, mo, d, h, mi, s, ms, 0);
    }
    if (!BubbleSort(times.N, times.arr, order.arr, count))
        return 0;
    // After the sort, order[i] is the position in work of the i-th oldest key. The texts in work
    // stay in directory order; only the times and indices were moved.
    for (int i = 0; i < count; ++i)
        sorted.Insert(work.arr[order.arr[i]].arr);
    return count;
}

} // namespace

void GetTimeStampString(char* text, int year, int month, int day, int hour, int minute, int second,
                        int millisecond, int debug)
{
    if (!text)
        return;
    std::string stamp;
    char fieldText[16];
    // The last member is the text length expected once that field and its separator are added;
    // only the debug line uses it. The final "000" brings a normal stamp to 26 characters.
    const struct {
        int value;
        int digits;
        const char* separator;
        int expected;
    } fields[] = {{year, 4, "-", 5},   {month, 2, "-", 8},  {day, 2, "T", 11},      {hour, 2, "-", 14},
                  {minute, 2, "-", 17}, {second, 2, ".", 20}, {millisecond, 3, "000", 26}};
    for (size_t i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i) {
        __GetStringFromInt(fieldText, fields[i].digits, fields[i].value);
        stamp += fieldText;
        stamp += fields[i].separator;
        if (debug == 1)
            std::printf(i == 0 ? " - DEBUG - GetTimeStampString: %d-> '%s' into '%s' (%d)\n"
                               : " - DEBUG - GetTimeStampString: %d-> '%s' into '%s'  (%d)\n",
                        fields[i].value, fieldText, stamp.c_str(), fields[i].expected);
    }
    // Cut to 26 characters, so a buffer of 27 bytes is enough whatever the field values are.
    const size_t length = stamp.size() < 26 ? stamp.size() : 26;
    std::memcpy(text, stamp.data(), length);
    text[length] = '\0';
    if (debug == 1)
        std::printf(" - DEBUG - GetTimeStampString: FINAL '%s'  (%d)\n", text, 26);
}

// Returns true in every case, even for a null text, which leaves the outputs unset. The result
// therefore says nothing about validity; ConvertTimeStampToUnixTime checks the ranges.
bool GetTimeStampFromString(const char* text, int& year, int& month, int& day, int& hour, int& minute,
                            int& second, int& millisecond, int)
{
    if (!text)
        return true;
    parseStampFields(text, strnlen(text, 64), year, month, day, hour, minute, second, millisecond);
    return true;
}

bool _get_timestamp_from_stamp_stem(const char* folder, const char* stem, const char* path, int& year,
                                    int& month, int& day, int& hour, int& minute, int& second,
                                    int& millisecond)
{
    if (!folder || !stem || !path)
        return false;
    const size_t pathLength = std::strlen(path);
    // Only the lengths of folder and stem are used; the path is not compared with them. For folder
    // "/d/", stem "depth" and path "/d/depth-2024-03-05T14-07-09.250.rle", the start is 8, or 9
    // after the dash, and the key has 36 - 4 - 9 = 23 characters.
    size_t begin = std::strlen(folder) + std::strlen(stem);
    // The dash that separates the stem from the key is not part of the key.
    if (begin < pathLength && path[begin] == '-')
        ++begin;
    // Keeps the unsigned subtraction below from wrapping around when the path is too short.
    if (pathLength < 4 || begin + 4 > pathLength)
        return false;
    const size_t keyLength = pathLength - 4 - begin;
    if (keyLength >= 30 || keyLength < 23)
        return false;
    parseStampFields(path + begin, keyLength, year, month, day, hour, minute, second, millisecond);
    return true;
}

// Returns 1 for a valid stamp and 0 otherwise, but sets seconds either way, so callers that need a
// real date must test the result. The fields are taken as they stand, with no time zone;
// depth_io_LocalStampInstant is the one that reads them as local time.
int ConvertTimeStampToUnixTime(double& seconds, int year, int month, int day, int hour, int minute,
                               int second, int millisecond, int verbose)
{
    int valid = 1;
    const char* checks[4] = {"month NOt correct", "hour NOT correct", "minute NOT correct",
                             "second NOT correct"};
    // One unsigned comparison catches both ends of a range: month 0 wraps to a huge number and
    // fails like month 13.
    const bool failed[4] = {static_cast<unsigned>(month) - 1u > 11u, static_cast<unsigned>(hour) > 23u,
                            static_cast<unsigned>(minute) > 59u, static_cast<unsigned>(second) > 59u};
    for (int i = 0; i < 4; ++i) {
        if (failed[i]) {
            valid = 0;
            if (verbose == 1)
                std::printf(" - ERROR - ConvertTimeStampToUnixTime - %s of stamp %d/%d/%d T %d:%d:%d.%d\n",
                            checks[i], year, month, day, hour, minute, second, millisecond);
        }
    }
    // The day is tested only once the month is known to be good, because monthLength indexes its
    // table with it.
    if (!failed[0]) {
        const int length = monthLength(year, month);
        if (day < 1 || day > length) {
            valid = 0;
            if (verbose == 1)
                std::printf(" ERROR day NOT correct; %d (in month %d) not in [1:%d]\n", day, month, length);
        }
    }
    int64_t days = daysFromCivil(year, 1, 1);
    // Clamped because the sum is formed for invalid months too and must stay within the table of
    // monthLength.
    const int monthsBefore = month < 1 ? 0 : (month > 12 ? 12 : month - 1);
    for (int m = 1; m <= monthsBefore; ++m)
        days += monthLength(year, m);
    days += static_cast<int64_t>(day) - 1;
    // For example, 1970-01-02 at 01:01:01 gives 86400 + 3600 + 60 + 1 = 90061.
    const int64_t whole = days * 86400 + static_cast<int64_t>(hour) * 3600 + static_cast<int64_t>(minute) * 60 +
                          static_cast<int64_t>(second);
    seconds = static_cast<double>(whole) + static_cast<double>(static_cast<float>(millisecond) / 1000.0f);
    return valid;
}

// Turns the fields into one count of milliseconds, adds the increment and splits the sum again.
// Out-of-range fields are carried over instead of refused, and a negative increment steps back.
void IncrementTimeStampMilliSecond(int increment, int& year, int& month, int& day, int& hour, int& minute,
                                   int& second, int& millisecond)
{
    int64_t y = year;
    int64_t m0 = static_cast<int64_t>(month) - 1;
    // Brings the month into range first: month 0 becomes December of the year before.
    y += floorDiv(m0, 12);
    m0 -= floorDiv(m0, 12) * 12;
    const int64_t dayNumber = daysFromCivil(y, m0 + 1, 1) + (static_cast<int64_t>(day) - 1);
    int64_t total = ((((dayNumber * 24 + hour) * 60 + minute) * 60 + second) * 1000) +
                    static_cast<int64_t>(millisecond) + increment;
    const int64_t msPerDay = 86400000;
    // Rounding down leaves a remainder of 0 to 86399999 even before 1970. One millisecond before
    // 1970-01-01 is a total of -1, so day -1 with remainder 86399999, which is 1969-12-31 at
    // 23:59:59.999.
    const int64_t days = floorDiv(total, msPerDay);
    total -= days * msPerDay;
    millisecond = static_cast<int>(total % 1000);
    total /= 1000;
    second = static_cast<int>(total % 60);
    total /= 60;
    minute = static_cast<int>(total % 60);
    hour = static_cast<int>(total / 60);
    int64_t newYear;
    civilFromDays(days, newYear, month, day);
    year = static_cast<int>(newYear);
}

bool BubbleSort(int capacity, double* values, int* order, int count, bool ascending)
{
    // Starts as the identity, so that it ends up naming the original position of each sorted
    // value. The array must have room for count entries.
    for (int i = 0; i < count; ++i)
        order[i] = i;
    if (count > capacity) {
        std::printf(" - ERROR - BubbleSort impossible\n");
        depth_io_WaitForEnter();
        return false;
    }
    // After pass i the largest value stands at i and the values before it are in ascending order,
    // which is why exchanging on "less than" sorts upward. The values 3, 1, 2 stay as they are in
    // pass 0, become 1, 3, 2 in pass 1 and 1, 2, 3 in pass 2, with order 1, 2, 0. The cost grows
    // with the square of count.
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            if (j == i)
                continue;
            const bool exchange = ascending ? values[i] < values[j] : values[i] > values[j];
            if (exchange) {
                const double v = values[i];
                values[i] = values[j];
                values[j] = v;
                const int o = order[i];
                order[i] = order[j];
                order[j] = o;
            }
        }
    }
    return true;
}

bool BubbleSort(int capacity, double* values, int* order, int count)
{
    return BubbleSort(capacity, values, order, count, true);
}

int ListEntriesInSubDir(const char* folder, depth_io_ClassBufferChar1D& sorted, depth_io_ClassBufferChar1D& work,
                        depth_io_ClassBufferDOUBLE& times, depth_io_ClassBufferINT& order)
{
    // Cleared before the folder is opened, so a folder that cannot be opened leaves empty lists,
    // not those of an earlier call.
    sorted.ResetCounter();
    work.ResetCounter();
    DirCloser dir{folder ? opendir(folder) : nullptr};
    if (!dir.dir)
        return 0;
    int nbFiles = 0;
    const int nbKeys = gatherKeys(dir.dir, sorted, work, times, order, nbFiles);
    if (nbFiles < 1 || nbKeys == 0)
        return nbKeys;
    std::printf("nbfiles %d nbframes %d (%s)\n", nbFiles, nbKeys, folder);
    return sorted.GetCounter();
}

int ListEntriesInDir(const char* folder)
{
    std::printf(" - INFO - listing sub folders and creating info.txt for each of them and a list.txt for their content\n");
    // The buffers are created once at this size and reused for each sub folder, with their
    // counters reset in between.
    const int capacity = 1000000;
    depth_io_ClassBufferChar1D sorted, work;
    depth_io_ClassBufferDOUBLE times;
    depth_io_ClassBufferINT order;
    sorted.Create(capacity, 30);
    work.Create(capacity, 30);
    times.Create(capacity);
    order.Create(capacity);
    DirCloser dir{folder ? opendir(folder) : nullptr};
    if (!dir.dir)
        return 0;
    const std::string base(folder);
    int count = 0;
    while (struct dirent* entry = readdir(dir.dir)) {
        const std::string name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const std::string subFolder = base + "/" + name;
        // Opening also serves as the test for a folder: plain files, such as the info texts of an
        // earlier run, fail here and are skipped.
        DirCloser sub{opendir(subFolder.c_str())};
        if (!sub.dir)
            continue;
        sorted.ResetCounter();
        work.ResetCounter();
        int nbFiles = 0;
        const int nbKeys = gatherKeys(sub.dir, sorted, work, times, order, nbFiles);
        if (nbFiles < 1 || nbKeys == 0 || sorted.GetCounter() == 0)
            continue;
        // The list goes into the sub folder itself, so a later run counts it among the files,
        // though its ending keeps it from becoming a key.
        const std::string listPath = subFolder + "/list.txt";
        std::printf("(ListEntriesInDir) opening for writing %s\n", listPath.c_str());
        if (FILE* list = std::fopen(listPath.c_str(), "w")) {
            for (int i = 0; i < sorted.GetCounter(); ++i)
                std::fprintf(list, "%d %s\n", i, sorted.arr[i].arr);
            std::fclose(list);
        }
        const std::string infoPath = base + "/info" + name + ".txt";
        std::printf("(ListEntriesInDir) opening for writing %s\n", infoPath.c_str());
        if (FILE* info = std::fopen(infoPath.c_str(), "w")) {
            // The first and last entries exist because sub folders without sorted keys were
            // skipped above.
            std::fprintf(info, "start %d %s\n", 0, sorted.arr[0].arr);
            std::fprintf(info, "end %d %s\n", sorted.GetCounter() - 1, sorted.arr[sorted.GetCounter() - 1].arr);
            std::fclose(info);
        }
        std::printf("'%s' subdir %d nbfiles %d (%s)\n", name.c_str(), 1, nbFiles, infoPath.c_str());
        ++count;
    }
    const std::string infoPath = base + "/info.txt";
    std::printf("(ListEntriesInDir) opening for writing %s\n", infoPath.c_str());
    if (FILE* info = std::fopen(infoPath.c_str(), "w")) {
        std::fprintf(info, "nb_sub_dir %d\n", count);
        std::fclose(info);
    }
    std::printf("nb_sub_dir %d\n", count);
    return count;
}

int ReadInfoNbSubDir(const char* folder)
{
    const std::string path = std::string(folder ? folder : "") + "/" + "info.txt";
    std::printf("opening for reading nb sub directories '%s'\n", path.c_str());
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        std::printf("FAILED - run 'ListEntriesInDir(directory)' before\n");
        depth_io_WaitForEnter();
        return 0;
    }
    char word[64] = {0};
    int count = 0;
    // The tag must match exactly and be followed by a number. A return of 0 can mean a failure or
    // a recorded count of zero.
    if (std::fscanf(file, "%63s", word) == 1 && std::strcmp(word, "nb_sub_dir") == 0 &&
        std::fscanf(file, "%d", &count) == 1) {
        std::printf(" => %d sub directories\n", count);
        std::fclose(file);
        return count;
    }
    std::fclose(file);
    std::printf("ERROR - failed to read 'nb_sub_dir'\n");
    depth_io_WaitForEnter();
    return 0;
}

int countEntriesInDir_main(int argc, char** argv)
{
    if (argc != 2 || !argv || !argv[1])
        return 1;
    const int count = ListEntriesInDir(argv[1]);
    std::printf("entries in %s: %d\n", argv[1], count);
    return 0;
}

// For "/rec", 2024, 3 and 5 the result is "/rec/2024-03-05/". The closing slash matters, as the
// hour and minute functions append directly: "14h/", then "07mn/".
std::string depth_io_DayFolder(const char* directory, int year, int month, int day)
{
    char y[16], mo[16], d[16];
    __GetStringFromInt(y, 4, year);
    __GetStringFromInt(mo, 2, month);
    __GetStringFromInt(d, 2, day);
    return std::string(directory ? directory : "") + "/" + y + "-" + mo + "-" + d + "/";
}

std::string depth_io_HourFolder(const std::string& dayFolder, int hour)
{
    char h[16];
    __GetStringFromInt(h, 2, hour);
    return dayFolder + h + "h/";
}

std::string depth_io_MinuteFolder(const std::string& hourFolder, int minute)
{
    char mi[16];
    __GetStringFromInt(mi, 2, minute);
    return hourFolder + mi + "mn/";
}

bool depth_io_MakeFolder(const std::string& path, bool& existed, int& status, std::string& errorText)
{
    existed = false;
    // mkdir makes a single level, so the day folder has to exist before its hour folder, and that
    // before the minute folder.
    status = mkdir(path.c_str(), 0755);
    if (status == 0)
        return true;
    // Saved at once because the stat call below may overwrite errno.
    const int error = errno;
    struct stat info;
    // A folder that is already there counts as success and resets status to 0, whereas another
    // kind of file with that name is a failure.
    if (error == EEXIST && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        status = 0;
        existed = true;
        return true;
    }
    errorText = std::strerror(error);
    return false;
}
