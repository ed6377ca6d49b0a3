// Golden runs of the frame chain on fixed generated scenes: the tracker on
// fixed detections (the scene's ground truth with seeded noise), so that its
// outputs do not move when the detection changes; and the whole chain with
// the real people detection and its committed models, the sample tracker
// parameters and the sample scenario models, each frame detected while the
// previous one is tracked as in the replay programs: detected objects,
// nodes, actors with their trajectories, and events, frame by frame.
//
// Every case runs in a process of its own (as CTest runs them): the tracker
// keeps a few counters library-wide. Node identifiers are written from 1 for
// the run's first node.

#include "monitoring/DetectionAhead.h"
#include "GoldenRun.h"
#include "sample-chain/SampleChain.h"
#include "vyrDataImage.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

#include <unistd.h>

namespace {

struct GoldenScene
{
    const char* name;  // golden file prefix
    const char* scene; // in testdata/scenes
    int frames;        // from frame 0
};

const GoldenScene OnePerson{"one-person", "walk-sit-leave.json", 270};
const GoldenScene ThreePeople{"three-people", "three-people-occlusion.json", 180};

void PrintTo(const GoldenScene& scene, std::ostream* out)
{
    *out << scene.name;
}

// Node identifiers from 1 for the first node of the run (the counter is
// library-wide).
class NodeNumbering
{
public:
    void see(const std::list<QSharedPointer<vyrDataLinkedPhysicalObject>>& nodes)
    {
        if (m_base < 0 && !nodes.empty())
            m_base = long(nodes.front()->id) - 1;
    }
    long base() const { return m_base < 0 ? 0 : m_base; }

private:
    long m_base = -1;
};

// Standard output to /dev/null while it lives: the chain traces every frame.
class Quiet
{
public:
    Quiet()
    {
        std::fflush(stdout);
        m_saved = std::cout.rdbuf(nullptr);
        m_out = dup(1);
        if (!std::freopen("/dev/null", "w", stdout))
            std::perror("freopen");
    }
    ~Quiet()
    {
        std::fflush(stdout);
        dup2(m_out, 1);
        close(m_out);
        std::cout.rdbuf(m_saved);
    }

private:
    std::streambuf* m_saved;
    int m_out;
};

// Sample tracker parameters, or the same with another set of switches that
// takes the tracker's other paths (no mask, fewer bins, one pyramid level,
// a short window).
std::string trackerFolder(const sampleChain::RenderedScene& scene, bool alternative)
{
    const std::string folder =
        sampleChain::writeConfiguration(scene.workFolder(), scene.contextFile()) + "/f2fTracking/";
    if (!alternative)
        return folder;
    std::stringstream text;
    text << std::ifstream(folder + "paramTracking.txt").rdbuf();
    QString changed = QString::fromStdString(text.str());
    for (const auto& value : {std::make_pair("useMask:", "0"), std::make_pair("nbHistBins:", "8"),
                              std::make_pair("pyramidLevel:", "1"), std::make_pair("timeWd:", "3"),
                              std::make_pair("f2fThrld:", "0.5")})
        changed.replace(QRegularExpression(QStringLiteral("%1\\s*\\S+").arg(value.first)),
                        QStringLiteral("%1 %2").arg(value.first, value.second));
    std::ofstream(folder + "paramTracking.txt") << changed.toStdString();
    return folder;
}

// Detections of a frame made from its ground truth: the image box and 3-D
// size of every person of at least 1,500 visible pixels, each box edge moved
// by up to 3 pixels and the centroid by up to 30 mm, one detection in 20
// left out; the same for every run.
PhysicalObjs fixedDetections(const std::vector<PersonTruth>& truth, std::mt19937& random)
{
    const auto noise = [&random](int range) { return int(random() % unsigned(2 * range + 1)) - range; };
    PhysicalObjs objects;
    for (const PersonTruth& t : truth) {
        if (t.visiblePixels < 1500)
            continue;
        const int edges[4] = {noise(3), noise(3), noise(3), noise(3)};
        const float shifts[3] = {float(noise(30)), float(noise(30)), float(noise(30))};
        if (random() % 20 == 0)
            continue;
        vyrDataPhysicalObject o;
        o.setType("PERSON");
        o.setBoundingBox2D(cv::Rect(t.boxX + edges[0], t.boxY + edges[1], t.boxW + edges[2] - edges[0],
                                    t.boxH + edges[3] - edges[1]));
        const cv::Point3f c(float(t.centroidCamera.x) + shifts[0], float(t.centroidCamera.y) + shifts[1],
                            float(t.centroidCamera.z) + shifts[2]);
        Information3D info;
        info.setHeight(float(t.height3D));
        info.setWidth(float(t.width3D));
        info.setDepth(float(t.depth3D));
        info.setCentroidPosition(c);
        info.setPosition(c);
        o.setInformation3D(info);
        o.setPosition(c);
        objects.push_back(o);
    }
    return objects;
}

struct TrackerCase
{
    const GoldenScene* scene;
    bool alternativeParameters;
    const char* file;
};

void PrintTo(const TrackerCase& c, std::ostream* out)
{
    *out << c.file;
}

class TrackerGolden : public ::testing::TestWithParam<TrackerCase>
{
};

TEST_P(TrackerGolden, NodesAndActorsOfEveryFrameAreTheStoredOnes)
{
    const TrackerCase& c = GetParam();
    std::string error;
    ASSERT_TRUE(sampleChain::loadPlugins(error)) << error;
    sampleChain::RenderedScene scene(QString::fromLatin1(c.scene->scene));
    ASSERT_TRUE(scene.ok()) << scene.error();
    const std::string folder = trackerFolder(scene, c.alternativeParameters);
    std::ostringstream text;
    NodeNumbering numbering;
    std::mt19937 random(11);
    {
        Quiet quiet;
        DepthChain chain;
        chain.createTracker();
        ASSERT_TRUE(chain.tracker);
        chain.tracker->setParameterFile("paramTracking.txt", folder);
        for (int f = 0; f < c.scene->frames; ++f) {
            SceneRenderer::Frame image;
            std::vector<PersonTruth> truth;
            scene.render(f, image, truth);
            chain.objects = fixedDetections(truth, random);
            vyrDataImage colour;
            colour.setImage(image.colour);
            chain.tracker->setSynchronizer(scene.stamp(f));
            chain.tracker->apply(colour, chain.objects, chain.linked);
            chain.tracker->applyLTT(chain.linked, chain.actors);
            numbering.see(chain.linked);
            text << "frame " << f << "\n";
            golden::printNodes(text, chain.linked, numbering.base());
            golden::printActors(text, chain.actors, numbering.base());
            chain.clearFrame();
        }
    }
    golden::expectMatchesFile(c.file, text.str());
}

INSTANTIATE_TEST_SUITE_P(
    FixedDetections, TrackerGolden,
    ::testing::Values(TrackerCase{&OnePerson, false, "tracker-one-person.txt"},
                      TrackerCase{&ThreePeople, false, "tracker-three-people.txt"},
                      TrackerCase{&ThreePeople, true, "tracker-three-people-other-parameters.txt"}),
    [](const ::testing::TestParamInfo<TrackerCase>& info) {
        return std::string(info.param.scene->name[0] == 'o' ? "OnePerson" : "ThreePeople") +
               (info.param.alternativeParameters ? "OtherParameters" : "SampleParameters");
    });

class ChainGolden : public ::testing::TestWithParam<GoldenScene>
{
};

TEST_P(ChainGolden, DetectionsNodesActorsAndEventsOfEveryFrameAreTheStoredOnes)
{
    const GoldenScene& golden = GetParam();
    std::string error;
    ASSERT_TRUE(sampleChain::loadPlugins(error)) << error;
    sampleChain::RenderedScene scene(QString::fromLatin1(golden.scene));
    ASSERT_TRUE(scene.ok()) << scene.error();
    const std::string cfg = sampleChain::writeConfiguration(scene.workFolder(), scene.contextFile());
    std::ostringstream text;
    NodeNumbering numbering;
    {
        Quiet quiet;
        DepthChain chain;
        MonitoringScene room;
        ASSERT_TRUE(sampleChain::setUp(chain, room, cfg));
        // As the replay programs run it: each frame detected while the
        // previous one is tracked.
        int read = 0;
        runWithDetectionAhead(
            chain,
            [&](ChainFrame& frame) {
                if (read == golden.frames)
                    return false;
                SceneRenderer::Frame image;
                std::vector<PersonTruth> truth;
                scene.render(read, image, truth);
                frame.colour.setImage(image.colour);
                frame.depth.setImage(image.depth);
                frame.stamp = scene.stamp(read);
                frame.index = std::size_t(read++);
                return true;
            },
            [&](ChainFrame& frame) {
                chain.track(frame.colour);
                chain.recognise();
                numbering.see(chain.linked);
                text << "frame " << frame.index << "\n";
                golden::printObjects(text, chain.objects);
                golden::printNodes(text, chain.linked, numbering.base());
                golden::printActors(text, chain.actors, numbering.base());
                golden::printEvents(text, chain.takeEvents());
                chain.clearFrame();
                return true;
            });
    }
    golden::expectMatchesFile(std::string("chain-") + golden.name + ".txt", text.str());
}

INSTANTIATE_TEST_SUITE_P(RealDetection, ChainGolden, ::testing::Values(OnePerson, ThreePeople),
                         [](const ::testing::TestParamInfo<GoldenScene>& info) {
                             return std::string(info.param.name[0] == 'o' ? "OnePerson" : "ThreePeople");
                         });

} // namespace
