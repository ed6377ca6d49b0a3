// The depth background model over a fixed rendered sequence, against the
// record in testdata/background-models/golden/depth-background.txt: per
// frame the labels, the background depth of every pixel (what the detection
// reads back) and the labels of the 5 x 5 grid classification; at the end
// every pixel's components. Work on the model that must not change its
// results (layout, threads, speed) leaves the record as it is; a change that
// is meant to alter them replaces the file with the .actual one the test
// leaves in its working folder.
//
// The sequence: two people in a 320 x 240 view of a room (the sensor's
// disparity noise and steps halved, as depths of a 640 x 480 camera), one
// sitting down
// for a while, with the update codes of the detection (people kept out,
// ghosts integrated, a band reset) and four small patches that force every
// rule of the model: more than twenty depths, a pixel without depth that
// flickers, a depth flickering 350 mm off, an object that stays.

#include "MultiThreadDepthBgSub.h"
#include "DepthMatrix.h"
#include "SceneGenerator.h"

#include "GoldenRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

using namespace DepthBgSub;

namespace {

const int kFrames = 220; // past two clean-ups of the components (every 100 updates)

const char* kScene = R"({
  "name": "background-golden", "start": "2014-03-12T09:00:00.000", "fps": 30, "duration": 8, "seed": 11,
  "room": { "size": [6.0, 5.0, 2.8] },
  "sensor": { "disparityNoise": 0.035, "disparityStep": 0.0625 },
  "furniture": [
    { "name": "bed", "type": "bed", "centre": [4.6, 4.15], "size": [2.0, 1.4, 0.5] },
    { "name": "chair", "type": "chair", "centre": [1.0, 3.7], "yaw": -60 }
  ],
  "cameras": [ { "name": "cam0", "width": 320, "height": 240, "fx": 262.5, "fy": 262.5,
                 "position": [0.25, 0.25, 2.5], "lookAt": [2.6, 3.2, 0.5] } ],
  "people": [
    { "id": 1, "height": 1.75, "start": [4.2, 1.0], "heading": 150,
      "actions": [ { "do": "walk", "to": [[1.6, 3.2]], "speed": 1.0, "step": 0.65 },
                   { "do": "sit", "chair": "chair", "duration": 1.0 }, { "do": "wait", "duration": 3.0 },
                   { "do": "standup" }, { "do": "walk", "to": [[4.0, 1.2]], "speed": 1.0, "step": 0.65 } ] },
    { "id": 2, "height": 1.6, "build": 0.9, "enter": 1.5, "start": [5.0, 2.5], "heading": 180,
      "actions": [ { "do": "walk", "to": [[2.0, 1.6], [3.0, 3.0]], "speed": 0.8, "step": 0.55 } ] }
  ]
})";

// Writes `value` into an 8 x 8 patch at (x, y).
void patch(TOMatrix<int>& m, int x, int y, int value)
{
    for (int r = y; r < y + 8; ++r)
        for (int c = x; c < x + 8; ++c)
            m.data[std::size_t(c + r * m.width)] = value;
}

// The rendered depth of frame f with the four rule patches along the top.
TOMatrix<int> depthFrame(SceneGenerator& generator, int f, cv::Mat& owner)
{
    SceneRenderer::Frame image;
    std::vector<PersonTruth> truth;
    generator.renderFrame(f, 0, image, truth);
    owner = image.owner.clone();
    TOMatrix<int> d = toDepthMatrix(image.depth);
    patch(d, 8, 8, 1000 + 100 * ((f * 7) % 23));                  // 23 depths in turn
    patch(d, 24, 8, f < 30 || f % 2 ? 0 : 2500);                  // no depth, then flickering
    patch(d, 40, 8, (f / 2) % 2 ? 3350 : 3000);                   // flickering 350 mm off
    patch(d, 56, 8, f >= 40 && f < 100 ? 1500 : 3000);            // an object that stays
    return d;
}

// The detection's codes: people's pixels kept out until frame 120 (after
// that a person who stays becomes background), foreground that is nobody
// integrated every 25th frame, a band of rows reset at frame 170.
void codesFor(int f, const TOMatrix<int>& labels, const cv::Mat& owner, TOMatrix<int>& codes)
{
    codes.init(labels.width, labels.height, CodeLearn);
    for (int y = 0; y < labels.height; ++y)
        for (int x = 0; x < labels.width; ++x) {
            int& c = codes.data[std::size_t(x + y * labels.width)];
            const bool person = owner.at<unsigned char>(y, x) != 0;
            if (person && f < 120)
                c = 1;
            else if (!person && f % 25 == 0 && labels.get(x, y) == LabelForeground)
                c = CodeIntegrate;
            if (f == 170 && y >= 100 && y < 140)
                c = CodeReset;
        }
}

std::string labelRecord(const TOMatrix<int>& labels)
{
    vyrTest::Fnv64 h;
    h.add(labels.data);
    int fg = 0;
    for (int v : labels.data)
        fg += v == LabelForeground;
    return std::to_string(fg) + " " + h.hex();
}

std::string backgroundRecord(const TDepthBgSub<CDepthPix>& model)
{
    vyrTest::Fnv64 h;
    for (int y = 0; y < model.modelHeight(); ++y)
        for (int x = 0; x < model.modelWidth(); ++x) {
            float d = 0;
            model.getBgDepth(x, y, d);
            h.add(&d, sizeof d);
        }
    return h.hex();
}

std::string stateRecord(const TDepthBgSub<CDepthPix>& model)
{
    vyrTest::Fnv64 h;
    for (int y = 0; y < model.modelHeight(); ++y)
        for (int x = 0; x < model.modelWidth(); ++x) {
            const CDepthPix p = model.pixelModel(x, y);
            std::ostringstream text;
            text << p.frameNo << ' ' << p.nComps << ' ' << p.matchIdx << ' ' << p.prevMatchIdx << ' ' << p.lastDepth;
            p.printStream(text);
            h.add(text.str());
        }
    return h.hex();
}

// Pixel (x, y) of `model` holds the same state as `want`: bookkeeping and
// every component in use.
::testing::AssertionResult samePixel(const TDepthBgSub<CDepthPix>& model, int x, int y, const CDepthPix& want)
{
    const CDepthPix got = model.pixelModel(x, y);
    std::ostringstream a, b;
    a << got.frameNo << ' ' << got.nComps << ' ' << got.lastDepth << ' ' << got.matchIdx << ' ' << got.prevMatchIdx;
    b << want.frameNo << ' ' << want.nComps << ' ' << want.lastDepth << ' ' << want.matchIdx << ' '
      << want.prevMatchIdx;
    for (int k = 0; k < want.nComps && k < got.nComps; ++k)
        for (const auto& [out, c] : {std::pair<std::ostringstream*, const DepthBgComp*>{&a, &got.comps[std::size_t(k)]},
                                     {&b, &want.comps[std::size_t(k)]}})
            *out << " | " << c->mu << ' ' << c->nSamples << ' ' << c->lastAccessedFrame << ' '
                 << c->nConsecutiveAccessingTimes << ' ' << c->startingFrame;
    float bg = 0;
    model.getBgDepth(x, y, bg);
    a << " bg " << bg;
    b << " bg " << want.getBgDepth();
    if (a.str() == b.str())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ")\n  model: " << a.str()
                                         << "\n  alone: " << b.str();
}

} // namespace

TEST(DepthBackgroundModel, RenderedSequenceGivesWhatEachPixelModelGivesAlone)
{
    // The whole-frame model (one thread and two halves) against one CDepthPix
    // per pixel over the rendered sequence with the detection's codes:
    // people walking and sitting, the sensor's missing readings and
    // disparity flicker, every rule patch. Labels every frame; the state of
    // every pixel around each clean-up and at the end.
    SceneDescription scene;
    QString error;
    ASSERT_TRUE(SceneDescription::fromJson(kScene, scene, &error)) << error.toStdString();
    SceneGenerator generator(scene);

    TDepthBgSub<CDepthPix> model;
    MultiThreadDepthBgSub halves;
    std::vector<CDepthPix> alone;
    TOMatrix<int> labels, halfLabels, codes;
    for (int f = 0; f < kFrames; ++f) {
        cv::Mat owner;
        const TOMatrix<int> depth = depthFrame(generator, f, owner);
        ASSERT_TRUE(model.detectAll(depth, labels)) << model.lastError();
        ASSERT_TRUE(halves.detectAll(depth, halfLabels)) << halves.lastError();
        alone.resize(depth.data.size());
        for (std::size_t k = 0; k < alone.size(); ++k) {
            ASSERT_EQ(labels.data[k], alone[k].getPixelType(depth.data[k])) << "pixel " << k << " frame " << f;
            ASSERT_EQ(halfLabels.data[k], labels.data[k]) << "pixel " << k << " frame " << f;
        }
        if (f < 10) {
            model.updateAll();
            halves.updateAll();
            for (CDepthPix& p : alone)
                p.update();
        } else {
            codesFor(f, labels, owner, codes);
            ASSERT_TRUE(model.update(codes));
            ASSERT_TRUE(halves.update(codes));
            for (std::size_t k = 0; k < alone.size(); ++k)
                switch (codes.data[k]) {
                case CodeLearn: alone[k].update(); break;
                case CodeIntegrate: alone[k].integrate(); break;
                case CodeReset: alone[k].reset(); break;
                default: break;
                }
        }
        if (f % 100 != 98 && f % 100 != 99 && f % 100 != 0 && f != kFrames - 1)
            continue;
        for (int y = 0; y < depth.height; ++y)
            for (int x = 0; x < depth.width; ++x) {
                const CDepthPix& want = alone[std::size_t(x + y * depth.width)];
                ASSERT_TRUE(samePixel(model, x, y, want)) << "one thread, frame " << f;
                ASSERT_TRUE(samePixel(halves, x, y, want)) << "two halves, frame " << f;
            }
    }
}

TEST(DepthBackgroundGolden, FixedSequenceGivesTheRecordedLabelsAndBackground)
{
    SceneDescription scene;
    QString error;
    ASSERT_TRUE(SceneDescription::fromJson(kScene, scene, &error)) << error.toStdString();
    SceneGenerator generator(scene);

    TDepthBgSub<CDepthPix> model;     // one thread
    MultiThreadDepthBgSub halves;     // the detector's default
    TDepthBgSub<CDepthPix> grid;      // 5 x 5 grid classification
    TOMatrix<int> labels, halfLabels, gridLabels, codes;
    std::ostringstream record;
    record << "# frame, then per model: foreground pixels and hash of the labels; hash of the background depths\n"
              "# frame  one-thread  background  grid\n";
    for (int f = 0; f < kFrames; ++f) {
        cv::Mat owner;
        const TOMatrix<int> depth = depthFrame(generator, f, owner);
        ASSERT_TRUE(model.detectAll(depth, labels)) << model.lastError();
        ASSERT_TRUE(halves.detectAll(depth, halfLabels)) << halves.lastError();
        ASSERT_TRUE(grid.detect(depth, gridLabels)) << grid.lastError();
        ASSERT_EQ(halfLabels.data, labels.data) << "the two halves part from one thread at frame " << f;
        if (f < 10) {
            model.updateAll();
            halves.updateAll();
            grid.updateAll();
        } else {
            codesFor(f, labels, owner, codes);
            ASSERT_TRUE(model.update(codes));
            ASSERT_TRUE(halves.update(codes));
            ASSERT_TRUE(grid.update(codes));
        }
        record << f << "  " << labelRecord(labels) << "  " << backgroundRecord(model) << "  "
               << labelRecord(gridLabels) << "\n";
    }
    ASSERT_EQ(stateRecord(halves), stateRecord(model));
    record << "state " << stateRecord(model) << "\n";
    vyrTest::expectGoldenFile(VYR_TESTDATA_DIR "/background-models/golden/depth-background.txt", record.str());
}
