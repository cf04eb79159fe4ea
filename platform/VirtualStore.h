#pragma once

// Plain C++ (no Qt), so that the cleanup program finds the folder by the
// same rule as the programs that write into it.

#include "platform/UserHome.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace qw {

// The per-user data root as the environment names it: $QUENWICK_HOME, else
// $XDG_DATA_HOME/quenwick, else <home>/.local/share/quenwick with <home> from
// $HOME or, without it, from the user's passwd entry; a variable that is
// empty counts as unset. Empty when none of them gives a folder. Neither
// cleaned nor created.
inline std::string DataRootFromEnvironment()
{
    const auto variable = [](const char* name) -> std::string {
        const char* value = std::getenv(name);
        return value ? value : "";
    };
    if (std::string root = variable("QUENWICK_HOME"); !root.empty())
        return root;
    std::string dataHome = variable("XDG_DATA_HOME");
    if (dataHome.empty()) {
        std::string home = variable("HOME");
        if (home.empty())
            home = HomeFolderOfUser();
        if (home.empty())
            return {};
        dataHome = home + "/.local/share";
    }
    return dataHome + "/quenwick";
}

// Where a user keeps the files that a program keeps in its own folder when
// the user may not write there (an installed program folder of root's, or one
// holding another user's working files): "VirtualStore" in the data root
// followed by the program folder's absolute path
// ("<data root>/VirtualStore/usr/local/lib/quenwick"), much as Windows' file
// virtualization redirects such writes to a folder of the user's own.
inline std::string VirtualStoreOf(std::string_view dataRoot, std::string_view programFolder)
{
    std::string store(dataRoot);
    store += "/VirtualStore";
    if (!programFolder.starts_with('/'))
        store += '/';
    store += programFolder;
    return store;
}

}  // namespace qw
