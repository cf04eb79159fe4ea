#pragma once

// Plain C++ (no Qt), so that the cleanup program finds the temporary files
// by the same rule that names them.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string_view>
#include <unistd.h>

namespace qw {

// A file written whole goes first into a temporary file beside it, named
// like it with ".qwtmp-" and six random letters or digits:
// "WinEvent.dat.qwtmp-Ab12Cd". The marker keeps it apart from any name a user
// would give a copy of the file ("KvtTemp.tmp.backup"), so that the cleanup
// program removes only what a write of ours left.
inline constexpr std::string_view kTemporaryMarker = ".qwtmp-";
inline constexpr std::string_view kTemporarySuffix = ".qwtmp-XXXXXX";
inline constexpr std::size_t kTemporaryRandomLength = kTemporarySuffix.size() - kTemporaryMarker.size();

// The longest file name `folder` takes, in bytes.
inline long FileNameMaxOf(const char* folder)
{
    const long max = ::pathconf(folder, _PC_NAME_MAX);
    return max > 0 ? max : NAME_MAX;
}

// The part of a temporary name before its suffix: the target's name, cut
// back to a character boundary (UTF-8) where the whole would not fit in
// `nameMax` bytes, so that a target of the longest legal name can be written.
inline std::string_view TemporaryStem(std::string_view name, long nameMax)
{
    const auto suffix = static_cast<long>(kTemporarySuffix.size());
    const std::size_t room = nameMax > suffix ? static_cast<std::size_t>(nameMax - suffix) : 1;
    if (name.size() <= room)
        return name;
    std::size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// Whether `name` is what a temporary file of `target` is called in a folder
// whose names take at most `nameMax` bytes.
inline bool IsTemporaryNameOf(std::string_view name, std::string_view target, long nameMax)
{
    const std::string_view stem = TemporaryStem(target, nameMax);
    if (name.size() != stem.size() + kTemporarySuffix.size() || !name.starts_with(stem)
        || name.substr(stem.size(), kTemporaryMarker.size()) != kTemporaryMarker)
        return false;
    const std::string_view random = name.substr(name.size() - kTemporaryRandomLength);
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

}  // namespace qw
