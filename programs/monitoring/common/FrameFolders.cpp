/*
 * Turns a recording folder into frames for the processing chain. getFileList collects the entries,
 * and getNextImages walks through them until getImages can load one. A frame takes its number from
 * the folder name, its time from the name of its colour file and its depth from a raw file of
 * metres. Entries that cannot be loaded are skipped rather than ending the walk.
 */
#include "FrameFolders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool isRegularFile(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The casts matter: std::tolower is undefined for negative char values, which bytes outside ASCII
// can be.
bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

bool allDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Keeps whatever is not a regular file, including an entry whose stat fails. The sort compares
// characters, so "view10" comes before "view2" unless the numbers are padded with zeros.
bool getFileList(const std::string& root, std::vector<std::string>& list)
{
    list.clear();
    DIR* dir = opendir(root.c_str());
    if (!dir) {
        std::cout << std::endl << "could not list the folder " << root << std::endl;
        return false;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || isRegularFile(root + "/" + name))
            continue;
        list.push_back(name);
    }
    closedir(dir);
    std::sort(list.begin(), list.end());
    return true;
}

// Reads a leading number and ignores what follows, so "12abc" gives 12. Text without a number, or
// one too large for int, gives 0 and false.
bool convertToNumber(const std::string& text, int& number)
{
    std::istringstream in(text);
    number = 0;
    if (in >> number)
        return true;
    number = 0;
    return false;
}

// Skips the first four characters, so "view0012" gives 12. The size check guarantees at least one
// character after them.
bool getFrameNumber(const std::string& name, int& number)
{
    return name.size() > 4 && convertToNumber(name.substr(4), number);
}

void createSync(const QDateTime& dateTime, unsigned int frameNumber, CSynchronizer& stamp)
{
    stamp.setDateTime(dateTime);
    stamp.setFrameNumber(frameNumber);
}

// Takes the time from the colour file's name; dateTime and colourPath are written only on success.
bool getTimestamp(const std::string& root, const std::string& name, QDateTime& dateTime, std::string& colourPath,
                  ColourFileChoice choice)
{
    const std::string folder = root + "/" + name + "/raw/";
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        std::cout << std::endl << "could not list the folder " << folder << std::endl;
        return false;
    }
    std::string file;
    while (const dirent* entry = readdir(dir)) {
        if (!startsWith(entry->d_name, "color"))
            continue;
        // NameOrder keeps the smallest name whatever order readdir delivers. DirectoryOrder takes
        // the first match and stops.
        if (file.empty() || (choice == ColourFileChoice::NameOrder && lessIgnoringCase(entry->d_name, file)))
            file = entry->d_name;
        if (choice == ColourFileChoice::DirectoryOrder)
            break;
    }
    closedir(dir);
    if (file.empty()) {
        std::cout << std::endl << "no colour file in " << folder << std::endl;
        return false;
    }

    // The name starts with "color", so position 5 is always within it or at its end and substr
    // cannot throw. The 17 digits are year (4), month, day, hour, minute and second (2 each) and
    // milliseconds (3).
    const std::string stamp = file.substr(5, 17);
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
    const bool digits = stamp.size() == 17 && allDigits(stamp);
    if (digits) {
        convertToNumber(stamp.substr(0, 4), year);
        convertToNumber(stamp.substr(4, 2), month);
        convertToNumber(stamp.substr(6, 2), day);
        convertToNumber(stamp.substr(8, 2), hour);
        convertToNumber(stamp.substr(10, 2), minute);
        convertToNumber(stamp.substr(12, 2), second);
        convertToNumber(stamp.substr(14, 3), millisecond);
    }
    // Digits alone are not enough: a month of 13 or an hour of 25 passes allDigits and is refused
    // here.
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!digits || !date.isValid() || !time.isValid()) {
        std::cout << std::endl << "the colour file " << folder << file << " carries no valid stamp" << std::endl;
        return false;
    }
    dateTime.setDate(date);
    dateTime.setTime(time);
    colourPath = folder + "/" + file;
    return true;
}

// cv::imread reports an unreadable file as an empty image, not by an exception, and no status is
// returned here.
void getColorImg(const std::string& path, vyrDataImage& colour)
{
    colour.setImage(cv::imread(path, cv::IMREAD_COLOR));
}

bool getDepthImg(const std::string& root, const std::string& name, vyrDataImage& depth)
{
    const std::string path = root + name + "/raw/" + "depth.raw";
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        std::cout << "could not open file " << path;
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);

    // The file starts with two 32-bit integers, rows then columns, read in the machine's own byte
    // order.
    int32_t counts[2] = {0, 0};
    in.read(reinterpret_cast<char*>(counts), sizeof counts);
    const int32_t rows = counts[0];
    const int32_t cols = counts[1];
    // The header must announce exactly the values that follow it.
    const bool headerRead = bool(in) && rows > 0 && cols > 0;
    // Eight header bytes plus four per float: 480 x 640 needs 8 + 1228800 = 1228808 bytes. The -1
    // stands for an unusable header.
    const long long expected = headerRead ? 8LL + 4LL * (long long)rows * (long long)cols : -1;
    if (!headerRead || expected != (long long)size) {
        std::cout << "depth file " << path << ": its header (" << rows << " x " << cols
                  << ") does not match its size of " << size << " bytes";
        return false;
    }

    cv::Mat metres(rows, cols, CV_32F);
    // A newly created cv::Mat stores its rows without gaps, so one read can fill all of them.
    in.read(reinterpret_cast<char*>(metres.data), std::streamsize(4LL * rows * cols));
    if (!in) {
        std::cout << "depth file " << path << " could not be read to its end";
        return false;
    }
    cv::Mat millimetres(rows, cols, CV_16U);
    for (int r = 0; r < rows; ++r) {
        const float* m = metres.ptr<float>(r);
        uint16_t* mm = millimetres.ptr<uint16_t>(r);
        for (int c = 0; c < cols; ++c) {
            const float value = m[c] * 1000.0f;
            // The fraction is cut off, so 1.2345 m becomes 1234. Negative values, NaN and anything
            // from 65.536 m up become 0; converting them directly would be undefined, and NaN
            // fails both comparisons.
            mm[c] = (value >= 0.0f && value < 65536.0f) ? uint16_t(value) : uint16_t(0);
        }
    }
    depth.setImage(millimetres);
    return true;
}

// Other folders are passed over without a message. Stamp and colour are set before the depth file
// is read, so a false result can leave them changed.
bool getImages(const std::string& root, const std::string& name, vyrDataImage& depth, vyrDataImage& colour,
               CSynchronizer& stamp, ColourFileChoice choice)
{
    if (!startsWith(name, "view"))
        return false;
    int number = 0;
    // A name such as "view-3" parses to a negative number, which the unsigned cast below would
    // turn into a huge one.
    if (!getFrameNumber(name, number) || number < 0) {
        std::cout << std::endl << "the folder " << name << " carries no frame number" << std::endl;
        return false;
    }
    QDateTime dateTime;
    std::string colourPath;
    if (!getTimestamp(root, name, dateTime, colourPath, choice))
        return false;
    createSync(dateTime, static_cast<unsigned int>(number), stamp);
    getColorImg(colourPath, colour);
    return getDepthImg(root, name, depth);
}

// next is the first entry still to be tried. If entry 0 fails and entry 1 loads, frame.index is 1
// and next becomes 2. After false, next equals the entry count, so a repeated call returns false
// at once.
bool getNextImages(const std::string& root, const std::vector<std::string>& entries, std::size_t& next,
                   ChainFrame& frame)
{
    for (; next < entries.size(); ++next)
        if (getImages(root, entries[next], frame.depth, frame.colour, frame.stamp)) {
            // The clone has its own pixels, so drawing on shown leaves the colour image as it was.
            frame.shown = frame.colour.getImage().clone();
            frame.index = next++;
            return true;
        }
    return false;
}
