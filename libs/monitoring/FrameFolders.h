#pragma once

#include "monitoring/ChainFrame.h"
#include "CSynchronizer.h"
#include "vyrDataImage.h"

#include <QDateTime>

#include <string>
#include <vector>

// Recorded frame folders: root + "view<number>/raw/" holding "depth.raw"
// (int32 rows, int32 columns, then rows x columns float32 metres) and the
// colour image "color<YYYYMMDDhhmmssmmm>.<extension>", whose 17 digits are
// the frame's local date and time. The root is given with its trailing "/".

// The root's entries that are neither "." nor ".." nor regular files, in
// ascending byte order, replacing the list. False (and an empty list, with a
// message) when the root cannot be read.
bool getFileList(const std::string& root, std::vector<std::string>& list);

// Which of several colour files of a frame folder is the frame's: the first
// the directory lists, or the first in case-insensitive name order.
enum class ColourFileChoice
{
    DirectoryOrder,
    NameOrder
};

// Loads one frame folder: false without reading anything when the name does
// not begin with "view" or does not carry a frame number of 0 or more, or
// when the folder holds no stamped colour file. Otherwise the stamp (date and
// time of the colour file name, frame number of the folder name) and the
// colour image are set, and the result is that of getDepthImg. A colour
// image of another size than the depth image (an unreadable one included)
// cannot be paired with it: false, with a line naming the colour file, and
// the colour image left empty; a PNG or JPEG file whose header announces
// another size is not decoded at all.
bool getImages(const std::string& root, const std::string& name, vyrDataImage& depth, vyrDataImage& colour,
               CSynchronizer& stamp, ColourFileChoice choice = ColourFileChoice::DirectoryOrder);

// The images of the next entry, from `next` on, that getImages reads, in
// `frame` with a copy of the colour image to show and the entry's index;
// `next` moves past it. False when no entry is left.
bool getNextImages(const std::string& root, const std::vector<std::string>& entries, std::size_t& next,
                   ChainFrame& frame);

// The date-time of the first entry of root + "/" + name + "/raw/" (in the
// order chosen) whose name begins with "color", and its path. False, with a
// message, when there is none or its stamp is not 17 digits of a valid date
// and time.
bool getTimestamp(const std::string& root, const std::string& name, QDateTime& dateTime, std::string& colourPath,
                  ColourFileChoice choice = ColourFileChoice::DirectoryOrder);

// The colour file read by OpenCV in colour mode; an unreadable file gives an
// empty image.
void getColorImg(const std::string& path, vyrDataImage& colour);

// root + name + "/raw/depth.raw" as 16-bit millimetres (metres x 1000 in
// single precision, truncated); a value below 0, not a number, or beyond the
// 16-bit range stands for no measurement (0). False, with a message and the
// image unchanged, when the file cannot be opened or its header does not
// match its size.
bool getDepthImg(const std::string& root, const std::string& name, vyrDataImage& depth);

// The integer after the first four characters of a frame folder's name.
bool getFrameNumber(const std::string& name, int& number);
// The decimal integer at the start of the text (stream extraction); 0 and
// false when there is none.
bool convertToNumber(const std::string& text, int& number);
// Sets the stamp's date-time, then its frame number.
void createSync(const QDateTime& dateTime, unsigned int frameNumber, CSynchronizer& stamp);
