#ifndef QOW_RGBD_CAMERACOMPRESSION2_PARAMETERS_H
#define QOW_RGBD_CAMERACOMPRESSION2_PARAMETERS_H

// Settings of the version-2 recorder and reader.
class Qow_RGBD_CameraCompression2_parameters
{
public:
    int cameraType = -1;
    bool cameraTypeSet = false;
    char writeOrRead = 'X';
    bool writeOrReadSet = false;
    int sizeBuffer = 1;
    bool sizeBufferSet = true;
    char directory[512] = {0};
    bool directorySet = false;
    int framesPerSubDirectory = 0;
    bool useSubDirectory = false;
    char depthStem[256] = {0};
    bool depthStemSet = false;
    char bgrStem[256] = {0};
    bool bgrStemSet = false;
    float maxFPS = 0.0f;
    bool maxFPSSet = false;

    // 'R' or 'W', either case.
    void SetWriteOrRead(char letter);
    // 0 for a Kinect camera, 1 for an ASUS camera.
    void SetCameraType(int type);
    void SetSizeBuffer(int size);
    void SetDirectory(const char* folder);
    void SetDepthStem(const char* stem);
    void SetBGRStem(const char* stem);
    void SetMaxFPS(float fps);
    // Writing: a new numbered sub-directory after every `framesPerSubDirectory` frames.
    void ActivateSubDirectory(int framesPerSubDirectory);
    // Reading: walk the numbered sub-directories through their listing files.
    void ActivateSubDirectory();
    void CopyFrom(const Qow_RGBD_CameraCompression2_parameters& other);
};

#endif
