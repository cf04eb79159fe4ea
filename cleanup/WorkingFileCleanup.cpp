/*
 * Deletes, from one folder, each working file named in kWorkingFileNames and the temporary files
 * left beside it. For each name, RemoveWorkingFiles takes the file itself first and then the
 * matches from temporariesOf, sorted by path. It deletes a candidate only when OwnFileStateOf
 * reports it as OwnPlainFile.
 */
#include "cleanup/WorkingFileCleanup.h"

#include "platform/OwnPlainFile.h"
#include "platform/TemporaryName.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <system_error>

namespace qw {

namespace {

namespace fs = std::filesystem;

// A temporary file of ours is made owner-only and keeps that until it is
// renamed into place.
bool isOwnerOnly(const fs::path& path)
{
    std::error_code error;
    // symlink_status reads the entry itself, so a link is judged by its own mode, not its
    // target's.
    const fs::perms permissions = fs::symlink_status(path, error).permissions();
    return !error && (permissions & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none;
}

std::vector<fs::path> temporariesOf(const fs::path& folder, std::string_view workingFile)
{
    const long nameMax = FileNameMaxOf(folder.c_str());
    std::vector<fs::path> found;
    std::error_code error;
    // An error opening or advancing the folder ends the scan, keeping what was found so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (IsTemporaryNameOf(it->path().filename().string(), workingFile, nameMax) && isOwnerOnly(it->path()))
            found.push_back(it->path());
    }
    // Sorting fixes the reported order, e.g. KvtTemp.tmp.qwtmp-aaaaaa before
    // KvtTemp.tmp.qwtmp-bbbbbb.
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
            // A failed remove leaves the path out of the result without stopping the loop.
            if (OwnFileStateOf(path.c_str()) == OwnFileState::OwnPlainFile && fs::remove(path, error))
                removed.push_back(path);
        }
    }
    return removed;
}

}  // namespace qw
