// Golden runs of the frame chain on fixed generated scenes: the tracker on
// fixed detections (the scene's ground truth with seeded noise), so that its
// outputs do not move when the detection changes; and the whole chain with
// the real people detection and its committed models, the sample tracker
// parameters and the sample scenario models: detected objects, nodes,
// actors with their trajectories, and events, frame by frame.
//
// Every case runs in a process of its own (as CTest runs them): the tracker
// keeps a few counters library-wide. Node identifiers are written from 1 for
// the run's first node.

#include "DepthChain.h"
#include "GoldenRun.h"
#include "MonitoringScene.h"
#include "ProcessPlugins.h"
#include "SceneDescription.h"
#include "SceneGenerator.h"
#include "vyrDataImage.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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

// The scene's frames rendered in memory, with the scene-context file of its
// first camera written into a folder.
class RenderedScene
{
public:
    explicit RenderedScene(const GoldenScene& golden)
    {
        QString error;
        if (!SceneDescription::fromFile(QStringLiteral(VYR_TESTDATA_DIR "/scenes/") + golden.scene, m_description,
                                        &error)) {
            m_error = error.toStdString();
            return;
        }
        m_generator = std::make_unique<SceneGenerator>(m_description);
        SceneGenerator::Options options;
        options.outDir = m_folder.filePath(QStringLiteral("scene"));
        options.frames = false;
        options.truth = false;
        options.mobiles = false;
        options.labels = false;
        options.lastFrame = 0;
        options.verbose = false;
        if (!m_generator->run(options, &error))
            m_error = error.toStdString();
    }

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    std::string contextFile() const
    {
        return QDir(m_folder.filePath(QStringLiteral("scene"))).filePath(
                   m_description.cameras.at(0).name + "/vyr_context.xml").toStdString();
    }
    QString workFolder() const { return m_folder.path(); }

    void render(int frame, SceneRenderer::Frame& image, std::vector<PersonTruth>& truth)
    {
        m_generator->renderFrame(frame, 0, image, truth);
    }

    CSynchronizer stamp(int frame) const
    {
        CSynchronizer s;
        s.setDateTime(m_description.frameTime(frame));
        s.setFrameNumber(unsigned(frame + 1)); // as the replay programs count
        return s;
    }

private:
    QTemporaryDir m_folder;
    SceneDescription m_description;
    std::unique_ptr<SceneGenerator> m_generator;
    std::string m_error;
};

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

bool loadChainPlugins(std::string& error)
{
    for (const char* file : {VYR_DETECTION_PLUGIN_FILE, VYR_TRACKER_PLUGIN_FILE, VYR_RECOGNITION_PLUGIN_FILE}) {
        QString why;
        if (!vyrTest::loadPlugin(QString::fromLatin1(file), &why)) {
            error = std::string(file) + ": " + why.toStdString();
            return false;
        }
    }
    return true;
}

// Sample tracker parameters, or the same with another set of switches that
// takes the tracker's other paths (no mask, fewer bins, one pyramid level,
// a short window).
std::string trackerFolder(const RenderedScene& scene, bool alternative)
{
    const std::string sample = VYR_MONITORING_CONFIG "/f2fTracking/";
    if (!alternative)
        return sample;
    std::ifstream in(sample + "paramTracking.txt");
    std::stringstream text;
    text << in.rdbuf();
    QString changed = QString::fromStdString(text.str());
    for (const auto& value : {std::make_pair("useMask:", "0"), std::make_pair("nbHistBins:", "8"),
                              std::make_pair("pyramidLevel:", "1"), std::make_pair("timeWd:", "3"),
                              std::make_pair("f2fThrld:", "0.5")})
        changed.replace(QRegularExpression(QStringLiteral("%1\\s*\\S+").arg(value.first)),
                        QStringLiteral("%1 %2").arg(value.first, value.second));
    const std::string folder = QDir(scene.workFolder()).filePath(QStringLiteral("tracker/")).toStdString();
    std::filesystem::create_directories(folder);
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
    ASSERT_TRUE(loadChainPlugins(error)) << error;
    RenderedScene scene(*c.scene);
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

// The sample configuration with the scene's context, the build's operator
// plug-ins and the event log in the work folder.
std::string recognitionConfiguration(const RenderedScene& scene)
{
    const std::string cfg = QDir(scene.workFolder()).filePath(QStringLiteral("cfg")).toStdString();
    const std::string recognition = cfg + "/DescriptionBasedEventRecognition/";
    std::filesystem::create_directories(recognition);
    std::filesystem::copy(VYR_MONITORING_CONFIG "/DescriptionBasedEventRecognition", recognition,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(scene.contextFile(), recognition + "vyr_context.xml",
                               std::filesystem::copy_options::overwrite_existing);
    std::ifstream in(recognition + "EventRecognitionParameters.xml");
    std::stringstream text;
    text << in.rdbuf();
    QString parameters = QString::fromStdString(text.str());
    parameters.replace(QRegularExpression(QStringLiteral("<OperatorPluginPath>.*</OperatorPluginPath>")),
                       QStringLiteral("<OperatorPluginPath>\"" VYR_OPERATOR_FOLDER "\"</OperatorPluginPath>"));
    parameters.replace(QRegularExpression(QStringLiteral("<XML3FileName>.*</XML3FileName>")),
                       QStringLiteral("<XML3FileName>\"%1/events.xml\"</XML3FileName>").arg(scene.workFolder()));
    std::ofstream(recognition + "EventRecognitionParameters.xml") << parameters.toStdString();
    return cfg;
}

class ChainGolden : public ::testing::TestWithParam<GoldenScene>
{
};

TEST_P(ChainGolden, DetectionsNodesActorsAndEventsOfEveryFrameAreTheStoredOnes)
{
    const GoldenScene& golden = GetParam();
    std::string error;
    ASSERT_TRUE(loadChainPlugins(error)) << error;
    RenderedScene scene(golden);
    ASSERT_TRUE(scene.ok()) << scene.error();
    const std::string cfg = recognitionConfiguration(scene);
    std::ostringstream text;
    NodeNumbering numbering;
    {
        Quiet quiet;
        DepthChain chain;
        chain.createDetection();
        chain.createTracker();
        chain.createRecognition();
        ASSERT_TRUE(chain.detection && chain.tracker && chain.recognition);
        MonitoringScene room;
        ASSERT_TRUE(room.load(cfg, nullptr, false, false));
        chain.detection->setParameterFile("paramsNew.txt", VYR_MODELS_FOLDER "/");
        chain.setUpDetectionCalibration(&room.calibration, &room.context, 2);
        chain.setUpTracker(VYR_MONITORING_CONFIG);
        chain.setUpRecognition(cfg);
        vyrDataImage colour;
        vyrDataImage depth;
        for (int f = 0; f < golden.frames; ++f) {
            SceneRenderer::Frame image;
            std::vector<PersonTruth> truth;
            scene.render(f, image, truth);
            colour.setImage(image.colour);
            depth.setImage(image.depth);
            chain.detect(scene.stamp(f), colour, depth);
            chain.track(colour);
            chain.recognise();
            numbering.see(chain.linked);
            text << "frame " << f << "\n";
            golden::printObjects(text, chain.objects);
            golden::printNodes(text, chain.linked, numbering.base());
            golden::printActors(text, chain.actors, numbering.base());
            golden::printEvents(text, chain.takeEvents());
            chain.clearFrame();
        }
    }
    golden::expectMatchesFile(std::string("chain-") + golden.name + ".txt", text.str());
}

INSTANTIATE_TEST_SUITE_P(RealDetection, ChainGolden, ::testing::Values(OnePerson, ThreePeople),
                         [](const ::testing::TestParamInfo<GoldenScene>& info) {
                             return std::string(info.param.name[0] == 'o' ? "OnePerson" : "ThreePeople");
                         });

} // namespace
