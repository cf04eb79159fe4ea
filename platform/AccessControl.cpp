#include "platform/AccessControl.h"

#include "platform/InjectedFaults.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <sys/acl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <acl/libacl.h>

namespace qw {

namespace {

InjectedFaults accessFaults;

bool aclUnsupported(int error) { return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS; }

std::optional<struct stat> statOf(const QByteArray& path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// Whether the object has exactly `permissions` and no extended ACL entry, as
// read back from the file system.
bool holdsMinimalAccess(const QByteArray& path, mode_t permissions)
{
    const auto info = statOf(path);
    if (!info || (info->st_mode & 07777) != permissions)
        return false;
    acl_t acl = acl_get_file(path.constData(), ACL_TYPE_ACCESS);
    if (!acl)
        return aclUnsupported(errno);
    const bool minimal = acl_equiv_mode(acl, nullptr) == 0;
    acl_free(acl);
    return minimal;
}

// The permissions as a minimal access ACL (owner, group, others only): named
// entries and the mask go. Without ACL support chmod alone does it. Some file
// systems (exFAT, FAT, NTFS through FUSE) take a chmod without keeping it:
// only what is read back afterwards counts.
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
    return (result == 0 || aclUnsupported(error)) && holdsMinimalAccess(path, permissions);
}

bool isAclText(const QByteArray& text)
{
    acl_t acl = acl_from_text(text.constData());
    const bool valid = acl && acl_valid(acl) == 0;
    if (acl)
        acl_free(acl);
    return valid;
}

std::optional<AccessSnapshot> parseKeptAccess(const QByteArray& record)
{
    const qsizetype lineEnd = record.indexOf('\n');
    const QByteArray mode = lineEnd < 0 ? record : record.left(lineEnd);
    const bool octal = mode.size() == 4 && std::all_of(mode.begin(), mode.end(), [](char c) { return c >= '0' && c <= '7'; });
    if (!octal)
        return std::nullopt;
    AccessSnapshot access{mode.toUInt(nullptr, 8), lineEnd < 0 ? QByteArray() : record.mid(lineEnd + 1)};
    if (lineEnd >= 0 && !isAclText(access.acl))
        return std::nullopt;
    return access;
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

bool OpenToOwner(const QString& path)
{
    if (accessFaults.Take())
        return false;
    const QByteArray native = QFile::encodeName(path);
    const auto info = statOf(native);
    if (!info)
        return false;
    return setMinimalAccess(native, S_ISDIR(info->st_mode) ? S_IRWXU : (S_IRUSR | S_IWUSR));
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
        // Numeric ids: a kept record outlives a user's renaming.
        char* text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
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

bool KeepAccess(const QString& path, const AccessSnapshot& access)
{
    const QByteArray native = QFile::encodeName(path);
    QByteArray record = QByteArray::number(access.mode & 07777, 8).rightJustified(4, '0');
    if (!access.acl.isEmpty())
        record += '\n' + access.acl;
    if (::setxattr(native.constData(), KeptAccessAttribute, record.constData(), record.size(), 0) == 0)
        return true;
    (void)::removexattr(native.constData(), KeptAccessAttribute);
    return false;
}

std::optional<AccessSnapshot> TakeKeptAccess(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const ssize_t size = ::getxattr(native.constData(), KeptAccessAttribute, nullptr, 0);
    if (size < 0)
        return std::nullopt;
    QByteArray record(size, Qt::Uninitialized);
    const ssize_t read = size == 0 ? 0 : ::getxattr(native.constData(), KeptAccessAttribute, record.data(), size);
    (void)::removexattr(native.constData(), KeptAccessAttribute);
    if (read < 0)
        return std::nullopt;
    record.truncate(read);
    auto access = parseKeptAccess(record);
    // The owner may rewrite the record while the object is locked. A set-id
    // bit comes back only through the owner's own chmod, which the system
    // allows just as it would allow the owner at any time (set-group-id only
    // for a group the owner is in); nobody else gives one back.
    const auto info = statOf(native);
    if (access && (!info || info->st_uid != ::geteuid()))
        access->mode &= ~(S_ISUID | S_ISGID);
    return access;
}

}  // namespace qw
