/*
 * Runs a generated scene through people detection and tracking and turns the results into scoring
 * reports. A run is built from a scene, started once, then stepped frame by frame; the chain set
 * up by the start is the one the steps use, so stepping needs a successful start. The static
 * scoring function drives that whole sequence for a scene given as JSON and feeds truth,
 * detections and tracks to the score. The remaining static functions let environment variables
 * replace a benchmark's usual choices.
 */
#include "people-score/SceneChain.h"

#include "Quietly.h"
#include "vyrDataImage.h"

#include <QDir>

#include <algorithm>
#include <cstdio>

SceneChain::SceneChain(const SceneDescription& scene, const QString& configuration)
    : m_scene(scene), m_configuration(configuration)
{
}

bool SceneChain::start(QString& error)
{
    // The constructor has no way to report a failure, so a scene that could not be prepared shows
    // up here, before anything is written for the chain.
    if (!m_scene.ok()) {
        error = QString::fromStdString(m_scene.error());
        return false;
    }
    const std::string cfg = sampleChain::writeConfiguration(m_scene.workFolder(), m_scene.contextFile(),
                                                            QDir(m_configuration).absolutePath().toStdString());
    if (cfg.empty()) {
        error = QStringLiteral("cannot write the run's configuration from ") + m_configuration;
        return false;
    }
    // Set from inside the lambda by reference; it stays false unless the set-up reports success.
    bool ready = false;
    quietly([&] { ready = sampleChain::setUp(m_chain, m_room, cfg, sampleChain::Stages::PeopleTracks); });
    if (!ready)
        error = QStringLiteral("the people detection or the tracker is missing, or the configuration does not set "
                               "them up with the scene's context");
    return ready;
}

void SceneChain::step(int frame, std::vector<PersonTruth>& truth, std::vector<PeopleScore::Report>& detected,
                      std::vector<PeopleScore::Report>& tracked)
{
    SceneRenderer::Frame image;
    // Callers reuse the same three vectors for every frame, so each is emptied before it is
    // filled; otherwise people of earlier frames would be scored again.
    truth.clear();
    m_scene.render(frame, image, truth);
    vyrDataImage colour, depth;
    colour.setImage(image.colour);
    depth.setImage(image.depth);
    const CSynchronizer stamp = m_scene.stamp(frame);
    m_chain.clearFrame();
    quietly([&] {
        m_chain.detect(stamp, colour, depth);
        m_chain.track(colour);
    });

    detected.clear();
    for (const vyrDataPhysicalObject& o : m_chain.objects) {
        PeopleScore::Report r;
        r.box = o.getBoundingBox2D();
        r.id = unsigned(o.getId());
        const Position2d3d& head = o.getSkeleton().head;
        // A negative image x marks a person without a head point. The head fields below are copied
        // regardless, so readers must check hasHead first.
        r.hasHead = head.pos2d.x >= 0;
        r.head = head.pos3d;
        r.headPixel = cv::Point(int(head.pos2d.x), int(head.pos2d.y));
        r.height = o.getInformation3D().getHeight();
        detected.push_back(r);
    }
    // Track reports get no head point: hasHead, head and headPixel keep the defaults of Report.
    tracked.clear();
    for (const auto& a : m_chain.actors) {
        PeopleScore::Report r;
        r.box = a->getBoundingBox2D();
        r.id = a->getIdent();
        r.height = a->getInformation3D().getHeight();
        tracked.push_back(r);
    }
}

int SceneChain::sceneCount(int usual)
{
    const QByteArray given = qgetenv("VYR_SITUATION_SCENES");
    // Text that is not a number converts to 0 and is raised to 1, so "abc", "0" and "-3" all give
    // one scene, not the usual count.
    return given.isEmpty() ? usual : std::max(1, given.toInt());
}

int SceneChain::firstScene(int usual)
{
    const QByteArray given = qgetenv("VYR_SITUATION_FIRST");
    bool ok = false;
    const int first = given.toInt(&ok);
    // Unlike the scene count, unset or unreadable text falls back to the usual number here, while
    // a negative one such as "-5" becomes 0.
    return ok ? std::max(0, first) : usual;
}

QString SceneChain::configuration(const char* sample)
{
    const QString given = qEnvironmentVariable("VYR_CHAIN_CONFIG");
    // A variable set to nothing counts as unset.
    return given.isEmpty() ? QString::fromLocal8Bit(sample) : given;
}

bool SceneChain::score(const QByteArray& sceneJson, const QString& configuration, PeopleScore& score, QString& error)
{
    SceneDescription scene;
    if (!SceneDescription::fromJson(sceneJson, scene, &error))
        return false;
    SceneChain run(scene, configuration);
    if (!run.start(error))
        return false;
    // Opened only after parsing and start have succeeded, so a scene that fails leaves the score
    // untouched.
    score.beginScene();
    // VYR_SITUATION_TRACE set: every frame's people, detections and tracks on
    // standard error.
    const bool trace = !qEnvironmentVariableIsEmpty("VYR_SITUATION_TRACE");
    std::vector<PersonTruth> truth;
    std::vector<PeopleScore::Report> detected, tracked;
    // Frames go in ascending order through one chain, since tracking links people to those of
    // earlier frames.
    for (int f = 0; f < scene.frameCount(); ++f) {
        run.step(f, truth, detected, tracked);
        score.addDetections(truth, detected);
        score.addTracks(truth, tracked);
        if (!trace)
            continue;
        std::fprintf(stderr, "%s %d:", scene.name.toUtf8().constData(), f);
        for (const PersonTruth& p : truth)
            std::fprintf(stderr, " truth %d %s/%s vis %.2f box %d %d %d %d h %.0f head %.0f %.0f %.0f at %.0f %.0f;",
                         p.id, p.posture.toUtf8().constData(), p.action.toUtf8().constData(), p.visibleFraction,
                         p.boxX, p.boxY, p.boxW, p.boxH, p.height3D, p.headCamera.x, p.headCamera.y,
                         p.headCamera.z, p.headU, p.headV);
        for (const PeopleScore::Report& r : detected)
            std::fprintf(stderr, " det %u box %d %d %d %d h %.0f head %.0f %.0f %.0f at %d %d;", r.id, r.box.x,
                         r.box.y, r.box.width, r.box.height, r.height, r.head.x, r.head.y, r.head.z,
                         r.headPixel.x, r.headPixel.y);
        for (const PeopleScore::Report& r : tracked)
            std::fprintf(stderr, " track %u box %d %d %d %d;", r.id, r.box.x, r.box.y, r.box.width, r.box.height);
        std::fprintf(stderr, "\n");
    }
    return true;
}
