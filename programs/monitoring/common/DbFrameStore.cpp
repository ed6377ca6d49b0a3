/*
 * Writes the actor XML and the event text of a frame to PostgreSQL as two rows of one transaction,
 * so either both are stored or neither. The connection is opened by the first store that needs it
 * and dropped after any failure. It survives a successful store only when keepConnection is set.
 */
#include "DbFrameStore.h"

#include <pqxx/connection>
#include <pqxx/except>
#include <pqxx/transaction>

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

// An empty value leaves its keyword out, so libpq applies its own default. A dbname of a'b is
// written as dbname='a\'b'.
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
    return options;
}

struct DbFrameStore::Impl
{
    Settings settings;
    bool keepConnection;
    std::unique_ptr<pqxx::connection> connection;

    void storeOnce(const std::string& actorXml, const std::string& eventText)
    {
        if (!connection)
            connection.reset(new pqxx::connection(dbConnectionOptions(settings)));
        // Leaving the function by an exception before commit destroys the transaction and rolls
        // both inserts back. It is also gone before the caller's handlers close the connection it
        // refers to.
        pqxx::transaction<pqxx::read_committed, pqxx::read_write> work(*connection);
        work.exec_params(MobileFrameInsert, actorXml);
        work.exec_params(EventInsert, eventText);
        work.commit();
    }
};

DbFrameStore::DbFrameStore(Settings settings, bool keepConnection) : d(new Impl{std::move(settings), keepConnection, {}})
{
}

DbFrameStore::~DbFrameStore() = default;

void DbFrameStore::storeFrame(const std::string& actorXml, const std::string& eventText)
{
    // Must be read before storeOnce, which opens a connection itself. Only a connection that was
    // already open earns a second attempt; a fresh one that breaks is reported at once.
    const bool reused = d->connection != nullptr;
    try {
        d->storeOnce(actorXml, eventText);
    } catch (const pqxx::in_doubt_error&) {
        // The commit may or may not have happened: never written twice.
        close();
        throw;
    } catch (const pqxx::broken_connection&) {
        close();
        if (!reused)
            throw;
        // A connection kept from an earlier frame went away (a server
        // restart); nothing of this frame was committed on it.
        try {
            // close() has emptied the pointer, so this attempt opens a new connection. It is the
            // last one: a second failure goes to the caller.
            d->storeOnce(actorXml, eventText);
        } catch (...) {
            close();
            throw;
        }
    } catch (...) {
        close();
        throw;
    }
    if (!d->keepConnection)
        close();
}

void DbFrameStore::close()
{
    d->connection.reset();
}
