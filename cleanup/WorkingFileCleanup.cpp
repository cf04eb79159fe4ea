#include "cleanup/WorkingFileCleanup.h"

#include "platform/TemporaryName.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <system_error>

namespace qw {

namespace {

namespace fs = std::filesystem;

bool isOurs(const fs::path& path)
{
    std::error_code error;
    // The link itself, not its target: a link that points elsewhere is not a
    // working file.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::is_regular_file(status))
        return false;
    // A file the user has made read-only is kept, as it would be elsewhere.
    return (status.permissions() & fs::perms::owner_write) != fs::perms::none;
}

// "KvtTemp.tmp.Ab12Cd": the name a write of KvtTemp.tmp gives its temporary
// file, its stem cut as the writer cuts it.
bool isTemporaryOf(const std::string& name, std::string_view stem)
{
    constexpr std::size_t kRandomPart = kTemporarySuffix.size() - 1;
    if (name.size() != stem.size() + 1 + kRandomPart || name.compare(0, stem.size(), stem) != 0
        || name[stem.size()] != '.')
        return false;
    return std::all_of(name.end() - kRandomPart, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

std::vector<fs::path> temporariesOf(const fs::path& folder, std::string_view workingFile)
{
    const std::string_view stem = TemporaryStem(workingFile, FileNameMaxOf(folder.c_str()));
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (isTemporaryOf(it->path().filename().string(), stem))
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

std::vector<fs::path> RemoveWorkingFiles(const fs::path& folder)
{
    std::vector<fs::path> removed;
    for (const char* name : kWorkingFileNames) {
        std::vector<fs::path> candidates{folder / name};
        const std::vector<fs::path> temporaries = temporariesOf(folder, name);
        candidates.insert(candidates.end(), temporaries.begin(), temporaries.end());
        for (const fs::path& path : candidates) {
            std::error_code error;
            if (isOurs(path) && fs::remove(path, error))
                removed.push_back(path);
        }
    }
    return removed;
}

}  // namespace qw
