#include "monitoring/ApplicationParameters.h"
#include "monitoring/DbFrameStore.h"
#include "monitoring/DbStore.h"
#include "monitoring/MonitoringForm.h"

#include "ConsoleOutput.h"
#include "PostgresTestServer.h"
#include "TestReceiver.h"

#include <gtest/gtest.h>

#include <pqxx/connection>
#include <pqxx/transaction>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using vyrTest::ConsoleOutput;

namespace {

const std::string ErrorLine = "\nError at storing Actor/Event Record into the database\n";
const char* const ActorRows = "select raw_mobframe from xml.kemo_mobframe_t order by id";
const char* const EventRows = "select raw_data from parse.halvonet_event_t order by id";

class DbStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string reason = PostgresTestServer::unavailableReason();
        if (!reason.empty())
            GTEST_SKIP() << reason;
        server.reset(new PostgresTestServer);
        resetApplicationParameters(appSettings);
        appSettings.profile.form = MonitoringForm::FormA;
        appSettings.dbHost = server->host();
        appSettings.dbConnectionPort = server->port();
        appSettings.dbName = server->database();
        appSettings.dbUser = server->user();
        appSettings.dbPassword = server->password();
        closeDbStore();
    }
    void TearDown() override
    {
        closeDbStore();
        appSettings.profile.form = MonitoringForm::FormA;
        resetApplicationParameters(appSettings);
        server.reset();
    }

    std::unique_ptr<PostgresTestServer> server;
    MonitoringSettings appSettings;
};

// Every frame gives one row in each table holding exactly the texts, quotes,
// backslashes, line breaks and empty frames included.
TEST_F(DbStore, EveryFrameGivesOneRowPerTable)
{
    const std::vector<std::pair<std::string, std::string>> frames = {
        {"<MobFrame Year=\"2014\" FrameId=\"1\" NbMobiles=\"0\"/>", "<Frame id=\"1\"></Frame>"},
        {"<MobFrame FrameId=\"2\"><Mobile Id=\"3\" Name=\"O'Brien\"/></MobFrame>",
         "<Frame id=\"2\"><Event name=\"it's\"/></Frame>"},
        {"back\\slash '); drop table xml.kemo_mobframe_t; --", "two\nlines\tand \"quotes\""},
        {"", ""},
        {"caf\xc3\xa9", "\xe2\x82\xac"}};
    const auto printed = ConsoleOutput::of([&] {
        for (const auto& frame : frames)
            dbStore(appSettings, frame.first, frame.second);
    });
    EXPECT_EQ(printed.out, "");

    std::vector<std::string> actors, events;
    for (const auto& frame : frames) {
        actors.push_back(frame.first);
        events.push_back(frame.second);
    }
    EXPECT_EQ(server->column(ActorRows), actors);
    EXPECT_EQ(server->column(EventRows), events);
}

struct SettingsCase
{
    const char* what;
    // Changes the settings; may set the password file.
    void (*change)(MonitoringSettings& appSettings, const PostgresTestServer&, const std::string& folder);
    bool stored;
};

void PrintTo(const SettingsCase& c, std::ostream* out)
{
    *out << c.what;
}

class DbStoreSettings : public DbStore, public ::testing::WithParamInterface<SettingsCase>
{
protected:
    void TearDown() override
    {
        ::unsetenv("PGPASSFILE");
        DbStore::TearDown();
    }
};

// The settings reach the server as separate values: blanks and quotes stay
// inside their value, an empty password uses the password file, and no
// password is printed.
TEST_P(DbStoreSettings, ConnectionSettings)
{
    GetParam().change(appSettings, *server, server->folder());
    const std::string password = appSettings.dbPassword;
    appSettings.profile.form = MonitoringForm::FormR; // the form that prints the reason
    const auto printed = ConsoleOutput::of([&] { dbStore(appSettings, "<MobFrame/>", "<Frame/>"); });

    EXPECT_EQ(server->column(ActorRows).size(), GetParam().stored ? 1u : 0u) << printed.out;
    EXPECT_EQ(server->column(EventRows).size(), GetParam().stored ? 1u : 0u);
    if (GetParam().stored) {
        EXPECT_EQ(printed.out, "");
    } else {
        EXPECT_EQ(printed.out.rfind("Error at storing Actor/Event Record into the database: ", 0), 0u)
            << printed.out;
    }
    if (!password.empty()) {
        EXPECT_EQ(printed.out.find(password), std::string::npos) << printed.out;
    }
    EXPECT_EQ(printed.out.find(server->password()), std::string::npos) << printed.out;
}

void writePasswordFile(const PostgresTestServer& server, const std::string& folder)
{
    // host:port:database:user:password, with ":" and "\" escaped.
    std::string escaped;
    for (char c : server.password()) {
        if (c == ':' || c == '\\')
            escaped += '\\';
        escaped += c;
    }
    const std::string path = folder + "/pgpass";
    std::ofstream(path) << "127.0.0.1:" << server.port() << ":*:" << server.user() << ":" << escaped << "\n";
    ::chmod(path.c_str(), 0600);
    ::setenv("PGPASSFILE", path.c_str(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DbStoreSettings,
    ::testing::Values(
        SettingsCase{"PasswordWithBlankQuoteAndBackslash", [](MonitoringSettings&, const PostgresTestServer&, const std::string&) {}, true},
        SettingsCase{"EmptyPasswordUsesThePasswordFile",
                     [](MonitoringSettings& appSettings, const PostgresTestServer& s, const std::string& folder) {
                         writePasswordFile(s, folder);
                         appSettings.dbPassword.clear();
                     },
                     true},
        SettingsCase{"WrongPassword", [](MonitoringSettings& appSettings, const PostgresTestServer&, const std::string&) { appSettings.dbPassword = "wrong 'pw"; },
                     false},
        SettingsCase{"DatabaseNameCannotAddAKeyword",
                     [](MonitoringSettings& appSettings, const PostgresTestServer&, const std::string&) { appSettings.dbName = "nosuch dbname=vyrmon"; }, false},
        SettingsCase{"UserNameCannotAddAKeyword",
                     [](MonitoringSettings& appSettings, const PostgresTestServer& s, const std::string&) {
                         appSettings.dbUser = "nobody user=" + s.user();
                     },
                     false}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.what); });

// A server restart between two frames costs no frame. With the server down
// every frame prints the error line and the run goes on; the frames of the
// outage are not stored, the first frame after the restart is.
TEST_F(DbStore, ServerRestartAndOutage)
{
    ConsoleOutput::of([&] { dbStore(appSettings, "before", "before"); });
    server->stop();
    server->start();
    const auto restarted = ConsoleOutput::of([&] { dbStore(appSettings, "restarted", "restarted"); });
    EXPECT_EQ(restarted.out, "");

    server->stop();
    const auto down = ConsoleOutput::of([&] {
        for (int frame = 0; frame < 3; ++frame)
            dbStore(appSettings, "down", "down");
    });
    EXPECT_EQ(down.out, ErrorLine + ErrorLine + ErrorLine);
    server->start();
    const auto back = ConsoleOutput::of([&] { dbStore(appSettings, "after", "after"); });
    EXPECT_EQ(back.out, "");

    const std::vector<std::string> stored = {"before", "restarted", "after"};
    EXPECT_EQ(server->column(ActorRows), stored);
    EXPECT_EQ(server->column(EventRows), stored);
}

// A server that accepts the connection and never answers costs the frame
// loop one bounded attempt: that frame and the next ones are lost with the
// error line each, and no further attempt is made for a while.
TEST(DbStoreUnanswered, OneBoundedAttemptThenTheFramesGoOn)
{
    TestReceiver silent(8, TestReceiver::Mode::NeverRead);
    MonitoringSettings appSettings;
    resetApplicationParameters(appSettings);
    appSettings.profile.form = MonitoringForm::FormA;
    appSettings.dbHost = "127.0.0.1";
    appSettings.dbConnectionPort = std::stoi(silent.port());
    appSettings.dbName = "vyrmon";
    appSettings.dbUser = "vyr";
    appSettings.dbPassword = "secret";
    closeDbStore();
    const auto printed = ConsoleOutput::of([&] {
        for (int frame = 0; frame < 4; ++frame)
            dbStore(appSettings, "lost", "lost");
    });
    EXPECT_EQ(printed.out, ErrorLine + ErrorLine + ErrorLine + ErrorLine);
    EXPECT_EQ(silent.served(), 1u);
    closeDbStore();
    resetApplicationParameters(appSettings);
}

// A server that stops answering in the middle of a run (its processes
// frozen), and a statement the server cannot carry out in time (a table
// locked by another session): the frame fails once the limit that applies
// has passed (the answer limit, cut from the client's side; the statement
// limit, on the server) and is not stored; the next frame is.
TEST_F(DbStore, StalledFrameFailsWithinItsLimitAndTheNextIsStored)
{
    DbFrameStore::Settings settings{server->database(), server->user(), server->password(), server->host(),
                                    server->port()};
    settings.retryPauseMs = 0;
    std::unique_ptr<pqxx::connection> locker;
    std::unique_ptr<pqxx::work> lock;
    const struct
    {
        const char* what;
        int statementTimeoutMs;
        int answerTimeoutMs;
        std::function<void()> stall;
        std::function<void()> release;
        const char* reason;
    } cases[] = {
        {"frozen server", 2000, 500, [&] { server->pause(); }, [&] { server->resume(); }, "no answer"},
        {"locked table", 300, 60000,
         [&] {
             locker.reset(new pqxx::connection(dbConnectionOptions(settings)));
             lock.reset(new pqxx::work(*locker));
             lock->exec("lock table xml.kemo_mobframe_t in access exclusive mode");
         },
         [&] {
             lock->commit();
             lock.reset();
             locker.reset();
         },
         "statement timeout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server->execute("truncate xml.kemo_mobframe_t, parse.halvonet_event_t");
        settings.statementTimeoutMs = c.statementTimeoutMs;
        settings.answerTimeoutMs = c.answerTimeoutMs;
        DbFrameStore store(settings, true);
        store.storeFrame("first", "first");
        c.stall();
        try {
            store.storeFrame("stalled", "stalled");
            ADD_FAILURE() << "the stalled frame was stored";
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
        c.release();
        store.storeFrame("after", "after");
        EXPECT_EQ(server->column(ActorRows), (std::vector<std::string>{"first", "after"}));
        EXPECT_EQ(server->column(EventRows), (std::vector<std::string>{"first", "after"}));
    }
}

// A failing second insert takes the frame's first row with it, and the next
// frame is stored once the table is back.
TEST_F(DbStore, FrameIsStoredWholeOrNotAtAll)
{
    server->execute("alter table parse.halvonet_event_t rename to gone");
    const auto failed = ConsoleOutput::of([&] { dbStore(appSettings, "lost", "lost"); });
    EXPECT_EQ(failed.out, ErrorLine);
    server->execute("alter table parse.gone rename to halvonet_event_t");
    const auto stored = ConsoleOutput::of([&] { dbStore(appSettings, "kept", "kept"); });
    EXPECT_EQ(stored.out, "");
    EXPECT_EQ(server->column(ActorRows), std::vector<std::string>{"kept"});
    EXPECT_EQ(server->column(EventRows), std::vector<std::string>{"kept"});
}

} // namespace
