/*
 * Turns a JSON scene into depth matrices and feeds them to a background model. The constructor
 * builds the one generator that rendering and the floor plane share. Learning renders its own
 * frames, and classification then relies on what the model has learnt. Failures are reported to
 * the running test, not thrown.
 */
#include "SceneFixture.h"

#include "DepthMatrix.h"

#include <opencv2/core.hpp>

#include <array>

SceneFixture::SceneFixture(const char* scene, const char* people)
{
    QString error;
    const QString json = QString(scene).arg(people);
    if (!SceneDescription::fromJson(json.toUtf8(), m_scene, &error))
        ADD_FAILURE() << error.toStdString();
    m_generator = std::make_unique<SceneGenerator>(m_scene);
}

SceneFixture::Rendered SceneFixture::render(int frame)
{
    Rendered out;
    m_generator->renderFrame(frame, 0, out.frame, out.truth);
    toDepthMatrix(out.frame.depth, out.depth);
    return out;
}

Rect SceneFixture::Rendered::measuredBox(int index) const
{
    Rect box(-1, -1, -1, -1);
    for (int r = 0; r < frame.measured.rows; ++r)
        for (int c = 0; c < frame.measured.cols; ++c)
            if (frame.measured.at<unsigned char>(r, c) == index + 1) {
                // The first hit replaces the -1 marker, which the minimum below would otherwise
                // keep; without a hit the box stays all -1.
                if (box.xTop < 0)
                    box = Rect(c, r, c, r);
                box = Rect(std::min(box.xTop, c), std::min(box.yTop, r), std::max(box.xBottom, c),
                           std::max(box.yBottom, r));
            }
    return box;
}

CalibrationParameter SceneFixture::calibration() const
{
    // Camera 0, as in render and floorPlane, so all three describe one view.
    const SceneDescription::Camera& c = m_scene.cameras.at(0);
    return CalibrationParameter{float(c.fx), float(c.fy), float(c.cx), float(c.cy)};
}

std::vector<double> SceneFixture::floorPlane() const
{
    const std::array<double, 4> plane = m_generator->renderer(0).floorPlaneCameraMm();
    return {plane.begin(), plane.end()};
}

void SceneFixture::learn(DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>& bg, int first, int count)
{
    TOMatrix<int> scratch;
    // Whole rounds only: count 10 gives 4 rounds, 40 updates; count 15 gives 2, 30 updates. It
    // must lie in 1 to 40 to learn anything.
    for (int round = 0; round < 40 / count; ++round)
        for (int i = 0; i < count; ++i) {
            const Rendered r = render(first + 2 * i);
            if (!bg.detectAll(r.depth, scratch)) {
                ADD_FAILURE() << bg.lastError();
                return;
            }
            // Takes no depth itself, so it must follow detectAll on the same frame.
            bg.updateAll();
        }
}

TOMatrix<int> SceneFixture::foreground(DepthBgSub::TDepthBgSub<DepthBgSub::CDepthPix>& bg,
                                       const TOMatrix<int>& depth) const
{
    TOMatrix<int> labels;
    // No update follows, so this depth is not learnt.
    if (!bg.detectAll(depth, labels))
        ADD_FAILURE() << bg.lastError();
    return labels;
}
