// Golden runs of the monitoring programs: each program run as a process on
// a fixed generated scene (the test people detection serving the scene's
// ground truth, the real tracker, event recognition, XML writer and feet
// detection, the sample configuration), its exit status, standard output
// and standard error, and every file the run wrote or changed, compared
// with testdata/golden/programs/<case>.txt (VYR_UPDATE_GOLDEN=1 rewrites).
//
// What changes from run to run is masked, and only that (see
// testdata/golden/README.md): the run's working folder, the scene's folder
// and the build folder become <work>, <scene> and <build>; wall-clock run
// stamps ("2026-1-31_9-5-7") become <stamp> and wall-clock times
// ("Tue Dec 15 01:10:24 2026") become <time>. The text outputs (".xml",
// ".csv", ".txt", ".html") are written in full, other files (the recording's
// frame files) as their size and digest.

#include "GoldenRecord.h"
#include "MonitoringProgramRun.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace monitoringTest;

namespace {

// The two scenes: walk-sit-leave (the person sits then stands: events and a
// run summary) and the walking test (the walking tables and their measures).
enum class Scene { SitAndLeave, WalkingTest };
// What the program is given after the configuration folder.
enum class Source { Recording, Frames, None };

struct ProgramCase
{
    const char* name;    // golden file testdata/golden/programs/<name>.txt
    const char* program; // the program's file
    Scene scene;
    Source source;
    std::vector<const char*> arguments;                     // after the source
    std::vector<std::pair<std::string, std::string>> extra; // added to appParameters.txt
    bool camera;                                             // the test camera serves the scene's frames
    const char* folder = nullptr;                            // made in the working folder before the run
};

void PrintTo(const ProgramCase& c, std::ostream* out)
{
    *out << c.name;
}

// Every file below `folder` by path relative to it, with its content.
std::map<QString, QByteArray> filesBelow(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files[QDir(folder).relativeFilePath(path)] = file.readAll();
    }
    return files;
}

// The outputs written in full: event and mobile-object XML, walking tables,
// the minute log, run summaries.
bool writtenInFull(const QString& path)
{
    for (const char* suffix : {".xml", ".csv", ".txt", ".html"})
        if (path.endsWith(QLatin1String(suffix)))
            return true;
    return false;
}

// The masking described at the top of this file; the longest folder first,
// so that no folder's mask cuts into another one's path.
std::string masked(std::string text, std::vector<std::pair<std::string, std::string>> folders)
{
    std::sort(folders.begin(), folders.end(),
              [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& folder : folders) {
        for (std::size_t at = text.find(folder.first); at != std::string::npos;
             at = text.find(folder.first, at + folder.second.size()))
            text.replace(at, folder.first.size(), folder.second);
    }
    QString t = QString::fromStdString(text);
    t.replace(QRegularExpression(QStringLiteral(R"(20[2-9]\d-\d{1,2}-\d{1,2}_\d{1,2}-\d{1,2}-\d{1,2})")),
              QStringLiteral("<stamp>"));
    t.replace(QRegularExpression(QStringLiteral(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d \d{4})")),
              QStringLiteral("<time>"));
    return t.toStdString();
}

// Each case runs in a process of its own (as CTest runs them): the case's
// scene is rendered when the case starts, once per process.
class ProgramsGolden : public ::testing::TestWithParam<ProgramCase>
{
protected:
    static void TearDownTestSuite()
    {
        delete scenes;
        scenes = nullptr;
    }
    // The camera folder of the scene, or empty (and the generator's error).
    static QString camera(Scene scene, QString* error)
    {
        if (!scenes)
            scenes = new QTemporaryDir(QDir(QString::fromStdString(::testing::TempDir())).filePath("scenes-XXXXXX"));
        const QString name = scene == Scene::SitAndLeave ? QStringLiteral("sit") : QStringLiteral("walk");
        const QString folder = scenes->filePath(name);
        QDir().mkpath(folder);
        const QStringList options{QStringLiteral("--compressed")};
        if (scene == Scene::SitAndLeave)
            return liveRun::renderScene(folder, error, 3, false, 0, options);
        return liveRun::renderScene(folder, error, 5, false, 0, options, QStringLiteral("walking-test.json"));
    }

    static QTemporaryDir* scenes;
};

QTemporaryDir* ProgramsGolden::scenes = nullptr;

TEST_P(ProgramsGolden, OutputsAsRecorded)
{
    const ProgramCase& c = GetParam();
    QString error;
    const QString camera = ProgramsGolden::camera(c.scene, &error);
    ASSERT_FALSE(camera.isEmpty()) << error.toStdString();

    QTemporaryDir work(QDir(QString::fromStdString(::testing::TempDir())).filePath("golden-XXXXXX"));
    QDir().mkpath(work.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(work.filePath(QStringLiteral("runtime")), QFileDevice::ReadOwner |
                                                                        QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto parameters = quietParameters(work.path());
    for (const auto& p : c.extra) {
        std::string value = p.second;
        const std::string mobiles = "<mobiles>";
        if (const std::size_t at = value.find(mobiles); at != std::string::npos)
            value.replace(at, mobiles.size(), (camera + QStringLiteral("/mobiles.xml")).toStdString());
        parameters.emplace_back(p.first, value);
    }
    const QString cfg = configuration(work.path(), camera, parameters);
    vyrTest::PluginFolder plugins{liveRun::chainPlugins()
                                  << QStringLiteral(VYR_BUILD_DIR "/plugins/libdepthFlowReaderPlugin.so")};
    ASSERT_TRUE(plugins.isValid());

    QStringList arguments{cfg};
    if (c.source == Source::Recording)
        arguments << camera + QStringLiteral("/recording");
    else if (c.source == Source::Frames)
        arguments << camera + QStringLiteral("/frames/");
    for (const char* argument : c.arguments)
        arguments << QString::fromLatin1(argument);

    if (c.folder)
        QDir(work.path()).mkpath(QString::fromLatin1(c.folder));
    const std::map<QString, QByteArray> before = filesBelow(work.path());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("VYR_TEST_CAMERA_FOLDER"),
                       c.camera ? camera + QStringLiteral("/frames") : QString());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(work.path());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromLocal8Bit(c.program), arguments);
    const bool finished = process.waitForFinished(400000);
    if (!finished)
        process.kill();
    ASSERT_TRUE(finished);

    std::string text = "== exit status " + std::to_string(process.exitCode()) + "\n== standard output\n" +
                       process.readAllStandardOutput().toStdString() + "\n== standard error\n" +
                       process.readAllStandardError().toStdString() + "\n";
    for (const auto& file : filesBelow(work.path())) {
        const auto earlier = before.find(file.first);
        if (earlier != before.end() && earlier->second == file.second)
            continue;
        text += "== file " + file.first.toStdString();
        if (writtenInFull(file.first)) {
            text += "\n" + file.second.toStdString() + "\n";
        } else {
            vyrTest::Fnv64 digest;
            digest.add(file.second.constData(), std::size_t(file.second.size()));
            text += ": " + std::to_string(file.second.size()) + " bytes, digest " + digest.hex() + "\n";
        }
    }
    vyrTest::expectGoldenFile(std::string(VYR_TESTDATA_DIR "/golden/programs/") + c.name + ".txt",
                              masked(text, {{work.path().toStdString(), "<work>"},
                                            {scenes->path().toStdString(), "<scene>"},
                                            {VYR_BUILD_DIR, "<build>"}}));
}

const std::vector<std::pair<std::string, std::string>> FromTheSceneXml{{"PathToReadXML1", "\"<mobiles>\""}};

INSTANTIATE_TEST_SUITE_P(
    EveryProgram, ProgramsGolden,
    ::testing::Values(
        ProgramCase{"flow", VYR_PATIENT_MONITOR_FLOW, Scene::SitAndLeave, Source::Recording, {"-debug"}, {}, false},
        ProgramCase{"flow-gait", VYR_PATIENT_MONITOR_FLOW_GAIT, Scene::WalkingTest, Source::Recording, {}, {}, false},
        ProgramCase{"folder", VYR_PATIENT_MONITOR_FOLDER, Scene::SitAndLeave, Source::Frames, {}, {}, false},
        ProgramCase{"folder-gait", VYR_PATIENT_MONITOR_FOLDER_GAIT, Scene::WalkingTest, Source::Frames, {}, {}, false},
        ProgramCase{"xml", VYR_PATIENT_MONITOR_XML, Scene::SitAndLeave, Source::Frames, {}, FromTheSceneXml, false},
        ProgramCase{"xml-or-folder-detection", VYR_PATIENT_MONITOR_XML_OR_FOLDER, Scene::SitAndLeave, Source::Frames,
                    {}, {}, false},
        ProgramCase{"xml-or-folder-xml", VYR_PATIENT_MONITOR_XML_OR_FOLDER, Scene::SitAndLeave, Source::Frames, {},
                    {{"runFromXML1", "1"}, {"PathToReadXML1", "\"<mobiles>\""}}, false},
        ProgramCase{"live", VYR_PATIENT_MONITOR_LIVE, Scene::SitAndLeave, Source::None, {}, {}, true},
        ProgramCase{"recorder", VYR_PATIENT_MONITOR_RECORDER, Scene::SitAndLeave, Source::None, {"rec/record"}, {},
                    true, "rec"},
        ProgramCase{"gait-analysis-test", VYR_GAIT_ANALYSIS_TEST, Scene::SitAndLeave, Source::None, {}, {}, false}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

} // namespace
