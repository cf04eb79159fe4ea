/*
 * Decides whether the data root may be used by walking its absolute path from "/" one name at a
 * time, following each symbolic link in place as the kernel would, and checking the owner and
 * write bits of every folder and link met. The last folder of the walk is judged as the data root,
 * every earlier one as a folder above it. A missing root is created and walked again. Only a
 * refusal gives a message; a path that cannot be examined passes.
 */
#include "platform/DataRootCheck.h"

#include "platform/Folders.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace qw {

namespace {

constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;
// As the kernel allows when it resolves a path.
constexpr int kMostLinks = 40;

const QString kClosing =
    QStringLiteral("\r\nQuenwick 只把数据存放在属于您本人、其他用户不能改动的文件夹中。本次启动将被终止！");

enum class Found { Usable, Refused, Missing, Unexaminable };

struct Examined {
    Found found = Found::Usable;
    QString reason;  // when Refused
};

Examined refused(const QString& reason) { return {Found::Refused, reason}; }

QString pathText(const QByteArray& path) { return QFile::decodeName(path); }

// A folder or link above the root may also belong to root (uid 0); the data root itself must be
// the effective user's.
bool mayHold(uid_t owner) { return owner == ::geteuid() || owner == 0; }

// A folder on the way to the data root: nobody else may move the data root
// away nor put another in its place.
Examined examineAbove(const QByteArray& folder, const struct stat& info)
{
    if (!mayHold(info.st_uid))
        return refused(QStringLiteral("它所在的文件夹 %1 属于另一个用户（uid %2）").arg(pathText(folder)).arg(info.st_uid));
    if ((info.st_mode & kOthersWrite) != 0 && (info.st_mode & S_ISVTX) == 0)
        return refused(QStringLiteral("其他用户可以写入它所在的文件夹 %1").arg(pathText(folder)));
    return {};
}

Examined examineDataRoot(const struct stat& info)
{
    if (info.st_uid != ::geteuid())
        return refused(QStringLiteral("它属于另一个用户（uid %1）").arg(info.st_uid));
    if ((info.st_mode & kOthersWrite) != 0)
        return refused(QStringLiteral("其他用户可以写入它"));
    return {};
}

QByteArray readLink(const QByteArray& path)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.constData(), target.data(), target.size());
    // A target that fills the whole buffer may be cut off, so it reads as empty, like an error,
    // and the walk gives up.
    return length > 0 && length < target.size() ? target.left(length) : QByteArray();
}

void prependComponents(std::deque<QByteArray>& rest, const QByteArray& path)
{
    // Empty names from doubled or trailing slashes and "." are dropped; pushing from the back
    // keeps the order, so "a/./b" puts a, then b, ahead of what remained.
    const QByteArrayList components = path.split('/');
    for (auto it = components.crbegin(); it != components.crend(); ++it) {
        if (!it->isEmpty() && *it != ".")
            rest.push_front(*it);
    }
}

// Walks the absolute `path` from "/" one name at a time, as the kernel
// resolves it, examining each folder and each link on the way.
Examined examine(const QByteArray& path)
{
    std::deque<QByteArray> rest;
    prependComponents(rest, path);
    QByteArray current = "/";
    struct stat info {};
    if (::lstat("/", &info) != 0)
        return {Found::Unexaminable};
    // With nothing left to walk, "/" is itself the data root.
    if (const Examined top = rest.empty() ? examineDataRoot(info) : examineAbove(current, info);
        top.found != Found::Usable)
        return top;
    int links = 0;
    while (!rest.empty()) {
        const QByteArray name = rest.front();
        rest.pop_front();
        if (name == "..") {
            // ".." steps back textually and never above "/": "/a/b" becomes "/a", and "/a" becomes
            // "/".
            current = current.left(std::max<qsizetype>(1, current.lastIndexOf('/')));
            continue;
        }
        const QByteArray next = current == "/" ? "/" + name : current + "/" + name;
        if (::lstat(next.constData(), &info) != 0)
            return {errno == ENOENT ? Found::Missing : Found::Unexaminable};
        if (S_ISLNK(info.st_mode)) {
            if (!mayHold(info.st_uid))
                return refused(QStringLiteral("通往它的符号链接 %1 属于另一个用户（uid %2）").arg(pathText(next)).arg(info.st_uid));
            const QByteArray target = readLink(next);
            if (target.isEmpty() || ++links > kMostLinks)
                return {Found::Unexaminable};
            // An absolute target restarts from "/", a relative one from the folder that holds the
            // link; either way its names are walked before the remaining ones.
            if (target.startsWith('/'))
                current = "/";
            prependComponents(rest, target);
            continue;
        }
        if (!S_ISDIR(info.st_mode))
            return {Found::Unexaminable};
        if (const Examined here = rest.empty() ? examineDataRoot(info) : examineAbove(next, info);
            here.found != Found::Usable)
            return here;
        current = next;
    }
    return {};
}

}  // namespace

QString DataRootRefusal()
{
    const QString root = DataRootPath();
    if (root.isEmpty())
        return QStringLiteral("无法确定数据目录：环境变量 HOME 没有设置，用户的 passwd 记录中也没有主目录。"
                              "\r\n请用 QUENWICK_HOME 指定数据目录。本次启动将被终止！");
    const QByteArray absolute = QFile::encodeName(QDir(root).absolutePath());
    Examined examined = examine(absolute);
    if (examined.found == Found::Missing) {
        // Only below folders that passed; then the new folders are examined too.
        MakePrivateFolder(root);
        examined = examine(absolute);
    }
    if (examined.found != Found::Refused)
        return {};
    return QStringLiteral("数据目录 %1 不能使用：%2。").arg(root, examined.reason) + kClosing;
}

}  // namespace qw
