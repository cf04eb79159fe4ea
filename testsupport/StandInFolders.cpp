#include "StandInFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

QString StandInFolders::Over(const QString& target)
{
    const QByteArray name = QFile::encodeName(QDir::cleanPath(target));
    for (const Bind& bind : binds_) {
        if (bind.target == name)
            return QFile::decodeName(bind.standIn);
    }
    const QString standIn = dir_.filePath(QString::number(binds_.size()));
    const QByteArray path = QFile::encodeName(standIn);
    // chmod after mkdir since the umask may have cleared bits of the 0755 asked for.
    if (::mkdir(path.constData(), 0755) != 0 || ::chmod(path.constData(), 0755) != 0)
        return {};
    binds_.push_back({path, name, QFile::encodeName(QFileInfo(target).path())});
    return standIn;
}

QString StandInFolders::OverHomeFolderOf(uid_t user)
{
    const passwd* entry = ::getpwuid(user);
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/')
        return {};
    return Over(QFile::decodeName(entry->pw_dir));
}

bool StandInFolders::Enter() const
{
    // Private, so that nothing mounted here reaches the machine's own tree.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    for (const Bind& bind : binds_) {
        struct stat info {};
        // A missing target is made on a fresh tmpfs over its parent, which hides the parent's
        // other entries in this namespace.
        if (::stat(bind.target.constData(), &info) != 0 &&
            (::mount("tmpfs", bind.above.constData(), "tmpfs", 0, "mode=0755") != 0 ||
             ::mkdir(bind.target.constData(), 0755) != 0))
            return false;
        if (::mount(bind.standIn.constData(), bind.target.constData(), nullptr, MS_BIND, nullptr) != 0)
            return false;
    }
    return true;
}
