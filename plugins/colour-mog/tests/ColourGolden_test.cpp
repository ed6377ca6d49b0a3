// The colour background subtraction (the plug-in's driver with its whole
// chain) over a fixed rendered sequence, against the record in
// testdata/background-models/golden/colour-masks.txt: per frame the output
// mask and the segmentation matrix; at the end every pixel model, the stored
// backgrounds and the tuners. Work on the chain that must not change its
// results (layout, speed) leaves the record as it is; a change that is meant
// to alter them replaces the file with the .actual one the test leaves in
// its working folder.
//
// The sequence: a 320 x 240 view of a room with cast shadows; a person walks
// in; a bright lamp goes on for half a second and off again, so the chain
// restarts its models and then takes up the background it stored before.
// Stored backgrounds, scene resets, tuning and shadows all take part, with
// the passes on one thread and shared with the driver's kept thread.

#include "MoGSegmentation.h"

#include "ColourSequence.h"
#include "vyrDataImage.h"

#include "ConsoleOutput.h"
#include "GoldenRecord.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <sstream>
#include <string>

namespace {

const char* kScene = R"({
  "name": "colour-golden", "start": "2014-03-12T15:00:00.000", "fps": 30, "duration": 8, "seed": 7,
  "room": { "size": [6.0, 5.0, 2.8], "light": [3.0, 2.5, 2.7] },
  "lighting": {
    "ambient": 0.5, "main": 0.25, "shadows": true,
    "lamps": [ { "position": [5.4, 4.4, 1.4], "intensity": 0.35, "on": 0.0 },
               { "position": [2.0, 2.5, 2.6], "intensity": 1.2, "on": 4.5, "off": 5.0 } ]
  },
  "furniture": [
    { "name": "table", "type": "table", "centre": [2.3, 4.3], "size": [1.2, 0.7, 0.75], "colour": [140, 100, 60] },
    { "name": "chair", "type": "chair", "centre": [1.0, 3.7], "yaw": -60, "colour": [90, 60, 40] }
  ],
  "cameras": [ { "name": "cam0", "width": 320, "height": 240, "fx": 262.5, "fy": 262.5,
                 "position": [0.25, 0.25, 2.5], "lookAt": [2.6, 3.2, 0.5] } ],
  "people": [
    { "id": 1, "height": 1.75, "enter": 1.0, "start": [4.3, 1.3], "heading": 140,
      "shirt": [170, 40, 40], "trousers": [40, 45, 80],
      "actions": [ { "do": "walk", "to": [[1.6, 3.6], [3.5, 2.0]], "speed": 0.7, "step": 0.6 } ] }
  ]
})";

std::string matrixRecord(const TOMatrix<int>& m)
{
    vyrTest::Fnv64 h;
    h.add(m.data);
    return h.hex();
}

std::string maskRecord(const cv::Mat& mask)
{
    vyrTest::Fnv64 h;
    for (int r = 0; r < mask.rows; ++r)
        h.add(mask.ptr(r), std::size_t(mask.cols));
    return std::to_string(cv::countNonZero(mask)) + " " + h.hex();
}

void addPix(std::ostream& out, const Pix& p) { out << ' ' << p.r << ' ' << p.g << ' ' << p.b; }

// Everything a pixel model holds that its later behaviour depends on.
void addModel(vyrTest::Fnv64& h, const CMoGPix& m)
{
    std::ostringstream t;
    t << m.frame << ' ' << m.len << ' ' << m.m_prevMatchIdx << ' ' << m.lostMatchIdx;
    addPix(t, m.curPix);
    addPix(t, m.prevBgPixValue);
    const MoGParams& p = m.params;
    addPix(t, p.structure.sigma);
    t << ' ' << p.shadow.aR << ' ' << p.shadow.aB << ' ' << p.shadow.sigma_scale << ' ' << p.durationAverage;
    for (int k = 0; k < m.len; ++k) {
        const MoGComponent& c = m.components[std::size_t(k)];
        t << " | " << c.lastAccessedTime << ' ' << c.i << ' ' << c.nSamples << ' ' << c.nConsecutiveAccessingTimes
          << ' ' << c.startingFrame;
        addPix(t, c.mu);
        addPix(t, c.sigma);
        addPix(t, c.qi);
        addPix(t, c.ai);
    }
    h.add(t.str());
}

std::string chainRecord(const vyr::MoGChain& chain)
{
    std::ostringstream out;
    vyrTest::Fnv64 models;
    for (std::size_t i = 0; i < chain.m_pixModels.size(); ++i)
        addModel(models, chain.m_pixModels.model(i));
    out << "models " << chain.m_width << " x " << chain.m_height << ' ' << models.hex() << "\n";
    for (const auto& r : chain.m_refImages) {
        vyrTest::Fnv64 stored;
        for (std::size_t i = 0; i < r.pixModels.size(); ++i)
            addModel(stored, r.pixModels.model(i));
        vyrTest::Fnv64 thumbnail;
        thumbnail.add(r.thumbnail.pixels);
        out << "stored " << r.frame << ' ' << r.width << " x " << r.height << ' ' << thumbnail.hex() << ' '
            << stored.hex() << "\n";
    }
    vyrTest::Fnv64 tuners;
    for (const CMultiParamTuner& t : chain.m_tuners) {
        std::list<GenericParam<float>> values;
        t.getParameterValue(values);
        std::ostringstream text;
        text << t.nFrames << ' ' << t.maxNoise << ' ' << int(t.status);
        for (const GenericParam<float>& v : values)
            text << ' ' << v.name << ' ' << v.value;
        tuners.add(text.str());
    }
    out << "tuners " << tuners.hex() << "\n";
    return out.str();
}

} // namespace

TEST(ColourGolden, FixedSequenceGivesTheRecordedMasksAndModels)
{
    std::vector<ColourFrame> frames;
    QString error;
    ASSERT_TRUE(renderColourSequence(kScene, 0, 0, -1, frames, &error)) << error.toStdString();
    ASSERT_EQ(frames.size(), 240u);

    // The same record whatever threads share the passes, in whatever pieces.
    struct Case
    {
        int threads;
        std::size_t piece; // 0: the default
    } cases[] = {{1, 0}, {-1, 0}, {2, 1}, {2, 333}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, pieces of " + std::to_string(c.piece));
        vyr::MoGSegmentation mog;
        mog.setThreads(c.threads, c.piece);
        vyrDataImage image;
        cv::Mat mask;
        std::ostringstream record;
        record << "# frame  mask: foreground pixels and hash  segmentation matrix hash\n";
        std::string traces;
        long long shadowCells = 0;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            const auto printed = vyrTest::ConsoleOutput::of([&] {
                image.setImage(frames[f].colour);
                ASSERT_TRUE(mog.apply(image, cv::Mat(), mask));
                mog.updatePhysicalObjects();
            });
            traces += printed.out;
            for (int v : mog.segmentationMatrix().data)
                shadowCells += v == 0;
            record << f << "  " << maskRecord(mask) << "  " << matrixRecord(mog.segmentationMatrix()) << "\n";
        }
        record << chainRecord(mog.chain());

        // The sequence does what it is for.
        EXPECT_NE(traces.find("Change background"), std::string::npos) << "a stored background was taken up";
        EXPECT_GE(mog.chain().m_refImages.size(), 1u);
        EXPECT_GT(shadowCells, 1000) << "shadows were found";
        bool tuned = false;
        for (std::size_t i = 0; i < mog.chain().m_pixModels.size(); ++i)
            tuned |= mog.chain().m_pixModels.model(i).params.structure.sigma.r != 8.0f;
        EXPECT_TRUE(tuned) << "a tuner moved its region's threshold";

        vyrTest::expectGoldenFile(VYR_TESTDATA_DIR "/background-models/golden/colour-masks.txt", record.str());
    }
}
