#pragma once

// Running a live monitoring program end to end in a test: a small generated
// scene as the camera (its frame folder through the test camera, its
// ground-truth actors through the test people detection), the sample
// configuration with the scene's context, and the program started as a
// process of its own in a working folder of its own.

#include "PluginFolder.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace liveRun {

inline QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text.toUtf8()) >= 0;
}

// The walk-sit-leave scene (or another scene of testdata/scenes/, named by
// `sceneName`) at `fps` frames a second (on a 320 x 240 camera
// when `small`, else its own 640 x 480 one): the person enters by the
// entrance, crosses the centre, sits on the chair, gets up and leaves; cut
// to its first `seconds` when given. Rendered into `folder` (frame folders,
// ground-truth actors, context, with the generator's further `options`); the
// camera folder, or empty (and `error`) on failure.
inline QString renderScene(const QString& folder, QString* error, int fps = 10, bool small = true, double seconds = 0,
                           const QStringList& options = {}, const QString& sceneName = QStringLiteral("walk-sit-leave.json"))
{
    QJsonObject scene = QJsonDocument::fromJson(
                            [&sceneName] {
                                QFile f(QStringLiteral(VYR_TESTDATA_DIR "/scenes/") + sceneName);
                                f.open(QIODevice::ReadOnly);
                                return f.readAll();
                            }())
                            .object();
    scene[QStringLiteral("fps")] = fps;
    if (seconds > 0)
        scene[QStringLiteral("duration")] = seconds;
    QJsonArray cameras = scene[QStringLiteral("cameras")].toArray();
    QJsonObject camera = cameras[0].toObject();
    camera[QStringLiteral("width")] = 320;
    camera[QStringLiteral("height")] = 240;
    camera[QStringLiteral("fx")] = 262.5;
    camera[QStringLiteral("fy")] = 262.5;
    camera[QStringLiteral("cx")] = 160;
    camera[QStringLiteral("cy")] = 120;
    if (small) {
        cameras[0] = camera;
        scene[QStringLiteral("cameras")] = cameras;
    }
    const QString sceneFile = QDir(folder).filePath(QStringLiteral("scene.json"));
    writeText(sceneFile, QString::fromUtf8(QJsonDocument(scene).toJson()));
    QProcess generator;
    generator.start(QStringLiteral(VYR_SCENEGEN),
                    QStringList{sceneFile, QStringLiteral("-o"), QDir(folder).filePath(QStringLiteral("scene")),
                     QStringLiteral("--frames"), QStringLiteral("--mobiles"), QStringLiteral("--context"),
                     QStringLiteral("-q")} +
                        options);
    if (!generator.waitForFinished(300000) || generator.exitCode() != 0) {
        *error = QString::fromUtf8(generator.readAllStandardError());
        return QString();
    }
    return QDir(folder).filePath(QStringLiteral("scene/cam0"));
}

inline void copyFolder(const std::string& from, const std::string& to)
{
    // Links of the sample configuration are followed: the copy holds files.
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}

// The sample configuration for the scene: its context, operators of the
// build, the event log in the working folder, the test detection reading
// the scene's ground-truth actors.
inline QString makeConfiguration(const QString& work, const QString& camera)
{
    const QString cfg = QDir(work).filePath(QStringLiteral("cfg"));
    copyFolder(VYR_MONITORING_CONFIG, cfg.toStdString());
    const QString recognition = cfg + QStringLiteral("/DescriptionBasedEventRecognition/");
    QFile::remove(recognition + QStringLiteral("vyr_context.xml"));
    QFile::copy(QDir(camera).filePath(QStringLiteral("vyr_context.xml")), recognition + QStringLiteral("vyr_context.xml"));
    QString parameters = readText(recognition + QStringLiteral("EventRecognitionParameters.xml"));
    parameters.replace(QRegularExpression(QStringLiteral("<OperatorPluginPath>.*</OperatorPluginPath>")),
                       QStringLiteral("<OperatorPluginPath>\"" VYR_BUILD_DIR "/plugins/operators\"</OperatorPluginPath>"));
    writeText(recognition + QStringLiteral("EventRecognitionParameters.xml"), parameters);
    writeText(cfg + QStringLiteral("/depthSegmentation/paramsNew.txt"),
              QStringLiteral("groundTruthMobiles ") + QDir(camera).filePath(QStringLiteral("mobiles.xml")) +
                  QLatin1Char('\n'));
    return cfg;
}

// The plug-ins of the live chain: the test camera and detection, and the
// tracker, event recognition, XML, feet detection and recording writer of
// the build; `leaveOut` names plug-in files not to load.
inline QStringList chainPlugins(const QStringList& leaveOut = {})
{
    QStringList files = {
        QStringLiteral(VYR_BUILD_DIR "/tests/plugins/libtestFrameFolderAcquisitionPlugin.so"),
        QStringLiteral(VYR_BUILD_DIR "/tests/plugins/libtestGroundTruthDetectionPlugin.so"),
        QStringLiteral(VYR_BUILD_DIR "/plugins/libf2fTrackerPlugin.so"),
        QStringLiteral(VYR_BUILD_DIR "/plugins/libeventRecognitionPlugin.so"),
        QStringLiteral(VYR_BUILD_DIR "/plugins/libxmlReaderWriterPlugin.so"),
        QStringLiteral(VYR_BUILD_DIR "/plugins/libfeetDetectionPlugin.so"),
        QStringLiteral(VYR_BUILD_DIR "/plugins/libdepthFlowWriterPlugin.so"),
    };
    QStringList kept;
    for (const QString& file : files) {
        bool drop = false;
        for (const QString& name : leaveOut)
            drop = drop || file.endsWith(name);
        if (!drop)
            kept << file;
    }
    return kept;
}

struct Run
{
    int status = -1;
    bool finished = false;
    std::string out;
    std::string err;
};

// Runs the program in `work` with the camera folder (may be empty) and the
// plug-in folder of the caller's PluginFolder, standard input closed.
inline Run runProgram(const QString& program, const QStringList& arguments, const QString& work,
                      const QString& cameraFrames)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VYR_TEST_CAMERA_FOLDER"), cameraFrames);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    Run run;
    run.finished = process.waitForFinished(400000);
    if (!run.finished)
        process.kill();
    run.status = process.exitCode();
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

// One activity of the event log: name, involved actor(s) and zones.
struct LoggedActivity
{
    std::string name;
    std::set<int> actors;
    std::set<std::string> zones;
};

// The activities of an event log, by activity identifier.
inline std::map<int, LoggedActivity> activitiesOfTheLog(const QString& path)
{
    std::map<int, LoggedActivity> activities;
    QString text = readText(path);
    // A log whose run ended without its closing lines is read as far as it goes.
    if (!text.contains(QStringLiteral("</Drasmund>")))
        text += QStringLiteral("</Drasmund>");
    QDomDocument document;
    document.setContent(text);
    const QDomNodeList list = document.elementsByTagName(QStringLiteral("Activity"));
    for (int i = 0; i < list.size(); ++i) {
        const QDomElement activity = list.at(i).toElement();
        LoggedActivity& entry = activities[activity.attribute(QStringLiteral("ID")).toInt()];
        entry.name = activity.attribute(QStringLiteral("name")).toStdString();
        const QDomNodeList objects = activity.elementsByTagName(QStringLiteral("ActivityPhysicalObject"));
        for (int j = 0; j < objects.size(); ++j) {
            const QDomElement object = objects.at(j).toElement();
            if (object.attribute(QStringLiteral("type")) == QStringLiteral("STATIC_ZONE"))
                entry.zones.insert(object.attribute(QStringLiteral("name")).toStdString());
            else
                entry.actors.insert(object.attribute(QStringLiteral("ID")).toInt());
        }
    }
    return activities;
}

// The actor counts the live program printed, one per processed frame.
inline std::vector<int> actorCounts(const std::string& out)
{
    std::vector<int> counts;
    const QRegularExpression line(QStringLiteral("Number of Actors:(\\d+)"));
    auto it = line.globalMatch(QString::fromStdString(out));
    while (it.hasNext())
        counts.push_back(it.next().captured(1).toInt());
    return counts;
}

inline int occurrences(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// A run of a recording live program on a short scene of full-size frames
// (the recorder's size) with a person, recording to "missing/record" in a
// working folder where "missing" is not: no frame can be recorded. The
// camera's frame count in `frames`; a run that did not finish on failure.
inline Run runWithoutARecordingFolder(const QString& program, const QString& work, int* frames)
{
    QString error;
    const QString camera = renderScene(work, &error, 5, false, 3);
    if (camera.isEmpty()) {
        Run failed;
        failed.err = error.toStdString();
        return failed;
    }
    const QString cfg = makeConfiguration(work, camera);
    const QString run = QDir(work).filePath(QStringLiteral("failing"));
    QDir().mkpath(run + QStringLiteral("/summaries"));
    vyrTest::PluginFolder plugins(chainPlugins());
    *frames = QDir(camera + QStringLiteral("/frames")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
    return runProgram(program, {cfg, QStringLiteral("missing/record")}, run, camera + QStringLiteral("/frames"));
}

} // namespace liveRun
