#pragma once

#include <QString>

class QLineEdit;

namespace qw {

inline const QString HourRefusalText = QStringLiteral("时间之小时应该为0-23的数值，请重新设置");
inline const QString MinuteRefusalText = QStringLiteral("时间之分钟应该为0-59的数值，请重新设置");
inline constexpr int HourUpperBound = 23;
inline constexpr int MinuteUpperBound = 59;

// Only ASCII digits, value at most `upperBound`; an empty text passes.
bool TimeFieldAccepts(const QString& text, int upperBound);

// The test an hour or minute box runs when it loses the focus: on a refusal a
// critical message (NoticeTitle), then the box is emptied and gets the focus back.
// Returns whether the box was accepted.
bool CheckTimeField(QLineEdit* box, int upperBound, const QString& refusalText);

}  // namespace qw
