#pragma once

#include <QString>

namespace qw {

// The per-user data root: $QUENWICK_HOME, else $XDG_DATA_HOME/quenwick,
// else ~/.local/share/quenwick, the home folder from $HOME or the user's
// passwd entry (VirtualStore.h). Created on first use, private to its user
// (0700). No trailing "/". Programs use it only when DataRootRefusal()
// (DataRootCheck.h) has nothing against it.
QString GetSystemFolder();

// The same path, neither created nor examined; empty when no home folder can
// be found.
QString DataRootPath();

// Creates the folder and every missing folder above it with mode 0700; an
// existing folder keeps its mode. True when the folder exists afterwards.
bool MakePrivateFolder(const QString& path);

// The program folder: where the program, the component libraries, wav/ and the
// help file lie together. No trailing "/".
QString GetProgramFolder();

// The folder private to the user that stands for `programFolder` where the
// user may not create files in it (VirtualStore.h). Not created.
QString VirtualStoreFolder(const QString& programFolder);

// The folder of the executable or shared library that holds `address`.
QString ModuleFolderOf(const void* address);

// The user's autostart folder: $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
QString AutostartFolder();

}  // namespace qw
