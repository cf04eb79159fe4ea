// Removes the hiding tool's working files from the program folder, and from
// the user's private folder that stands for it where the user may not write
// there, and ends. No window, no arguments, nothing reported.

#include "cleanup/WorkingFileCleanup.h"
#include "platform/VirtualStore.h"

#include <filesystem>
#include <string>
#include <system_error>

int main()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return 0;
    const std::filesystem::path folder = self.parent_path();
    qw::RemoveWorkingFiles(folder);
    if (const std::string dataRoot = qw::DataRootFromEnvironment(); !dataRoot.empty())
        qw::RemoveWorkingFiles(qw::VirtualStoreOf(dataRoot, folder.string()));
    return 0;
}
