#ifndef DEPTH_IO_TIMESTAMP_H
#define DEPTH_IO_TIMESTAMP_H

#include <string>

class depth_io_ClassBufferChar1D;
class depth_io_ClassBufferDOUBLE;
class depth_io_ClassBufferINT;

// Recording stamps: 26 characters "YYYY-MM-DDTHH-MM-SS.mmm000" naming every
// recorded frame, their conversion to seconds since 1970-01-01 00:00:00
// (stamps are read as universal time), the day/hour/minute folder tree of a
// recording and the listing of a folder's frames in time order.

// Where the seven fields (year, month, day, hour, minute, second,
// millisecond) stand in a stamp text: first character and length.
extern const int depth_io_StampFields[7][2];

// Writes the 26-character stamp and its terminator (text holds >= 27 chars).
void GetTimeStampString(char* text, int year, int month, int day, int hour, int minute, int second,
                        int millisecond, int debug);
// Parses the first 23 characters of a stamp; always true.
bool GetTimeStampFromString(const char* text, int& year, int& month, int& day, int& hour, int& minute,
                            int& second, int& millisecond, int unused = 0);
// Stamp of a stem-first frame path: folder + stem + "-" + key + 4-character extension.
bool _get_timestamp_from_stamp_stem(const char* folder, const char* stem, const char* path, int& year,
                                    int& month, int& day, int& hour, int& minute, int& second,
                                    int& millisecond);
// 1 for a valid stamp, 0 otherwise; `seconds` is written in both cases.
// 64-bit arithmetic with the Gregorian calendar.
int ConvertTimeStampToUnixTime(double& seconds, int year, int month, int day, int hour, int minute,
                               int second, int millisecond, int verbose);
// Adds a (possibly negative) number of milliseconds with carries through
// seconds, minutes, hours, days, months and years.
void IncrementTimeStampMilliSecond(int increment, int& year, int& month, int& day, int& hour, int& minute,
                                   int& second, int& millisecond);

bool BubbleSort(int capacity, double* values, int* order, int count, bool ascending);
bool BubbleSort(int capacity, double* values, int* order, int count);

// Keys (stamps) of the ".rle" files of one folder, in time order, into
// `sorted`; returns the number of keys.
int ListEntriesInSubDir(const char* folder, depth_io_ClassBufferChar1D& sorted, depth_io_ClassBufferChar1D& work,
                        depth_io_ClassBufferDOUBLE& times, depth_io_ClassBufferINT& order);
// Indexes every sub-folder of `folder` ("list.txt" in each, "infoNAME.txt"
// and "info.txt" beside them); returns the number of indexed sub-folders.
int ListEntriesInDir(const char* folder);
int ReadInfoNbSubDir(const char* folder);
// Command-line entry around ListEntriesInDir: returns 1 on a wrong argument count.
int countEntriesInDir_main(int argc, char** argv);

// Folder tree of a recording folder: "<D>/YYYY-MM-DD/", then "HHh/", then "MMmn/".
std::string depth_io_DayFolder(const char* directory, int year, int month, int day);
std::string depth_io_HourFolder(const std::string& dayFolder, int hour);
std::string depth_io_MinuteFolder(const std::string& hourFolder, int minute);
// Creates one folder with mkdir(2), mode 0755.  An existing folder counts as
// success and is reported through `existed`.
// `errorText` receives the system's error text on failure.
bool depth_io_MakeFolder(const std::string& path, bool& existed, int& status, std::string& errorText);

#endif
