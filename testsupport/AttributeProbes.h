#pragma once

#include <QString>

// What the file system of a folder keeps, found out with the system's own
// calls on a file of their own in it (removed again), so that a test can tell
// "not kept here" from a fault of the code under test.

// User extended attributes (user.*): tmpfs before Linux 6.6 and ramfs keep none.
bool KeepsUserAttributes(const QString& folder);
// An access ACL with a named entry.
bool KeepsAcls(const QString& folder);
