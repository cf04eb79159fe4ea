/*
 * Probes a folder's file system by creating an empty file in it, trying an extended attribute or
 * an access ACL on that file with the system calls, reading it back and then unlinking the file.
 */
#include "AttributeProbes.h"

#include <QFile>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray probeIn(const QString& folder, const char* name)
{
    const QString path = folder + "/" + name;
    QFile(path).open(QIODevice::WriteOnly);
    return QFile::encodeName(path);
}

}  // namespace

bool KeepsUserAttributes(const QString& folder)
{
    const QByteArray probe = probeIn(folder, "attribute-probe");
    // With a null buffer getxattr returns the value's size, so 1 means the one-byte value was
    // stored.
    const bool kept = ::setxattr(probe.constData(), "user.probe", "1", 1, 0) == 0
                      && ::getxattr(probe.constData(), "user.probe", nullptr, 0) == 1;
    ::unlink(probe.constData());
    return kept;
}

bool KeepsAcls(const QString& folder)
{
    const QByteArray probe = probeIn(folder, "acl-probe");
    acl_t acl = acl_from_text("u::rw-,u:65533:r--,g::---,m::r--,o::---");
    const bool set = acl && acl_set_file(probe.constData(), ACL_TYPE_ACCESS, acl) == 0;
    if (acl)
        acl_free(acl);
    // A stored access ACL with a named entry shows up as the system.posix_acl_access attribute.
    const bool kept = set && ::getxattr(probe.constData(), "system.posix_acl_access", nullptr, 0) > 0;
    ::unlink(probe.constData());
    return kept;
}
