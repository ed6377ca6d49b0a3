#include "HeadShoulderDescriptor.h"
#include "SvmTrainingFiles.h"

#include <gtest/gtest.h>
#include <opencv2/ml.hpp>
#include <zlib.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

using namespace HeadShoulder;

namespace {

// A straight run of contour points from `from`, `count` points, each one
// step (ux, uy) from the last.
std::vector<Pos> run(Pos from, int ux, int uy, int count)
{
    std::vector<Pos> out;
    for (int i = 0; i < count; ++i)
        out.emplace_back(from.x + i * ux, from.y + i * uy);
    return out;
}

// An object 1.5 m wide whose image width gives cells of `cell` pixels
// (worldWidth / imageWidth = 150 / cell), its mean pixel straight below the
// candidate at (100, 100), so the window is in image axes:
// A (100 - 4 cell, 100 + 5 cell / 2 - 5 cell) and cells counted from there.
DepthObj objectWithCells(int cell, std::vector<Pos> border)
{
    DepthObj obj;
    obj.bbox = Rect(0, 0, 100, 200);
    obj.worldBbox = Rect(0, 0, 150 * 100 / cell, 2000);
    obj.meanX = 100.5f;
    obj.meanY = 300;
    obj.border = std::move(border);
    return obj;
}

HeadCenter candidateAt(int x, int y)
{
    HeadCenter c;
    c.pos = Pos(x, y);
    return c;
}

std::string tempPath(const char* name)
{
    return std::string(VYR_BUILD_DIR) + "/" + name;
}

// Two-vector linear machine: `positive` labelled 1, the all-zero row -1; the
// decision is the bisector of the two, so a row near `positive` is 1 and the
// zero row is -1.
cv::Ptr<cv::ml::SVM> twoVectorSvm(const cv::Mat& positive)
{
    cv::Mat samples(2, positive.cols, CV_32F, cv::Scalar(0));
    positive.copyTo(samples.row(0));
    cv::Mat labels = (cv::Mat_<int>(2, 1) << 1, -1);
    cv::Ptr<cv::ml::SVM> svm = cv::ml::SVM::create();
    svm->setType(cv::ml::SVM::C_SVC);
    svm->setKernel(cv::ml::SVM::LINEAR);
    svm->train(samples, cv::ml::ROW_SAMPLE, labels);
    return svm;
}

const TOMatrix<int> noMap;

} // namespace

TEST(HeadShoulderDescriptor, OrientationBinsOfStraightRuns)
{
    // Cells of 10 pixels: step 10 / 7, reach 3.
    struct Case
    {
        int ux, uy, bin;
    } cases[] = {
        {1, 0, 2},  {-1, 0, 2}, {0, 1, 6},  {0, -1, 6}, {1, 1, 4},
        {-1, -1, 4}, {1, -1, 0}, {-1, 1, 0}, {-1, -2, 5}, {2, 1, 3},
    };
    const float step = 10.0f / 7.0f;
    for (const Case& c : cases) {
        const std::vector<Pos> border = run(Pos(200, 200), c.ux, c.uy, 30);
        int bin = -9;
        float weight = 0;
        ASSERT_TRUE(computeBinIdx(step, 20, border, 3, bin, weight)) << c.ux << "," << c.uy;
        EXPECT_EQ(bin, c.bin) << c.ux << "," << c.uy;
        EXPECT_EQ(weight, 1.0f);
    }
    // A contour that never leaves the reach has no direction.
    int bin = -9;
    float weight = 0;
    EXPECT_FALSE(computeBinIdx(step, 1, run(Pos(5, 5), 1, 0, 3), 3, bin, weight));
    EXPECT_EQ(bin, -9);
}

TEST(HeadShoulderDescriptor, SoftAssignmentWrapsAroundTheBins)
{
    struct Case
    {
        int ux, uy, bin, previous, next;
    } cases[] = {{1, 0, 2, 1, 3}, {1, -1, 0, 7, 1}, {-1, 2, 7, 6, 0}};
    for (const Case& c : cases) {
        CellFeatures f;
        f.fill(0);
        updateSingleCellFeatures(1.0f, 10, run(Pos(50, 50), c.ux, c.uy, 20), 16, 2, f);
        float total = 0;
        for (float v : f)
            total += v;
        EXPECT_EQ(total, 2.0f);
        EXPECT_EQ(f[16 + c.bin], 1.0f);
        EXPECT_EQ(f[16 + c.previous], 0.5f);
        EXPECT_EQ(f[16 + c.next], 0.5f);
    }
}

TEST(HeadShoulderDescriptor, WindowTurnsTowardTheObjectsMean)
{
    // a = 2: x in [-8, 8], y in [-5, 5]. Mean to the right of the candidate:
    // local +y points right, local +x points up.
    polygon w;
    getHeadShoulderPolygon(2, 100, 100, 200.9f, 100.9f, w);
    ASSERT_EQ(w.outer().size(), 5u);
    const float expected[5][2] = {{95, 108}, {95, 92}, {105, 92}, {105, 108}, {95, 108}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(w.outer()[i].x(), expected[i][0], 1e-4) << i;
        EXPECT_NEAR(w.outer()[i].y(), expected[i][1], 1e-4) << i;
    }
    // Mean straight below: the image frame; odd a keeps the integer half.
    getHeadShoulderPolygon(3, 10, 20, 10, 90, w);
    EXPECT_EQ(w.outer()[0].x(), -2);
    EXPECT_EQ(w.outer()[0].y(), 20 + 7 - 15);
    EXPECT_EQ(w.outer()[2].x(), 22);
    EXPECT_EQ(w.outer()[2].y(), 27);
    // A mean on the candidate itself gives the image frame, not a ring of NaN.
    getHeadShoulderPolygon(2, 50, 50, 50.5f, 50.5f, w);
    EXPECT_EQ(w.outer()[0].x(), 42);
    EXPECT_EQ(w.outer()[0].y(), 45);
}

TEST(HeadShoulderDescriptor, CellSizeFromTheObjectsScale)
{
    struct Case
    {
        int worldWidth, imageWidth, cell;
        bool extracted;
    } cases[] = {
        {1500, 105, 10, true}, // 150 / (1500 / 105) = 10.5
        {1500, 70, 7, true},
        {1500, 69, 6, false},
        {1500, 0, 0, false}, // a box of no width
    };
    for (const Case& c : cases) {
        DepthObj obj;
        obj.bbox = Rect(10, 10, 10 + c.imageWidth, 100);
        obj.worldBbox = Rect(-700, 0, -700 + c.worldWidth, 1000);
        obj.meanX = 50;
        obj.meanY = 80;
        polygon w;
        int cell = -1;
        EXPECT_TRUE(getFocusWindow(obj, candidateAt(50, 20), w, cell));
        EXPECT_EQ(cell, c.cell) << c.imageWidth;
        cv::Mat row(1, descriptorSize, CV_32F, cv::Scalar(-3));
        EXPECT_EQ(extractFeatures(noMap, noMap, obj, candidateAt(50, 20), row), c.extracted);
        if (!c.extracted) {
            EXPECT_EQ(row.at<float>(0, 0), -3) << "row left as created";
        }
    }
}

TEST(HeadShoulderDescriptor, RowRepeatsCellsBlockByBlock)
{
    // Cells of 7 (step 1, reach 2); window A = (72, 82), cell (row, col) =
    // ((y - 82) / 7, (x - 72) / 7). A run along y = 85 to the right from
    // x = 60: points up to x = 72 lie outside (x = 72 on the boundary), the
    // 18 points from 73 to 90 give bin 2 in cells 0 (6), 1 (7) and 2 (5).
    cv::Mat row(1, descriptorSize, CV_32F, cv::Scalar(-1));
    const DepthObj across = objectWithCells(7, run(Pos(60, 85), 1, 0, 31));
    ASSERT_TRUE(extractFeatures(noMap, noMap, across, candidateAt(100, 100), row));
    auto cellBin = [&](int offset, int bin) { return row.at<float>(0, offset + bin); };
    // Block (0, 0): cells 0, 1, 1, 2.
    EXPECT_EQ(cellBin(0, 2), 6);
    EXPECT_EQ(cellBin(0, 1), 3);
    EXPECT_EQ(cellBin(0, 3), 3);
    EXPECT_EQ(cellBin(8, 2), 7);
    EXPECT_EQ(cellBin(16, 2), 7);
    EXPECT_EQ(cellBin(24, 2), 5);
    // Block (0, 1): cells 1, 2, 2, 3.
    EXPECT_EQ(cellBin(32, 2), 7);
    EXPECT_EQ(cellBin(56, 2), 0);
    // Each point weighs 2; cell 0 appears once, cell 1 three times, cell 2
    // four times in the row, nothing else is set.
    EXPECT_EQ(cv::sum(row)[0], 2 * (6 + 3 * 7 + 4 * 5));

    // A run down x = 75 from y = 70: y = 83 ... 88 in cell 0, 89 ... 95 in
    // cell 8, bin 6. Block (0, 6) takes cell 8, the first of the next cell
    // row, as its fourth cell; block (1, 0) starts with it.
    const DepthObj down = objectWithCells(7, run(Pos(75, 70), 0, 1, 26));
    ASSERT_TRUE(extractFeatures(noMap, noMap, down, candidateAt(100, 100), row));
    EXPECT_EQ(cellBin(0, 6), 6);
    EXPECT_EQ(cellBin(0, 5), 3);
    EXPECT_EQ(cellBin(0, 7), 3);
    EXPECT_EQ(cellBin(6 * 32 + 24, 6), 7);
    EXPECT_EQ(cellBin(7 * 32, 6), 7);
    EXPECT_EQ(cellBin(7 * 32, 7), 3.5f);
    EXPECT_EQ(cv::sum(row)[0], 2 * (6 + 2 * 7));
}

TEST(HeadShoulderDescriptor, ShortContourGivesZeroRowAndTheMachineStillAnswers)
{
    std::vector<Pos> border = run(Pos(60, 85), 1, 0, 31);
    cv::Mat positive(1, descriptorSize, CV_32F, cv::Scalar(0));
    ASSERT_TRUE(extractFeatures(noMap, noMap, objectWithCells(7, border), candidateAt(100, 100), positive));
    cv::Ptr<cv::ml::SVM> svm = twoVectorSvm(positive);

    EXPECT_TRUE(isValidHeadShoulder(*svm, noMap, noMap, objectWithCells(7, border), candidateAt(100, 100)));
    // Cells of 14: step 2, and a single contour point gives n = 0.
    cv::Mat zero(1, descriptorSize, CV_32F, cv::Scalar(5));
    const DepthObj tiny = objectWithCells(14, {Pos(100, 90)});
    ASSERT_TRUE(extractFeatures(noMap, noMap, tiny, candidateAt(100, 100), zero));
    EXPECT_EQ(cv::countNonZero(zero), 0);
    EXPECT_FALSE(isValidHeadShoulder(*svm, noMap, noMap, tiny, candidateAt(100, 100)));
    // Cells under 7 pixels: rejected before the machine.
    EXPECT_FALSE(isValidHeadShoulder(*svm, noMap, noMap, objectWithCells(6, border), candidateAt(100, 100)));
}

TEST(HeadShoulderDescriptor, ModelFilesAreCheckedAtLoading)
{
    const std::string good = tempPath("hs_svm_good.xml");
    const std::string small = tempPath("hs_svm_small.xml");
    const std::string junk = tempPath("hs_svm_junk.xml");
    // A key without name makes the storage reader throw a standard
    // exception of its own, not one of OpenCV's.
    const std::string emptyKey = tempPath("hs_svm_empty_key.yml");
    cv::Mat positive(1, descriptorSize, CV_32F, cv::Scalar(1));
    twoVectorSvm(positive)->save(good);
    twoVectorSvm(cv::Mat(1, 3, CV_32F, cv::Scalar(1)))->save(small);
    std::ofstream(junk) << "not a model\n";
    std::ofstream(emptyKey) << "%YAML:1.0\n---\nopencv_ml_svm:\n   format: 3\n   : [ 0, 1 ]\n";
    // A document that starts indented, and a NUL byte: OpenCV's reader
    // never returns on some such files.
    const std::string indented = tempPath("hs_svm_indented.yml");
    std::ofstream(indented) << "%YAML:1.0\n -a\n-x -\n";
    const std::string withNul = tempPath("hs_svm_nul.yml");
    std::ofstream(withNul) << std::string("%YAML:1.0\n# a\0b\nopencv_ml_svm: 1\n", 33);
    // XML cut after an attribute's "=", on which OpenCV's reader crashes;
    // plain and compressed.
    const std::string cutText = "<?xml version=\"1.0\"?>\n<opencv_storage>\n<opencv_ml_svm a=";
    const std::string cut = tempPath("hs_svm_cut.xml");
    const std::string cutCompressed = tempPath("hs_svm_cut.xml.gz");
    std::ofstream(cut) << cutText;
    gzFile compressed = gzopen(cutCompressed.c_str(), "wb");
    ASSERT_NE(compressed, nullptr);
    gzwrite(compressed, cutText.data(), static_cast<unsigned>(cutText.size()));
    gzclose(compressed);

    std::string error;
    cv::Ptr<cv::ml::SVM> svm = loadHeadShoulderSvm(good, error);
    ASSERT_TRUE(svm) << error;
    EXPECT_EQ(svm->predict(positive), 1.0f);

    for (const std::string& bad :
         {small, junk, emptyKey, indented, withNul, cut, cutCompressed, tempPath("hs_svm_missing.xml")}) {
        error.clear();
        EXPECT_FALSE(loadHeadShoulderSvm(bad, error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
    for (const std::string& f : {good, small, junk, emptyKey, indented, withNul, cut, cutCompressed})
        std::remove(f.c_str());
}

namespace {

// Loads the model in a child process of its own: whether it loaded, and the
// child's peak resident memory in kilobytes.
std::pair<bool, long> loadInChild(const std::string& path)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::string error;
        ::_exit(loadHeadShoulderSvm(path, error) ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status))
        return {false, -1};
    return {WEXITSTATUS(status) == 0, usage.ru_maxrss};
}

} // namespace

// Counts a damaged file announces beyond what it holds are refused before
// the model's arrays are sized by them: loading such a file takes no more
// memory than loading a sound one.
TEST(HeadShoulderDescriptor, ModelCountsAreHeldToTheFile)
{
    const std::string good = tempPath("hs_svm_counts.xml");
    cv::Mat positive(1, descriptorSize, CV_32F, cv::Scalar(1));
    twoVectorSvm(positive)->save(good);
    std::ifstream in(good);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto sound = loadInChild(good);
    ASSERT_TRUE(sound.first);
    const struct
    {
        const char* what;
        const char* from;
        const char* to;
    } cases[] = {
        {"weights of a decision function", "<sv_count>", "<sv_count>5000000"},
        {"support vectors", "<sv_total>", "<sv_total>5000000"},
        {"support vectors before compression", "<uncompressed_sv_total>", "<uncompressed_sv_total>5000000"},
        {"values of a vector", "<var_count>", "<var_count>1"},
        {"class labels", "<rows>", "<rows>5000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = saved;
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(c.from), c.to); // the count grows by leading digits
        const std::string damaged = tempPath("hs_svm_damaged.xml");
        std::ofstream(damaged) << text;
        std::string error;
        EXPECT_FALSE(loadHeadShoulderSvm(damaged, error));
        EXPECT_NE(error.find(damaged), std::string::npos) << error;
        const auto loaded = loadInChild(damaged);
        EXPECT_FALSE(loaded.first);
        EXPECT_LT(loaded.second, sound.second + 64 * 1024) << "peak memory in kB";
        std::remove(damaged.c_str());
    }
    std::remove(good.c_str());
}

TEST(HeadShoulderDescriptor, MeanBorderAndSolidShoulders)
{
    // Window in image axes, a = 4: the shoulder windows, candidate (50, 50),
    // mean below. Left window x in [38, 46], y in [54, 62]: edge 8, diagonal
    // 11.3; at least 2.83 points needed.
    polygon w;
    getLeftShoulderPolygon(4, 50, 50, 50, 100, w);
    Pos mean(-1, -1);
    EXPECT_FALSE(getMeanBorder(run(Pos(40, 58), 1, 0, 2), w, mean));
    EXPECT_TRUE(getMeanBorder(run(Pos(40, 58), 1, 0, 3), w, mean));
    EXPECT_EQ(mean, Pos(41, 58));
    EXPECT_FALSE(getMeanBorder(run(Pos(38, 58), 0, 1, 4), w, mean)) << "points on the edge are outside";
    // Diagonal 20 (a window 12 x 16) with three points: 3 < 5.
    polygon big;
    getPolygon(0, 12, 0, 16, 0, 0, 0, 10, big);
    EXPECT_FALSE(getMeanBorder(run(Pos(1, 1), 1, 1, 3), big, mean));

    TOMatrix<int> labels;
    labels.init(60, 20, 0);
    for (int x = 10; x < 50; ++x)
        labels.set(x, 10, 101);
    EXPECT_TRUE(isSolidShoulder(101, labels, Pos(10, 10), Pos(49, 10)));
    labels.set(20, 10, 0);
    labels.set(21, 10, 0);
    labels.set(22, 10, 0);
    EXPECT_TRUE(isSolidShoulder(101, labels, Pos(10, 10), Pos(49, 10)));   // 3 of 40
    labels.set(23, 10, 0);
    EXPECT_FALSE(isSolidShoulder(101, labels, Pos(10, 10), Pos(49, 10)));  // 4 of 40
    EXPECT_THROW(isSolidShoulder(101, labels, Pos(10, 10), Pos(70, 30)), std::out_of_range);
}

TEST(SvmTrainingFiles, RowsAppendAndLoadBack)
{
    const std::string path = tempPath("svm_rows.txt");
    std::remove(path.c_str());
    SvmTraining::appendData(1, (cv::Mat_<float>(1, 3) << 0.5f, 2, -3), path.c_str());
    SvmTraining::appendData(-1, (cv::Mat_<float>(1, 3) << 4, 5, 6), path.c_str());
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    EXPECT_EQ(text.str(), "\nwidth: 3\n0.5 2 -3 1\nwidth: 3\n4 5 6 -1");

    cv::Mat samples(7, 7, CV_8U), labels;
    SvmTraining::loadData(path.c_str(), samples, labels);
    ASSERT_EQ(samples.type(), CV_32FC1);
    ASSERT_EQ(samples.size(), cv::Size(3, 2));
    ASSERT_EQ(labels.size(), cv::Size(1, 2));
    EXPECT_EQ(samples.at<float>(0, 0), 0.5f);
    EXPECT_EQ(samples.at<float>(1, 2), 6);
    EXPECT_EQ(labels.at<float>(0, 0), 1);
    EXPECT_EQ(labels.at<float>(1, 0), -1);

    // A trailing "width:" at the very end adds no row; a shorter row throws,
    // a longer one is cut to the first row's width.
    std::ofstream(path, std::ios::app) << "\nwidth:";
    SvmTraining::loadData(path.c_str(), samples, labels);
    EXPECT_EQ(samples.rows, 2);
    std::ofstream(path, std::ios::app) << " 2\n1 2 1";
    EXPECT_THROW(SvmTraining::loadData(path.c_str(), samples, labels), std::out_of_range);
    std::ofstream(path, std::ios::trunc) << "\nwidth: 2\n1 2 1\nwidth: 3\n3 4 5 -1\nother";
    SvmTraining::loadData(path.c_str(), samples, labels);
    ASSERT_EQ(samples.size(), cv::Size(2, 2));
    EXPECT_EQ(samples.at<float>(1, 1), 4);

    // No file, no rows: empty matrices.
    std::remove(path.c_str());
    SvmTraining::loadData(path.c_str(), samples, labels);
    EXPECT_TRUE(samples.empty());
    EXPECT_TRUE(labels.empty());
}
