#pragma once

// Plain C++ (no Qt), so that the cleanup program finds the temporary files
// by the same rule that names them.

#include <climits>
#include <string_view>
#include <unistd.h>

namespace qw {

// A file written whole goes first into a temporary file beside it, named
// like it with "." and six random letters or digits: "WinEvent.dat.Ab12Cd".
inline constexpr std::string_view kTemporarySuffix = ".XXXXXX";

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

}  // namespace qw
