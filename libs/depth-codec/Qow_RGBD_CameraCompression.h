/*
 * Declares a recorder built around one current frame, a ring of past frames and a record used for
 * encoding and decoding. The usual order is input, then apply for each frame, with start_recording
 * beforehand if every frame should be considered for writing; a recording call can save ring
 * frames afterwards. Read calls replace the current frame, which the output methods and getters
 * then deliver. The state is shared by all of these calls without locking, so one object serves
 * one thread at a time.
 */
#ifndef QOW_RGBD_CAMERACOMPRESSION_H
#define QOW_RGBD_CAMERACOMPRESSION_H

#include "depth_io_ClassBuffer.h"
#include "depth_io_ClassBuffer1D.h"
#include "depth_io_ClassBufferBOOL.h"
#include "depth_io_ClassBufferChar.h"
#include "depth_io_ClassBufferChar1D.h"
#include "depth_io_ClassBufferINT.h"
#include "depth_io_ClassBufferUC.h"
#include "depth_io_ClassBufferUC1D.h"
#include "struct_read_write_depth.h"

// Version-1 recorder and reader of compressed RGB-D frames (640 x 480).
// Frames go into one flat folder, named stem first (folder + stem + "-" +
// key), the key being the frame index with a set number of digits or the
// stamp.  A history ring of recent frames allows recording a range later;
// frames are read back by index, by stamp or by a stamped file stem.
class Qow_RGBD_CameraCompression
{
public:
    Qow_RGBD_CameraCompression();
    explicit Qow_RGBD_CameraCompression(int sizeHistory);
    ~Qow_RGBD_CameraCompression();
    // Copying is disabled because the destructor deallocates the record, and a plain copy could
    // have two objects release the same storage.
    Qow_RGBD_CameraCompression(const Qow_RGBD_CameraCompression&) = delete;
    Qow_RGBD_CameraCompression& operator=(const Qow_RGBD_CameraCompression&) = delete;

    // The constructors discard this result. Code that must know whether the setup worked has to
    // call it directly and check.
    bool Construct(int sizeHistory);
    static void release() {}

    float GetDepthAt(int i) const;
    void SetDepthAt(int i, float value);
    unsigned char GetBgrImageAt(int i) const;
    void SetBgrImageAt(int i, unsigned char value);
    float GetIntrinsic_a11() const { return a11; }
    float GetIntrinsic_a22() const { return a22; }
    float GetIntrinsic_cx() const { return cx; }
    float GetIntrinsic_cy() const { return cy; }

    void input(const float* depth);
    void input(const float* depth, const unsigned char* colour);
    void output_to_cvMat_depth(float* out) const;
    void output_to_cvMat_bgrImage(unsigned char* out) const;

    // The folder text goes in front of the stem as it is, so it should end with a separator, like
    // the default "./".
    void start_recording(const char* folder, const char* depthStem, int nbDigits);
    void start_recording(const char* folder, const char* depthStem, const char* colourStem, int nbDigits);
    // Ends continuous recording only; motion and periodic triggers keep writing if they are
    // enabled.
    void stop_recording() { recordingOn = false; }

    bool apply(int frameIndex, int debug);
    bool apply_with_timestamp(int frameIndex, int year, int month, int day, int hour, int minute, int second,
                              int millisecond, float maxFPS, int debug);
    bool _apply(bool useStamp, int frameIndex, int year, int month, int day, int hour, int minute, int second,
                int millisecond, float maxFPS, int debug);

    // The current index is that of the newest frame given to apply; it decides which of the
    // requested frames the ring still holds.
    bool recording(int first, int last, int current, const char* folder, const char* depthStem, int nbDigits,
                   int debug);
    bool recording(int first, int last, int current, const char* folder, const char* depthStem,
                   const char* colourStem, int nbDigits, int debug);
    bool recording(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0, int y1, int mo1, int d1, int h1,
                   int mi1, int s1, int ms1, const char* folder, const char* depthStem, int debug);
    bool recording(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0, int y1, int mo1, int d1, int h1,
                   int mi1, int s1, int ms1, const char* folder, const char* depthStem, const char* colourStem,
                   int debug);
    bool _recording(bool byStamp, int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0, int y1, int mo1, int d1,
                    int h1, int mi1, int s1, int ms1, int first, int last, int current, const char* folder,
                    const char* depthStem, bool saveColour, const char* colourStem, int nbDigits, int debug);

    // The result can lie outside the ring, for example when the size is below 1, so callers check
    // it before indexing.
    int GetHistoryCorrespondingIndex(int n) const;
    int GetHistoryCorrespondingTimeStamp(char* out, int n) const;

    bool _read(float* depthOut, const char* folder, const char* depthStem, bool useStamp, int nbDigits, int index,
               int year, int month, int day, int hour, int minute, int second, int millisecond);
    bool _read(float* depthOut, unsigned char* colourOut, const char* folder, const char* depthStem,
               const char* colourStem, bool useStamp, int nbDigits, int index, int year, int month, int day,
               int hour, int minute, int second, int millisecond);
    bool read(float* depthOut, const char* folder, const char* depthStem, int nbDigits, int index);
    bool read(float* depthOut, const char* folder, const char* depthStem, int year, int month, int day, int hour,
              int minute, int second, int millisecond);
    bool read(float* depthOut, const char* folder, const char* depthStem, const char* stampStem);
    bool read(float* depthOut, unsigned char* colourOut, const char* folder, const char* depthStem,
              const char* colourStem, int nbDigits, int index);
    bool read(float* depthOut, unsigned char* colourOut, const char* folder, const char* depthStem,
              const char* colourStem, int year, int month, int day, int hour, int minute, int second,
              int millisecond);
    bool read(float* depthOut, unsigned char* colourOut, const char* folder, const char* depthStem,
              const char* colourStem, const char* stampStem);
    bool read_for_calib_tool(float* depthOut, const char* stemPath);
    bool read_for_calib_tool(float* depthOut, unsigned char* colourOut, const char* stemPath, const char* colourPath);

    // ---- state
    bool stampFirst = false;
    bool recordingOn = false;
    char folder[512] = {0};
    char depthStem[128] = {0};
    char colourStem[130] = {0};
    int nbDigits = 8;
    // Bounds every slot index, so it must agree with the number of entries in the history buffers.
    // Change it through Construct, which sets both together.
    int SizeHistory = 0;
    depth_io_ClassBuffer1D historyDepth;
    depth_io_ClassBufferUC1D historyColour;
    depth_io_ClassBufferChar1D historyStamp;
    // Numeric stamps, one entry per slot, kept beside the text in historyStamp: the numbers serve
    // the range comparison, the text the file names.
    depth_io_ClassBufferINT historyYear, historyMonth, historyDay, historyHour, historyMinute, historySecond,
        historyMillisecond;
    // Off by default and not changed by a method declared here; callers set the member directly.
    bool motionDetection = false;
    // A fraction, not a percentage. It keeps its last value while motion detection is off.
    float movedFraction = 0.0f;
    depth_io_ClassBuffer motionMap;
    float motionPixelThreshold = 0.1f;
    // In percent: 0.5 corresponds to a moved fraction of 0.005.
    float motionPercentThreshold = 0.5f;
    bool periodicRecording = false;
    // Counted in frame indices, so the time it covers depends on the frame rate.
    int period = 100;
    int lastTriggerIndex = 0;
    // Year, month, day, hour, minute, second, millisecond. A year of -1 marks that nothing has
    // been recorded yet.
    int lastRecordedStamp[7] = {-1, -1, -1, -1, -1, -1, -1};
    bool writtenThisCall = false;
    // Becomes true once an apply call has run to its end; until then the rate gate is told that
    // this is the first frame.
    bool started = false;
    int verificationMode = 0;
    char readPath[524] = {0};
    int width = 640;
    int height = 480;
    depth_io_ClassBufferUC colourImage;
    // Says whether the current frame has colour and so whether apply writes an image. Range
    // recording ignores it and goes by the overload chosen.
    bool saveColour = false;
    depth_io_ClassBuffer X, Y, depth;
    depth_io_ClassBufferBOOL validMask, previousValidMask;
    float a11 = 0.0f, a22 = 0.0f, cx = 0.0f, cy = 0.0f;
    // Working storage shared by writing and reading. It has to be initialised before it is first
    // allocated or deallocated.
    struct_read_write_depth record;
    depth_io_ClassBufferChar stampText;
    // Gives the next stamped frame its place in the ring, independent of the frame index passed by
    // the caller.
    int stampedFrames = 0;

private:
    // A negative slot selects the current frame, any other value a ring entry.
    bool writeSlot(int slot, bool useStamp, int key, const char* stamp, const char* folderText,
                   const char* depthStemText, bool withColour, const char* colourStemText, int digits, int debug);
    // The decoded frame's X and Y maps; the depth map out to the caller.
    void takeCoordinates(float* depthOut);
    // The colour image of a read (save-colour flag set), out to the caller.
    bool readColour(const char* path, unsigned char* colourOut);
};

// Writes 640 x 480 depths as a raw depth frame file: int32 rows (480),
// int32 columns (640), then the floats row by row, in the machine's byte
// order.  The two integers are not used.
bool calibration_save_uncompressed(int, int, const float* depth, const char* path);

#endif
