#pragma once

#include <cstddef>
#include <map>
#include <string>

// What a run could not save: frames of the event log or the mobile-object
// file, database rows, summary pages, a file's end. Each is named with where
// it goes and the system's reason (no space left, read-only file system, not
// a directory, authentication failed). The first loss of a run of losses of
// one output is printed at once on the standard error stream ("Output
// lost: " and the message); the end of the run prints one line per output
// with the count of its losses, and a run that lost anything ends with a
// failure status.
class LostOutputs
{
public:
    // A frame (or the end, or a page) of `output` not saved; `message`
    // names it, where it goes and why.
    void lost(const std::string& output, const std::string& message);
    // A frame of `output` reached it again: its next loss is printed again.
    void saved(const std::string& output);
    // lost() with `error` when it is not empty, else saved(): the output
    // error of a process after a frame.
    void note(const std::string& output, const std::string& error);

    // The outputs' names.
    static const char* const EventLog;      // "event log"
    static const char* const MobileXml;     // "mobile-object XML file"
    static const char* const Database;      // "database"
    static const char* const SummaryPages;  // "summary pages"

    bool any() const { return !m_outputs.empty(); }
    // "Output lost: " + the last message of each output, with its count,
    // on the standard error stream.
    void printReport() const;
    // 1 when anything was lost, else `status`.
    int exitStatus(int status) const { return any() ? 1 : status; }

    // Whether `path` (a file, or a name in the folder it goes to) can be
    // written, without changing it: true, or false with
    // "The " + output + " " + path + " cannot be written: " + reason on the
    // standard error stream.
    static bool checkWritable(const std::string& output, const std::string& path);
    // The same for a file made in the folder (its name ends in "/").
    static bool checkFolderWritable(const std::string& output, const std::string& folder);

    // Forgets everything (for tests).
    void clear() { m_outputs.clear(); }

private:
    struct Losses
    {
        std::size_t count = 0;
        bool failing = false; // the last frame was lost too
        std::string last;
    };
    std::map<std::string, Losses> m_outputs;
};

// The run's record.
LostOutputs& lostOutputs();
