// Microseconds per replayed frame of the mobile-object XML reader process
// (setSynchronizer + applyXMLReader + getActorList), for files of 720, 7,200
// and 72,000 frames with one person each, frames asked for in order as a
// replay asks for them. A frame should cost the same whatever the length of
// the file. The parse of the file and the first frame read are reported
// apart (parse_ms, first_frame_ms).

#include "mobile-object-xml/MobileObjectXml.h"
#include "mroAbstractProcessFactory.h"
#include "mroLogger.h"
#include "mroPluginManager.h"
#include "vyrAbstractProcessXMLReaderWriter.h"
#include "vyrDataActor.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace {

bool loadPlugins()
{
    static const bool loaded = [] {
        if (qEnvironmentVariableIsEmpty("VYR_PLUGIN_PATH"))
            qputenv("VYR_PLUGIN_PATH", VYR_BUILT_PLUGINS);
        mroLogger::instance()->setLevel(100);
        mroPluginManager::instance()->initialize();
        return true;
    }();
    return loaded;
}

// A file of `frames` frames, one walking person each.
void writeFile(const std::string& path, int frames)
{
    std::ofstream out(path, std::ios::binary);
    out << MobileObjectXml::RootStartLine;
    MobileObjectXml::WrittenMobile person;
    person.id = 1;
    person.type = "PERSON";
    person.width = 60;
    person.height = 160;
    person.z1 = 0;
    person.z2 = 1720;
    for (int f = 0; f < frames; ++f) {
        MobileObjectXml::Stamp stamp;
        stamp.year = 2014;
        stamp.month = 3;
        stamp.day = 12;
        stamp.hour = 10;
        stamp.minute = (f / 1800) % 60;
        stamp.second = (f / 30) % 60;
        stamp.millisecond = (f % 30) * 33;
        stamp.frameNumber = static_cast<unsigned int>(f);
        person.x = 100 + f % 400;
        person.y = 120;
        person.px = 1000.0f + static_cast<float>(f % 3000);
        person.py = 2000.0f;
        person.x1 = person.px - 250;
        person.x2 = person.px + 250;
        person.y1 = person.py - 150;
        person.y2 = person.py + 150;
        out << MobileObjectXml::frameText({person}, stamp);
    }
    out << MobileObjectXml::RootEndLine;
}

void BM_XmlReaderFrame(benchmark::State& state)
{
    loadPlugins();
    const int frames = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("mobiles.xml")).toStdString();
    writeFile(path, frames);

    std::unique_ptr<mroAbstractProcess> process(mroAbstractProcessFactory::instance()->create(
        QStringLiteral("SimpleXMLReaderWriterProcessXMLReaderWriter")));
    auto* reader = qobject_cast<vyrAbstractProcessXMLReaderWriter*>(process.get());
    if (!reader) {
        state.SkipWithError("the reader plug-in could not be loaded");
        return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    reader->setInputXML(path);
    const auto t1 = std::chrono::steady_clock::now();
    // The first frame read after the file is given (it may prepare what the
    // later ones use) is reported apart from the frames of the replay.
    {
        CSynchronizer stamp;
        stamp.setFrameNumber(0);
        reader->setSynchronizer(stamp);
        reader->applyXMLReader();
    }
    const auto t2 = std::chrono::steady_clock::now();
    state.counters["parse_ms"] = std::chrono::duration<double, std::milli>(t1 - t0).count();
    state.counters["first_frame_ms"] = std::chrono::duration<double, std::milli>(t2 - t1).count();

    // Frames from the whole file, spread so that the late ones are asked
    // for too, in increasing order as a replay asks for them.
    const int step = frames / 720 > 0 ? frames / 720 : 1;
    int frame = step % frames;
    std::size_t actors = 0;
    for (auto _ : state) {
        CSynchronizer stamp;
        stamp.setFrameNumber(static_cast<unsigned>(frame));
        reader->setSynchronizer(stamp);
        reader->applyXMLReader();
        actors += static_cast<std::size_t>(reader->getActorList().size());
        frame = (frame + step) % frames;
    }
    if (actors != static_cast<std::size_t>(state.iterations()))
        state.SkipWithError("a frame did not give its one person");
    state.counters["frames_in_file"] = frames;
}

} // namespace

BENCHMARK(BM_XmlReaderFrame)->ArgName("frames")->Arg(720)->Arg(7200)->Arg(72000)->Unit(benchmark::kMicrosecond);

VYR_BENCHMARK_MAIN("The mobile-object XML reader per frame, on files of 720 to 72,000 frames.\n")
