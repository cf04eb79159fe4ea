#include "platform/AccessControl.h"

#include "platform/FileIo.h"
#include "platform/InjectedFaults.h"

#include <QFile>
#include <cerrno>
#include <sys/acl.h>
#include <sys/stat.h>
#include <acl/libacl.h>

namespace qw {

namespace {

InjectedFaults accessFaults;

bool aclUnsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

// The permissions as a minimal access ACL (owner, group, others only): named
// entries and the mask go. Without ACL support chmod alone does it.
bool setMinimalAccess(const QByteArray& path, mode_t permissions)
{
    if (::chmod(path.constData(), permissions) != 0)
        return false;
    acl_t acl = acl_from_mode(permissions & 0777);
    if (!acl)
        return false;
    const int result = acl_set_file(path.constData(), ACL_TYPE_ACCESS, acl);
    const int error = errno;
    acl_free(acl);
    return result == 0 || aclUnsupported(error);
}

std::optional<struct stat> statOf(const QByteArray& path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    return info;
}

}  // namespace

void InjectAccessControlFailures(int count) { accessFaults.Arm(count); }

bool DenyEveryone(const QString& path)
{
    if (accessFaults.Take())
        return false;
    const QByteArray native = QFile::encodeName(path);
    const auto info = statOf(native);
    if (!info)
        return false;
    return setMinimalAccess(native, S_ISDIR(info->st_mode) ? S_IXUSR : 0);
}

bool GrantEveryone(const QString& path)
{
    if (accessFaults.Take())
        return false;
    const QByteArray native = QFile::encodeName(path);
    const auto info = statOf(native);
    if (!info)
        return false;
    const bool folder = S_ISDIR(info->st_mode);
    mode_t permissions = (folder ? 0777 : 0666) & ~CurrentUmask();
    permissions |= folder ? S_IRWXU : (S_IRUSR | S_IWUSR);
    permissions &= ~S_IWOTH;
    return setMinimalAccess(native, permissions);
}

bool IsDeniedToEveryone(const QString& path)
{
    const auto info = statOf(QFile::encodeName(path));
    return info && (info->st_mode & 0666) == 0;
}

std::optional<AccessSnapshot> SaveAccess(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const auto info = statOf(native);
    if (!info)
        return std::nullopt;
    AccessSnapshot snapshot;
    snapshot.mode = info->st_mode & 07777;
    acl_t acl = acl_get_file(native.constData(), ACL_TYPE_ACCESS);
    if (!acl)
        return aclUnsupported(errno) ? std::optional(snapshot) : std::nullopt;
    if (acl_equiv_mode(acl, nullptr) != 0) {
        char* text = acl_to_text(acl, nullptr);
        if (!text) {
            acl_free(acl);
            return std::nullopt;
        }
        snapshot.acl = text;
        acl_free(text);
    }
    acl_free(acl);
    return snapshot;
}

bool RestoreAccess(const QString& path, const AccessSnapshot& snapshot)
{
    const QByteArray native = QFile::encodeName(path);
    if (snapshot.acl.isEmpty())
        return setMinimalAccess(native, snapshot.mode);
    if (::chmod(native.constData(), snapshot.mode) != 0)
        return false;
    acl_t acl = acl_from_text(snapshot.acl.constData());
    if (!acl)
        return false;
    const int result = acl_set_file(native.constData(), ACL_TYPE_ACCESS, acl);
    acl_free(acl);
    return result == 0;
}

}  // namespace qw
