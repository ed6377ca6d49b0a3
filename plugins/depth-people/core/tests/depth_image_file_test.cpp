/*
 * Checks that depth matrices survive a trip through text files: a 3 x 2 matrix is saved to a
 * temporary path, compared character by character and loaded back, with and without a timestamp.
 * Damaged texts and paths that cannot be written must give false, and the checked messages name
 * the path first. The last test reads the background image out of a model instead of a file.
 */
#include "DepthImageFile.h"
#include "MultiThreadDepthBgSub.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

std::string tempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

std::string contents(const std::string& path)
{
    std::ifstream f(path);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TOMatrix<int> oneToSix()
{
    TOMatrix<int> m;
    m.init(3, 2, 0);
    for (int i = 0; i < 6; ++i)
        m.data[std::size_t(i)] = i + 1;
    return m;
}

} // namespace

TEST(DepthImageFile, ExactTextAndRoundTrip)
{
    const std::string path = tempPath("depth_people_image.dep");
    std::string error;
    ASSERT_TRUE(saveDepthImage(path, oneToSix(), 0, error)) << error;
    // Each value is followed by a space, the last of a row too, and the last row ends without a
    // newline.
    EXPECT_EQ(contents(path), "width: 3 height: 2\n timestamp: 0\n1 2 3 \n4 5 6 ");

    TOMatrix<int> back;
    back.init(100, 100, 9); // more elements than the file: exactly 6 remain
    // Starts away from 0, so the 0 expected below must have come from the file.
    std::uint64_t t = 99;
    ASSERT_TRUE(loadDepthImg(path, back, t, error)) << error;
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.data, oneToSix().data);
    EXPECT_EQ(t, 0u);

    // No timestamp line is written here, so the text is read with the overload that takes no
    // timestamp; the other one refuses it, as the damaged files below show.
    ASSERT_TRUE(saveDepth(path, oneToSix(), error));
    EXPECT_EQ(contents(path), "width: 3 height: 2\n1 2 3 \n4 5 6 ");
    TOMatrix<int> plain;
    ASSERT_TRUE(loadDepthImg(path, plain, error)) << error;
    EXPECT_EQ(plain.data, oneToSix().data);

    TOMatrix<int> labels = oneToSix();
    labels.data[5] = 101;
    ASSERT_TRUE(saveObjResults(path, labels, error));
    ASSERT_TRUE(loadDepthImg(path, plain, error));
    EXPECT_EQ(plain.data[5], 101);

    // More than 32 bits can hold (4294967295), so a narrower type anywhere on the way would change
    // it.
    ASSERT_TRUE(saveDepthImage(path, labels, 1402567200123ull, error));
    ASSERT_TRUE(loadDepthImg(path, plain, t, error));
    EXPECT_EQ(t, 1402567200123ull);
    std::remove(path.c_str());
}

TEST(DepthImageFile, DamagedFilesAreRefusedWithTheirName)
{
    const std::string path = tempPath("depth_people_damaged.dep");
    struct Case
    {
        const char* text;
        std::string error;
    } cases[] = {
        {"width: 3 height: 2\n timestamp: 0\n1 2 3 \n4 5 ", "expected an integer, read (end of file)"},
        {"width: 3 height: 2\n timestamp: 0\n1 2 3 4", "the file is too short for 6 depth values"},
        {"width: 3 height: 2\n timestamp: 0\n1 2 3 \n4 5 x 7 8", "expected an integer, read x"},
        {"width: 3 height: 2\n1 2 3 \n4 5 6 ", "Error reading parameter: 1 : timestamp:"},
        {"width: 640 height: 480\n timestamp: 0\n1 2 3", "the file is too short for 307200 depth values"},
        {"width: 2000000000 height: 2000000000\n timestamp: 0\n1", "the file is too short for"},
        {"width: -3 height: 2\n timestamp: 0\n1 2 3 4 5 6", "image size -3 x 2 is not positive"},
        {"width: 0 height: 0\n timestamp: 0\n", "image size 0 x 0 is not positive"},
        {"Width: 3 height: 2", "Error reading parameter: Width: : width:"},
        {"", "Error reading parameter: (end of file) : width:"},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the text is written out
        // before the load.
        std::ofstream(path) << c.text;
        TOMatrix<int> m = oneToSix();
        std::uint64_t t = 5;
        std::string error;
        EXPECT_FALSE(loadDepthImg(path, m, t, error)) << c.text;
        // rfind at position 0 only tests the beginning, which lets a case leave out the end of its
        // message, as the 2000000000 x 2000000000 one does.
        EXPECT_EQ(error.rfind(path + ": " + c.error, 0), 0u) << error;
        EXPECT_EQ(m.data, oneToSix().data); // left unchanged
        EXPECT_EQ(t, 5u);
    }
    std::remove(path.c_str());

    TOMatrix<int> m;
    std::string error;
    EXPECT_FALSE(loadDepthImg("/nonexistent/bg.dep", m, error));
    EXPECT_EQ(error, "/nonexistent/bg.dep: cannot open the file");
}

TEST(DepthImageFile, FailedWritesAreReported)
{
    std::string error;
    EXPECT_FALSE(saveDepthImage("/nonexistent/folder/bg.dep", oneToSix(), 0, error));
    EXPECT_EQ(error, "/nonexistent/folder/bg.dep: cannot create the file");
    // This Linux device can be opened but refuses the data, which separates a failed write from a
    // failed create.
    if (std::filesystem::exists("/dev/full")) {
        TOMatrix<int> big;
        big.init(640, 480, 1234);
        EXPECT_FALSE(saveDepth("/dev/full", big, error));
        EXPECT_EQ(error, "/dev/full: cannot write the file");
    }
    TOMatrix<int> broken = oneToSix();
    // 4 x 2 calls for 8 elements while data holds 6.
    broken.width = 4;
    EXPECT_FALSE(saveObjResults(tempPath("depth_people_broken.res"), broken, error));
}

TEST(DepthImageFile, BackgroundImageOfAModel)
{
    DepthBgSub::MultiThreadDepthBgSub model;
    TOMatrix<int> depth = oneToSix();
    for (int& d : depth.data)
        d *= 1000;
    testing::internal::CaptureStdout();
    model.initBackground(depth);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n initBackground");
    TOMatrix<int> bg;
    // A single initBackground is enough for the same depths to come back as the background.
    getBgImg(model, bg);
    EXPECT_EQ(bg.width, 3);
    EXPECT_EQ(bg.data, depth.data);
}
