#pragma once

// A depth-and-colour grabber on OpenNI 1.x, driven through C-style entry
// points. One reader exists per loaded library. The OpenNI types stay out of
// this header.

#include <memory>

class class_asus_reader
{
public:
    class_asus_reader();
    ~class_asus_reader();

    class_asus_reader(const class_asus_reader&) = delete;
    class_asus_reader& operator=(const class_asus_reader&) = delete;

    // 0 on success, -1 when the configuration file does not exist, else the
    // OpenNI status of the failing step.
    int init(char* configPath, int debug);
    // Reads one frame into the depth map (metres) and the colour image (RGB).
    void process(int debug);
    void release();

    // Resolutions in the last frame's metadata, 0 before the first frame.
    int GetWidthDepth() const;
    int GetHeightDepth() const;
    int GetWidthImage() const;
    int GetHeightImage() const;

    float depthAt(int i) const;
    int imageAt(int i) const;

    // Enlarges a 320 x 240 RGB image to 640 x 480 by doubling every pixel.
    static void doubleImage(const unsigned char* rgb320x240, unsigned char* rgb640x480);
    // Takes a delivered colour image of `width` x `height` three-byte pixels
    // (`size` bytes at `data`) into the 640 x 480 image `rgb640x480`: copied
    // at 640 x 480, doubled at 320 x 240.  Any other resolution, and data
    // shorter than the resolution needs (a camera delivering another pixel
    // format), leaves the image unchanged and gives false.
    static bool takeColour(const unsigned char* data, unsigned long size, int width, int height,
                           unsigned char* rgb640x480, int debug);

    static constexpr int Width = 640;
    static constexpr int Height = 480;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

extern "C" {
int INIT_ASUS_READER(char* configPath, int debug);
void PROCESS_ASUS_READER(int debug);
void RELEASE_ASUS_READER();
int GET_WIDTH_DEPTH_ASUS_READER();
int GET_HEIGHT_DEPTH_ASUS_READER();
int GET_WIDTH_IMAGE_ASUS_READER();
int GET_HEIGHT_IMAGE_ASUS_READER();
float GET_DEPTH_ASUS_READER_AT(int i);
int GET_IMAGE_ASUS_READER_AT(int i);
}

bool fileExists(const char* path);
