// The background model driven again as the detector drove it (what the
// background benchmark times): the update codes read from the model's
// update counts around each frame give a model of its own the detector's
// model, pixel for pixel, and its labels, frame after frame.

#include "CHarbor2VyrInterface.h"
#include "DepthBgSubDrive.h"
#include "DepthMatrix.h"
#include "MultiThreadDepthBgSub.h"
#include "PixelModelDifference.h"
#include "SceneGenerator.h"
#include "vyrDataPhysicalObject.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>

using namespace DepthBgSub;

namespace {

// Standard output silenced while it lives (the loaders' and the frames'
// lines).
struct Silenced
{
    std::streambuf* out = std::cout.rdbuf(nullptr);
    ~Silenced() { std::cout.rdbuf(out); }
};

TOMatrix<int> row(std::vector<int> values)
{
    TOMatrix<int> m;
    m.init(int(values.size()), 1, 0);
    m.data = std::move(values);
    return m;
}

} // namespace

TEST(DepthBackgroundDrive, CodesAreReadBackFromTheUpdateCounts)
{
    // Pixels that have learnt for a while, then one frame of each code (3
    // changes nothing, as 1): the record reads back what reproduces it.
    struct Case
    {
        int code, readBack;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {4, 4}};
    TDepthBgSub<CDepthPix> model;
    TOMatrix<int> labels;
    std::vector<int> codes, depths;
    for (const Case& c : cases) {
        codes.push_back(c.code);
        depths.push_back(1000 + 300 * int(depths.size()));
    }
    for (int f = 0; f < 5; ++f) {
        ASSERT_TRUE(model.detectAll(row(depths), labels));
        model.updateAll();
    }
    std::vector<int> counts;
    UpdateRecord::counts(model.pixels, counts);
    ASSERT_TRUE(model.detectAll(row(std::vector<int>(depths.size(), 4000)), labels));
    ASSERT_TRUE(model.update(row(codes)));
    UpdateRecord record;
    record.add(counts, model.pixels);
    // The counts now; a model not yet sized counts as all pixels at no update.
    EXPECT_EQ(counts, std::vector<int>({6, 5, 1, 5, 0}));
    TDepthBgSub<CDepthPix> fresh;
    ASSERT_TRUE(fresh.detectAll(row(depths), labels));
    fresh.updateAll();
    std::vector<int> none;
    record.add(none, fresh.pixels);

    ASSERT_EQ(record.frames(), 2u);
    TOMatrix<int> got;
    record.codes(0, got);
    for (std::size_t k = 0; k < std::size(cases); ++k)
        EXPECT_EQ(got.data[k], cases[k].readBack) << "code " << cases[k].code;
    EXPECT_EQ(record.notLearnt(0), 4u);
    record.codes(1, got);
    EXPECT_EQ(got.data, std::vector<int>(depths.size(), 0));
    EXPECT_EQ(record.notLearnt(1), 0u);
}

TEST(DepthBackgroundDrive, AModelReplayingTheDetectorsUpdatesHasItsStateAndLabels)
{
    // The detection with the committed models learns the empty room, then a
    // person walks in and is kept out of the learning.
    SceneDescription scene;
    QString error;
    ASSERT_TRUE(SceneDescription::fromJson(R"({
      "name": "drive", "start": "2014-03-12T10:00:00.000", "fps": 30, "duration": 3.0, "seed": 5,
      "room": { "size": [6.0, 5.0, 2.8] },
      "furniture": [ { "name": "table", "type": "table", "centre": [2.3, 4.3], "size": [1.2, 0.7, 0.75] } ],
      "cameras": [ { "name": "cam0", "position": [0.25, 0.25, 2.4], "lookAt": [3.0, 3.2, 0.6] } ],
      "people": [ { "id": 1, "height": 1.75, "enter": 0.5, "start": [4.2, 3.4], "heading": 200,
                    "actions": [ { "do": "walk", "to": [[2.4, 2.2]], "speed": 1.0 } ] } ] })",
                                           scene, &error))
        << error.toStdString();
    SceneGenerator generator(scene);
    Harbor2Vyr::CHarbor2VyrInterface bridge;
    std::string loadError;
    const Silenced quiet;
    ASSERT_TRUE(bridge.setParameterFile("paramsNew.txt", VYR_MODELS_DIR "/", loadError)) << loadError;
    const SceneDescription::Camera& camera = scene.cameras.at(0);
    bridge.setCalibrationParams(camera.cx, camera.cy, camera.fx, camera.fy);

    MultiThreadDepthBgSub replay;
    UpdateRecord record;
    std::vector<int> counts, replayCounts; // the models' update counts after the last frame
    TOMatrix<int> labels, codes;
    std::size_t keptOut = 0;
    const auto& model = bridge.getDetector().getBackground();
    for (int f = 0; f < scene.frameCount(); ++f) {
        SceneRenderer::Frame image;
        std::vector<PersonTruth> truth;
        generator.renderFrame(f, 0, image, truth);
        PhysicalObjs objects;
        CSynchronizer stamp;
        stamp.setDateTime(scene.frameTime(f));
        bridge.apply(Harbor2Vyr::Frame(image.colour, image.depth, stamp), objects);
        record.add(counts, model.pixels);
        keptOut += record.notLearnt(std::size_t(f));

        const TOMatrix<int> depth = toDepthMatrix(image.depth);
        ASSERT_TRUE(replay.detectAll(depth, labels));
        record.codes(std::size_t(f), codes);
        ASSERT_TRUE(replay.update(codes));
        // The detector's mask is the model's, but pixels without a depth
        // are background in it, or foreground where a gap in the
        // foreground was filled.
        const TOMatrix<int>& detected = bridge.getDetector().getDetectionResults();
        ASSERT_EQ(labels.data.size(), detected.data.size());
        std::size_t differ = 0;
        for (std::size_t k = 0; k < labels.data.size(); ++k)
            differ += labels.data[k] != detected.data[k] && depth.data[k] != 0;
        ASSERT_EQ(differ, 0u) << "frame " << f;
        // Every pixel's bookkeeping every frame, the whole models now and then.
        UpdateRecord::counts(replay.pixels, replayCounts);
        ASSERT_EQ(replayCounts, counts) << "frame " << f;
        if (f % 30 != 29)
            continue;
        for (int y = 0; y < model.modelHeight(); ++y)
            for (int x = 0; x < model.modelWidth(); ++x)
                ASSERT_EQ(pixelModelDifference(replay.pixelModel(x, y), model.pixelModel(x, y)), "")
                    << x << ',' << y << " frame " << f;
    }
    // The person was kept out of the learning (else this shows nothing).
    EXPECT_GT(keptOut, 20000u);
}
