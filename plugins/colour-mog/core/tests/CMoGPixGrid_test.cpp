/*
 * Runs a CMoGPixGrid side by side with a reference and demands identical results, frame after
 * frame. The first test uses one CMoGPix per cell as reference, the second a grid passed whole
 * against one worked on in pieces by CellPasses. A seeded Scene supplies colours, detection area
 * and update codes; each frame is classified first and then updated, since learning uses the match
 * that classification left behind. Masks are compared in each frame, full models only at chosen
 * frames.
 */
#include "CMoGPixGrid.h"
#include "CellPasses.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Everything of a model its later behaviour depends on.
void expectSameModel(const CMoGPix& got, const CMoGPix& want, std::size_t cell, int frame)
{
    // Values are compared exactly, without tolerance. A failing ASSERT leaves only this helper, so
    // the calling test goes on to its next cell.
    ASSERT_EQ(got.frame, want.frame) << "cell " << cell << " frame " << frame;
    ASSERT_EQ(got.len, want.len) << "cell " << cell << " frame " << frame;
    ASSERT_EQ(got.m_prevMatchIdx, want.m_prevMatchIdx);
    ASSERT_EQ(got.lostMatchIdx, want.lostMatchIdx);
    ASSERT_EQ(got.curPix, want.curPix);
    ASSERT_EQ(got.prevBgPixValue, want.prevBgPixValue);
    ASSERT_EQ(got.params.structure.sigma, want.params.structure.sigma);
    ASSERT_EQ(got.params.shadow.aR, want.params.shadow.aR);
    ASSERT_EQ(got.params.shadow.sigma_scale, want.params.shadow.sigma_scale);
    // Compared apart from the loop because setting the chromaticity threshold writes this sigma
    // even in a model with no components.
    ASSERT_EQ(got.components[0].sigma, want.components[0].sigma) << "the first slot, in use or not";
    for (int k = 0; k < want.len; ++k) {
        const MoGComponent &a = got.components[std::size_t(k)], &b = want.components[std::size_t(k)];
        ASSERT_EQ(a.lastAccessedTime, b.lastAccessedTime) << "cell " << cell << " component " << k << " frame " << frame;
        ASSERT_EQ(a.i, b.i);
        ASSERT_EQ(a.nSamples, b.nSamples);
        ASSERT_EQ(a.nConsecutiveAccessingTimes, b.nConsecutiveAccessingTimes);
        ASSERT_EQ(a.startingFrame, b.startingFrame);
        ASSERT_EQ(a.mu, b.mu);
        ASSERT_EQ(a.sigma, b.sigma);
        ASSERT_EQ(a.ai, b.ai);
    }
}

// Colours that stay, flicker between two to five, darken into shadows, jump
// to new ones; cells outside the detection area; every update code.
struct Scene
{
    // The fixed start makes each new Scene repeat the same frames, so a failure can be reproduced
    // from its cell and frame.
    std::uint32_t seed = 4321;

    int random(int range)
    {
        // Unsigned arithmetic wraps without undefined behaviour. range must be above 0; frame
        // calls random(kind) only when kind is at least 1.
        seed = seed * 1664525u + 1013904223u;
        return int((seed >> 8) % std::uint32_t(range));
    }
    void frame(std::vector<Pix>& colours, std::vector<int>& area)
    {
        for (std::size_t i = 0; i < colours.size(); ++i) {
            // kind 0 keeps its base colour, kinds 1 to 4 flicker to that many others. Cell 7 has
            // kind 2 and base 89: (89, 109, 99), with red 124 or 159 when it flickers.
            const int kind = int(i % 5), r = random(100);
            const float base = 40.f + float((i * 7) % 150);
            Pix c(base, base + 20, base + 10);
            if (kind >= 1 && r < 40)
                c = Pix(base + 35.f * float(1 + random(kind)), base, base); // flicker
            if (r >= 70 && r < 80)
                c = Pix(c.r * 0.7f, c.g * 0.7f, c.b * 0.7f); // shadow
            if (r >= 94)
                c = Pix(float(random(256)), float(random(256)), float(random(256))); // passing by
            colours[i] = c;
            // About one cell in 50 lies outside the area in a given frame, and which cells do
            // changes from frame to frame.
            area[i] = random(50) == 0 ? 0 : 1;
        }
    }
    void codes(std::vector<int>& codes)
    {
        for (int& code : codes) {
            const int r = random(1000);
            // Of 1000 draws, 880 give plain learning, 50 code 1, 20 code 2, 25 code 3, 15 code 4
            // and 10 the code 7, which must change nothing.
            code = r < 880 ? 0 : r < 930 ? 1 : r < 950 ? 2 : r < 975 ? 3 : r < 990 ? 4 : 7;
        }
    }
};

MoGParams sceneParams()
{
    MoGParams params;
    params.structure.sigma = Pix(8, 20, 8);
    params.classifying.staticMode = false;
    params.shadow.max_shadow_diff = 50;
    params.shadow.max_highlight_diff = 30;
    return params;
}

} // namespace

TEST(CMoGPixGrid, CellsBehaveAsPixelModelsOfTheirOwn)
{
    // A grid against one CMoGPix per cell, frame after frame: colours that
    // stay, flicker between two to five, darken into shadows, jump to new
    // ones; cells outside the detection area; every update code; parameters
    // set cell by cell; background seeds; the grid copied away and back, as
    // stored backgrounds are.
    const std::size_t n = 301;
    const MoGParams params = sceneParams();
    CMoGPixGrid grid, stored;
    grid.init(n, params);
    std::vector<CMoGPix> reference(n), referenceStored;
    for (CMoGPix& m : reference)
        m.init(params);

    Scene scene;
    std::vector<Pix> colours(n), bg(n);
    std::vector<int> area(n), mask(n), codes(n);
    // Draws from the scene's own generator, so parameter changes also shift the colours of later
    // frames, equally for both sides.
    const auto random = [&scene](int range) { return scene.random(range); };
    for (int f = 0; f < 420; ++f) {
        scene.frame(colours, area);
        grid.classify(colours.data(), area.data(), mask.data(), bg.data());
        for (std::size_t i = 0; i < n; ++i) {
            // The reference is not classified here either: both sides keep their last colour and
            // match, and the update below still learns from them.
            if (area[i] != 1) {
                ASSERT_EQ(mask[i], 2);
                continue;
            }
            ASSERT_EQ(mask[i], reference[i].getPixelType(colours[i])) << "cell " << i << " frame " << f;
            // The background colour is compared for shadow cells only; the test asks nothing of
            // the other entries.
            if (mask[i] == PIXEL_SHADOW) {
                ASSERT_EQ(bg[i], reference[i].prevBgPixValue);
            }
        }

        scene.codes(codes);
        // A null code array means plain learning for each cell, which the switch below mirrors
        // with code 0. It happens in frames 3, 53, 103 and so on.
        grid.update(f % 50 == 3 ? nullptr : codes.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            switch (f % 50 == 3 ? 0 : codes[i]) {
            case 0: reference[i].update(); break;
            case 2: reference[i].integrate(); break;
            case 3: reference[i].quickUpdate(); break;
            case 4: reference[i].reset(); break;
            default: break;
            }
        }

        // Every third cell gets a threshold of 5 to 8, so neighbours differ in their parameters
        // from frame 5 on.
        if (f % 37 == 5)
            for (std::size_t i = 0; i < n; i += 3) {
                const GenericParam<float> p("chromaticityThreshold", float(5 + random(4)));
                grid.setParam(i, p);
                reference[i].setParam(p);
            }
        if (f == 150)
            for (std::size_t i = 0; i < n; i += 11) {
                grid.setBg(i, colours[i]);
                reference[i].setBg(colours[i]);
            }
        if (f == 100 || f == 260) {
            stored = grid;
            referenceStored = reference;
        }
        // The state of frame 100 goes on with the colours of frame 201, and the seeds set at frame
        // 150 are undone on both sides.
        if (f == 200 || f == 330) {
            grid = stored;
            reference = referenceStored;
        }
        if (f % 50 == 49 || f == 200 || f == 419)
            for (std::size_t i = 0; i < n; ++i)
                expectSameModel(grid.model(i), reference[i], i, f);
    }
}

TEST(CMoGPixGrid, PassesSharedInPiecesGiveTheMasksAndModelsOfWholePasses)
{
    // The same frames through a grid made and passed whole and through grids
    // whose making, passes (and a copy away and back) are cut in pieces and
    // shared between threads: the masks, the shadow cells' background colours
    // and every model stay the same, frame after frame, whoever takes which
    // piece.
    struct Case
    {
        int threads;
        std::size_t piece; // 0: the default
    } cases[] = {{1, 0}, {2, 0}, {2, 1}, {2, 7}, {2, 64}, {2, 300}, {2, 2000}, {4, 100}, {-1, 0}};
    const std::size_t n = 1203; // not a multiple of any piece
    const MoGParams params = sceneParams();
    for (const Case& c : cases) {
        CMoGPixGrid whole, shared;
        whole.init(n, params);
        CellPasses passes;
        passes.setThreads(c.threads, c.piece);
        shared.initShape(n, params);
        // The shape has to exist before the pieces are filled. The models are read right after, so
        // run must not return before the last piece is done.
        passes.run(n, [&](std::size_t first, std::size_t count) { shared.initRange(first, count); });
        for (std::size_t i = 0; i < n; ++i)
            expectSameModel(shared.model(i), whole.model(i), i, -1);
        // Made anew for each case, so the thread and piece settings all meet the same frames.
        Scene scene;
        std::vector<Pix> colours(n), bg1(n), bg2(n);
        std::vector<int> area(n), mask1(n), mask2(n), codes(n);
        for (int f = 0; f < 160; ++f) {
            scene.frame(colours, area);
            whole.classify(colours.data(), area.data(), mask1.data(), bg1.data());
            passes.run(n, [&](std::size_t first, std::size_t count) {
                // Pieces write to separate ranges of the shared mask and colour arrays; each gets
                // the full arrays and its own first and count.
                shared.classifyRange(first, count, colours.data(), area.data(), mask2.data(), bg2.data());
            });
            ASSERT_EQ(mask2, mask1) << c.threads << " threads, pieces of " << c.piece << ", frame " << f;
            for (std::size_t i = 0; i < n; ++i)
                if (mask1[i] == PIXEL_SHADOW) {
                    ASSERT_EQ(bg2[i], bg1[i]) << "cell " << i << " frame " << f;
                }
            scene.codes(codes);
            const int* learn = f % 50 == 3 ? nullptr : codes.data();
            whole.update(learn, n);
            passes.run(n, [&](std::size_t first, std::size_t count) { shared.updateRange(learn, first, count); });
            if (f % 40 == 39)
                for (std::size_t i = 0; i < n; ++i)
                    expectSameModel(shared.model(i), whole.model(i), i, f);
            if (f == 100) {
                // Stored away and taken back, whole and in pieces.
                CMoGPixGrid stored;
                // As with making a grid, the shape is copied first and the cells afterwards, here
                // and on the way back.
                stored.copyShape(shared);
                passes.run(n, [&](std::size_t first, std::size_t count) { stored.copyRange(shared, first, count); });
                const CMoGPixGrid storedWhole = whole;
                for (std::size_t i = 0; i < n; ++i)
                    expectSameModel(stored.model(i), storedWhole.model(i), i, f);
                shared.copyShape(stored);
                passes.run(n, [&](std::size_t first, std::size_t count) { shared.copyRange(stored, first, count); });
                whole = storedWhole;
            }
        }
    }
}
