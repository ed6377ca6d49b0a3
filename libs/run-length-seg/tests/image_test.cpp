/*
 * Covers the image type from allocation to files and pixel operations, mostly on pictures small
 * enough to work out by hand. Calls report through a status or a null pointer and often a console
 * message, so many tests capture the output next to the result. Output images are passed in
 * deliberately too small or of another kind, because the operations re-initialise them; pixel
 * pointers must therefore be taken after the call. Saved files are compared byte for byte with
 * stored ones, in a temporary directory made for each test.
 */
#include "MaskHelpers.h"

#include "ConsoleOutput.h"
#include "MV_RLEsegm.h"
#include "image.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

using namespace mebo;

namespace
{

// Lets unique_ptr release images through the library's own function instead of delete.
struct ImageFree
{
    void operator()(image* i) const { destroy_image(i); }
};
using Image = std::unique_ptr<image, ImageFree>;

// Binary mode keeps line ends and control bytes as stored; a file that cannot be opened gives an
// empty string.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string golden(const char* name)
{
    return fileBytes(std::string(VYR_TESTDATA_DIR) + "/run-length-seg/" + name);
}

// Rows are packed without padding, so the stride is width * pixel_size. It is computed from the
// image's current fields, and coordinates are not range-checked.
unsigned char* px(const image* i, int x, int y)
{
    return static_cast<unsigned char*>(i->data) + (static_cast<size_t>(y) * i->width + x) * i->pixel_size;
}

// Corners are inclusive: 0..1 gives width 2. The values follow the field order of rectangle.
rectangle area(int x1, int y1, int x2, int y2)
{
    return {x1, y1, x2, y2, x2 - x1 + 1, y2 - y1 + 1};
}

// Each test gets a fresh directory, which QTemporaryDir removes when the fixture is destroyed.
class ImageFiles : public testing::Test
{
protected:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    QTemporaryDir dir;
};

} // namespace

// ---------------------------------------------------------------- creation

TEST(ImageCreation, BuffersAreKeptWhenLargeEnough)
{
    Image empty(make_image(GREY_IMG, 0, 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->npixels, 0u);
    // An image without pixels exists as a record but has nothing to clear.
    EXPECT_EQ(clear_image(empty.get()), -1);

    Image grey(make_image(GREY_IMG, 10, 10));
    px(grey.get(), 3, 0)[0] = 9;
    void* buffer = grey->data;
    // The result tells what happened to the buffer: 0 when it was kept, 1 when a new one was
    // taken, -1 on failure. Keeping it also keeps the old bytes, so callers cannot count on a
    // cleared image.
    EXPECT_EQ(initialize_image(grey.get(), GREY_IMG, 5, 4), 0);
    EXPECT_EQ(grey->data, buffer);
    EXPECT_EQ(grey->width, 5u);
    EXPECT_EQ(grey->height, 4u);
    EXPECT_EQ(static_cast<unsigned char*>(grey->data)[3], 9) << "contents kept";

    // Another kind that fits into the 100 bytes: 25 pixels of 4 bytes.
    EXPECT_EQ(initialize_image(grey.get(), INT_IMG, 5, 5), 0);
    EXPECT_EQ(grey->npixels, 25u);
    EXPECT_EQ(grey->pixel_size, 4u);
    // 10 * 10 pixels of 4 bytes need 400 bytes, and the buffer has 100.
    EXPECT_EQ(initialize_image(grey.get(), INT_IMG, 10, 10), 1) << "too small: a new buffer";
    EXPECT_EQ(initialize_image(grey.get(), -8, 2, 2), -1);
    EXPECT_EQ(grey->npixels, 0u);

    // Asking for four-byte colour creates a three-byte image, so later code must read the type
    // from the image and not from the request.
    Image colour(make_image(COLOR_IMG_4BYTES, 2, 2));
    EXPECT_EQ(colour->type, COLOR_IMG_3BYTES);
    EXPECT_EQ(colour->pixel_size, 3u);
    // A positive number that names no kind serves as the pixel size itself; 0 is refused below.
    Image custom(make_image(5, 2, 3));
    EXPECT_EQ(custom->pixel_size, 5u);
    EXPECT_EQ(make_image(0, 2, 2), nullptr);
    EXPECT_EQ(destroy_image(nullptr), -1);
}

TEST(ImageCreation, WrappedBufferStaysItsCallers)
{
    // Twelve bytes hold 2 * 2 pixels of three bytes, and later 3 * 4 grey ones.
    std::vector<unsigned char> pixels(12, 1);
    image* wrapped = image_data_encapsulate(pixels.data(), 2, 2, nullptr, COLOR_IMG_3BYTES);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped->data, pixels.data());
    EXPECT_EQ(wrapped->npixels, 4u);
    // Passing an existing record re-uses it and returns the same pointer.
    EXPECT_EQ(image_data_encapsulate(pixels.data(), 2, 2, wrapped, COLOR_IMG_3BYTES), wrapped);
    // Re-initialising to a larger size takes a buffer of its own.
    EXPECT_EQ(initialize_image(wrapped, COLOR_IMG_3BYTES, 4, 4), 1);
    EXPECT_NE(wrapped->data, pixels.data());
    // By now the image owns a buffer of 4 * 4 * 3 = 48 bytes, which goes with it; the vector's
    // bytes must not.
    EXPECT_EQ(destroy_image(wrapped), 0);
    EXPECT_EQ(pixels[0], 1) << "the caller's buffer is untouched and still owned by it";

    // This time the image still refers to the vector when it is destroyed. Freeing the pixels here
    // would release memory that the vector releases again at the end of the test.
    image* again = image_data_encapsulate(pixels.data(), 3, 4, nullptr, GREY_IMG);
    destroy_image(again);

    const auto printed = vyrTest::ConsoleOutput::of(
        [&] { EXPECT_EQ(image_data_encapsulate(pixels.data(), 1, 1, nullptr, FLOAT_IMG), nullptr); });
    EXPECT_NE(printed.err.find("image_data_encapsulate : ERROR!"), std::string::npos);
    EXPECT_EQ(image_data_encapsulate(nullptr, 1, 1, nullptr, GREY_IMG), nullptr);
}

// ---------------------------------------------------------------- files

TEST_F(ImageFiles, SavedPicturesMatchTheirGoldenBytes)
{
    Image colour(make_image(COLOR_IMG_3BYTES, 2, 2));
    const unsigned char c[12] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    std::memcpy(colour->data, c, sizeof c);
    ASSERT_EQ(save_image(colour.get(), path("c.ppm")), 0);
    EXPECT_EQ(fileBytes(path("c.ppm")), golden("colour_2x2.ppm"));

    // The same pixels in four bytes each: the fourth byte is not written.
    std::vector<unsigned char> four = {10, 20, 30, 1, 40, 50, 60, 2, 70, 80, 90, 3, 100, 110, 120, 4};
    // Wrapping, unlike make_image, keeps the four-byte layout, so this is how the test gets such
    // an image to the writer.
    image* wrapped = image_data_encapsulate(four.data(), 2, 2, nullptr, COLOR_IMG_4BYTES);
    ASSERT_EQ(save_image(wrapped, path("c4.ppm")), 0);
    EXPECT_EQ(fileBytes(path("c4.ppm")), golden("colour_2x2.ppm"));
    destroy_image(wrapped);

    Image grey(make_image(GREY_IMG, 3, 2));
    const unsigned char g[6] = {0, 128, 255, 1, 2, 3};
    std::memcpy(grey->data, g, sizeof g);
    ASSERT_EQ(save_image(grey.get(), path("g.pgm")), 0);
    EXPECT_EQ(fileBytes(path("g.pgm")), golden("grey_3x2.pgm"));

    // A grey image re-initialised smaller writes only its own pixels.
    Image shrunk(make_image(GREY_IMG, 6, 6));
    // The buffer still has room for 36 pixels; the writer must go by the current 3 x 2 size, not
    // by the allocation.
    initialize_image(shrunk.get(), GREY_IMG, 3, 2);
    std::memcpy(shrunk->data, g, sizeof g);
    ASSERT_EQ(save_image(shrunk.get(), path("s.pgm")), 0);
    EXPECT_EQ(fileBytes(path("s.pgm")), golden("grey_3x2.pgm"));

    Image floats(make_image(FLOAT_IMG, 2, 1));
    // One value above and one below the byte range, so the stored file fixes how both are
    // converted.
    static_cast<float*>(floats->data)[0] = 300.7f;
    static_cast<float*>(floats->data)[1] = -1.5f;
    ASSERT_EQ(save_image(floats.get(), path("f.pgm")), 0);
    EXPECT_EQ(fileBytes(path("f.pgm")), golden("float_2x1.pgm"));
}

TEST_F(ImageFiles, KindsWithoutAPictureFormatAreRefusedWithoutAFile)
{
    // image_type(2) stands for a kind known only by its pixel size.
    for (image_type kind : {INT_IMG, PACKED_IMG, BG_IMG, image_type(2)}) {
        Image img(make_image(kind, 2, 2));
        vyrTest::ConsoleOutput printed =
            vyrTest::ConsoleOutput::of([&] { EXPECT_EQ(save_image(img.get(), path("x.pgm")), -1) << kind; });
        EXPECT_FALSE(printed.err.empty());
        // The refusal must come before the file is opened, or an empty file would be left behind.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path("x.pgm"))));
    }
    Image grey(make_image(GREY_IMG, 1, 1));
    // The kind is fine here, but the directory does not exist, so it is the opening that fails.
    const auto printed = vyrTest::ConsoleOutput::of(
        [&] { EXPECT_EQ(save_image(grey.get(), path("missing/dir/g.pgm")), -1); });
    EXPECT_NE(printed.err.find("Error opening"), std::string::npos);
    EXPECT_EQ(save_image(nullptr, path("n.pgm")), -1);
}

TEST_F(ImageFiles, GradientPicturesUseTheWholeBaseName)
{
    Image gx(make_image(FLOAT_IMG, 3, 3)), gy(make_image(FLOAT_IMG, 3, 3));
    // Element 4 is the centre of the 3 x 3 image, the only pixel that is not on the border.
    static_cast<float*>(gx->data)[4] = 3.0f;
    static_cast<float*>(gy->data)[4] = -4.0f;
    EXPECT_EQ(save_gradient(gx.get(), gy.get(), path("grad")), 0);
    const std::string x = fileBytes(path("grad_gradx.ppm"));
    const std::string m = fileBytes(path("grad_gradm.ppm"));
    // An 11-byte header is followed by one byte for each of the nine pixels, so pixel i is at 11 +
    // i.
    ASSERT_EQ(x.size(), 11u + 9u);
    EXPECT_EQ(static_cast<unsigned char>(x[11 + 4]), 6);
    // The centre has magnitude 5, from 3 and -4; scaled by the root of 2 it is about 7.07 and is
    // cut to 7. The horizontal gradient above is doubled, from 3 to 6.
    EXPECT_EQ(static_cast<unsigned char>(m[11 + 4]), static_cast<unsigned char>(static_cast<int>(5 * 1.4142135623730951f)));
    EXPECT_EQ(static_cast<unsigned char>(x[11]), 0) << "border pixels stay 0";
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path("grad_grado.ppm"))));
    // The two gradients must agree in size; an empty one beside a 3 x 3 one is refused.
    Image none(make_image(FLOAT_IMG, 0, 0));
    EXPECT_EQ(save_gradient(gx.get(), none.get(), path("bad")), -1);
}

TEST_F(ImageFiles, RunLengthPictureWithBlobBoxes)
{
    // Two components: three joined pixels at the upper left, and a single one at column 4 of the
    // last row.
    const cv::Mat m = rleTest::mask({"......", ".##...", ".#....", "....#."});
    auto s = rleTest::segmenter(6, 4);
    const RLEblobPtr blobs = RLEsegm_segmentVYR(m, s);
    ASSERT_EQ(blob_list_number(blobs), 2);
    RLEimage_save_binaire(s->rle_img, path("runs.ppm"), blobs);
    EXPECT_EQ(fileBytes(path("runs.ppm")), golden("runs_6x4.ppm"));

    // A box outside the picture is reported and nothing is written.
    blobs->bbox.xright = 6;
    // Column 6 is one past the last of a six-column picture. The boxes are drawn before the file
    // is written, so a failure there leaves no file.
    const auto printed = vyrTest::ConsoleOutput::of([&] { RLEimage_save_binaire(s->rle_img, path("bad.ppm"), blobs); });
    EXPECT_EQ(printed.err, "RLEimage_save_binaire(): drawing rectangles on image failed.\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(path("bad.ppm"))));

    Image grey(make_image(GREY_IMG, 6, 4));
    // The filler 9 is neither foreground nor background, so a 0 afterwards shows that the image
    // was cleared before the runs were drawn.
    std::memset(grey->data, 9, 24);
    EXPECT_EQ(RLEimage_to_binaire(s->rle_img, grey.get()), grey.get());
    EXPECT_EQ(px(grey.get(), 1, 1)[0], 255);
    EXPECT_EQ(px(grey.get(), 0, 0)[0], 0) << "cleared first";
    RLEimage_clear_binaire(s->rle_img, grey.get());
    EXPECT_EQ(px(grey.get(), 1, 1)[0], 0);
    EXPECT_EQ(RLEimage_to_binaire(RLEimagePtr(), grey.get()), nullptr);
}

// ---------------------------------------------------------------- pixels

TEST(ImagePixels, UpdatesBlendTowardTheImage)
{
    Image bg(make_image(GREY_IMG, 2, 1)), img(make_image(GREY_IMG, 2, 1));
    std::memset(bg->data, 100, 2);
    std::memset(img->data, 50, 2);
    const rectangle all = area(0, 0, 1, 0);
    // Weight 0 leaves the background as it is, and weight 1 further down replaces it by the image.
    EXPECT_EQ(update(bg.get(), img.get(), 0.0f, &all), 0);
    EXPECT_EQ(px(bg.get(), 0, 0)[0], 100);
    EXPECT_EQ(update(bg.get(), img.get(), 0.3f, &all), 0);
    // The expected value repeats the float expression, because 1.0f - 0.3f is not exactly 0.7 and
    // the cut to int could otherwise differ by one.
    EXPECT_EQ(px(bg.get(), 1, 0)[0], 50 + static_cast<int>(50 * (1.0f - 0.3f)));
    EXPECT_EQ(update(bg.get(), img.get(), 1.0f, &all), 0);
    EXPECT_EQ(px(bg.get(), 0, 0)[0], 50);
    Image colour(make_image(COLOR_IMG_3BYTES, 2, 1));
    EXPECT_EQ(update(bg.get(), colour.get(), 1.0f, &all), -1) << "kinds differ";

    Image pb(make_image(PACKED_IMG, 1, 1)), pi(make_image(PACKED_IMG, 1, 1));
    // Fields 0, 1, 2 of the background: -10, 20, 5; top bits set.
    *static_cast<std::uint32_t*>(pb->data) = 0xC0000000u | (0x3f6u) | (20u << 10) | (5u << 20);
    *static_cast<std::uint32_t*>(pi->data) = 10u | (0u << 10) | (5u << 20);
    const rectangle one = area(0, 0, 0, 0);
    // Three signed ten-bit fields share a word: 0x3f6 is 1014, which reads as 1014 - 1024 = -10.
    // Half way, -10 and 10 give 0, 20 and 0 give 10, and 5 stays 5. The background's top two bits
    // must survive.
    EXPECT_EQ(update(pb.get(), pi.get(), 0.5f, &one), 0);
    EXPECT_EQ(*static_cast<std::uint32_t*>(pb->data), 0xC0000000u | 0u | (10u << 10) | (5u << 20));

    Image cb(make_image(COLOR_IMG_3BYTES, 1, 1)), ci(make_image(COLOR_IMG_3BYTES, 1, 1));
    const unsigned char b0[3] = {100, 100, 100}, i0[3] = {90, 0, 95};
    std::memcpy(cb->data, b0, 3);
    std::memcpy(ci->data, i0, 3);
    // The limits 5, 200 and 11 apply to bytes 2, 1 and 0, and a byte is updated only when its
    // difference is below its limit: 10 < 11 and 100 < 200 pass, but 5 < 5 does not, so byte 2
    // keeps 100.
    EXPECT_EQ(color_thresholded_update(cb.get(), ci.get(), 1.0f, 5, 200, 11, &one), 0);
    EXPECT_EQ(std::vector<int>(px(cb.get(), 0, 0), px(cb.get(), 0, 0) + 3), (std::vector<int>{90, 0, 100}));
    EXPECT_EQ(grey_thresholded_update(bg.get(), img.get(), 1.0f, 1, &all), 0);
}

TEST(ImagePixels, ThresholdsDifferencesAndConversions)
{
    Image grey(make_image(GREY_IMG, 3, 1)), out(make_image(GREY_IMG, 1, 1));
    const unsigned char g[3] = {0, 7, 200};
    std::memcpy(grey->data, g, 3);
    const rectangle all = area(0, 0, 2, 0);
    // A value equal to the threshold passes, so threshold 0 turns even the black pixel white. The
    // 1 x 1 output is resized to the area first.
    EXPECT_EQ(grey_thresholding(grey.get(), 0, &all, out.get()), 0);
    EXPECT_EQ(std::vector<int>(px(out.get(), 0, 0), px(out.get(), 0, 0) + 3), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(grey_thresholding(grey.get(), 8, &all, out.get()), 0);
    EXPECT_EQ(std::vector<int>(px(out.get(), 0, 0), px(out.get(), 0, 0) + 3), (std::vector<int>{0, 0, 255}));

    Image other(make_image(GREY_IMG, 3, 1)), diff(make_image(GREY_IMG, 1, 1));
    std::memset(other->data, 100, 3);
    EXPECT_EQ(abs_difference(grey.get(), other.get(), &all, diff.get()), 0);
    EXPECT_EQ(px(diff.get(), 2, 0)[0], 100);
    // Signed results do not fit a byte, so the same output image changes kind: 0 - 100 is stored
    // as -100.
    EXPECT_EQ(sign_difference(grey.get(), other.get(), &all, diff.get()), 0);
    EXPECT_EQ(diff->type, INT_IMG);
    EXPECT_EQ(reinterpret_cast<int*>(diff->data)[0], -100);
    Image small(make_image(GREY_IMG, 2, 1));
    EXPECT_EQ(abs_difference(grey.get(), small.get(), &all, diff.get()), -1);

    Image colour(make_image(COLOR_IMG_3BYTES, 1, 1));
    // Only byte 2 is set, and it is weighted as red: 0.299 * 255 is about 76.
    const unsigned char red[3] = {0, 0, 255};
    std::memcpy(colour->data, red, 3);
    const rectangle one = area(0, 0, 0, 0);
    Image converted(convert_to_grey(colour.get(), &one));
    EXPECT_EQ(px(converted.get(), 0, 0)[0], 76);
    // A grey image comes back as itself and not as a copy, so this result must not get an owner of
    // its own, or it would be destroyed twice.
    EXPECT_EQ(convert_to_grey(grey.get(), &one), grey.get());
    Image bgimg(make_image(BG_IMG, 1, 1));
    EXPECT_EQ(convert_to_grey(bgimg.get(), &one), nullptr);

    // Mode 1: the first passing channel in the order byte 2, 1, 0; mode 2: 0
    // unless all selected pass.
    const unsigned char pixel[3] = {30, 20, 10};
    std::memcpy(colour->data, pixel, 3);
    Image th(make_image(GREY_IMG, 1, 1));
    // Limits again come in the order byte 2, 1, 0: 10 fails against 50, then 20 passes against 15
    // and becomes the output.
    EXPECT_EQ(color_thresholding(colour.get(), 50, 15, 5, &one, BAND_BYTE2 | BAND_BYTE1, 1, th.get()), 0);
    EXPECT_EQ(px(th.get(), 0, 0)[0], 20);
    // With limits 5, 15 and 5, the bytes 10, 20 and 30 all pass.
    EXPECT_EQ(color_thresholding(colour.get(), 5, 15, 5, &one, BAND_BYTE2 | BAND_BYTE1 | BAND_BYTE0, 2, th.get()), 0);
    EXPECT_EQ(px(th.get(), 0, 0)[0], 30);
    // Byte 1 is 20 and misses its limit of 25, so the whole pixel becomes 0.
    EXPECT_EQ(color_thresholding(colour.get(), 5, 25, 5, &one, BAND_BYTE2 | BAND_BYTE1, 2, th.get()), 0);
    EXPECT_EQ(px(th.get(), 0, 0)[0], 0);
    // Mode 0 writes colour: the selected byte stays in its place and the others become 0, so the
    // output now has three bytes per pixel.
    EXPECT_EQ(color_thresholding(colour.get(), 5, 15, 5, &one, BAND_BYTE1, 0, th.get()), 0);
    EXPECT_EQ(std::vector<int>(px(th.get(), 0, 0), px(th.get(), 0, 0) + 3), (std::vector<int>{0, 20, 0}));
    EXPECT_EQ(color_thresholding(colour.get(), 5, 15, 5, &one, 0, 3, th.get()), -2);

    // Without a box the whole image is converted, and without an output image a new one is
    // returned.
    Image wide(convert_to_4bytes(grey.get(), nullptr, nullptr));
    EXPECT_EQ(wide->type, COLOR_IMG_3BYTES);
    // The source pixel is 7: a small grey value becomes full white, not a grey of the same level.
    EXPECT_EQ(std::vector<int>(px(wide.get(), 1, 0), px(wide.get(), 1, 0) + 3), (std::vector<int>{255, 255, 255}));
    const rectangle tail = area(1, 0, 2, 0);
    Image part(convert_to_1byte(wide.get(), &tail, nullptr));
    EXPECT_EQ(part->width, 2u);
    // The part remembers the column it was cut from, while its own data start at index 0.
    EXPECT_EQ(part->xorigin, 1);
    EXPECT_EQ(static_cast<unsigned char*>(part->data)[0], 255);
}

TEST(ImagePixels, BackgroundCopiesCheckInOrder)
{
    Image colour(make_image(COLOR_IMG_3BYTES, 2, 2)), bg(make_image(BG_IMG, 2, 2)), grey(make_image(GREY_IMG, 2, 2));
    const rectangle all = area(0, 0, 1, 1);
    // One refused call: the two images, the box, and the status and message it must give.
    struct Case
    {
        const image* from;
        image* to;
        rectangle box;
        int result;
        const char* message;
    } cases[] = {
        {grey.get(), bg.get(), all, -2, "copy_to_bg ERROR : from_img is not a COLOR IMAGE or to_bg is not a BG IMAGE.\n"},
        {colour.get(), grey.get(), all, -2,
         "copy_to_bg ERROR : from_img is not a COLOR IMAGE or to_bg is not a BG IMAGE.\n"},
        {colour.get(), bg.get(), area(-1, 0, 1, 1), -3, "copy_to_bg ERROR : bbox has invalid dimensions.\n"},
        {colour.get(), bg.get(), area(0, 0, 2, 1), -4,
         "copy_to_bg  ERROR : bbox  and images have incompatible dimensions.\n"},
    };
    // The cases follow the order of the tests inside copy_to_bg: kinds first, then a box with a
    // negative corner, then one that reaches past the 2 x 2 images.
    for (const Case& c : cases) {
        const auto printed = vyrTest::ConsoleOutput::of([&] { EXPECT_EQ(copy_to_bg(c.from, c.to, &c.box), c.result); });
        EXPECT_EQ(printed.out, c.message);
    }
    // Kept out of the table, since the loop passes the address of a box and cannot express a null
    // one.
    const auto printed = vyrTest::ConsoleOutput::of([&] { EXPECT_EQ(copy_to_bg(colour.get(), bg.get(), nullptr), -1); });
    EXPECT_EQ(printed.out, "copy_to_bg ERROR : from_img or to_bg or rect is NULL.\n");

    const unsigned char c[3] = {1, 2, 255};
    std::memcpy(colour->data, c, 3);
    static_cast<std::uint32_t*>(bg->data)[0] = 0xC0000000u;
    EXPECT_EQ(copy_to_bg(colour.get(), bg.get(), &all), 0);
    // Bytes 0, 1 and 2 go to bits 0, 10 and 20; the top two bits are not part of the colour and
    // keep their value.
    EXPECT_EQ(static_cast<std::uint32_t*>(bg->data)[0], 0xC0000000u | 1u | (2u << 10) | (255u << 20));
    Image back(make_image(COLOR_IMG_3BYTES, 2, 2));
    EXPECT_EQ(copy_from_bg(bg.get(), back.get(), &all), 0);
    EXPECT_EQ(std::vector<int>(px(back.get(), 0, 0), px(back.get(), 0, 0) + 3), (std::vector<int>{1, 2, 255}));
}

TEST(ImagePixels, DrawingStaysInsideTheImage)
{
    Image grey(make_image(GREY_IMG, 4, 3));
    // Column 4 is one past the last of a four-column image.
    rectangle r = area(1, 0, 4, 2);
    EXPECT_EQ(draw_rectangle(&r, grey.get()), -1);
    // The box is refused as a whole: not even the sides that fall inside the image are drawn.
    EXPECT_EQ(std::count(px(grey.get(), 0, 0), px(grey.get(), 0, 0) + 12, 0), 12) << "nothing drawn";
    r = area(1, 0, 3, 2);
    EXPECT_EQ(draw_rectangle(&r, grey.get()), 0);
    EXPECT_EQ(px(grey.get(), 1, 0)[0], 155);
    EXPECT_EQ(px(grey.get(), 2, 1)[0], 0) << "outline only";
    EXPECT_EQ(px(grey.get(), 3, 2)[0], 155);

    Image colour(make_image(COLOR_IMG_3BYTES, 4, 3));
    EXPECT_EQ(draw_color_rectangle(&r, colour.get(), 1, 2, 3), 0);
    // The three colour arguments are stored in reverse byte order, so 1, 2, 3 reads back as 3, 2,
    // 1.
    EXPECT_EQ(std::vector<int>(px(colour.get(), 1, 1), px(colour.get(), 1, 1) + 3), (std::vector<int>{3, 2, 1}));
    // Lines and diagonals beyond the image draw what falls inside it.
    EXPECT_EQ(bb_draw_color_line(-5, 10, 1, HORIZONTAL_LINE, colour.get(), 9, 9, 9), 0);
    EXPECT_EQ(px(colour.get(), 3, 1)[0], 9);
    EXPECT_EQ(bb_draw_color_line_diag(-10, -10, 10, 10, colour.get(), 7, 7, 7), 0);
    EXPECT_EQ(px(colour.get(), 2, 2)[0], 7);
    // The colour line needs a three-byte image; a grey one is refused.
    EXPECT_EQ(bb_draw_color_line(0, 1, 0, VERTICAL_LINE, grey.get(), 1, 1, 1), -1);
}

TEST(ImagePixels, DoorMasksMergeOrReportWithoutEndingTheProcess)
{
    Image mask(make_image(GREY_IMG, 2, 1)), door(make_image(GREY_IMG, 2, 1));
    const unsigned char m[2] = {0, 255};
    std::memcpy(mask->data, m, 2);
    EXPECT_EQ(merge_binary_images(mask.get(), door.get()), 0);
    // The merge writes its result back into the mask, with 125 marking this pixel and not the
    // original 255.
    EXPECT_EQ(px(mask.get(), 1, 0)[0], 125);
    EXPECT_EQ(px(mask.get(), 0, 0)[0], 0);

    Image narrow(make_image(GREY_IMG, 1, 1));
    // The three refusals share one capture, so the expected text also fixes the order of the
    // messages.
    const auto printed = vyrTest::ConsoleOutput::of([&] {
        EXPECT_EQ(merge_binary_images(mask.get(), narrow.get()), -1);
        EXPECT_EQ(merge_binary_images(nullptr, door.get()), -1);
        EXPECT_EQ(merge_binary_images_color(mask.get(), door.get()), nullptr);
    });
    EXPECT_EQ(printed.err,
              "io_img1 width and i_img2 width are not the same : no merge is applied \n"
              "the Mask image is NULL : this mask image must be defined (use an empty mask (pix=255)if you do not "
              "want to hide any thing)\n"
              "io_img2 is not a COLOR_IMG_3BYTES : no merge color is applied \n");

    Image colourDoor(make_image(COLOR_IMG_3BYTES, 2, 1));
    px(colourDoor.get(), 1, 0)[2] = 255;
    const unsigned char v[2] = {50, 0};
    std::memcpy(mask->data, v, 2);
    // The merged picture is a new image owned by the caller, and the mask is only read.
    Image picture(merge_binary_images_color(mask.get(), colourDoor.get()));
    ASSERT_NE(picture, nullptr);
    // The first pixel comes from mask value 50, the second from mask value 0 over a door pixel
    // with byte 2 set.
    EXPECT_EQ(std::vector<int>(px(picture.get(), 0, 0), px(picture.get(), 0, 0) + 6),
              (std::vector<int>{0, 0, 255, 100, 100, 0}));

    // A grey image is a refused kind here, so the successful copy below uses the merged colour
    // picture.
    const auto copied = vyrTest::ConsoleOutput::of([&] { EXPECT_EQ(copy_whole_image(mask.get()), nullptr); });
    EXPECT_EQ(copied.err, "This type of image is not handled by copy_whole_image\n");
    Image copy(copy_whole_image(picture.get()));
    EXPECT_NE(copy->data, picture->data);
    // Six bytes are the two pixels of three bytes each.
    EXPECT_EQ(std::memcmp(copy->data, picture->data, 6), 0);
}

TEST(ImagePixels, CopyingAnAreaToTheOrigin)
{
    Image src(make_image(GREY_IMG, 4, 4)), dst(make_image(GREY_IMG, 1, 1));
    // Each pixel holds its own index, y * 4 + x, so a copied value tells where it came from.
    for (int i = 0; i < 16; ++i)
        static_cast<unsigned char*>(src->data)[i] = static_cast<unsigned char>(i);
    // The box runs to column 5, past the last column 3, so only its columns 2 and 3 have source
    // pixels.
    const rectangle r = area(2, 1, 5, 2);
    EXPECT_EQ(copy_image_content(src.get(), &r, dst.get(), COPY_TO_ORIGIN), 0);
    EXPECT_EQ(dst->width, 4u);
    // The box's corner (2,1) holds 1 * 4 + 2 = 6 and moves to (0,0); likewise (3,2), which holds
    // 11, moves to (1,1).
    EXPECT_EQ(px(dst.get(), 0, 0)[0], 6);
    EXPECT_EQ(px(dst.get(), 1, 1)[0], 11);
    EXPECT_EQ(copy_image_content(src.get(), &r, dst.get(), COPY_IN_PLACE), 0);
    // In place, the same pixel stays at (2,1), and positions outside the box read 0 instead of the
    // earlier copy.
    EXPECT_EQ(px(dst.get(), 2, 1)[0], 6);
    EXPECT_EQ(px(dst.get(), 0, 0)[0], 0);
    EXPECT_EQ(copy_image_content(src.get(), &r, dst.get(), static_cast<copy_type_t>(2)), -1);

    // Both start at 0, so the -1 values show that the outputs are written even when a grey image
    // is refused.
    int hi = 0, lo = 0;
    const auto printed = vyrTest::ConsoleOutput::of([&] { check_RGB_channels_extension(src.get(), &hi, &lo, 0); });
    EXPECT_NE(printed.out.find("handles color image only"), std::string::npos);
    EXPECT_EQ(hi, -1);
    EXPECT_EQ(lo, -1);
}
