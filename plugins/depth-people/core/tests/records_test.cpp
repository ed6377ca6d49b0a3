/*
 * Checks the colour histograms, the head records, the head model file and the depth object on
 * small values worked out by hand. The colour tests follow the data upwards: a pixel gives a bin,
 * bins form a normalised histogram, and a model compares that histogram with its units before it
 * adds one or strengthens the closest. The remaining tests pin down default values, printed text,
 * the loader's error messages and which fields a copy carries over. The tests share no state, and
 * only the model file test writes to disk, removing its file at the end.
 */
#include "DepthObj.h"
#include "HeadColour.h"
#include "HeadFeatureModels.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using ColorModel::Histogram;
using ColorModel::HistogramModel;
using ColorModel::HistogramUnit;

namespace {

// Sets the listed bins directly, without normalising, so callers pass weights that already sum to
// 1. Each index must be below n, since operator[] does not check it. Histograms that are compared
// need the same n, because computeSimilarity() throws on differing sizes.
Histogram histogramOf(std::initializer_list<std::pair<int, float>> bins, int n = 8)
{
    Histogram h(n);
    for (const auto& b : bins)
        h.bins[std::size_t(b.first)] = b.second;
    return h;
}

std::string tempPath(const std::string& name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

} // namespace

TEST(ColourModel, BinOfAPixel)
{
    // The expected bins follow (64 r + 8 g + b) / 32, truncated once at the end. White gives 255 *
    // 73 / 32 = 581.7, so 581 is the highest index and the 584 bins used for head regions are
    // enough. Blue 63 gives 1.97, hence bin 1.
    struct Case
    {
        Pix p;
        int bin;
    } cases[] = {{{255, 255, 255}, 581}, {{0, 0, 0}, 0}, {{32, 0, 0}, 64}, {{0, 32, 0}, 8}, {{0, 0, 63}, 1},
                 {{31, 31, 31}, 70}}; // 31 / 32 * 73 = 70.7: the quotients are not truncated one by one
    for (const Case& c : cases)
        EXPECT_EQ(ColorModel::convert2BinIdx(c.p, 32), c.bin) << c.p.r << ' ' << c.p.g << ' ' << c.p.b;
}

TEST(ColourModel, HistogramNormalisesAndComparesByIntersection)
{
    Histogram h(4);
    h.increaseBin(1);
    h.increaseBin(1);
    h.increaseBin(3);
    h.increaseBin(0);
    EXPECT_THROW(h.increaseBin(4), std::out_of_range);
    h.normalize();
    // Bin 1 holds two of the four accepted entries. The rejected increase must not count towards
    // the total, or this would be 0.4.
    EXPECT_FLOAT_EQ(h.bins[1], 0.5f);
    // The similarity sums the smaller value of each bin pair: 0.25 + 0.5 + 0.25 against itself,
    // and 0 against a histogram that only fills the one empty bin.
    EXPECT_FLOAT_EQ(h.computeSimilarity(h), 1.0f);
    EXPECT_FLOAT_EQ(h.computeSimilarity(histogramOf({{2, 1}}, 4)), 0.0f);
    EXPECT_THROW(h.computeSimilarity(Histogram(2)), std::out_of_range);

    Histogram empty(3);
    empty.normalize(); // a total of 0 leaves the bins alone
    for (float b : empty.bins)
        EXPECT_EQ(b, 0.0f);
}

TEST(ColourModel, ClosestUnitTiesAndEmptyModels)
{
    HistogramModel model;
    float distance = 0;
    // Starts at a value the search cannot return here, so the -1 for an empty model is seen to be
    // written.
    int index = 7;
    model.findClosestHistogram(histogramOf({{0, 1}}), distance, index);
    EXPECT_EQ(index, -1);
    EXPECT_FLOAT_EQ(distance, 1);

    model.updateModel(histogramOf({{0, 1}}));
    ASSERT_EQ(model.units.size(), 1u);
    EXPECT_FLOAT_EQ(model.units[0].weight, 0);

    model.insertHistogramUnit(HistogramUnit(histogramOf({{0, 0.5f}, {1, 0.5f}})));
    model.insertHistogramUnit(HistogramUnit(histogramOf({{0, 0.5f}, {2, 0.5f}})));
    // Both of the last two share half of this histogram: the first of them wins.
    model.findClosestHistogram(histogramOf({{1, 0.5f}, {2, 0.5f}}), distance, index);
    EXPECT_EQ(index, 1);
    EXPECT_FLOAT_EQ(distance, 0.5f);

    // No overlap with any unit: appended as a new unit.
    model.updateModel(histogramOf({{5, 1}}));
    EXPECT_EQ(model.units.size(), 4u);
    // The same histogram now has distance 0 to unit 3, so that unit gains weight instead of a
    // fifth being appended.
    model.updateModel(histogramOf({{5, 1}}));
    EXPECT_EQ(model.units.size(), 4u);
    EXPECT_FLOAT_EQ(model.units[3].weight, 1);
}

TEST(ColourModel, HeadRegionsAndTheirInsertionThreshold)
{
    CIntImg img;
    img.initImg(640, 480);
    img.clearImg(200);
    HistogramModel model;
    Histogram h(584);
    float distance = 0;
    evaluatePixelColor(Pos(10, 10), 2, model, img, h, distance);
    EXPECT_FLOAT_EQ(distance, 1);

    updateColorModel(Pos(10, 10), 2, img, model); // empty model: appended
    ASSERT_EQ(model.units.size(), 1u);
    updateColorModel(Pos(10, 10), 2, img, model); // same colour: distance 0
    EXPECT_EQ(model.units.size(), 1u);
    // One pixel of the 2 x 2 region in another colour: distance exactly 0.25.
    img.setPix(9, 9, Pix(0, 0, 0));
    // The region covers columns and rows 9 to 10. Three of its four pixels still match the stored
    // unit, so the similarity is 0.75.
    evaluatePixelColor(Pos(10, 10), 2, model, img, h, distance);
    EXPECT_FLOAT_EQ(distance, 0.25f);
    updateColorModel(Pos(10, 10), 2, img, model);
    // A distance of exactly 0.25 is already enough for a new unit.
    EXPECT_EQ(model.units.size(), 2u);

    // A region at the image's corner stops before the last column and row.
    Histogram corner(584);
    // The black pixel lies in the last column and row, which the region leaves out, so bin 0 must
    // stay empty. The white one lies inside and makes up one pixel of four.
    img.setPix(639, 479, Pix(0, 0, 0));
    img.setPix(638, 478, Pix(255, 255, 255));
    extractHistogram(Pos(639, 479), 4, img, corner);
    EXPECT_FLOAT_EQ(corner.bins[581], 0.25f); // 2 x 2 pixels: 637..638, 477..478
    EXPECT_FLOAT_EQ(corner.bins[0], 0.0f);
}

TEST(HeadRecords, DefaultsAndPrint)
{
    HeadCenter h;
    EXPECT_EQ(h.pos, Pos(-1, -1));
    EXPECT_EQ(h.leftShoulder, Pos(-1, -1));
    EXPECT_EQ(h.rightShoulder, Pos(-1, -1));
    EXPECT_EQ(h.pos3D, Geometry::Pos3D());
    EXPECT_TRUE(h.colorModel.units.empty());

    std::ostringstream out;
    printHeadCenters({}, out);
    EXPECT_EQ(out.str(), "\n");
    h.pos = Pos(3, 4);
    h.coverCount = 20;
    h.score = 1.5f;
    // Empties the buffer so that the second print is compared on its own.
    out.str("");
    printHeadCenters({h}, out);
    EXPECT_EQ(out.str(), "\n headCenter pos, coverCount, score: 3 4 20 1.5\n");
}

TEST(HeadRecords, HeadModelFileNeedsBothBlocks)
{
    // The twelve numbers all differ, so a value read into the wrong field shows up. The leading
    // space separates the block from the model name put in front of it.
    const char* block = " nOuterCoverage mu: 1 std: 2 cutoffThreshold: 3"
                        " nInnerCoverage mu: 4 std: 5 cutoffThreshold: 6"
                        " distance mu: 7 std: 8 cutoffThreshold: 9"
                        " colorDistance mu: 10 std: 11 cutoffThreshold: 12";
    const std::string path = tempPath("depth_people_head_models.txt");
    // The failing cases are a misspelt second name and a file that ends after the first block. The
    // message gives the word found, then the word expected.
    struct Case
    {
        std::string text;
        bool ok;
        std::string error;
    } cases[] = {
        {std::string("GoodModel") + block + "\nNoiseModel" + block, true, ""},
        {std::string("GoodModel") + block + "\nNoisyModel" + block, false,
         path + ": Error reading parameter: NoisyModel : NoiseModel"},
        {std::string("GoodModel") + block, false, path + ": Error reading parameter: (end of file) : NoiseModel"},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the loader opens the file. Opening it also discards the previous case's text.
        std::ofstream(path) << c.text;
        // New targets for each case. The GoodModel block is complete even in the failing cases, so
        // good may only be filled once both blocks have been read.
        HeadFeatureModels good, noise;
        std::string error;
        EXPECT_EQ(loadHeadFeatureModels(path, good, noise, error), c.ok);
        EXPECT_EQ(error, c.error);
        if (c.ok) {
            EXPECT_FLOAT_EQ(good.colorDistance.cutoffThreshold, 12);
            EXPECT_FLOAT_EQ(noise.nInnerCoverage.std, 5);
        } else {
            EXPECT_FLOAT_EQ(good.nOuterCoverage.mu, 0); // nothing taken from a damaged file
        }
    }
    std::remove(path.c_str());
}

TEST(DepthObject, Defaults)
{
    DepthObj o;
    EXPECT_EQ(o.bbox, Rect(-1, -1, -1, -1));
    EXPECT_EQ(o.worldBbox, Rect(-1, -1, -1, -1));
    EXPECT_EQ(o.objId, -1);
    EXPECT_EQ(o.curObjId, -1);
    EXPECT_FLOAT_EQ(o.personProb, 0.5f);
    EXPECT_FLOAT_EQ(o.centroidHeadAngle, 1.57f);
    // Inside a DepthObj the head position starts at (0, 0), unlike the (-1, -1) of a HeadCenter
    // made on its own.
    EXPECT_EQ(o.headCenter.pos, Pos(0, 0));
    EXPECT_EQ(o.headCenter.score, 0);
    EXPECT_EQ(o.fallingDescription.startingFarthestPoint, Pos(-1, -1));
    EXPECT_EQ(o.skeleton.head.col, -1);
    EXPECT_EQ(o.skeleton.rightShoulder.line, -1);
}

TEST(DepthObject, FullAndSelectiveCopies)
{
    DepthObj src;
    src.pixels.emplace_back(1, 2, 3000);
    src.contours.push_back({DepthPix(4, 5, 6)});
    src.skeleton.head.col = 77;
    src.centroidPositions.push_back(TimePos3D());
    src.headPositions.push_back(TimePos3D());
    // The score is 0 although headCenters gets an entry, which separates the two ways of copying:
    // the constructor takes the list as it is, while copy() goes by the score.
    src.headCenter.score = 0;
    src.headCenters.push_back(HeadCenter());
    src.isPerson = true;
    src.objId = 12;

    DepthObj full(src);
    EXPECT_EQ(full.contours.size(), 1u);
    EXPECT_EQ(full.skeleton.head.col, 77);
    EXPECT_EQ(full.headCenters.size(), 1u);

    DepthObj target;
    // Differs from both the default -1 and the source's 77, so a kept value can be told from a
    // reset or copied one.
    target.skeleton.head.col = 5;
    target.copy(src);
    EXPECT_EQ(target.pixels.size(), 1u);
    EXPECT_TRUE(target.isPerson);
    EXPECT_EQ(target.objId, 12);
    EXPECT_EQ(target.headPositions.size(), 1u);
    EXPECT_TRUE(target.contours.empty());          // kept
    EXPECT_TRUE(target.centroidPositions.empty()); // kept
    EXPECT_EQ(target.skeleton.head.col, 5);        // kept
    EXPECT_TRUE(target.headCenters.empty());       // head score 0: no candidate

    src.headCenter.score = 2;
    src.headCenter.pos = Pos(8, 9);
    // The target starts with one element and must end with exactly as many as the source, not
    // three.
    std::list<DepthObj> from = {src, src}, to = {DepthObj()};
    copy(from, to);
    ASSERT_EQ(to.size(), 2u);
    ASSERT_EQ(to.front().headCenters.size(), 1u);
    // The source list holds a default head at (-1, -1). Finding (8, 9) shows that copy() builds
    // the candidate from headCenter instead of taking the list over.
    EXPECT_EQ(to.front().headCenters.front().pos, Pos(8, 9));
    // The source elements carry 77, so the list version also leaves the skeleton out.
    EXPECT_EQ(to.front().skeleton.head.col, -1);
}
