/*
 * Grabs depth and colour frames through OpenNI into fixed 640 x 480 arrays that callers read value
 * by value. The C-style functions at the end forward to one shared reader, which must be
 * initialised before processing has any effect. Each process call waits for a frame, converts
 * depth to metres, then hands the colour data to takeColour, which copies or enlarges it. The
 * accessors read the stored arrays, so they never touch the camera.
 */
#include "class_asus_reader.h"

#include <XnCppWrapper.h>
#include <XnFPSCalculator.h>

#include <cstdio>
#include <cstring>
#include <vector>

// Keeps the OpenNI objects beside the output arrays. The arrays get their full size at
// construction, so reads are valid before any frame arrives and give zeros.
struct class_asus_reader::Impl
{
    xn::Context context;
    xn::ScriptNode scriptNode;
    xn::EnumerationErrors errors;
    xn::DepthGenerator depth;
    xn::ImageGenerator image;
    // Stays null until init reaches xnFPSInit; the destructor tests it.
    XnFPSData fps = nullptr;
    xn::DepthMetaData depthMeta;
    xn::ImageMetaData imageMeta;
    std::vector<unsigned char> red = std::vector<unsigned char>(Width * Height);
    std::vector<unsigned char> green = std::vector<unsigned char>(Width * Height);
    std::vector<unsigned char> blue = std::vector<unsigned char>(Width * Height);
    std::vector<float> depthMap = std::vector<float>(Width * Height, 0.0f);
    std::vector<unsigned char> colour = std::vector<unsigned char>(Width * Height * 3, 0);
    // Set by the first complete process call; the resolution getters return 0 until then.
    bool hasFrame = false;
    // Guards process and release, which return at once while it is false.
    bool contextOpen = false;
};

class_asus_reader::class_asus_reader() : d(new Impl) {}

// Defined here because unique_ptr needs the complete Impl to delete it. The FPS data is freed
// separately, since release() leaves it alone.
class_asus_reader::~class_asus_reader()
{
    release();
    if (d->fps)
        xnFPSFree(&d->fps);
}

int class_asus_reader::init(char* configPath, int debug)
{
    std::printf("Reading config from: '%s'\n", configPath);
    if (debug == 1) {
        std::printf(" - DEBUG ASUS - 11\n");
        std::printf(" - DEBUG ASUS - 12\n");
        std::printf(" - DEBUG ASUS - 13\n");
    }
    // Opening the file first separates a missing configuration (-1) from the OpenNI statuses
    // returned below.
    FILE* file = std::fopen(configPath, "r");
    if (!file) {
        std::printf("file does not exists\n");
        return -1;
    }
    if (debug == 1) {
        // The width of 255 in the format leaves one byte for the terminator.
        char word[256] = {0};
        if (std::fscanf(file, "%255s", word) == 1)
            std::printf("check '%s'\n", word);
    }
    std::fclose(file);

    XnStatus status = d->context.InitFromXmlFile(configPath, d->scriptNode, &d->errors);
    // This status gets its own branch because the details of why no node matched are in the errors
    // object, not in the status text.
    if (status == XN_STATUS_NO_NODE_PRESENT) {
        XnChar text[1024];
        d->errors.ToString(text, sizeof(text));
        std::printf("%s\n", text);
        return status;
    }
    if (status != XN_STATUS_OK) {
        std::printf("Open failed: %s\n", xnGetStatusString(status));
        return status;
    }
    // Set before the node lookups, so release() still closes the context if one of them fails.
    d->contextOpen = true;
    if (debug == 1)
        std::printf(" - DEBUG ASUS - 14\n");
    status = d->context.FindExistingNode(XN_NODE_TYPE_DEPTH, d->depth);
    if (status != XN_STATUS_OK) {
        std::printf("%s failed: %s\n", "Find depth generator", xnGetStatusString(status));
        return status;
    }
    if (debug == 1)
        std::printf(" - DEBUG ASUS - 15\n");
    status = d->context.FindExistingNode(XN_NODE_TYPE_IMAGE, d->image);
    if (status != XN_STATUS_OK) {
        std::printf("%s failed: %s\n", "Find image generator", xnGetStatusString(status));
        return status;
    }
    if (debug == 1)
        std::printf(" - DEBUG ASUS - 16\n");
    status = xnFPSInit(&d->fps, 180);
    if (status != XN_STATUS_OK) {
        std::printf("%s failed: %s\n", "FPS Init", xnGetStatusString(status));
        return status;
    }
    if (debug == 1)
        std::printf(" - DEBUG ASUS - 17\n");
    return 0;
}

void class_asus_reader::doubleImage(const unsigned char* src, unsigned char* dst)
{
    for (int row = 0; row < Height; ++row) {
        // Integer halving makes two output rows and two output columns share one source pixel.
        // Output row 5, column 7 reads source row 2, column 3: byte (2 * 320 + 3) * 3 = 1929.
        const unsigned char* in = src + (row / 2) * 320 * 3;
        unsigned char* out = dst + row * Width * 3;
        for (int col = 0; col < Width; ++col) {
            const unsigned char* p = in + (col / 2) * 3;
            out[col * 3] = p[0];
            out[col * 3 + 1] = p[1];
            out[col * 3 + 2] = p[2];
        }
    }
}

bool class_asus_reader::takeColour(const unsigned char* data, unsigned long size, int width, int height,
                                   unsigned char* rgb, int debug)
{
    const bool full = width == Width && height == Height;
    const bool quarter = width == Width / 2 && height == Height / 2;
    if (!full && !quarter)
        return false;
    // Three bytes a pixel: 921600 bytes at 640 x 480, 230400 at 320 x 240.
    const unsigned long needed = static_cast<unsigned long>(width) * static_cast<unsigned long>(height) * 3ul;
    if (!data || size < needed) {
        std::printf("image res %d x %d: %lu bytes of RGB data where %lu are needed, colour not taken\n", height,
                    width, size, needed);
        return false;
    }
    if (debug == 1)
        std::printf("DEBUG ASUS - nicameraclass::process 6\n");
    std::printf("image res %d x %d\n", height, width);
    if (full)
        std::memcpy(rgb, data, needed);
    else
        doubleImage(data, rgb);
    return true;
}

void class_asus_reader::process(int debug)
{
    if (!d->contextOpen)
        return;
    if (debug == 1)
        std::printf(" - DEBUG ASUS - loop 1\n");
    // Blocks until the depth node has new data, then updates all nodes, so depth sets the pace and
    // colour comes along.
    const XnStatus status = d->context.WaitOneUpdateAll(d->depth);
    if (debug == 1)
        std::printf(" - DEBUG ASUS - loop 2\n");
    if (status != XN_STATUS_OK) {
        std::printf("UpdateData failed: %s\n", xnGetStatusString(status));
        return;
    }
    xnFPSMarkFrame(&d->fps);
    d->depth.GetMetaData(d->depthMeta);
    d->image.GetMetaData(d->imageMeta);
    const double rate = xnFPSCalc(&d->fps, 3000);
    const int w = int(d->depthMeta.XRes());
    const int h = int(d->depthMeta.YRes());
    const XnDepthPixel* depth = d->depthMeta.Data();
    // Checked before any pixel is read; a 640 x 480 frame needs 614400 bytes. On failure the
    // previous frame's arrays stay as they were.
    if (!depth || w <= 0 || h <= 0 ||
        d->depthMeta.DataSize() < static_cast<XnUInt32>(w) * static_cast<XnUInt32>(h) * sizeof(XnDepthPixel)) {
        std::printf("UpdateData failed: no depth frame delivered\n");
        return;
    }
    std::printf("Frame %d Middle point is: %u. FPS: %f\n", int(d->depthMeta.FrameID()),
                unsigned(depth[(h / 2) * w + w / 2]), rate);
    if (debug == 1)
        std::printf("DEBUG ASUS - nicameraclass::process 4\n");
    std::printf("depth res %d x %d\n", h, w);
    // The map holds 640 x 480 values: a larger depth frame is cropped.
    const int rows = h < Height ? h : Height;
    const int cols = w < Width ? w : Width;
    // Source rows are w apart, map rows always 640. With a 320 x 240 frame, source index 320 (row
    // 1, column 0) goes to map index 640, and cells outside the frame keep their old values.
    // Millimetres become metres: 1500 gives 1.5.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            d->depthMap[r * Width + c] = float(depth[r * w + c]) / 1000.0f;

    // Another pixel format is passed on as size 0, which takeColour rejects, so the earlier colour
    // image remains while the depth is still updated.
    const bool rgb = d->imageMeta.PixelFormat() == XN_PIXEL_FORMAT_RGB24;
    takeColour(d->imageMeta.Data(), rgb ? d->imageMeta.DataSize() : 0, int(d->imageMeta.XRes()),
               int(d->imageMeta.YRes()), d->colour.data(), debug);
    d->hasFrame = true;
}

void class_asus_reader::release()
{
    // Makes repeated calls harmless, including the one from the destructor after an explicit
    // release.
    if (!d->contextOpen)
        return;
    d->depth.Release();
    d->scriptNode.Release();
    d->context.Release();
    d->contextOpen = false;
}

int class_asus_reader::GetWidthDepth() const { return d->hasFrame ? int(d->depthMeta.XRes()) : 0; }
int class_asus_reader::GetHeightDepth() const { return d->hasFrame ? int(d->depthMeta.YRes()) : 0; }
int class_asus_reader::GetWidthImage() const { return d->hasFrame ? int(d->imageMeta.XRes()) : 0; }
int class_asus_reader::GetHeightImage() const { return d->hasFrame ? int(d->imageMeta.YRes()) : 0; }

float class_asus_reader::depthAt(int i) const
{
    // The index is row * 640 + column; one out of range gives 0, the same as a cell never written.
    return i >= 0 && i < Width * Height ? d->depthMap[i] : 0.0f;
}

int class_asus_reader::imageAt(int i) const
{
    // Indexes bytes, not pixels: (row * 640 + column) * 3 + channel, with red 0, green 1, blue 2.
    // Green at row 1, column 2 is 1927.
    return i >= 0 && i < Width * Height * 3 ? int(d->colour[i]) : 0;
}

namespace {
class_asus_reader& reader()
{
    // Built on the first call and destroyed at program exit or library unload, which also runs
    // release().
    static class_asus_reader theReader;
    return theReader;
}
} // namespace

int INIT_ASUS_READER(char* configPath, int debug) { return reader().init(configPath, debug); }
void PROCESS_ASUS_READER(int debug) { reader().process(debug); }
void RELEASE_ASUS_READER() { reader().release(); }
// These four give the fixed array dimensions callers need for indexing, not the camera's
// resolution.
int GET_WIDTH_DEPTH_ASUS_READER() { return class_asus_reader::Width; }
int GET_HEIGHT_DEPTH_ASUS_READER() { return class_asus_reader::Height; }
int GET_WIDTH_IMAGE_ASUS_READER() { return class_asus_reader::Width; }
int GET_HEIGHT_IMAGE_ASUS_READER() { return class_asus_reader::Height; }
float GET_DEPTH_ASUS_READER_AT(int i) { return reader().depthAt(i); }
int GET_IMAGE_ASUS_READER_AT(int i) { return reader().imageAt(i); }

bool fileExists(const char* path)
{
    // The query's status and its answer are separate: a failed query counts as a missing file.
    XnBool exists = FALSE;
    return xnOSDoesFileExist(path, &exists) == XN_STATUS_OK && exists;
}
