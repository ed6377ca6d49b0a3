#include "monitoring/FrameFolders.h"

#include <dirent.h>
#include <sys/stat.h>

#include "JpegFile.h"

#include <png.h>

#include <opencv2/imgcodecs.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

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

std::string depthPath(const std::string& root, const std::string& name)
{
    return root + name + "/raw/" + "depth.raw";
}

// The rows and columns of a depth file's header, when they announce exactly
// the values that follow it; `size` is the file's length.
bool readDepthHeader(std::ifstream& in, std::streamoff& size, int32_t& rows, int32_t& cols)
{
    in.seekg(0, std::ios::end);
    size = in.tellg();
    in.seekg(0, std::ios::beg);
    int32_t counts[2] = {0, 0};
    in.read(reinterpret_cast<char*>(counts), sizeof counts);
    rows = counts[0];
    cols = counts[1];
    return bool(in) && rows > 0 && cols > 0 && 8LL + 4LL * (long long)rows * (long long)cols == (long long)size;
}

std::uint32_t bigEndian(const unsigned char* bytes, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The size a PNG or JPEG file announces in its header, found without
// decoding the image; false for other files and unreadable headers.
bool announcedImageSize(const std::string& path, long long& width, long long& height)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24] = {};
    if (!in.read(reinterpret_cast<char*>(head), 2))
        return false;
    if (head[0] == 0x89 && head[1] == 'P') { // PNG: the IHDR chunk comes first
        if (!in.read(reinterpret_cast<char*>(head) + 2, 22) || std::memcmp(head + 12, "IHDR", 4) != 0)
            return false;
        width = bigEndian(head + 16, 4);
        height = bigEndian(head + 20, 4);
        return true;
    }
    if (head[0] != 0xFF || head[1] != 0xD8) // JPEG: segments up to the frame header
        return false;
    for (;;) {
        if (in.get() != 0xFF) // every segment begins with 0xFF
            return false;
        int marker = in.get();
        while (marker == 0xFF) // fill bytes
            marker = in.get();
        if (!in || marker == 0xD9 || marker == 0xDA) // end of image, start of scan
            return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // segments without a length
        unsigned char field[7];
        if (!in.read(reinterpret_cast<char*>(field), 2))
            return false;
        const std::uint32_t length = bigEndian(field, 2);
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || !in.read(reinterpret_cast<char*>(field) + 2, 5))
                return false;
            height = bigEndian(field + 3, 2);
            width = bigEndian(field + 5, 2);
            return true;
        }
        if (length < 2 || !in.seekg(std::streamoff(length) - 2, std::ios::cur))
            return false;
    }
}

// A frame whose colour image is not of its depth image's size: refused with
// a line naming the colour file, the colour image emptied.
bool refuseColour(const std::string& path, const std::string& colourSize, int32_t cols, int32_t rows,
                  vyrDataImage& colour)
{
    std::cout << std::endl
              << "the colour image " << path << " (" << colourSize << ") does not match the depth image of " << cols
              << " x " << rows << ": frame skipped" << std::endl;
    colour.setImage(cv::Mat());
    return false;
}

} // namespace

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

bool convertToNumber(const std::string& text, int& number)
{
    std::istringstream in(text);
    number = 0;
    if (in >> number)
        return true;
    number = 0;
    return false;
}

bool getFrameNumber(const std::string& name, int& number)
{
    return name.size() > 4 && convertToNumber(name.substr(4), number);
}

void createSync(const QDateTime& dateTime, unsigned int frameNumber, CSynchronizer& stamp)
{
    stamp.setDateTime(dateTime);
    stamp.setFrameNumber(frameNumber);
}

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

namespace {

// Whether a PNG file states its colour space (gamma, primaries, a profile,
// sRGB) before its image data: libpng converts such pixels where OpenCV
// takes them as they are. A file cut short states none.
bool statesColourSpace(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(8); // the signature
    unsigned char chunk[8]; // length, type
    while (in.read(reinterpret_cast<char*>(chunk), sizeof chunk)) {
        const std::string type(reinterpret_cast<const char*>(chunk) + 4, 4);
        if (type == "IDAT" || type == "IEND")
            return false;
        if (type == "gAMA" || type == "cHRM" || type == "iCCP" || type == "sRGB")
            return true;
        const std::uint32_t length =
            std::uint32_t(chunk[0]) << 24 | std::uint32_t(chunk[1]) << 16 | std::uint32_t(chunk[2]) << 8 | chunk[3];
        in.seekg(std::streamoff(length) + 4, std::ios::cur); // the data, the checksum
    }
    return false;
}

// What libpng finds damaged in a PNG file (a bad checksum, extra or missing
// image data), named in a warning or an error while it decodes the whole
// image as it is stored; empty when it finds nothing. A file of plain 8-bit
// RGB (what cameras and the scene generator write) is decoded once, here,
// into `decoded` (blue, green, red, as OpenCV gives it); any other kind is
// left to OpenCV, whose conversions of grey, alpha, palettes, 16 bits and
// colour spaces are its own, and `decoded` stays empty.
std::string pngDamage(const std::string& path, cv::Mat& decoded)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) != 0) {
        // A small file may announce a huge image: OpenCV refuses those.
        const std::size_t bytes = PNG_IMAGE_SIZE(image);
        if (image.width == 0 || image.height == 0 || bytes > (std::size_t(1) << 30)) {
            png_image_free(&image);
            return std::string();
        }
        if (image.format == PNG_FORMAT_RGB && !statesColourSpace(path)) {
            image.format = PNG_FORMAT_BGR;
            decoded.create(int(image.height), int(image.width), CV_8UC3);
            png_image_finish_read(&image, nullptr, decoded.data, 0, nullptr);
        } else {
            std::vector<png_byte> scratch(bytes);
            png_image_finish_read(&image, nullptr, scratch.data(), 0, nullptr);
        }
    }
    if ((image.warning_or_error & (PNG_IMAGE_WARNING | PNG_IMAGE_ERROR)) == 0)
        return std::string();
    decoded.release();
    return image.message;
}

// What libjpeg finds damaged in a JPEG file ("Corrupt JPEG data", a file
// cut short), from a decoding of the whole image; empty when it finds
// nothing. Its own line names the fault.
std::string jpegDamage(const std::string& path)
{
    long long width = 0, height = 0;
    if (!announcedImageSize(path, width, height) || width <= 0 || height <= 0 || width * height > (1LL << 28))
        return std::string(); // OpenCV refuses those itself
    std::vector<unsigned char> scratch(static_cast<std::size_t>(width * height * 3));
    int decodedWidth = 0, decodedHeight = 0;
    if (!JpegFile::JpegFileToRGB_bounded(scratch.data(), scratch.size(), path.c_str(), decodedWidth, decodedHeight))
        return "its decoder refused it";
    return std::string();
}

} // namespace

void getColorImg(const std::string& path, vyrDataImage& colour)
{
    // The decoders that OpenCV calls go on past damaged data with made-up
    // pixels; the file is checked by them first.
    std::ifstream in(path, std::ios::binary);
    unsigned char head[2] = {};
    in.read(reinterpret_cast<char*>(head), 2);
    in.close();
    std::string damage;
    cv::Mat decoded;
    if (head[0] == 0x89 && head[1] == 'P')
        damage = pngDamage(path, decoded);
    else if (head[0] == 0xFF && head[1] == 0xD8)
        damage = jpegDamage(path);
    if (!damage.empty()) {
        std::cout << std::endl << "the colour image " << path << " is damaged: " << damage << std::endl;
        colour.setImage(cv::Mat());
        return;
    }
    colour.setImage(decoded.empty() ? cv::imread(path, cv::IMREAD_COLOR) : decoded);
}

bool getDepthImg(const std::string& root, const std::string& name, vyrDataImage& depth)
{
    const std::string path = depthPath(root, name);
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        std::cout << "could not open file " << path;
        return false;
    }
    // The header must announce exactly the values that follow it.
    std::streamoff size = 0;
    int32_t rows = 0, cols = 0;
    if (!readDepthHeader(in, size, rows, cols)) {
        std::cout << "depth file " << path << ": its header (" << rows << " x " << cols
                  << ") does not match its size of " << size << " bytes";
        return false;
    }

    cv::Mat metres(rows, cols, CV_32F);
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
            mm[c] = (value >= 0.0f && value < 65536.0f) ? uint16_t(value) : uint16_t(0);
        }
    }
    depth.setImage(millimetres);
    return true;
}

bool getImages(const std::string& root, const std::string& name, vyrDataImage& depth, vyrDataImage& colour,
               CSynchronizer& stamp, ColourFileChoice choice)
{
    if (!startsWith(name, "view"))
        return false;
    int number = 0;
    if (!getFrameNumber(name, number) || number < 0) {
        std::cout << std::endl << "the folder " << name << " carries no frame number" << std::endl;
        return false;
    }
    QDateTime dateTime;
    std::string colourPath;
    if (!getTimestamp(root, name, dateTime, colourPath, choice))
        return false;
    createSync(dateTime, static_cast<unsigned int>(number), stamp);
    // Colour and depth are paired pixel by pixel: a colour image of another
    // size is refused, before it is decoded when its header tells its size
    // (a small file may announce a huge image).
    std::ifstream depthFile(depthPath(root, name), std::ios::binary);
    std::streamoff size = 0;
    int32_t rows = 0, cols = 0;
    long long width = 0, height = 0;
    if (depthFile.is_open() && readDepthHeader(depthFile, size, rows, cols) &&
        announcedImageSize(colourPath, width, height) && (width != cols || height != rows))
        return refuseColour(colourPath, std::to_string(width) + " x " + std::to_string(height), cols, rows, colour);
    depthFile.close();
    getColorImg(colourPath, colour);
    if (!getDepthImg(root, name, depth))
        return false;
    const cv::Mat& image = colour.getImage();
    const cv::Mat& millimetres = depth.getImage();
    if (image.cols != millimetres.cols || image.rows != millimetres.rows)
        return refuseColour(colourPath,
                            image.empty() ? std::string("unreadable")
                                          : std::to_string(image.cols) + " x " + std::to_string(image.rows),
                            millimetres.cols, millimetres.rows, colour);
    return true;
}

bool getNextImages(const std::string& root, const std::vector<std::string>& entries, std::size_t& next,
                   ChainFrame& frame)
{
    for (; next < entries.size(); ++next)
        if (getImages(root, entries[next], frame.depth, frame.colour, frame.stamp)) {
            frame.shown = frame.colour.getImage().clone();
            frame.index = next++;
            return true;
        }
    return false;
}
