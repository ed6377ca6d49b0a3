#pragma once

// The monitoring programs' people detection and tracking (DepthChain, with
// the sample configuration's detection and tracker settings and committed
// models) run over a generated scene frame by frame, with the scene's own
// context: its calibration and the ground plane fitted to its floor zone,
// as a program replaying the scene would have them. The plug-ins must be
// loaded (the toolkit's plug-in manager initialised) before start().

#include "monitoring/DepthChain.h"
#include "monitoring/MonitoringScene.h"
#include "PeopleScore.h"
#include "SceneDescription.h"
#include "SceneGenerator.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class SceneChain
{
public:
    // `configuration`: the sample configuration folder; its detection and
    // tracker settings are used, the context is the scene's.
    SceneChain(const SceneDescription& scene, const QString& configuration);

    // False (with `error`) when a process is missing or the scene's context
    // cannot be written or read.
    bool start(QString& error);

    // Renders frame `frame`, detects and tracks: the frame's truth, the
    // detection's people and the tracker's people as scoring reports. The
    // chain's own lists stay available until the next step.
    void step(int frame, std::vector<PersonTruth>& truth, std::vector<PeopleScore::Report>& detected,
              std::vector<PeopleScore::Report>& tracked);

    // Scenes a benchmark scores per situation: VYR_SITUATION_SCENES when
    // set, else `usual`.
    static int sceneCount(int usual);

    // The configuration folder the benchmarks run the chain with:
    // VYR_CHAIN_CONFIG when set, else `sample`.
    static QString configuration(const char* sample);

    // The whole scene through the chain, scored: its detections and tracks
    // added to `score` as a scene of their own.
    static bool score(const QByteArray& sceneJson, const QString& configuration, PeopleScore& score, QString& error);

    const SceneDescription& scene() const { return m_scene; }
    DepthChain& chain() { return m_chain; }
    bool hasGroundPlane() const { return m_hasPlane; }

private:
    SceneDescription m_scene;
    QString m_configuration;
    SceneGenerator m_generator;
    QTemporaryDir m_work;
    MonitoringScene m_room;
    DepthChain m_chain;
    bool m_hasPlane = false;
};
