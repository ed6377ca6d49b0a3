/*
 * Declares one class that both records and reads, plus helpers for preparing and counting numbered
 * sub-directories. An object is put to work by Construct, directly or through the second
 * constructor, and then holds the settings, the current frame, the ring of past frames and the
 * position in the listings. The apply calls and Read work on the same depth and colour buffers, so
 * a read and a recording on one object affect each other. Most state is public, and the
 * implementation passes the whole object to its helper functions.
 */
#ifndef QOW_RGBD_CAMERACOMPRESSION2_H
#define QOW_RGBD_CAMERACOMPRESSION2_H

#include "Qow_RGBD_CameraCompression2_parameters.h"
#include "depth_io_ClassBuffer.h"
#include "depth_io_ClassBuffer1D.h"
#include "depth_io_ClassBufferBOOL.h"
#include "depth_io_ClassBufferChar.h"
#include "depth_io_ClassBufferChar1D.h"
#include "depth_io_ClassBufferDOUBLE.h"
#include "depth_io_ClassBufferINT.h"
#include "depth_io_ClassBufferUC1D.h"
#include "struct_read_write_depth.h"

#include <cstdio>

// Version-2 recorder and reader of compressed RGB-D frames (640 x 480).
// Frames are written stamp first into the directory or, with sub-directories
// on, into numbered sub-directories of a fixed number of frames each ("%08d").
// Reading takes the frame named by a key set beforehand or, with
// sub-directories, the next entry of each sub-directory's "list.txt".
class Qow_RGBD_CameraCompression2
{
public:
    Qow_RGBD_CameraCompression2();
    explicit Qow_RGBD_CameraCompression2(Qow_RGBD_CameraCompression2_parameters& params);
    ~Qow_RGBD_CameraCompression2();
    // The object holds an open file and raw buffer pointers; a copied one would close the same
    // file a second time.
    Qow_RGBD_CameraCompression2(const Qow_RGBD_CameraCompression2&) = delete;
    Qow_RGBD_CameraCompression2& operator=(const Qow_RGBD_CameraCompression2&) = delete;

    bool Construct(Qow_RGBD_CameraCompression2_parameters& params);

    float GetIntrinsic_a11() const { return a11; }
    float GetIntrinsic_a22() const { return a22; }
    float GetIntrinsic_cx() const { return cx; }
    float GetIntrinsic_cy() const { return cy; }
    int GetSizeHistory() const { return SizeHistory; }
    // Slot of the newest stored frame; it is also 0 before anything has been stored.
    int GetHistoryIndex() const { return lastWrittenSlot; }

    bool apply_with_index(bool record, int frameIndex, int debug);
    bool apply_with_timestamp(bool record, int frameIndex, int year, int month, int day, int hour, int minute,
                              int second, int millisecond, int debug);
    bool _apply(bool record, bool useStamp, int frameIndex, int year, int month, int day, int hour, int minute,
                int second, int millisecond, int debug);
    bool SubDirHandle(bool useStamp, int frameIndex);
    void SubDirUpdate();
    int GetHistoryOldest();
    // Here current is the index that belongs to the newest frame in the ring, and first and last
    // are counted on the same scale.
    bool recording_from_buffer(int first, int last, int current, int verbose, int debug);
    bool recording_from_buffer(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0, int y1, int mo1, int d1,
                               int h1, int mi1, int s1, int ms1, int verbose, int debug);
    bool _recording_from_buffer(bool byStamp, int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0, int y1,
                                int mo1, int d1, int h1, int mi1, int s1, int ms1, int first, int last, int current,
                                int verbose, int debug);

    void SetCurrentFrame(int frame);
    void SetCurrentTimeStamp(int year, int month, int day, int hour, int minute, int second, int millisecond);
    void SetCurrentTimeStamp(const char* stamp);
    bool Read(int debug);
    bool LoadColourImage(const char* path);
    bool read_for_calib_tool(const char* stemPath, const char* colourPath);
    bool read_for_calib_tool(const char* stemPath);

    // ---- state
    Qow_RGBD_CameraCompression2_parameters parameters;
    // Null whenever no listing is open; Read depends on this to notice a lost listing.
    FILE* listingFile = nullptr;
    bool stampFirst = true;
    bool motionDetection = false;
    float movedFraction = 0.0f;
    depth_io_ClassBuffer motionMap;
    float motionPixelThreshold = 0.1f;
    // In percent, whereas movedFraction is a plain fraction: 0.5 here corresponds to 0.005 there.
    float motionPercentThreshold = 0.5f;
    bool periodicRecording = false;
    int period = 100;
    // Counts stamped frames that were not written since the last one that was.
    int framesSinceRecorded = 0;
    // A negative first element means that no reference stamp exists yet.
    int lastRecordedStamp[7] = {-1, -1, -1, -1, -1, -1, -1};
    double lastRecordedSeconds = -1.0;
    bool writtenThisCall = false;
    bool started = false;
    int width = 640;
    int height = 480;
    depth_io_ClassBufferBOOL validMask, previousValidMask;
    float a11 = 0.0f, a22 = 0.0f, cx = 0.0f, cy = 0.0f;
    // The apply_with_index and apply_with_timestamp definitions have a parameter of the same name,
    // which hides this member inside them.
    struct_read_write_depth record;
    depth_io_ClassBufferChar stampText;
    float* depthBuffer = nullptr;
    unsigned char* colourBuffer = nullptr;
    char depthPath[512] = {0};
    char colourPath[512] = {0};
    int currentFrame = 0;
    bool currentFrameSet = false;
    int currentStamp[7] = {0, 0, 0, 0, 0, 0, 0};
    bool currentStampSet = false;
    char currentStampText[100] = {0};
    bool currentStampTextSet = false;
    int verificationMode = -1;
    int framesInSubDirectory = 0;
    int subDirectoryNumber = 0;
    char writeFolder[600] = {0};
    int subDirectoryFirstIndex = -1;
    depth_io_ClassBufferChar subDirectoryFirstStamp;
    depth_io_ClassBuffer1D historyDepth;
    depth_io_ClassBufferUC1D historyColour;
    depth_io_ClassBufferChar1D historyStamp;
    // A negative year marks an empty slot, so year values must not be set for slots without a
    // frame.
    depth_io_ClassBufferINT historyYear, historyMonth, historyDay, historyHour, historyMinute, historySecond,
        historyMillisecond;
    depth_io_ClassBufferDOUBLE historySeconds;
    int SizeHistory = 0;
    // The slot to be filled next, while lastWrittenSlot is the newest filled one. With 3 slots and
    // two frames stored they are 2 and 1.
    int ringPosition = 0;
    int lastWrittenSlot = 0;

private:
    bool openListing(const char* announce);
    void release();

    // Becomes true only at the end of a successful Construct and false again in release.
    bool constructed = false;
    bool listingStarted = false;
    bool readingFinished = false;
};

// Shell scripts and marker files of the sub-directory layout (numbers with 8 digits).
int CreateSubDirBatch(const char* directory, int count);
int ReadSubDirBatch_part1(const char* directory, int count);
// Needs the ls.txt files made by running the script from part 1; ReadNbSubDir then counts the
// markers written here.
int ReadSubDirBatch_part2(const char* directory, int count);
int ReadNbSubDir(const char* directory, int count);

#endif
