#include "platform/AvailableMemory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

namespace qw {

namespace {

constexpr qint64 kUnbounded = std::numeric_limits<qint64>::max();

// Small files of the kernel's: QFile::readAll would stop at their reported
// size of 0.
QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    QByteArray text;
    for (QByteArray piece; !(piece = file.read(4096)).isEmpty();)
        text += piece;
    return text;
}

// A "Name:   123 kB" line of /proc/meminfo, in bytes; -1 when absent.
qint64 meminfoField(const QByteArray& meminfo, const QByteArray& name)
{
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith(name + ':'))
            continue;
        bool ok = false;
        const qint64 kib = line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong(&ok);
        return ok ? kib * 1024 : -1;
    }
    return -1;
}

qint64 machineAvailable()
{
    const QByteArray meminfo = readProcFile(QStringLiteral("/proc/meminfo"));
    const qint64 available = meminfoField(meminfo, "MemAvailable");
    if (available < 0)
        return kUnbounded;
    return available + std::max<qint64>(0, meminfoField(meminfo, "SwapFree"));
}

// What a soft resource limit leaves beside `used` bytes.
qint64 limitLeft(int resource, qint64 used)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
        limit.rlim_cur > static_cast<rlim_t>(kUnbounded))
        return kUnbounded;
    return std::max<qint64>(0, static_cast<qint64>(limit.rlim_cur) - used);
}

qint64 processLimitsLeft()
{
    // statm: total program size, ..., data and stack, in pages.
    const QList<QByteArray> statm = readProcFile(QStringLiteral("/proc/self/statm")).split(' ');
    const qint64 page = sysconf(_SC_PAGESIZE);
    const qint64 total = statm.value(0).toLongLong() * page;
    const qint64 data = statm.value(5).toLongLong() * page;
    return std::min(limitLeft(RLIMIT_AS, total), limitLeft(RLIMIT_DATA, data));
}

// How a memory cgroup hierarchy shows a group's limit and use.
struct CgroupFiles {
    QString mount;  // where the hierarchy is mounted
    QString limit;  // the file that holds the group's limit ("max" when none)
    QString usage;  // the file that holds what the group uses now
};

// Each group from this process's `group` up to the hierarchy's root may cap it.
qint64 groupsLeft(const CgroupFiles& files, QByteArray group)
{
    qint64 left = kUnbounded;
    while (true) {
        const QString folder = files.mount + QString::fromUtf8(group == "/" ? QByteArray() : group);
        bool limited = false;
        bool counted = false;
        const qint64 max = readProcFile(folder + files.limit).trimmed().toLongLong(&limited);
        const qint64 current = readProcFile(folder + files.usage).trimmed().toLongLong(&counted);
        if (limited && counted)
            left = std::min(left, std::max<qint64>(0, max - current));
        if (group == "/" || group.isEmpty())
            return left;
        group.truncate(std::max<qsizetype>(1, group.lastIndexOf('/')));
    }
}

// The unified hierarchy (cgroup v2) and, where the machine still mounts it,
// the memory controller's own hierarchy (cgroup v1): either may cap this
// process, and the kernel's out-of-memory killer ends it beyond the cap.
qint64 cgroupLeft()
{
    static const CgroupFiles kUnified{QStringLiteral("/sys/fs/cgroup"), QStringLiteral("/memory.max"),
                                      QStringLiteral("/memory.current")};
    static const CgroupFiles kMemoryController{QStringLiteral("/sys/fs/cgroup/memory"),
                                               QStringLiteral("/memory.limit_in_bytes"),
                                               QStringLiteral("/memory.usage_in_bytes")};
    qint64 left = kUnbounded;
    // Lines "0::<group>" (v2) and "<id>:<controllers>:<group>" (v1).
    for (const QByteArray& line : readProcFile(QStringLiteral("/proc/self/cgroup")).split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(':');
        if (fields.size() < 3 || fields.value(2).isEmpty())
            continue;
        const QByteArray group = line.trimmed().mid(fields[0].size() + fields[1].size() + 2);
        if (fields[0] == "0" && fields[1].isEmpty())
            left = std::min(left, groupsLeft(kUnified, group));
        else if (fields[1].split(',').contains("memory"))
            left = std::min(left, groupsLeft(kMemoryController, group));
    }
    return left;
}

}  // namespace

qint64 AvailableMemory()
{
    return std::min({machineAvailable(), processLimitsLeft(), cgroupLeft()});
}

bool MemoryHolds(qint64 size, qint64 perByte) { return size <= AvailableMemory() / std::max<qint64>(1, perByte); }

}  // namespace qw
