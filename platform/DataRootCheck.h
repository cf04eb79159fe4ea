#pragma once

#include <QString>

namespace qw {

// Why the data root (GetSystemFolder) must not be used, as a message for the
// user in Chinese that names the folder; empty when it may be used. A data
// root holds the user's events, contacts and registrations, so only one that
// nobody else can change is used:
//   - the data root is a folder of the user's own (the effective user) that
//     nobody else may write: no group or other write bit (with an access
//     control list the group bits are its mask, so they bound every named
//     user and group too);
//   - every folder above it belongs to the user or to root, and nobody else
//     may write it unless it has the sticky bit (as /tmp has), which keeps
//     others from moving or removing what is not theirs;
//   - every symbolic link on the way belongs to the user or to root.
// So nobody else can put a link into the data root, nor another folder in its
// place. A missing data root is created (0700) once the folders above it
// pass. A data root that cannot be examined (below a folder its user may not
// enter, or below a file) is not refused here: nothing can be written there,
// and the start tells what it cannot open.
QString DataRootRefusal();

}  // namespace qw
