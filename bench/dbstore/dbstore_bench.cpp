// Rows per second and time per frame of the frame storage: the mobile-object
// XML of 3 actors and the event block of 5 events, written as one row each
// in one transaction, into a PostgreSQL server on 127.0.0.1 that the
// benchmark starts for itself (password authentication over TCP, as a
// monitoring site would have it). keepConnection 1 keeps one connection for
// the run, 0 opens one per frame; durableCommit 1 is the server's default (a
// commit waits for its log to reach the disk), 0 sets the server's
// synchronous_commit off, to show how much of a frame is the disk flush.

#include "monitoring/DbFrameStore.h"
#include "PostgresTestServer.h"
#include "BenchmarkHelp.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

std::string actorXml(int frame)
{
    std::ostringstream xml;
    xml << "<MobFrame Year=\"2014\" Month=\"9\" Day=\"24\" Hour=\"15\" Minute=\"44\" Second=\"5\" Millisecond=\"75\" "
           "FrameId=\""
        << frame << "\" NbMobiles=\"3\">\n";
    for (int actor = 1; actor <= 3; ++actor)
        xml << "  <Mobile Id=\"" << actor << "\" Type=\"PERSON\" Likelihood=\"0.93\" Rx=\"412\" Ry=\"188\" "
            << "Rw=\"96\" Rh=\"240\" X=\"1.532\" Y=\"2.874\" Z=\"0.000\" Width=\"0.55\" Depth=\"0.35\" "
            << "Height=\"1.71\" Speed=\"0.84\" Posture=\"104\" HeadX=\"1.530\" HeadY=\"2.870\" "
            << "HeadZ=\"1.612\" Zone=\"kitchen\"/>\n";
    xml << "</MobFrame>\n";
    return xml.str();
}

std::string eventText(int frame)
{
    std::ostringstream text;
    text << "<Frame Id=\"" << frame << "\">\n";
    for (int event = 1; event <= 5; ++event)
        text << "  <Event Id=\"" << event << "\" Name=\"Person_In_Zone_Kitchen_" << event << "\" Actor=\"1\" "
             << "Begin=\"2014-9-24T15:44:5.75\" End=\"2014-9-24T15:44:15.264\" Alarm=\"NOTURGENT\" "
             << "Likelihood=\"1\"/>\n";
    text << "</Frame>\n";
    return text.str();
}

PostgresTestServer* server(benchmark::State& state)
{
    static std::unique_ptr<PostgresTestServer> instance;
    static std::string failure;
    if (!instance && failure.empty()) {
        failure = PostgresTestServer::unavailableReason();
        if (failure.empty()) {
            try {
                instance.reset(new PostgresTestServer);
            } catch (const std::exception& e) {
                failure = e.what();
            }
        }
    }
    if (!instance)
        state.SkipWithError(failure.c_str());
    return instance.get();
}

void BM_StoreFrame(benchmark::State& state)
{
    PostgresTestServer* db = server(state);
    if (!db)
        return;
    db->execute(std::string("alter system set synchronous_commit = ") + (state.range(1) ? "on" : "off"));
    db->execute("select pg_reload_conf()");
    DbFrameStore store({db->database(), db->user(), db->password(), db->host(), db->port()}, state.range(0) != 0);
    const std::string xml = actorXml(1);
    const std::string events = eventText(1);
    for (auto _ : state)
        store.storeFrame(xml, events);
    state.counters["rows/s"] = benchmark::Counter(2.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::string(state.range(0) ? "one connection for the run" : "one connection per frame") +
                   (state.range(1) ? ", durable commit" : ", commit without waiting for the disk"));
}

BENCHMARK(BM_StoreFrame)
    ->ArgNames({"keepConnection", "durableCommit"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

VYR_BENCHMARK_MAIN("One frame's database rows: one connection for the run against one per frame, on a\nPostgreSQL server the benchmark starts itself.\n")
