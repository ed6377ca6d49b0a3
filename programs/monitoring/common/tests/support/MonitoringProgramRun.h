#pragma once

// Running the monitoring programs as processes in tests: generated scenes,
// a configuration folder made from the sample one, and a run with standard
// input that is not a terminal.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <map>
#include <string>
#include <vector>

namespace monitoringTest
{

struct ProgramRun
{
    int status = -1; // -1: crashed or did not finish
    std::string out;
    std::string err;
};

// Runs the program with the arguments in `workDir`, standard input the null
// device, the displays off screen, the plug-ins of `pluginFolder` (the
// program's own folder when empty).
inline ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& workDir,
                             const QString& pluginFolder = QString(), int timeoutMs = 240000)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (pluginFolder.isEmpty())
        environment.remove(QStringLiteral("VYR_PLUGIN_PATH"));
    else
        environment.insert(QStringLiteral("VYR_PLUGIN_PATH"), pluginFolder);
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workDir);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.status = process.exitCode();
    }
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
}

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

// A configuration folder at `cfg`: the sample configuration's files (links
// followed), the scene context given, the operator plug-ins of the build,
// the event log inside the folder, and "appParameters.txt" with the given
// keys and values (values written as given: texts with their quotes).
inline bool makeConfiguration(const QDir& cfg, const QString& contextFile,
                              const std::vector<std::pair<std::string, std::string>>& parameters)
{
    const QDir sample(QStringLiteral(VYR_SOURCE_DIR "/programs/monitoring/config-example"));
    QDirIterator files(sample.path(), QDir::Files, QDirIterator::Subdirectories);
    bool ok = true;
    while (files.hasNext()) {
        const QString source = files.next();
        const QString target = cfg.filePath(sample.relativeFilePath(source));
        ok = ok && QDir().mkpath(QFileInfo(target).path());
        QFile::remove(target);
        ok = ok && QFile::copy(QFileInfo(source).canonicalFilePath(), target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    const QString recognition = cfg.filePath(QStringLiteral("DescriptionBasedEventRecognition"));
    QFile::remove(recognition + "/vyr_context.xml");
    ok = ok && QFile::copy(contextFile, recognition + "/vyr_context.xml");

    QFile engine(recognition + "/EventRecognitionParameters.xml");
    ok = ok && engine.open(QIODevice::ReadOnly);
    QString text = QString::fromUtf8(engine.readAll());
    engine.close();
    text.replace(QStringLiteral("\"plugins/operators\""), QStringLiteral("\"" VYR_BUILD_DIR "/plugins/operators\""));
    text.replace(QStringLiteral("<XML3FileName>\"events.xml\""),
                 QStringLiteral("<XML3FileName>\"") + recognition + QStringLiteral("/events.xml\""));
    ok = ok && engine.open(QIODevice::WriteOnly | QIODevice::Truncate);
    engine.write(text.toUtf8());
    engine.close();

    QFile app(cfg.filePath(QStringLiteral("appParameters.txt")));
    ok = ok && app.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream stream(&app);
    stream << "%YAML:1.0\n";
    for (const auto& p : parameters)
        stream << QString::fromStdString(p.first) << ": " << QString::fromStdString(p.second) << "\n";
    return ok;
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
