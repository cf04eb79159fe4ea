#pragma once

// Plain C++ (no Qt), so that the cleanup program finds the same home folder
// as the programs that write below it.

#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace qw {

// The home folder of the passwd entry of the user who runs us (the effective
// user), whatever the session's environment says; empty when the entry is
// missing or names no absolute path.
inline std::string HomeFolderOfUser()
{
    const long most = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(most > 0 ? static_cast<size_t>(most) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/')
        return {};
    return found->pw_dir;
}

}  // namespace qw
