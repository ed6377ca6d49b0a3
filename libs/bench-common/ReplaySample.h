#pragma once

// The sample of the replay benchmarks, made once for a program: a work
// folder and the camera folder to replay, the one given by the environment
// variable (VYR_REPLAY_SAMPLE unless said otherwise; a folder holding
// "recording/", "mobiles.xml" and "vyr_context.xml", as the demo renders
// it), else the first 300 frames (or up to lastFrame) of a scene rendered
// into the work folder.
// Needs the scene generator (scenegenCore) and Qt Core.

#include "Quietly.h"
#include "SceneDescription.h"
#include "SceneGenerator.h"

#include <QByteArray>
#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

class ReplaySample
{
public:
    QTemporaryDir work;
    QString camera; // empty, with error set, when the scene could not be rendered
    QString error;

    // `scene`: the scene file rendered when no sample is given.
    explicit ReplaySample(const QString& scene, const char* variable = "VYR_REPLAY_SAMPLE", int lastFrame = 299)
    {
        const QByteArray given = qgetenv(variable);
        if (!given.isEmpty()) {
            camera = QString::fromLocal8Bit(given);
            return;
        }
        SceneDescription description;
        if (!SceneDescription::fromFile(scene, description, &error))
            return;
        SceneGenerator generator(description);
        SceneGenerator::Options options;
        options.outDir = work.filePath(QStringLiteral("sample"));
        options.frames = false;
        options.compressed = true;
        options.context = true;
        options.mobiles = true;
        options.truth = false;
        options.labels = false;
        options.lastFrame = lastFrame;
        options.verbose = false;
        bool ok = false;
        quietly([&] { ok = generator.run(options, &error); });
        if (ok)
            camera = QDir(options.outDir).filePath(QStringLiteral("cam0"));
    }

    // The text of EventRecognitionParameters.xml with the operator plug-ins
    // taken from `operators` and the event log written to "events.xml" in
    // the work folder.
    QString withLocalPaths(QString parameters, const QString& operators) const
    {
        parameters.replace(QRegularExpression(QStringLiteral("<OperatorPluginPath>.*</OperatorPluginPath>")),
                           QStringLiteral("<OperatorPluginPath>\"%1\"</OperatorPluginPath>").arg(operators));
        parameters.replace(QRegularExpression(QStringLiteral("<XML3FileName>.*</XML3FileName>")),
                           QStringLiteral("<XML3FileName>\"%1/events.xml\"</XML3FileName>").arg(work.path()));
        return parameters;
    }
};
