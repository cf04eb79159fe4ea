#pragma once

#include <QString>

namespace qw {

// The per-user data root: $QUENWICK_HOME, else $XDG_DATA_HOME/quenwick,
// else ~/.local/share/quenwick. Created on first use. No trailing "/".
QString GetSystemFolder();

// The program folder: where the program, the component libraries, wav/ and the
// help file lie together. No trailing "/".
QString GetProgramFolder();

// The folder of the executable or shared library that holds `address`.
QString ModuleFolderOf(const void* address);

// The user's autostart folder: $XDG_CONFIG_HOME/autostart (default ~/.config/autostart).
QString AutostartFolder();

}  // namespace qw
