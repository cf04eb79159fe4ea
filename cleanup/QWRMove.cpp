// Removes the hiding tool's working files from the program folder and ends.
// No window, no arguments, nothing reported.

#include "cleanup/WorkingFileCleanup.h"

#include <filesystem>
#include <system_error>

int main()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        qw::RemoveWorkingFiles(self.parent_path());
    return 0;
}
