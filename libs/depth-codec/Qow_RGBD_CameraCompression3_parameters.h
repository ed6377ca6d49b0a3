#ifndef QOW_RGBD_CAMERACOMPRESSION3_PARAMETERS_H
#define QOW_RGBD_CAMERACOMPRESSION3_PARAMETERS_H

// Settings of the version-3 recorder and reader; each setting is followed by
// a flag telling whether it was set.
class Qow_RGBD_CameraCompression3_parameters
{
public:
    int cameraType = -1;
    bool cameraTypeSet = false;
    char mode = 'X';
    bool modeSet = false;
    int sizeBuffer = 1;
    bool sizeBufferSet = true;
    char directory[512] = {0};
    bool directorySet = false;
    char depthStem[256] = {0};
    bool depthStemSet = false;
    char bgrStem[256] = {0};
    bool bgrStemSet = false;
    float maxFPS = 0.0f;
    bool maxFPSSet = false;
    double startSeconds = -1.0;
    double stopSeconds = -1.0;
    int startYear = -1, startMonth = -1, startDay = -1, startHour = -1;
    int stopYear = -1, stopMonth = -1, stopDay = -1, stopHour = -1;
    int currentYear = -1, currentMonth = -1, currentDay = -1, currentHour = -1;
    int startMinute = -1, startSecond = -1, startMillisecond = -1;
    int stopMinute = -1, stopSecond = -1, stopMillisecond = -1;
    int currentMinute = -1;

    Qow_RGBD_CameraCompression3_parameters() = default;
    ~Qow_RGBD_CameraCompression3_parameters() = default;

    bool SetWriteMode();
    // Start stamp then stop stamp; false when either is no valid date.
    bool SetReadMode(int y0, int mo0, int d0, int h0, int mi0, int s0, int ms0, int y1, int mo1, int d1, int h1,
                     int mi1, int s1, int ms1);
    // 0 for a Kinect camera, 1 for an ASUS camera.
    void SetCameraType(int type);
    void SetSizeBuffer(int size);
    void SetDirectory(const char* folder);
    void SetDepthStem(const char* stem);
    void SetBGRStem(const char* stem);
    // Negative: no rate limit.
    void SetMaxFPS(float fps);
    void CopyFrom(const Qow_RGBD_CameraCompression3_parameters& other);
};

#endif
