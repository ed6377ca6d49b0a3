#pragma once

// Running the replay programs as processes in tests, beside liveRun's
// helpers: generated scenes of their own, configurations with the settings
// of a test, and what the runs wrote.

#include "LiveRun.h"
#include "PluginFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDomDocument>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>

#include <map>
#include <string>
#include <vector>

#include <signal.h>

namespace monitoringTest
{

// A scene of people walking across the room in front of the camera: one
// person per identifier, `fps` frames a second for `seconds`, from `start`
// ("2014-03-12T10:00:58.100").
inline QString writeScene(const QDir& dir, const QString& start, int fps, double seconds,
                          const std::vector<int>& people)
{
    QString persons;
    for (std::size_t k = 0; k < people.size(); ++k) {
        const double y = 1.6 + 0.9 * double(k);
        persons += QStringLiteral(R"({ "id": %1, "height": 1.75, "enter": 0, "start": [4.6, %2], "heading": 180,
      "actions": [ { "do": "walk", "to": [[1.8, %2]], "speed": 0.9, "step": 0.6 } ] })")
                       .arg(people[k])
                       .arg(y);
        if (k + 1 < people.size())
            persons += QStringLiteral(",\n    ");
    }
    const QString text = QStringLiteral(R"({
  "name": "monitoring-test", "start": "%1", "fps": %2, "duration": %3, "seed": 5,
  "room": { "size": [6.0, 5.0, 2.8] },
  "furniture": [ { "name": "chair", "type": "chair", "centre": [1.0, 3.7], "yaw": -60 } ],
  "zones": [ { "name": "entrance", "points": [[4.0, 0.0], [6.0, 0.0], [6.0, 5.0], [4.0, 5.0]] },
             { "name": "centre", "points": [[0.0, 0.0], [4.0, 0.0], [4.0, 5.0], [0.0, 5.0]] } ],
  "cameras": [ { "name": "cam0", "position": [0.25, 0.25, 2.5], "lookAt": [2.6, 3.2, 0.5] } ],
  "people": [ %4 ]
})")
                             .arg(start)
                             .arg(fps)
                             .arg(seconds)
                             .arg(persons);
    const QString path = dir.filePath(QStringLiteral("scene.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(text.toUtf8());
    return path;
}

// Renders the scene into `out` (camera folder out + "/cam0") with the
// generator's options; true when the generator succeeded.
inline bool renderScene(const QString& scene, const QString& out, const QStringList& options)
{
    QProcess generator;
    generator.start(QStringLiteral(VYR_SCENEGEN), QStringList{scene, QStringLiteral("-o"), out, QStringLiteral("-q")} + options);
    return generator.waitForFinished(240000) && generator.exitStatus() == QProcess::NormalExit &&
           generator.exitCode() == 0;
}

// The sample configuration for a scene's camera folder (liveRun's, with the
// test people detection reading the camera's ground-truth actors) in
// work + "/cfg", with "appParameters.txt" holding the given keys and values
// (written as given: texts with their quotes). The configuration folder.
inline void writeAppParameters(const QString& cfg, const std::vector<std::pair<std::string, std::string>>& parameters)
{
    QString text = QStringLiteral("%YAML:1.0\n");
    for (const auto& p : parameters)
        text += QString::fromStdString(p.first + ": " + p.second + "\n");
    liveRun::writeText(cfg + QStringLiteral("/appParameters.txt"), text);
}

inline QString configuration(const QString& work, const QString& camera,
                             const std::vector<std::pair<std::string, std::string>>& parameters)
{
    const QString cfg = liveRun::makeConfiguration(work, camera);
    writeAppParameters(cfg, parameters);
    return cfg;
}

// The run summary and the mobile-object files of a configuration in a
// folder of their own, the displays off.
inline std::vector<std::pair<std::string, std::string>> quietParameters(const QString& work)
{
    const QString summaries = QDir(work).filePath(QStringLiteral("summaries/"));
    QDir().mkpath(summaries);
    return {{"PathToStoreEventSummary", "\"" + summaries.toStdString() + "\""},
            {"SummaryGenerationTriggerEvent", "\"SitsThenStands\""},
            {"EnableEventSummaryGeneration", "1"},
            {"ShowGUI", "0"}};
}

// The mobile identifiers of each frame of a mobile-object XML file, in the
// file's order, by frame number.
inline std::map<unsigned, std::vector<std::string>> mobilesByFrame(const QString& path)
{
    std::map<unsigned, std::vector<std::string>> frames;
    QDomDocument document;
    if (!document.setContent(liveRun::readText(path)))
        return frames;
    for (QDomElement frame = document.documentElement().firstChildElement(QStringLiteral("MobFrame"));
         !frame.isNull(); frame = frame.nextSiblingElement(QStringLiteral("MobFrame"))) {
        std::vector<std::string>& ids = frames[frame.attribute(QStringLiteral("frameID")).toUInt()];
        for (QDomElement mobile = frame.firstChildElement(QStringLiteral("Mobile")); !mobile.isNull();
             mobile = mobile.nextSiblingElement(QStringLiteral("Mobile")))
            ids.push_back(mobile.attribute(QStringLiteral("mobileID")).toStdString());
    }
    return frames;
}

// The frame lines' numbers, in order.
inline std::vector<unsigned> frameNumbers(const std::string& out)
{
    const std::string mark = std::string(84, '.') + "FRAME:";
    std::vector<unsigned> numbers;
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1))
        numbers.push_back(unsigned(std::stoul(out.substr(at + mark.size()))));
    return numbers;
}

// A run of a program as a process in `folder` (standard input closed, no
// display) that is sent the signals `sent`, one after the other, once its third
// frame line is out.
struct SignalledRun
{
    bool reachedThirdFrame = false;
    bool finished = false;
    bool crashed = false; // ended by a signal itself
    int status = -1;
    std::string out;
    std::string err;
};

inline SignalledRun runSignalled(const QString& program, const QStringList& arguments, const QString& folder,
                                 const std::vector<int>& sent)
{
    SignalledRun run;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        return run;
    const std::string third = std::string(84, '.') + "FRAME:3";
    while (run.out.find(third) == std::string::npos && process.waitForReadyRead(60000))
        run.out += process.readAllStandardOutput().toStdString();
    run.reachedThirdFrame = run.out.find(third) != std::string::npos;
    if (run.reachedThirdFrame)
        for (const int number : sent)
            ::kill(pid_t(process.processId()), number);
    else
        process.kill();
    run.finished = process.waitForFinished(60000);
    run.out += process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    run.crashed = process.exitStatus() == QProcess::CrashExit;
    run.status = process.exitCode();
    return run;
}

// The lines of the text that begin with the prefix, in order.
inline std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from <= text.size()) {
        const std::size_t end = text.find('\n', from);
        const std::string line = text.substr(from, end == std::string::npos ? std::string::npos : end - from);
        if (line.compare(0, prefix.size(), prefix) == 0)
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return lines;
}

} // namespace monitoringTest

namespace monitoringTest
{

// A test suite's scene of people walking across the room at 5 frames a
// second (by default identifiers 7 and 2, 10 frames from 2014-03-12
// 10:00:58.1), rendered once for the suite with the generator's options; each test gets
// a working folder, the chain's plug-ins (the test people detection serving
// the scene's ground truth) and a quiet configuration.
class ReplayProgramTest : public ::testing::Test
{
protected:
    static void renderOnce(const QStringList& options, const QString& start = QStringLiteral("2014-03-12T10:00:58.100"),
                           double seconds = 2.0, const std::vector<int>& people = {7, 2})
    {
        scene = new QTemporaryDir(QDir(QString::fromStdString(::testing::TempDir())).filePath("scene-XXXXXX"));
        const QString json = writeScene(QDir(scene->path()), start, 5, seconds, people);
        rendered = renderScene(json, scene->path(), options);
    }
    static void TearDownTestSuite()
    {
        delete scene;
        scene = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(rendered);
        ASSERT_TRUE(plugins.isValid());
        cfg = configuration(work.path(), camera(), quietParameters(work.path()));
    }

    static QString camera() { return scene->path() + "/cam0"; }
    static QString frames() { return camera() + "/frames/"; }
    QString recognitionFile(const QString& name) const
    {
        return cfg + "/DescriptionBasedEventRecognition/" + name;
    }
    // The configuration with these settings added.
    void addParameters(const std::vector<std::pair<std::string, std::string>>& more)
    {
        auto parameters = quietParameters(work.path());
        parameters.insert(parameters.end(), more.begin(), more.end());
        writeAppParameters(cfg, parameters);
    }
    liveRun::Run run(const char* program, const QStringList& arguments)
    {
        return liveRun::runProgram(QString::fromLocal8Bit(program), arguments, work.path(), QString());
    }

    static QTemporaryDir* scene;
    static bool rendered;
    vyrTest::PluginFolder plugins{liveRun::chainPlugins()
                                  << QStringLiteral(VYR_BUILD_DIR "/plugins/libdepthFlowReaderPlugin.so")};
    QTemporaryDir work{QDir(QString::fromStdString(::testing::TempDir())).filePath("run-XXXXXX")};
    QString cfg;
};

inline QTemporaryDir* ReplayProgramTest::scene = nullptr;
inline bool ReplayProgramTest::rendered = false;

} // namespace monitoringTest
