#ifndef QOW_RGBD_CAMERACOMPRESSION3_H
#define QOW_RGBD_CAMERACOMPRESSION3_H

#include "JpegFile.h"
#include "Qow_RGBD_CameraCompression3_parameters.h"
#include "depth_io_ClassBuffer.h"
#include "depth_io_ClassBuffer1D.h"
#include "depth_io_ClassBufferBOOL.h"
#include "depth_io_ClassBufferChar.h"
#include "depth_io_ClassBufferChar1D.h"
#include "depth_io_ClassBufferDOUBLE.h"
#include "depth_io_ClassBufferINT.h"
#include "depth_io_ClassBufferUC1D.h"
#include "struct_read_write_depth.h"

#include <cmath>
#include <string>
#include <vector>

// Version-3 recorder and reader of compressed RGB-D frames (640 x 480).
//
// Writing: the caller fills `depthBuffer` (metres) and `colourBuffer` (three
// bytes per pixel, red first) and offers the frame with its stamp; frames are
// written, at most `maxFPS` per second, into <directory>/YYYY-MM-DD/HHh/MMmn/
// and every offered frame enters a history ring from which a time range can
// be written later.
//
// Reading: after SetReadMode(start, stop) on the parameters, each Read takes
// the next frame between the two stamps (both included) in time order,
// walking only the minute folders that exist.  When the window holds no
// further frame, `reachedWantedStopTime` becomes true and reading ends.
//
// One object is used either for writing or for reading, from one thread.
class Qow_RGBD_CameraCompression3
{
public:
    // Outcome of ReadNextFrame.
    enum FrameStatus {
        FrameRead,               // a frame between start and stop was decoded
        FrameSkippedBeforeStart, // a frame before the start time was passed over
        FrameFailed,             // this frame could not be decoded; later ones may
        NoMoreFrames             // the stop time or the end of the recording is reached
    };

    Qow_RGBD_CameraCompression3();
    explicit Qow_RGBD_CameraCompression3(Qow_RGBD_CameraCompression3_parameters& params);
    ~Qow_RGBD_CameraCompression3();
    Qow_RGBD_CameraCompression3(const Qow_RGBD_CameraCompression3&) = delete;
    Qow_RGBD_CameraCompression3& operator=(const Qow_RGBD_CameraCompression3&) = delete;

    bool Construct(Qow_RGBD_CameraCompression3_parameters& params);

    // ---- writing
    bool apply_with_timestamp(bool record, int frame, int year, int month, int day, int hour, int minute,
                              int second, int millisecond, int debug);
    bool SubDirHandle(int frame, int year, int month, int day, int hour, int minute, int second, int millisecond);
    bool SubDirHandle_for_buffer_recording(int year, int month, int day, int hour, int minute, int second,
                                           int millisecond);
    int GetHistoryOldest();
    bool recording_from_buffer(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0, int y1, int mo1, int d1,
                               int h1, int mi1, int s1, int ms1, int printRange, int debug);
    // Convenience for callers holding blue-green-red images: copies the
    // depth (metres) and the colour (converted to red first; may be null when
    // no colour stem is set) into the frame buffers, then offers the frame
    // with the wish to record it.
    bool RecordFrameBGR(const float* depthMetres, const unsigned char* bgr, int frame, int year, int month, int day,
                        int hour, int minute, int second, int millisecond);

    // ---- reading
    bool Read(bool withColour, int debug);
    bool Read_FindNextFolder_and_update_CurrentTime(int unused);
    const std::string& getCurrentTimestamp() const { return currentTimestamp; }
    bool LoadColourImage(const char* path);
    bool read_for_calib_tool(const char* stemPath, const char* colourPath);
    bool read_for_calib_tool(const char* stemPath);
    // Convenience: the next frame as metres (P floats) and blue-green-red
    // colour (P x 3 bytes), with its recorded stamp (year, month, day, hour,
    // minute, second, millisecond).  Any output pointer may be null.
    FrameStatus ReadNextFrame(bool withColour, float* depthMetres, unsigned char* bgr, int* stamp);
    // Stamp fields of a frame key; false when the key is no valid stamp.
    static bool StampFromKey(const std::string& key, int* stamp);

    void SetCurrentFrame(int frame);
    void SetCurrentTimeStamp(int year, int month, int day, int hour, int minute, int second, int millisecond);
    void SetCurrentTimeStamp(const char* stamp);

    float GetIntrinsic_a11() const { return a11; }
    float GetIntrinsic_a22() const { return a22; }
    float GetIntrinsic_cx() const { return cx; }
    float GetIntrinsic_cy() const { return cy; }
    int GetSizeHistory() const { return SizeHistory; }
    int GetHistoryIndex() const { return HistoryIndex; }

    // ---- state (the data-flow plug-ins read and write some of it directly)
    Qow_RGBD_CameraCompression3_parameters parameters;
    int nextIndex = 0;
    int LAST_STAMP_INDEX = 0;
    bool stampFirst = true;
    bool motionDetection = false;
    float movedFraction = 0.0f;
    depth_io_ClassBuffer motionMap;
    float motionPixelThreshold = 0.1f;
    float motionPercentThreshold = 0.5f;
    bool periodicRecording = false;
    int period = 100;
    int notRecordedCount = 0;
    int lastRecordedStamp[7] = {-1, -1, -1, -1, -1, -1, -1};
    double lastRecordedSeconds = -1.0; // instant of the last recorded frame, seconds since the epoch
    double lastOfferedInstant = -HUGE_VAL; // instant of the last frame offered, seconds since the epoch
    bool recordedThisFrame = false;
    bool initialised = false;
    bool REACHED_WANTED_START_TIME = false;
    bool reachedWantedStopTime = false;
    JpegFile jpeg;
    int width = 640;
    int height = 480;
    depth_io_ClassBufferBOOL validMask;
    depth_io_ClassBufferBOOL previousValidMask;
    float a11 = 0.0f, a22 = 0.0f, cx = 0.0f, cy = 0.0f;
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
    depth_io_ClassBufferChar1D listingWork;
    depth_io_ClassBufferChar1D listedKeys;
    depth_io_ClassBufferDOUBLE listingTimes;
    depth_io_ClassBufferINT listingOrder;
    char dayFolder[512] = {0};
    char hourFolder[512] = {0};
    char minuteFolder[512] = {0};
    depth_io_ClassBuffer1D historyDepth;
    depth_io_ClassBufferUC1D historyColour;
    depth_io_ClassBufferChar1D historyStamp;
    depth_io_ClassBufferINT historyYear, historyMonth, historyDay, historyHour, historyMinute, historySecond,
        historyMillisecond;
    depth_io_ClassBufferDOUBLE historySeconds;
    int SizeHistory = 0;
    int historyNext = 0;
    int HistoryIndex = 0;
    std::string currentTimestamp;

private:
    bool _apply(bool record, int frame, int year, int month, int day, int hour, int minute, int second,
                int millisecond, int debug);
    bool _recording_from_buffer(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0, int y1, int mo1, int d1,
                                int h1, int mi1, int s1, int ms1, int printRange, int debug, int, int, int);
    // The day, hour and minute folders of a frame: only those that differ
    // from the remembered ones, announced (`onlyNewOnes`), or all three
    // silently; they become the remembered ones.
    bool makeFrameFolders(int year, int month, int day, int hour, int minute, bool onlyNewOnes);
    bool findNextMinuteFolder(double lowerBound, int* folder, double& folderSeconds);
    bool endOfWindow();
    void release();

    bool constructed = false;
    bool foldersRemembered = false;
    bool walkStarted = false;
    bool readingEnded = false;
    bool lastReadSkipped = false;
    double currentFolderSeconds = -HUGE_VAL; // instant at which the minute folder being read begins
    double startInstant = 0.0, stopInstant = 0.0; // the reading window in seconds since the epoch
    std::vector<std::string> visitKeys; // frames of the minute folder being read, in time order
};

#endif
