#pragma once

#include <QClipboard>
#include <QGuiApplication>
#include <QString>
#include <QTest>
#include <QWidget>

// Pastes `text` into `box` as the user does: through the clipboard and Ctrl+V.
inline void PasteAsUser(QWidget* box, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

// Texts copied from other programs with their line breaks, and what a
// one-line box keeps of each.
struct PastedText {
    QString pasted;
    QString kept;
};
inline const PastedText PastedLineBreaks[] = {
    {QStringLiteral("甲乙 pass1\r\n丙"), QStringLiteral("甲乙 pass1")},
    {QStringLiteral("甲乙 pass2\n丙"), QStringLiteral("甲乙 pass2")},
    {QStringLiteral("甲乙 pass3\r丙"), QStringLiteral("甲乙 pass3")},
    {QStringLiteral("甲乙 pass4\r\n"), QStringLiteral("甲乙 pass4")},
};
