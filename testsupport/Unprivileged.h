#pragma once

#include <functional>

// Runs `work` in a child process on which file permissions have their effect:
// as root the child becomes the user nobody (uid and gid 65534) first, so that
// a folder without write right really refuses new files. Returns what `work`
// returned, or -1 when the child could not run it. The paths it uses must be
// reachable for that user.
int RunUnprivileged(const std::function<int()>& work);

// The user the child runs as when the test runs as root.
inline constexpr unsigned kUnprivilegedId = 65534;
