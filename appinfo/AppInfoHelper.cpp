/*
 * Implements the app-info component. QueryInterface answers only _AppInfoHelper's IID.
 * SetAppIdentity stores a title and version for the Title and Version getters. IsAlreadyRunning
 * uses the "QW" instance lock, and ShowAbout builds its message with AboutText.
 */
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

bool AppInfoHelper::IsAlreadyRunning() { return !HoldInstanceLock(QStringLiteral("QW")); }

// One command of QW's menus per line, short enough that no box wraps it.
QString AboutText(const QString& title, const QString& version)
{
    return title + QStringLiteral("\n版本 ") + version +
           QStringLiteral("\n\n个人事务助理：\n"
                          "· 计划事件：到时提醒，按计划重启、关机、休眠或注销\n"
                          "· 定时关机\n"
                          "· 通讯簿：添加、查询、查看、导入与导出\n"
                          "· 文件加密与解密\n"
                          "· 信息隐藏与提取");
}

void AppInfoHelper::ShowAbout(QString& title, QString& version)
{
    // The box uses the title and version passed in, not the ones stored by SetAppIdentity, and has
    // no parent window.
    ShowMessage(nullptr, AboutText(title, version), QStringLiteral("关于 ") + title, MsgIcon::Information);
}

}  // namespace qw
