#pragma once

// The monitoring programs' people detection and tracking run over a
// generated scene frame by frame (the shared sample chain set up for people
// and tracks only, with the scene's context as a program replaying the scene
// would have it), the frame's people reported for scoring. The plug-ins must
// be loaded (the toolkit's plug-in manager initialised) before start().

#include "people-score/PeopleScore.h"
#include "sample-chain/SampleChain.h"

#include <QString>

#include <vector>

class SceneChain
{
public:
    // `configuration`: the configuration folder whose detection and tracker
    // settings are used; the context is the scene's.
    SceneChain(const SceneDescription& scene, const QString& configuration);

    // False (with `error`) when a process is missing or the scene's context
    // or the configuration cannot be written or read.
    bool start(QString& error);

    // Renders frame `frame`, detects and tracks: the frame's truth, the
    // detection's people and the tracker's people as scoring reports. The
    // chain's own lists stay available until the next step.
    void step(int frame, std::vector<PersonTruth>& truth, std::vector<PeopleScore::Report>& detected,
              std::vector<PeopleScore::Report>& tracked);

    // The chain itself (its objects of the last step, its processes).
    DepthChain& chain() { return m_chain; }

    // Scenes a benchmark scores per situation: VYR_SITUATION_SCENES when
    // set, else `usual`.
    static int sceneCount(int usual);
    // The first scene number a benchmark scores: VYR_SITUATION_FIRST when
    // set, else `usual` (numbers from trainingScenes::kHeldOutFirst on are
    // held out from training).
    static int firstScene(int usual);

    // The configuration folder the benchmarks run the chain with:
    // VYR_CHAIN_CONFIG when set, else `sample`.
    static QString configuration(const char* sample);

    // The whole scene through the chain, scored: its detections and tracks
    // added to `score` as a scene of their own.
    static bool score(const QByteArray& sceneJson, const QString& configuration, PeopleScore& score, QString& error);

private:
    sampleChain::RenderedScene m_scene;
    QString m_configuration;
    MonitoringScene m_room;
    DepthChain m_chain;
};
