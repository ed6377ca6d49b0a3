/*
 * Prepares what the frame chain needs to run on a generated scene: rendered frames, a
 * configuration folder and the processes set up from it. Building a RenderedScene runs the
 * generator once for the scene's context file and keeps it for rendering frames later. The path
 * from contextFile() goes into writeConfiguration(), and the folder that returns goes into
 * setUp(), which loads the room and then configures the stages.
 */
#include "sample-chain/SampleChain.h"

#include "monitoring/ProgramStart.h"
#include "ProcessPlugins.h"

#include <QDir>
#include <QRegularExpression>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sampleChain {

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// A relative name is looked up among the sample scenes. When the scene cannot be read there is no
// generator, so check ok() before render(), which uses it unchecked.
RenderedScene::RenderedScene(const QString& scene)
{
    const QString path = QDir::isAbsolutePath(scene) ? scene : QStringLiteral(VYR_SAMPLE_SCENES "/") + scene;
    QString error;
    if (!SceneDescription::fromFile(path, m_description, &error)) {
        m_error = error.toStdString();
        return;
    }
    writeContext();
}

RenderedScene::RenderedScene(const SceneDescription& description) : m_description(description)
{
    writeContext();
}

// Frames, truth, mobiles and labels are switched off for this run; the generator stays in the
// object because render() draws its frames from it.
void RenderedScene::writeContext()
{
    m_generator = std::make_unique<SceneGenerator>(m_description);
    SceneGenerator::Options options;
    options.outDir = m_folder.filePath(QStringLiteral("scene"));
    options.frames = false;
    options.truth = false;
    options.mobiles = false;
    options.labels = false;
    options.lastFrame = 0;
    options.verbose = false;
    QString error;
    if (!m_generator->run(options, &error))
        m_error = error.toStdString();
}

// Needs a scene with at least one camera: a first camera named cam1 gives
// scene/cam1/vyr_context.xml in the work folder.
std::string RenderedScene::contextFile() const
{
    return QDir(m_folder.filePath(QStringLiteral("scene")))
        .filePath(m_description.cameras.at(0).name + "/vyr_context.xml")
        .toStdString();
}

void RenderedScene::render(int frame, SceneRenderer::Frame& image, std::vector<PersonTruth>& truth)
{
    m_generator->renderFrame(frame, 0, image, truth);
}

CSynchronizer RenderedScene::stamp(int frame) const
{
    CSynchronizer s;
    s.setDateTime(m_description.frameTime(frame));
    s.setFrameNumber(unsigned(frame + 1));
    return s;
}

bool loadPlugins(std::string& error)
{
    for (const char* file : {VYR_DETECTION_PLUGIN_FILE, VYR_TRACKER_PLUGIN_FILE, VYR_RECOGNITION_PLUGIN_FILE,
                             VYR_XML_PLUGIN_FILE}) {
        QString why;
        if (!vyrTest::loadPlugin(QString::fromLatin1(file), &why)) {
            error = std::string(file) + ": " + why.toStdString();
            return false;
        }
    }
    return true;
}

std::string writeConfiguration(const QString& folder, const std::string& contextFile,
                               const std::string& configuration)
{
    namespace fs = std::filesystem;
    const std::string cfg = QDir(folder).filePath(QStringLiteral("cfg")).toStdString();
    std::error_code failed;
    // The copy below has no overwrite option and would fail on files of an earlier run, so the old
    // folder goes first.
    fs::remove_all(cfg, failed);
    fs::copy(configuration.empty() ? std::string(VYR_SAMPLE_CONFIGURATION) : configuration, cfg,
             fs::copy_options::recursive, failed);
    if (failed)
        return std::string();
    if (configuration.empty()) {
        const std::string detection = cfg + "/depthSegmentation";
        fs::remove_all(detection);
        fs::copy(VYR_SAMPLE_MODELS, detection, fs::copy_options::recursive, failed);
    }
    const std::string recognition = cfg + "/DescriptionBasedEventRecognition/";
    fs::create_directories(recognition, failed);
    if (!fs::copy_file(contextFile, recognition + "vyr_context.xml", fs::copy_options::overwrite_existing, failed))
        return std::string();
    const std::string parametersFile = recognition + "EventRecognitionParameters.xml";
    if (!fs::exists(parametersFile))
        return cfg;
    QString parameters = QString::fromStdString(readText(parametersFile));
    // The dot does not match a line end, so an element is replaced when it opens and closes on one
    // line; one that is absent is not added.
    parameters.replace(QRegularExpression(QStringLiteral("<OperatorPluginPath>.*</OperatorPluginPath>")),
                       QStringLiteral("<OperatorPluginPath>\"" VYR_SAMPLE_OPERATORS "\"</OperatorPluginPath>"));
    parameters.replace(QRegularExpression(QStringLiteral("<XML3FileName>.*</XML3FileName>")),
                       QStringLiteral("<XML3FileName>\"%1/events.xml\"</XML3FileName>").arg(folder));
    // The temporary stream is closed at the end of the statement, so the file is written out
    // before the folder is returned.
    std::ofstream(parametersFile) << parameters.toStdString();
    return cfg;
}

bool setUp(DepthChain& chain, MonitoringScene& room, const std::string& cfg, Stages stages)
{
    const bool whole = stages == Stages::Whole;
    if (whole)
        chain.createProcesses();
    else {
        chain.createDetection();
        chain.createTracker();
    }
    if (!chain.detection || !chain.tracker || (whole && (!chain.recognition || !chain.xml)))
        return false;
    // The room is loaded before the stages are configured, as the detection is handed its
    // calibration and context.
    if (!room.load(cfg, MonitoringSettings(), nullptr, PlaneFit::None, ContextPathLine::None))
        return false;
    if (whole)
        return setUpChain(chain, cfg, room, 2);
    return chain.setUpDetection(cfg, &room.calibration, &room.context, 2) && chain.setUpTracker(cfg);
}

} // namespace sampleChain
