#pragma once

#include "platform/PowerCommands.h"

#include <QString>
#include <optional>

namespace qw {

inline const QString kRestartText = QStringLiteral("重启计算机");
inline const QString kShutDownText = QStringLiteral("关闭计算机");
inline const QString kHibernateText = QStringLiteral("休眠计算机");
inline const QString kLogOffText = QStringLiteral("注销当前用户");

// An event is a power action only when its text equals one of the four exactly.
std::optional<PowerActionKind> PowerActionOf(const QString& eventText);

}  // namespace qw
