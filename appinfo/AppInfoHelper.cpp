#include "appinfo/AppInfoHelper.h"

#include "common/MessageBoxService.h"
#include "platform/SingleInstance.h"

namespace qw {

void* AppInfoHelper::QueryInterface(const QUuid& iid)
{
    return iid == _AppInfoHelper::IID ? static_cast<_AppInfoHelper*>(this) : nullptr;
}

void AppInfoHelper::SetAppIdentity(QString& title, QString& version)
{
    title_ = title;
    version_ = version;
}

bool AppInfoHelper::IsAlreadyRunning()
{
    // The library stays loaded for the run, so the lock lives as long as QW.
    static SingleInstance instance(QStringLiteral("QW"));
    return !instance.TryAcquire();
}

QString AboutText(const QString& title, const QString& version)
{
    return title + QStringLiteral("\n版本 ") + version +
           QStringLiteral("\n\n个人事务助理：日程提醒与定时关机，通讯录，文件加密、信息隐藏和文件夹加锁。");
}

void AppInfoHelper::ShowAbout(QString& title, QString& version)
{
    ShowMessage(nullptr, AboutText(title, version), QStringLiteral("关于 ") + title, MsgIcon::Information);
}

}  // namespace qw
