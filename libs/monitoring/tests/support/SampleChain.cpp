/*
 * Prepares what a test needs to run the depth chain on a rendered sample scene. A RenderedScene
 * reads a scene description and generates its files, then renders frames on demand and stamps them
 * with the scene's own time. The context file it wrote goes into the copied configuration, and the
 * folder returned by that copy is what setUp loads the room and the processes from.
 */
#include "SampleChain.h"

#include "ProcessPlugins.h"

#include <QDir>
#include <QRegularExpression>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace sampleChain {

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

RenderedScene::RenderedScene(const QString& scene)
{
    const QString path = QDir::isAbsolutePath(scene) ? scene : QStringLiteral(VYR_SAMPLE_SCENES "/") + scene;
    QString error;
    if (!SceneDescription::fromFile(path, m_description, &error)) {
        // Failures are kept in m_error and not thrown. Here m_generator is still null, so render()
        // must not be called after this return.
        m_error = error.toStdString();
        return;
    }
    m_generator = std::make_unique<SceneGenerator>(m_description);
    SceneGenerator::Options options;
    options.outDir = m_folder.filePath(QStringLiteral("scene"));
    // The generator writes no frames here; images and truth come from render() one at a time.
    options.frames = false;
    options.truth = false;
    options.mobiles = false;
    options.labels = false;
    options.lastFrame = 0;
    options.verbose = false;
    if (!m_generator->run(options, &error))
        m_error = error.toStdString();
}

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
    // Frame indices start at 0 but the stamped numbers at 1: frame 0 carries number 1 and the time
    // of index 0.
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

std::string writeConfiguration(const QString& folder, const std::string& contextFile)
{
    namespace fs = std::filesystem;
    const std::string cfg = QDir(folder).filePath(QStringLiteral("cfg")).toStdString();
    // The copy below refuses files that already exist, so a folder left by an earlier call has to
    // go first.
    fs::remove_all(cfg);
    fs::copy(VYR_SAMPLE_CONFIGURATION, cfg, fs::copy_options::recursive);
    const std::string detection = cfg + "/depthSegmentation";
    fs::remove_all(detection);
    fs::copy(VYR_SAMPLE_MODELS, detection, fs::copy_options::recursive);
    const std::string recognition = cfg + "/DescriptionBasedEventRecognition/";
    fs::copy_file(contextFile, recognition + "vyr_context.xml", fs::copy_options::overwrite_existing);
    QString parameters = QString::fromStdString(readText(recognition + "EventRecognitionParameters.xml"));
    // The dot matches no line break, so an element is replaced only when it stands on one line.
    parameters.replace(QRegularExpression(QStringLiteral("<OperatorPluginPath>.*</OperatorPluginPath>")),
                       QStringLiteral("<OperatorPluginPath>\"" VYR_SAMPLE_OPERATORS "\"</OperatorPluginPath>"));
    parameters.replace(QRegularExpression(QStringLiteral("<XML3FileName>.*</XML3FileName>")),
                       QStringLiteral("<XML3FileName>\"%1/events.xml\"</XML3FileName>").arg(folder));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the folder is returned.
    std::ofstream(recognition + "EventRecognitionParameters.xml") << parameters.toStdString();
    return cfg;
}

bool setUp(DepthChain& chain, MonitoringScene& room, const std::string& cfg)
{
    chain.createProcesses();
    if (!chain.detection || !chain.tracker || !chain.recognition || !chain.xml)
        return false;
    if (!room.load(cfg, MonitoringSettings(), nullptr, false, false))
        return false;
    // Detection gets pointers into the room, which is why the room is loaded first; the first step
    // that fails skips the rest.
    return chain.setUpDetection(cfg, &room.calibration, &room.context, 2) && chain.setUpTracker(cfg) &&
           chain.setUpRecognition(cfg);
}

} // namespace sampleChain
