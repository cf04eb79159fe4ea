#include "ProgramFolderCopy.h"

#include <QDir>
#include <QFile>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Whether every user may pass through `folder` and each folder above it.
bool OpenToEveryone(const fs::path& folder)
{
    for (fs::path at = fs::absolute(folder); ; at = at.parent_path()) {
        struct stat info {};
        if (::stat(at.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0)
            return false;
        if (at == at.root_path())
            return true;
    }
}

// Where the copy goes: the temporary folder when every user may reach it,
// else the system's own.
QString ReachableTemporaryFolder()
{
    for (const QString& candidate : {QDir::tempPath(), QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
        if (OpenToEveryone(QFile::encodeName(candidate).toStdString()))
            return candidate;
    }
    return {};
}

}  // namespace

ProgramFolderCopy::ProgramFolderCopy(const QString& source)
    : dir_(ReachableTemporaryFolder() + "/qw-program-XXXXXX")
{
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no folder that every user may reach: ") + dir_.errorString();
        return;
    }
    const fs::path from = QFile::encodeName(source).toStdString();
    const fs::path to = QFile::encodeName(dir_.path()).toStdString() + "/bin";
    std::error_code error;
    fs::copy(from, to, fs::copy_options::recursive, error);
    if (error) {
        error_ = QString::fromStdString("copying the program folder: " + error.message());
        return;
    }
    // Folders and programs open to every user, as an installed program folder is.
    fs::permissions(dir_.path().toStdString(), fs::perms(0755), error);
    for (auto it = fs::recursive_directory_iterator(to); !error && it != fs::recursive_directory_iterator(); ++it) {
        const bool runs = it->is_directory() || (fs::status(it->path()).permissions() & fs::perms::owner_exec) != fs::perms::none;
        fs::permissions(it->path(), fs::perms(runs ? 0755 : 0644), error);
    }
    if (!error)
        fs::permissions(to, fs::perms(0755), error);
    if (error) {
        error_ = QString::fromStdString("opening the copy to every user: " + error.message());
        return;
    }
    path_ = QString::fromStdString(to.string());
}
