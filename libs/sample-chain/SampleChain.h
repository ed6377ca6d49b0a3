#pragma once

// The frame chain of the monitoring programs run in this process on a
// generated scene, for the golden runs and the benchmarks: the scene's frames
// rendered in memory, the sample configuration as the demo makes it (the
// monitoring programs' config-example with the committed detection models,
// the scene's context, the build's operator plug-ins), and the chain's
// process plug-ins loaded from the build.

#include "monitoring/DepthChain.h"
#include "monitoring/MonitoringScene.h"
#include "SceneDescription.h"
#include "SceneGenerator.h"

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace sampleChain {

// A scene, its frames rendered on demand, the scene-context file of its
// first camera written into a work folder.
class RenderedScene
{
public:
    // A scene of testdata/scenes (or a path).
    explicit RenderedScene(const QString& scene);
    explicit RenderedScene(const SceneDescription& description);

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    const SceneDescription& description() const { return m_description; }
    QString workFolder() const { return m_folder.path(); }
    std::string contextFile() const;

    void render(int frame, SceneRenderer::Frame& image, std::vector<PersonTruth>& truth);
    // The frame's stamp: its time in the scene, and the frame number a
    // replay program gives it (frame + 1).
    CSynchronizer stamp(int frame) const;

private:
    void writeContext();

    QTemporaryDir m_folder;
    SceneDescription m_description;
    std::unique_ptr<SceneGenerator> m_generator;
    std::string m_error;
};

// The chain's plug-ins of the build (people detection, tracker, event
// recognition, mobile-object XML), loaded once; false with the reason.
bool loadPlugins(std::string& error);

// The configuration for a scene, written under `folder`/cfg: a copy of
// `configuration`, or when it is empty of the sample configuration with the
// committed detection models; the scene's context where the programs read
// it; the event log (when the recognition is configured) going to
// `folder`/events.xml and the operators taken from the build. Returns the
// configuration folder, or an empty string when it cannot be written.
std::string writeConfiguration(const QString& folder, const std::string& contextFile,
                               const std::string& configuration = std::string());

// The processes the chain is set up with.
enum class Stages {
    Whole,        // people detection, tracker, event recognition, mobile-object XML
    PeopleTracks  // people detection and tracker
};

// Creates the chain's processes and sets them up from the configuration as
// patientMonitorFlow does (the room read first, the detection's ground plane
// fitted from two context elements on). False when a process is missing, the
// context cannot be read or a process refused its configuration.
bool setUp(DepthChain& chain, MonitoringScene& room, const std::string& cfg, Stages stages = Stages::Whole);

} // namespace sampleChain
