#include "MemoryLimit.h"

#include <QDir>
#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString kGroupPrefix = QStringLiteral("quenwick-memory-");

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? file.read(1 << 16) : QByteArray();
}

bool writeSmallFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(text) == text.size();
}

// The folder of this process's memory cgroup and the name of the file that
// limits a group in that hierarchy: the memory controller's own (cgroup v1)
// where the machine mounts one, else the unified hierarchy (cgroup v2).
struct OwnGroup {
    QString folder;
    QString limitFile;
};

OwnGroup ownMemoryGroup()
{
    QByteArray unified;
    for (const QByteArray& line : readSmallFile(QStringLiteral("/proc/self/cgroup")).split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(':');
        if (fields.size() < 3)
            continue;
        const QByteArray group = line.trimmed().mid(fields[0].size() + fields[1].size() + 2);
        if (fields[1].split(',').contains("memory"))
            return {QStringLiteral("/sys/fs/cgroup/memory") + QString::fromUtf8(group), QStringLiteral("memory.limit_in_bytes")};
        if (fields[0] == "0" && fields[1].isEmpty())
            unified = group;
    }
    if (unified.isEmpty())
        return {};
    return {QStringLiteral("/sys/fs/cgroup") + QString::fromUtf8(unified), QStringLiteral("memory.max")};
}

// A new memory cgroup `name` below this process's, with a file to limit it;
// empty when none can be made.
QString makeGroup(const OwnGroup& own, const QString& name)
{
    if (own.folder.isEmpty() || !QDir(own.folder).mkdir(name))
        return {};
    const QString group = QDir(own.folder).filePath(name);
    if (own.limitFile == QStringLiteral("memory.max"))
        (void)writeSmallFile(own.folder + QStringLiteral("/cgroup.subtree_control"), "+memory");
    if (QFile::exists(group + '/' + own.limitFile))
        return group;
    QDir(own.folder).rmdir(name);
    return {};
}

bool limitByCgroup(qint64 headroom)
{
    const OwnGroup own = ownMemoryGroup();
    // Charges stay with the group they were made in: the new group starts
    // with nothing, so its limit is the headroom.
    const QString group = makeGroup(own, kGroupPrefix + QString::number(::getpid()));
    return !group.isEmpty() && writeSmallFile(group + '/' + own.limitFile, QByteArray::number(headroom)) &&
           writeSmallFile(group + QStringLiteral("/cgroup.procs"), QByteArray::number(::getpid()));
}

}  // namespace

bool MemoryCgroupsCanBeMade()
{
    const OwnGroup own = ownMemoryGroup();
    const QString name = kGroupPrefix + QStringLiteral("probe-") + QString::number(::getpid());
    if (makeGroup(own, name).isEmpty())
        return false;
    QDir(own.folder).rmdir(name);
    return true;
}

ChildMemoryGroups::~ChildMemoryGroups()
{
    const QString folder = ownMemoryGroup().folder;
    if (folder.isEmpty())
        return;
    for (const QString& name : QDir(folder).entryList({kGroupPrefix + '*'}, QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(folder).rmdir(name);  // a group rmdir removes whole once no process is left in it
}

bool LimitMemory(MemoryLimit which, qint64 headroom)
{
    if (which == MemoryLimit::Cgroup)
        return limitByCgroup(headroom);
    // statm: the whole program size first, data and stack sixth, in pages.
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    bool ok = false;
    const qint64 pages = statm.read(128).split(' ').value(which == MemoryLimit::AddressSpace ? 0 : 5).toLongLong(&ok);
    if (!ok)
        return false;
    const int resource = which == MemoryLimit::AddressSpace ? RLIMIT_AS : RLIMIT_DATA;
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0)
        return false;
    limit.rlim_cur = static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + headroom);
    return setrlimit(resource, &limit) == 0;
}
