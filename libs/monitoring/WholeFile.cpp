/*
 * Writes a text to a file beside the target and renames it into place.
 */
#include "monitoring/WholeFile.h"

#include "vyrFrameLogFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

std::string writeWholeFile(const std::string& path, const std::string& text, bool& opened)
{
    const std::string part = path + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    opened = fd >= 0;
    if (!opened)
        return std::strerror(errno);
    std::size_t written = 0;
    int error = vyrFrameLogFile::writeAll(fd, text, written);
    // A delayed write error can surface at close; an earlier error is kept as the reason.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // Within one folder, rename replaces the target in one step.
    if (error == 0 && ::rename(part.c_str(), path.c_str()) != 0)
        error = errno;
    if (error == 0)
        return std::string();
    ::unlink(part.c_str());
    return std::strerror(error);
}
