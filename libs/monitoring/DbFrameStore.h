#pragma once

#include <memory>
#include <string>

// Writes one frame as two rows: the actors' mobile-object XML into
// xml.kemo_mobframe_t(raw_mobframe) and the event text into
// parse.halvonet_event_t(raw_data), in one read-committed transaction, so a
// frame is stored whole or not at all. The texts travel as statement
// parameters.
//
// The connection is opened on the first frame. With keepConnection it then
// serves the later frames; a kept connection found broken is opened again
// once within the frame, and any failure closes it so that the next frame
// starts afresh. Without keepConnection every frame has a connection of its
// own. Nothing is retried across frames.
//
// A server that does not answer never holds the caller for long: each
// connection attempt has connectTimeoutSeconds, each statement
// statementTimeoutMs on the server, and the frame's whole exchange
// answerTimeoutMs, after which the connection is cut from the client's side.
// After an attempt that failed only after a second or more (a server that
// does not answer), frames fail at once, without an attempt, for
// retryPauseMs.
class DbFrameStore
{
public:
    struct Settings
    {
        std::string dbName;
        std::string user;
        std::string password; // empty: the password file of the client library
        std::string host;
        int port = 5432;
        int connectTimeoutSeconds = 2; // the client library takes 2 at least
        int statementTimeoutMs = 2000;
        int answerTimeoutMs = 3000;
        int retryPauseMs = 5000;
    };

    DbFrameStore(Settings settings, bool keepConnection);
    ~DbFrameStore();

    DbFrameStore(const DbFrameStore&) = delete;
    DbFrameStore& operator=(const DbFrameStore&) = delete;

    // Stores the frame; failures come out as std::exception.
    void storeFrame(const std::string& actorXml, const std::string& eventText);
    // Opens the connection now, when there is none: the server and the
    // login are checked before the first frame. Failures come out as
    // std::exception.
    void open();
    // Closes the kept connection, if any.
    void close();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The settings as libpq keyword/value pairs, each value quoted so that no
// blank, quote or backslash in it can end it or add a keyword. Empty values
// are left out, so the client library's defaults (the password file for the
// password) apply. The connection time limit comes last.
std::string dbConnectionOptions(const DbFrameStore::Settings& settings);
