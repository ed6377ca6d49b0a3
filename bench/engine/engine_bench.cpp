// One recognition step of the scenario engine per iteration, in a steady
// state (the records of the recent frames present), for a number of actors,
// zones and models. Reports the time per frame and the candidates checked
// per frame, and the processor time per candidate (us_per_candidate, the
// thread's own time, so that other work on the machine does not count),
// which should not grow with the size of the table. The models come in groups of five: two primitive states on a
// person and a zone or a person alone, one on two persons, and two composite
// models built on the first two.

#include "CSAllTypes.h"
#include "CSEngine.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {

using Values = std::vector<CSSharedPtr<CSBasicType>>;

bool number(CSSharedPtr<CSBasicType> const& v, double& x)
{
    if (v && v->m_type == "INT") {
        x = static_cast<CSInt&>(*v).m_value;
        return true;
    }
    if (v && v->m_type == "DOUBLE") {
        x = static_cast<CSDouble&>(*v).m_value;
        return true;
    }
    return false;
}

class Equal : public CSOperatorInterfaceAbstract
{
public:
    Equal() { m_name = "="; }
    CSSharedPtr<CSBasicType> compute(Values v) override
    {
        double a = 0, b = 0;
        return std::make_shared<CSBool>(v.size() == 2 && number(v[0], a) && number(v[1], b) && a == b);
    }
};

class Greater : public CSOperatorInterfaceAbstract
{
public:
    Greater() { m_name = ">"; }
    CSSharedPtr<CSBasicType> compute(Values v) override
    {
        double a = 0, b = 0;
        return std::make_shared<CSBool>(v.size() == 2 && number(v[0], a) && number(v[1], b) && a > b);
    }
};

class Before : public CSOperatorInterfaceAbstract
{
public:
    Before()
    {
        m_name = "before";
        m_temporal = true;
    }
    CSSharedPtr<CSBasicType> compute(Values v) override
    {
        if (v.size() != 2 || !v[0] || !v[1] || v[0]->m_type != "INTERVAL" || v[1]->m_type != "INTERVAL")
            return std::make_shared<CSBool>(false);
        auto const& a = static_cast<CSInterval&>(*v[0]);
        auto const& b = static_cast<CSInterval&>(*v[1]);
        return std::make_shared<CSBool>(a.m_start->duration(b.m_start) > 0);
    }
};

class Duration : public CSOperatorInterfaceAbstract
{
public:
    Duration() { m_name = "duration"; }
    CSSharedPtr<CSBasicType> compute(Values v) override
    {
        if (v.empty() || !v[0] || v[0]->m_type != "INTERVAL")
            return std::make_shared<CSDouble>(0.0);
        return std::make_shared<CSDouble>(static_cast<CSInterval&>(*v[0]).duration());
    }
};

Equal g_equal;
Greater g_greater;
Before g_before;
Duration g_duration;

// Writes the model list, engine file and scenario file for the given number
// of models into a fresh folder; returns the list's path.
std::string writeModels(int models)
{
    namespace fs = std::filesystem;
    fs::path const dir = fs::temp_directory_path() / ("kiv_engine_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream list(dir / "bench.list");
    list << "List {Bench,\n\tincludeScenario(bench.model)\n\tincludeEngine(bench.engine)\n}\n";
    std::ofstream engine(dir / "bench.engine");
    std::ofstream model(dir / "bench.model");
    engine << "Engine {Bench,\n\tUsedModels(";
    model << "Scenarios {Bench,\n";
    for (int i = 0; i < models; ++i) {
        int const g = i / 5;
        std::string const k = std::to_string(g);
        switch (i % 5) {
        case 0:
            model << "PrimitiveState(InZone" << k << ", PhysicalObjects((p : Person) (z : Zone))"
                  << " Constraints((p->Zone = z->Number)))\n";
            engine << "(InZone" << k << ")";
            break;
        case 1:
            model << "PrimitiveState(Seated" << k << ", PhysicalObjects((p : Person))"
                  << " Constraints((p->Posture = 201)))\n";
            engine << "(Seated" << k << ")";
            break;
        case 2:
            model << "PrimitiveState(Together" << k << ", PhysicalObjects((p1 : Person) (p2 : Person))"
                  << " Constraints((p1->Group = p2->Group)))\n";
            engine << "(Together" << k << ")";
            break;
        case 3:
            model << "CompositeEvent(SitsInZone" << k << ", PhysicalObjects((p : Person) (z : Zone))"
                  << " Components((c1 : PrimitiveState InZone" << k << "(p, z)) (c2 : PrimitiveState Seated" << k
                  << "(p))) Constraints((c1->Interval before c2->Interval)))\n";
            engine << "(SitsInZone" << k << ")";
            break;
        default:
            model << "CompositeState(StaysSeated" << k << ", PhysicalObjects((p : Person))"
                  << " Components((c : PrimitiveState Seated" << k << "(p)))"
                  << " Constraints((duration(c->Interval) > 2)))\n";
            engine << "(StaysSeated" << k << ")";
            break;
        }
    }
    engine << ")\n}\n";
    model << "}\n";
    return (dir / "bench.list").string();
}

struct Scene {
    CSEngine engine;
    int actors = 0;
    int zones = 0;
    int frame = 0;

    Scene(int actorCount, int zoneCount, int models) : actors(actorCount), zones(zoneCount)
    {
        engine.m_operators = {{"=", &g_equal}, {">", &g_greater}, {"before", &g_before}, {"duration", &g_duration}};
        engine.readOperatorAgent("");
        for (char const* kind : {"PrimitiveState", "PrimitiveEvent", "CompositeState", "CompositeEvent"})
            engine.setThresholdByEventType(kind, 0.1);
        engine.m_constProlongation = 5;
        engine.setConstTimeSearch(60);
        engine.setHistorySize(10);
        engine.setAllObjectTypes({{"Person", {"Person"}}, {"Zone", {"Zone"}}});

        std::string const list = writeModels(models);
        // The preparation writes its trace to the standard output stream.
        std::fflush(stdout);
        std::streambuf* saved = std::cout.rdbuf(nullptr);
        engine.read(list);
        std::cout.rdbuf(saved);
        std::filesystem::remove_all(std::filesystem::path(list).parent_path());

        for (int z = 0; z < zones; ++z) {
            int const index = engine.getAgent(z, true);
            engine.setAgentType(index, "Type", std::make_shared<CSString>("Zone"), 0);
            engine.setAgentAttribute(index, "Number", std::make_shared<CSInt>(z), 0);
        }
        // Reach a steady state of records.
        for (int i = 0; i < 300; ++i)
            step();
    }

    // One frame at 15 frames per second: each actor walks from zone to zone
    // every 2 s and sits down every other 1.3 s.
    void step()
    {
        ++frame;
        double const t = frame / 15.0;
        double const whole = static_cast<double>(static_cast<long long>(t));
        engine.setCurrentTime(std::make_shared<CSTimeStamp>(frame, 1700000000.0 + whole, (t - whole) * 1000.0),
                              frame);
        for (int a = 0; a < actors; ++a) {
            int const id = 1000 + a;
            int const index = engine.getAgent(id, false);
            engine.setAgentAttribute(index, "ID", std::make_shared<CSInt>(id), frame);
            engine.setAgentFrameID(index, frame);
            engine.setAgentAttribute(index, "Zone", std::make_shared<CSInt>((a + frame / 30) % zones), frame);
            engine.setAgentAttribute(index, "Group", std::make_shared<CSInt>(a % 2), frame);
            engine.setAgentAttribute(index, "Posture", std::make_shared<CSInt>((frame / 20 + a) % 2 ? 201 : 0),
                                     frame);
            engine.setAgentType(index, "Type", std::make_shared<CSString>("Person"), frame);
        }
        engine.infer();
    }
};

double threadMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void BM_RecognitionStep(benchmark::State& state)
{
    Scene scene(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), static_cast<int>(state.range(2)));
    std::int64_t candidates = 0;
    std::int64_t records = 0;
    double microseconds = 0;
    for (auto _ : state) {
        double const start = threadMicroseconds();
        scene.step();
        microseconds += threadMicroseconds() - start;
        candidates += scene.engine.m_candidatesChecked;
        records += static_cast<std::int64_t>(scene.engine.m_recognisedScenarios.size());
    }
    double const frames = static_cast<double>(state.iterations());
    state.counters["candidates_per_frame"] = static_cast<double>(candidates) / frames;
    state.counters["records"] = static_cast<double>(records) / frames;
    if (candidates > 0)
        state.counters["us_per_candidate"] = microseconds / static_cast<double>(candidates);
    state.SetLabel("actors/zones/models");
}

} // namespace

BENCHMARK(BM_RecognitionStep)
    ->ArgNames({"actors", "zones", "models"})
    ->ArgsProduct({{1, 3, 10}, {10, 50}, {20, 100}})
    ->Args({3, 20, 30})
    ->Unit(benchmark::kMillisecond);

VYR_BENCHMARK_MAIN("The scenario engine's recognition step (microseconds per candidate).\n")
