#include "app/ComponentSetup.h"

#include "app/Module1.h"
#include "component/ComponentRuntime.h"
#include "platform/Folders.h"
#include "platform/FolderWriteCheck.h"
#include "platform/RegularFile.h"
#include "platform/SingleInstance.h"
#include "platform/registry/Hive.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>

namespace qw {

namespace {

// The hive's own error codes say little; the file system usually says why.
QString HiveProblemReason(const QString& dataRoot, LONG hiveError)
{
    const QString hivePath = registry::Hive::CurrentPath();
    if (const QString odd = registry::Hive::NonRegularFile(hivePath); !odd.isEmpty())
        return QStringLiteral("%1 不是普通文件").arg(odd);
    if (const QString problem = FolderWriteProblem(dataRoot); !problem.isEmpty())
        return problem;
    // Non-blocking: a FIFO put in the hive's place meanwhile does not stop the start.
    const FileDescriptor hive(::open(QFile::encodeName(hivePath).constData(),
                                     O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!hive.isOpen() && errno != ENOENT)
        return FileProblemText(errno);
    if (hiveError == ERROR_BADDB || hiveError == ERROR_REGISTRY_CORRUPT)
        return QStringLiteral("文件已损坏");
    return QStringLiteral("错误代码 %1").arg(hiveError);
}

}  // namespace

QString UnusableHiveText(LONG hiveError)
{
    const QString dataRoot = GetSystemFolder();
    return QStringLiteral("数据目录 %1 中的注册表无法打开：%2\r\n本次运行中，各组件（加密、信息隐藏、定时关机等）都不能使用。")
        .arg(dataRoot, HiveProblemReason(dataRoot, hiveError));
}

void PrepareComponents()
{
    // The instance lock first: registrations change only while it is held, so
    // a start that a running QW refuses never moves the registrations that QW
    // creates its objects from. The start's instance check gets the same
    // answer later.
    if (!HoldInstanceLock(QStringLiteral("QW")))
        return;
    const FolderRegistration registration = RegisterFolderComponents(GetProgramFolder());
    for (const QString& failure : registration.failures)
        std::fprintf(stderr, "QW: %s\n", qUtf8Printable(failure));
    if (registration.hive != ERROR_SUCCESS)
        Module1::UnusableHiveMessage = UnusableHiveText(registration.hive);
}

}  // namespace qw
