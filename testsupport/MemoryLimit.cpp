#include "MemoryLimit.h"

#include <QFile>

#include <sys/resource.h>
#include <unistd.h>

bool LimitMemory(MemoryLimit which, qint64 headroom)
{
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
