#pragma once

#include <functional>
#include <optional>
#include <string>

// The user the child runs as when the test runs as root.
inline constexpr unsigned kUnprivilegedId = 65534;
// A second such user, to see what one user may do with another's files.
inline constexpr unsigned kOtherUserId = 65533;

// Runs `work` in a child process on which file permissions have their effect:
// as root the child becomes the user `id` (uid and gid) first. Returns what
// `work` returned, or -1 when the child could not run it or was killed. The
// paths it uses must be reachable for that user.
int RunAsUser(unsigned id, const std::function<int()>& work);

// The same as the user nobody, so that, for instance, a folder without write
// right really refuses new files.
inline int RunUnprivileged(const std::function<int()>& work) { return RunAsUser(kUnprivilegedId, work); }

// Runs `work` as RunAsUser does and gives back the text it returned (a few
// kilobytes at most), or nothing when the child could not run it, was killed,
// or had not finished after `seconds`: a hang fails the test instead of
// stopping it.
std::optional<std::string> TextAsUser(unsigned id, const std::function<std::string()>& work, unsigned seconds = 60);
