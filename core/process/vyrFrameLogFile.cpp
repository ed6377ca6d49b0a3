/*
 * Writes a log as a head, whole blocks and a tail, and can roll the file over by day or size. The
 * first append() opens the file and writes the head. When a limit is reached, the tail is added,
 * the file is renamed to a dated name and a new one is started under the original path. m_size
 * tracks the bytes known to be whole, so a failed write can be cut back to it. After a successful
 * close() of an open file, further appends are refused.
 */
#include "vyrFrameLogFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// tm_year counts from 1900 and tm_mon from 0; the sum gives the decimal digits YYYYMMDD.
int today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

// The folder and the two parts of the file name around the dated part.
struct NameParts
{
    std::filesystem::path folder;
    std::string stem;
    // Includes the leading dot, or is empty when the name has none.
    std::string extension;
};

NameParts nameParts(const std::string& path)
{
    const std::filesystem::path p(path);
    return {p.parent_path(), p.stem().string(), p.extension().string()};
}

// "stem-YYYYMMDD-NNN.ext" of the log's own files only.
bool isDatedName(const NameParts& parts, const std::string& name)
{
    // Dash, eight digits, dash and three digits make 13 characters, so the stem "log" puts the
    // extension at offset 16.
    const std::size_t dated = parts.stem.size() + 1 + 8 + 1 + 3;
    if (name.size() != dated + parts.extension.size() || name.compare(0, parts.stem.size(), parts.stem) != 0 ||
        name.compare(dated, std::string::npos, parts.extension) != 0)
        return false;
    const std::string middle = name.substr(parts.stem.size(), 1 + 8 + 1 + 3);
    for (std::size_t i = 0; i < middle.size(); ++i) {
        // Within the 13 characters the dashes stand at 0 and 9.
        const bool separator = i == 0 || i == 9;
        if (separator ? middle[i] != '-' : (middle[i] < '0' || middle[i] > '9'))
            return false;
    }
    return true;
}

} // namespace

vyrFrameLogFile::RollOver vyrFrameLogFile::rollOverOf(const QVariantMap& parameters)
{
    // A missing key yields an invalid QVariant, which converts to false or 0, so the daily and
    // size limits are then off.
    RollOver rollOver;
    rollOver.daily = parameters.value(QStringLiteral("logRollOverDaily")).toBool();
    rollOver.maxBytes = parameters.value(QStringLiteral("logMaxBytes")).toULongLong();
    rollOver.kept = parameters.value(QStringLiteral("logFilesKept")).toUInt();
    return rollOver;
}

// The keys must match those read by rollOverOf().
void vyrFrameLogFile::setRollOverParameters(QVariantMap& parameters, const RollOver& rollOver)
{
    parameters.insert(QStringLiteral("logRollOverDaily"), rollOver.daily);
    parameters.insert(QStringLiteral("logMaxBytes"), QVariant::fromValue<qulonglong>(rollOver.maxBytes));
    parameters.insert(QStringLiteral("logFilesKept"), rollOver.kept);
}

vyrFrameLogFile::vyrFrameLogFile(std::string path, std::string head, std::string tail)
    : m_path(std::move(path)), m_head(std::move(head)), m_tail(std::move(tail))
{
}

// Closes the descriptor without writing the tail; a complete file needs close() first.
vyrFrameLogFile::~vyrFrameLogFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Returns an empty string when writing is possible, otherwise the system's error text. The log
// itself is neither created nor changed.
std::string vyrFrameLogFile::checkWritable() const
{
    if (m_path.empty())
        return std::strerror(ENOENT);
    struct stat status;
    if (::stat(m_path.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return std::strerror(EISDIR);
        // Opened for writing, neither emptied nor extended.
        const int fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            return std::strerror(errno);
        ::close(fd);
        return std::string();
    }
    // ENOENT can mean a missing file or a missing folder; the probe below tells them apart.
    if (errno != ENOENT)
        return std::strerror(errno);
    // A file made and removed again in its folder: the folder's own answer
    // (missing, not a directory, read-only, no permission).
    const std::string probe = m_path + ".check-" + std::to_string(::getpid());
    // O_EXCL makes the open fail rather than touch a file that already has the probe's name.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return std::string();
}

bool vyrFrameLogFile::fail(int error)
{
    // An error of 0 becomes EIO, so a failure always has a reason.
    m_error = std::strerror(error != 0 ? error : EIO);
    return false;
}

int vyrFrameLogFile::writeAll(int fd, const std::string& text, std::size_t& written)
{
    written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        // Interrupted before any byte was written: try again.
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a full disk, otherwise the loop might never end.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        written += std::size_t(n);
    }
    return 0;
}

// Either the whole text is added or the file is cut back to m_size, which grows only on success.
// O_APPEND makes the next write land at that end.
bool vyrFrameLogFile::writeWhole(const std::string& text)
{
    std::size_t done = 0;
    const int error = writeAll(m_fd, text, done);
    if (error != 0) {
        // Back to the last whole block.
        if (done > 0 && ::ftruncate(m_fd, off_t(m_size)) != 0)
            return fail(errno);
        return fail(error);
    }
    m_size += text.size();
    return true;
}

bool vyrFrameLogFile::start(int day)
{
    // O_TRUNC empties a file already at this path.
    m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_openFailed = true;
        return fail(errno);
    }
    m_size = 0;
    m_day = day;
    m_closed = false;
    if (writeWhole(m_head))
        return true;
    ::close(m_fd);
    // With no descriptor left, the next append() starts over with a new head.
    m_fd = -1;
    return false;
}

bool vyrFrameLogFile::append(const std::string& block, int day)
{
    m_error.clear();
    m_openFailed = false;
    if (m_closed)
        return fail(EBADF);
    if (m_fd >= 0 && m_rollOver.any()) {
        // Day 0 on either side means unknown and does not cause a roll.
        const bool newDay = m_rollOver.daily && day != 0 && m_day != 0 && day != m_day;
        // A file holding only its head is not rolled, so a block larger than the limit still gets
        // written. With a limit of 100, size 80, block 20 and tail 5, 105 exceeds 100 and the file
        // rolls first.
        const bool full = m_rollOver.maxBytes > 0 && m_size > m_head.size() &&
                          m_size + block.size() + m_tail.size() > m_rollOver.maxBytes;
        if ((newDay || full) && !roll())
            return false;
    }
    // Also reached right after a roll, which leaves no open file.
    if (m_fd < 0 && !start(day))
        return false;
    return writeWhole(block);
}

bool vyrFrameLogFile::close()
{
    if (m_fd < 0 || m_closed)
        return true;
    m_error.clear();
    // On failure the file stays open without a tail, so close() can be called again.
    if (!writeWhole(m_tail))
        return false;
    ::close(m_fd);
    m_fd = -1;
    m_closed = true;
    return true;
}

std::string vyrFrameLogFile::datedName(const std::string& path, int day, unsigned sequence)
{
    const NameParts parts = nameParts(path);
    char dated[32];
    // The zero padding gives the fixed width that isDatedName() expects: sequence 7 becomes
    // "-007".
    std::snprintf(dated, sizeof dated, "-%08d-%03u", day, sequence);
    return (parts.folder / (parts.stem + dated + parts.extension)).string();
}

bool vyrFrameLogFile::roll()
{
    if (!writeWhole(m_tail))
        return false;
    // The name carries the day the file was started, not the day it is rolled.
    const int day = m_day != 0 ? m_day : today();
    unsigned sequence = 1;
    std::string name = datedName(m_path, day, sequence);
    struct stat status;
    while (::stat(name.c_str(), &status) == 0 && sequence < 999)
        name = datedName(m_path, day, ++sequence);
    // The descriptor stays open across the rename, so a failure can still be undone: a size of 120
    // with a tail of 5 is cut back to 115.
    if (::rename(m_path.c_str(), name.c_str()) != 0) {
        // The file goes on without its tail.
        const int error = errno;
        m_size -= m_tail.size();
        if (::ftruncate(m_fd, off_t(m_size)) != 0)
            return fail(errno);
        return fail(error);
    }
    ::close(m_fd);
    m_fd = -1;
    removeOldFiles();
    return true;
}

void vyrFrameLogFile::removeOldFiles() const
{
    const NameParts parts = nameParts(m_path);
    std::error_code error;
    std::vector<std::string> dated;
    // A bare file name has an empty parent path, which cannot be listed.
    const std::filesystem::path folder = parts.folder.empty() ? std::filesystem::path(".") : parts.folder;
    // With the error code, a folder that cannot be opened gives no entries instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (isDatedName(parts, name))
            dated.push_back(name);
    }
    if (dated.size() <= m_rollOver.kept)
        return;
    std::sort(dated.begin(), dated.end());
    // Of five names with three kept, indexes 0 and 1 are removed.
    for (std::size_t i = 0; i + m_rollOver.kept < dated.size(); ++i)
        std::filesystem::remove(folder / dated[i], error);
}
