#include "monitoring/DbFrameStore.h"

#include "monitoring/SocketDeadline.h"

#include <pqxx/connection>
#include <pqxx/except>
#include <pqxx/transaction>

#include <chrono>
#include <stdexcept>

namespace {

const char* const MobileFrameInsert = "insert into xml.kemo_mobframe_t(raw_mobframe) values($1)";
const char* const EventInsert = "insert into parse.halvonet_event_t(raw_data) values($1)";

// A libpq connection value between single quotes, with every backslash and
// single quote escaped by a backslash.
std::string quotedValue(const std::string& value)
{
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\\' || c == '\'')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "'";
}

void appendOption(std::string& options, const char* keyword, const std::string& value)
{
    if (value.empty())
        return;
    if (!options.empty())
        options += ' ';
    options += keyword;
    options += '=';
    options += quotedValue(value);
}

} // namespace

std::string dbConnectionOptions(const DbFrameStore::Settings& settings)
{
    std::string options;
    appendOption(options, "dbname", settings.dbName);
    appendOption(options, "user", settings.user);
    appendOption(options, "password", settings.password);
    appendOption(options, "host", settings.host);
    appendOption(options, "port", std::to_string(settings.port));
    appendOption(options, "connect_timeout", std::to_string(settings.connectTimeoutSeconds));
    return options;
}

namespace {

using Clock = std::chrono::steady_clock;

// A failure that came this late means a server that does not answer.
constexpr std::chrono::seconds SlowFailure{1};

} // namespace

struct DbFrameStore::Impl
{
    Settings settings;
    bool keepConnection;
    std::unique_ptr<pqxx::connection> connection;
    SocketDeadline deadline;
    Clock::time_point pausedUntil;
    // The connection's session settings are still to be made.
    bool opened = false;

    void connect()
    {
        connection.reset(new pqxx::connection(dbConnectionOptions(settings)));
        opened = true;
    }

    void storeOnce(const std::string& actorXml, const std::string& eventText)
    {
        if (!connection)
            connect();
        deadline.arm(connection->sock(), std::chrono::milliseconds(settings.answerTimeoutMs));
        try {
            // A session setting rather than a connection option, which
            // connection poolers may refuse.
            if (opened)
                connection->set_variable("statement_timeout", std::to_string(settings.statementTimeoutMs));
            opened = false;
            pqxx::transaction<pqxx::read_committed, pqxx::read_write> work(*connection);
            work.exec_params(MobileFrameInsert, actorXml);
            work.exec_params(EventInsert, eventText);
            work.commit();
        } catch (...) {
            if (deadline.disarm())
                throw std::runtime_error("no answer from the database server within " +
                                         std::to_string(settings.answerTimeoutMs) + " ms");
            throw;
        }
        // Cut just after the commit: the frame is stored, the connection not
        // usable any more.
        if (deadline.disarm())
            connection.reset();
    }

    void store(const std::string& actorXml, const std::string& eventText);
};

void DbFrameStore::Impl::store(const std::string& actorXml, const std::string& eventText)
{
    const bool reused = connection != nullptr;
    try {
        storeOnce(actorXml, eventText);
    } catch (const pqxx::in_doubt_error&) {
        // The commit may or may not have happened: never written twice.
        connection.reset();
        throw;
    } catch (const pqxx::broken_connection&) {
        connection.reset();
        if (!reused)
            throw;
        // A connection kept from an earlier frame went away (a server
        // restart); nothing of this frame was committed on it.
        try {
            storeOnce(actorXml, eventText);
        } catch (...) {
            connection.reset();
            throw;
        }
    } catch (...) {
        connection.reset();
        throw;
    }
}

DbFrameStore::DbFrameStore(Settings settings, bool keepConnection) : d(new Impl{std::move(settings), keepConnection, {}, {}, {}})
{
}

DbFrameStore::~DbFrameStore() = default;

void DbFrameStore::storeFrame(const std::string& actorXml, const std::string& eventText)
{
    const Clock::time_point start = Clock::now();
    if (start < d->pausedUntil)
        throw std::runtime_error("the database server did not answer; the next attempt comes after a pause of " +
                                 std::to_string(d->settings.retryPauseMs) + " ms");
    try {
        d->store(actorXml, eventText);
    } catch (...) {
        const Clock::time_point end = Clock::now();
        if (end - start >= SlowFailure)
            d->pausedUntil = end + std::chrono::milliseconds(d->settings.retryPauseMs);
        throw;
    }
    if (!d->keepConnection)
        close();
}

void DbFrameStore::open()
{
    if (!d->connection)
        d->connect();
}

void DbFrameStore::close()
{
    d->connection.reset();
}
