#pragma once

#include <filesystem>
#include <vector>

namespace qw {

// The hiding tool's working files, in the order they are removed.
inline constexpr const char* kWorkingFileNames[] = {"KvtTemp.tmp", "KvtPa.tmp"};

// Deletes each working file in `folder` that is a plain file of the running
// user's own (OwnPlainFile.h): another user's file, a link of either kind, a
// non-regular file or a read-only file is left alone, so that in a program
// folder several users may write, each removes only their own. After each
// working file go the temporary files its atomic writes may have left behind
// when a run was killed (named by TemporaryName.h, and still owner-only as
// those writes make them), by the same rule: they may hold an extracted
// secret in the clear. Returns the files deleted. Never throws.
std::vector<std::filesystem::path> RemoveWorkingFiles(const std::filesystem::path& folder);

}  // namespace qw
