#include "bridge/note_export.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quendle {

namespace {

namespace fs = std::filesystem;

constexpr const char* exportMessage = "Export all notes. The exported file is NOT encrypted.";

SaveResult failure(const std::string& path, int error)
{
    return SaveResult{false, "Could not save \"" + path + "\": " + std::system_category().message(error), false};
}

bool writeAll(int fd, std::string_view text)
{
    while (!text.empty()) {
        const auto written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The rename is on disk only once the folder is.
void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

SavePanel exportPanel(std::string_view name)
{
    while (!name.empty() && name.back() == '/')
        name.remove_suffix(1);
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // Names that stand for folders are no file name to propose.
    if (name == "." || name == "..")
        name = {};
    return SavePanel{std::string(name), exportMessage};
}

SaveResult writeExport(const std::string& path, std::string_view text)
{
    const fs::path target(path);
    const auto folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // A short fixed name, so that a long target name cannot make it too long.
    auto temporary = (folder / ".quendle-export-XXXXXX").string();
    // mkstemp makes the file with mode 0600, whatever the umask.
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return failure(path, errno);
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    int error = 0;
    if (!writeAll(fd, text) || ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // rename replaces a symbolic link at the target itself, and is atomic:
    // readers see the old file or the whole new one.
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return failure(path, error);
    }
    syncFolder(folder);
    return SaveResult{true, path, false};
}

}  // namespace quendle
