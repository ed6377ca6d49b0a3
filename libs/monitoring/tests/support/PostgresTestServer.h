#pragma once

#include <string>
#include <vector>

// A throwaway PostgreSQL server for tests and benchmarks: a data folder made
// by initdb in a fresh temporary folder, a server on a free port of
// 127.0.0.1 that asks for a password over TCP, a database "vyrmon" holding
// the two monitoring tables. The destructor stops the server and removes
// the folder. Run as root, the server programs run as the user "postgres".
class PostgresTestServer
{
public:
    // Empty when the server programs are installed, else why not.
    static std::string unavailableReason();

    // Sets everything up and starts the server; throws std::runtime_error
    // (with the server's log) when that fails.
    PostgresTestServer();
    ~PostgresTestServer();

    PostgresTestServer(const PostgresTestServer&) = delete;
    PostgresTestServer& operator=(const PostgresTestServer&) = delete;

    std::string host() const { return "127.0.0.1"; }
    int port() const { return m_port; }
    std::string database() const { return "vyrmon"; }
    // The superuser and its password; the password holds a blank, a single
    // quote and a backslash.
    std::string user() const { return "vyr"; }
    std::string password() const { return "pa ss'wo\\rd"; }
    std::string folder() const { return m_folder; }

    void stop();
    void start();
    // Freezes the running server's processes (SIGSTOP): it still accepts
    // connections in the system's queue but answers nothing, until resume().
    void pause();
    void resume();

    // Runs SQL in the monitoring database as the superuser, outside any
    // transaction block (several statements run as one implicit one).
    void execute(const std::string& sql) const;
    // The first column of every row of the query, in order.
    std::vector<std::string> column(const std::string& sql) const;

private:
    void run(const std::vector<std::string>& command, const std::string& logName) const;
    std::string connectionOptions(const std::string& database) const;

    std::string m_folder;
    std::string m_data;
    int m_port = 0;
    bool m_running = false;
    std::vector<int> m_paused; // processes stopped by pause()
};
