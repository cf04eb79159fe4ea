/*
 * Holds the window titles that message boxes are given, as shared constants, so that callers and
 * tests compare the very same text.
 */
#pragma once

#include <QString>

namespace qw {

inline const QString NoticeTitle = QStringLiteral("Quenwick提示");
inline const QString ReminderTitle = QStringLiteral("Quenwick提醒");
inline const QString ToolNoticeTitle = QStringLiteral("KvtIHS 系统提示");
inline const QString ImportSuccessTitle = QStringLiteral("系统提示");
inline const QString LockConfirmTitle = QStringLiteral("请确认");
// The tool title without its blank; the next one is the tool title without its last character.
inline const QString ToolNoticeTitleJoined = QStringLiteral("KvtIHS系统提示");
inline const QString ToolNoticeTitleCut = QStringLiteral("KvtIHS 系统提");
inline const QString ShortNoticeTitle = QStringLiteral("提示");
inline const QString RegistryLibraryTitle = QStringLiteral("QW008");

}  // namespace qw
