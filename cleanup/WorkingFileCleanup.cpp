#include "cleanup/WorkingFileCleanup.h"

#include <system_error>

namespace qw {

namespace {

bool isOurs(const std::filesystem::path& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The link itself, not its target: a link that points elsewhere is not a
    // working file.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::is_regular_file(status))
        return false;
    // A file the user has made read-only is kept, as it would be elsewhere.
    return (status.permissions() & fs::perms::owner_write) != fs::perms::none;
}

}  // namespace

std::vector<std::filesystem::path> RemoveWorkingFiles(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> removed;
    for (const char* name : kWorkingFileNames) {
        const std::filesystem::path path = folder / name;
        std::error_code error;
        if (isOurs(path) && std::filesystem::remove(path, error))
            removed.push_back(path);
    }
    return removed;
}

}  // namespace qw
