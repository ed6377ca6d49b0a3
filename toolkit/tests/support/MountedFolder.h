#pragma once

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyrTest
{

// A folder with a file system of its own for the tests of full disks and
// read-only folders: a small tmpfs (tmpfs()), or a read-only view of another
// folder (readOnlyView()). Unmounted and removed by the destructor. Mounting
// needs root and a system that allows it: when it fails, mounted() is false
// and why() says why, so that the test can skip with that message.
class MountedFolder
{
public:
    // A tmpfs of `bytes` (rounded up to whole pages by the kernel) at `path`.
    static MountedFolder tmpfs(const std::string& path, std::size_t bytes)
    {
        MountedFolder folder(path);
        const std::string options = "size=" + std::to_string(bytes);
        if (::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0)
            folder.m_layers = 1;
        else
            folder.m_why = "no tmpfs can be mounted here: " + std::string(std::strerror(errno));
        return folder;
    }

    // `source` seen read-only at `path`.
    static MountedFolder readOnlyView(const std::string& source, const std::string& path)
    {
        MountedFolder folder(path);
        if (::mount(source.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            folder.m_why = "no folder can be bound here: " + std::string(std::strerror(errno));
            return folder;
        }
        folder.m_layers = 1;
        if (::mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            folder.m_why = "a bound folder cannot be made read-only here: " + std::string(std::strerror(errno));
        return folder;
    }

    MountedFolder(MountedFolder&& other) noexcept
        : m_path(std::move(other.m_path)), m_layers(other.m_layers), m_why(std::move(other.m_why))
    {
        other.m_layers = 0;
        other.m_path.clear();
    }
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    ~MountedFolder()
    {
        for (; m_layers > 0; --m_layers)
            ::umount2(m_path.c_str(), MNT_DETACH);
        if (!m_path.empty())
            ::rmdir(m_path.c_str());
    }

    bool mounted() const { return m_layers > 0 && m_why.empty(); }
    const std::string& why() const { return m_why; }
    const std::string& path() const { return m_path; }

    // Fills the file system up to `leftBytes` free (rounded down to whole
    // blocks) with a file named `name`; false when it cannot.
    bool fillLeaving(const std::string& name, std::size_t leftBytes) const
    {
        std::ofstream filler(m_path + "/" + name, std::ios::binary);
        const std::string block(4096, 'x');
        // Whole blocks until the disk is full, then blocks given back.
        while (filler.write(block.data(), std::streamsize(block.size())))
            filler.flush();
        filler.close();
        const std::string file = m_path + "/" + name;
        struct stat status;
        if (::stat(file.c_str(), &status) != 0)
            return false;
        const off_t left = off_t((leftBytes + block.size() - 1) / block.size() * block.size());
        return ::truncate(file.c_str(), status.st_size > left ? status.st_size - left : 0) == 0;
    }

private:
    explicit MountedFolder(std::string path) : m_path(std::move(path)) { ::mkdir(m_path.c_str(), 0755); }

    std::string m_path;
    int m_layers = 0;
    std::string m_why;
};

} // namespace vyrTest
