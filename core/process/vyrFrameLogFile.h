#pragma once

#include <QVariantMap>

#include <cstddef>
#include <cstdint>
#include <string>

// An XML log written frame by frame: a head (declaration, root start tag),
// one block per frame, a tail (root end tag). Each block reaches the file
// whole or not at all: a write that fails part way (a full disk, a file
// system gone read-only) is cut back to the last whole frame, so the file
// always reads up to its last whole frame and only lacks its tail.
//
// The file is emptied, and its head written, by the first block: a run that
// writes no frame leaves an earlier file as it was. With a roll-over set,
// the file is closed with its tail and kept under a dated name
// (stem-YYYYMMDD-NNN.ext beside it, YYYYMMDD the day of its first frame, NNN
// counting that day's files) when a frame of another day comes or the next
// block would take it beyond its size; a new file is then started under the
// path. Only the newest `kept` of those files stay.
//
// Failures give false with the system's reason in error() ("No space left
// on device", "Read-only file system", "Not a directory", ...); the next
// block tries again.
class vyrFrameLogFile
{
public:
    struct RollOver
    {
        bool daily = false;         // a new file with the first frame of another day
        std::uint64_t maxBytes = 0; // a new file before a block would pass it (tail included); 0: no limit
        unsigned kept = 0;          // dated files kept beside the current one
        bool any() const { return daily || maxBytes > 0; }
    };

    // The roll-over that a process's specific parameters set:
    // "logRollOverDaily" (bool), "logMaxBytes" (bytes, 0 for no limit),
    // "logFilesKept" (dated files kept). None without them.
    static RollOver rollOverOf(const QVariantMap& parameters);
    // The same parameters for a roll-over.
    static void setRollOverParameters(QVariantMap& parameters, const RollOver& rollOver);

    vyrFrameLogFile(std::string path, std::string head, std::string tail);
    // Closes the file without its tail: close() writes it.
    ~vyrFrameLogFile();
    vyrFrameLogFile(const vyrFrameLogFile&) = delete;
    vyrFrameLogFile& operator=(const vyrFrameLogFile&) = delete;

    void setRollOver(const RollOver& rollOver) { m_rollOver = rollOver; }
    const RollOver& rollOver() const { return m_rollOver; }

    const std::string& path() const { return m_path; }

    // Whether the file can be written, without changing it or its folder:
    // empty when it can, else the system's reason.
    std::string checkWritable() const;

    // Appends one frame's block; `day` (YYYYMMDD, 0 when unknown) is the
    // frame's day, for the daily roll-over.
    bool append(const std::string& block, int day = 0);
    // Writes the tail once, when the file was started; true when there was
    // nothing to write.
    bool close();

    // A file of this run is open: its head written, its tail not yet.
    bool started() const { return m_fd >= 0; }
    bool closed() const { return m_closed; }
    // The reason of the last failure.
    const std::string& error() const { return m_error; }
    // The last failure was the file's opening, not a write.
    bool openFailed() const { return m_openFailed; }
    // Bytes in the current file.
    std::uint64_t size() const { return m_size; }

    // Writes all of `text` to the file descriptor, going on after
    // interruptions and short writes: 0, or the system's error number (a
    // write that takes nothing counts as a full disk). `written` tells how
    // much reached the file.
    static int writeAll(int fd, const std::string& text, std::size_t& written);

    // The dated name of the file started on `day` with the number `sequence`.
    static std::string datedName(const std::string& path, int day, unsigned sequence);

private:
    bool start(int day);
    bool writeWhole(const std::string& text);
    bool roll();
    void removeOldFiles() const;
    bool fail(int error);

    std::string m_path;
    std::string m_head;
    std::string m_tail;
    RollOver m_rollOver;
    int m_fd = -1;
    int m_day = 0; // the day of the current file's first frame
    std::uint64_t m_size = 0;
    bool m_closed = false;
    bool m_openFailed = false;
    std::string m_error;
};
