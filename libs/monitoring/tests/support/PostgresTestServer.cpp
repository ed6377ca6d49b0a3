/*
 * Runs a PostgreSQL server for tests in a temporary folder of its own, listening on 127.0.0.1. The
 * constructor makes the cluster, picks a port, starts the server and creates the database and
 * tables; the destructor stops the server and deletes the folder. The server programs are started
 * through run(), which leaves root and logs into the folder. m_running and m_paused tell start(),
 * stop(), pause() and resume() what there is to do, so a repeated call does nothing. Each query
 * opens its own connection.
 */
#include "PostgresTestServer.h"

#include <pqxx/connection>
#include <pqxx/nontransaction>
#include <pqxx/result>
#include <pqxx/transaction>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

const std::string Bin = "/usr/lib/postgresql/15/bin/";

// Binding to port 0 lets the system choose a free port, which getsockname() reads back. The socket
// is closed before returning, so another process can take the port first; the constructor retries
// for that reason.
int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    ::close(fd);
    return ntohs(addr.sin_port);
}

// A file that cannot be opened gives an empty text, so the constructor can collect logs that were
// not written yet.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A libpq value in quotes, backslash-escaped.
std::string quoted(const std::string& value)
{
    std::string q = "'";
    for (char c : value) {
        // For example, the value a'b becomes 'a\'b'.
        if (c == '\\' || c == '\'')
            q += '\\';
        q += c;
    }
    return q + "'";
}

} // namespace

// Empty when the server can be run. As root a "postgres" user is needed too, since the server
// refuses to run as root.
std::string PostgresTestServer::unavailableReason()
{
    for (const char* program : {"initdb", "pg_ctl", "postgres"})
        if (::access((Bin + program).c_str(), X_OK) != 0)
            return "PostgreSQL 15 server programs not installed (" + Bin + program + " missing)";
    if (::geteuid() == 0 && !::getpwnam("postgres"))
        return "running as root and there is no user \"postgres\" to run the server";
    return {};
}

PostgresTestServer::PostgresTestServer()
{
    // mkdtemp() writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/vyr-pg-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("cannot make a temporary folder");
    m_folder = pattern;
    m_data = m_folder + "/data";
    try {
        // mkdtemp() makes a folder only its owner can enter; started by root, the server's user
        // could not use it without the change of owner.
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw || ::chown(m_folder.c_str(), pw->pw_uid, pw->pw_gid) != 0)
                throw std::runtime_error("cannot hand the folder to postgres");
        }
        {
            // The block closes the file, and so writes it out, before initdb reads it.
            std::ofstream pwfile(m_folder + "/pw");
            pwfile << password() << "\n";
        }
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (::chown((m_folder + "/pw").c_str(), pw->pw_uid, pw->pw_gid) != 0)
                throw std::runtime_error("cannot hand the password file to postgres");
        }
        // Connections over TCP need the password, those over the local socket do not. -N skips
        // waiting for the disk, which a throw-away cluster can do without.
        run({Bin + "initdb", "-D", m_data, "-U", user(), "--pwfile=" + m_folder + "/pw", "-A", "scram-sha-256",
             "--auth-local=trust", "-E", "UTF8", "--locale=C", "-N"},
            "initdb.log");
        std::filesystem::remove(m_folder + "/pw");
        // At most three attempts, each with a new port. The settings are appended again each time;
        // the server takes the last value of a repeated setting, so the newest port counts.
        for (int attempt = 0;; ++attempt) {
            m_port = freeLoopbackPort();
            {
                std::ofstream conf(m_data + "/postgresql.conf", std::ios::app);
                conf << "\nport = " << m_port << "\nlisten_addresses = '127.0.0.1'\n"
                     << "unix_socket_directories = '" << m_folder << "'\n";
            }
            try {
                start();
                break;
            } catch (const std::runtime_error&) {
                if (attempt == 2)
                    throw;
            }
        }
        {
            pqxx::connection admin(connectionOptions("postgres"));
            // PostgreSQL refuses "create database" inside a transaction block.
            pqxx::nontransaction work(admin);
            work.exec("create database vyrmon");
        }
        execute("create schema xml; create schema parse;"
                "create table xml.kemo_mobframe_t(id serial primary key, raw_mobframe text);"
                "create table parse.halvonet_event_t(id serial primary key, raw_data text);");
    } catch (const std::exception& e) {
        // The destructor does not run when a constructor throws, so the clean-up is done here. The
        // logs are read first, because they go with the folder.
        const std::string log = readFile(m_folder + "/server.log") + readFile(m_folder + "/initdb.log") +
                                readFile(m_folder + "/pg_ctl.log");
        if (m_running)
            stop();
        std::filesystem::remove_all(m_folder);
        throw std::runtime_error(std::string("test server: ") + e.what() + "\n" + log);
    }
}

PostgresTestServer::~PostgresTestServer()
{
    // stop() throws when pg_ctl fails, and an exception must not leave a destructor.
    try {
        stop();
    } catch (...) {
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

void PostgresTestServer::start()
{
    if (m_running)
        return;
    // -w waits up to 60 seconds for the server to be ready, so a caller can connect once this
    // returns. On failure run() throws and m_running stays false.
    run({Bin + "pg_ctl", "-D", m_data, "-l", m_folder + "/server.log", "-w", "-t", "60", "start"}, "pg_ctl.log");
    m_running = true;
}

namespace {

// The server's main process and the processes it started.
std::vector<int> serverProcesses(const std::string& data)
{
    // The first line of postmaster.pid is the main process's number.
    std::ifstream pidFile(data + "/postmaster.pid");
    int main = 0;
    if (!(pidFile >> main) || main <= 0)
        throw std::runtime_error("no server process in " + data);
    std::vector<int> processes{main};
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "pid (command) state ppid ...": the command may hold blanks.
        const std::string stat = readFile(entry.path().string() + "/stat");
        // The last ")" is searched because the command may itself hold brackets.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        int parent = 0;
        if (rest >> state >> parent && parent == main)
            processes.push_back(std::stoi(name));
    }
    return processes;
}

} // namespace

void PostgresTestServer::pause()
{
    // A second pause must not collect the list again: resume() relies on the one made by the
    // first.
    if (!m_running || !m_paused.empty())
        return;
    m_paused = serverProcesses(m_data); // the main process first: it starts no more
    for (const int pid : m_paused)
        ::kill(pid, SIGSTOP);
}

void PostgresTestServer::resume()
{
    // In reverse order, so the main process continues last, after its children.
    for (auto it = m_paused.rbegin(); it != m_paused.rend(); ++it)
        ::kill(*it, SIGCONT);
    m_paused.clear();
}

void PostgresTestServer::stop()
{
    // Stopped processes could not act on the shutdown request, so they have to continue first.
    resume();
    if (!m_running)
        return;
    run({Bin + "pg_ctl", "-D", m_data, "-m", "fast", "-w", "-t", "60", "stop"}, "pg_ctl.log");
    m_running = false;
}

// Runs a program and waits for it, its output appended to the named log in the folder. Throws
// unless it exits with 0; a program that could not be started exits with 127 and so throws too.
void PostgresTestServer::run(const std::vector<std::string>& command, const std::string& logName) const
{
    std::vector<std::string> argv;
    if (::geteuid() == 0)
        argv = {"runuser", "-u", "postgres", "--"};
    argv.insert(argv.end(), command.begin(), command.end());
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which must not change or go away before execvp().
    for (std::string& a : argv)
        args.push_back(&a[0]);
    args.push_back(nullptr);

    const std::string logPath = m_folder + "/" + logName;
    const pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
        if (log >= 0) {
            ::dup2(log, 1);
            ::dup2(log, 2);
            ::close(log);
        }
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0)
            ::dup2(null, 0);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(command.front() + " failed");
}

std::string PostgresTestServer::connectionOptions(const std::string& database) const
{
    // Naming the host makes libpq use TCP, where the password is checked.
    return "host=127.0.0.1 port=" + std::to_string(m_port) + " dbname=" + quoted(database) +
           " user=" + quoted(user()) + " password=" + quoted(password());
}

void PostgresTestServer::execute(const std::string& sql) const
{
    pqxx::connection connection(connectionOptions(database()));
    // Without a transaction around it, the statement takes effect with no commit.
    pqxx::nontransaction work(connection);
    work.exec(sql);
}

// The first column of the rows, with nulls as "<null>". The transaction is not committed, so
// changes made by the statement are rolled back.
std::vector<std::string> PostgresTestServer::column(const std::string& sql) const
{
    pqxx::connection connection(connectionOptions(database()));
    pqxx::work work(connection);
    const pqxx::result rows = work.exec(sql);
    std::vector<std::string> values;
    for (const auto& row : rows)
        values.push_back(row[0].is_null() ? std::string("<null>") : row[0].c_str());
    return values;
}
