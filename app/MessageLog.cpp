/*
 * Each message box is logged before it is handed to the wrapped service, for both the modal Show
 * and the non-blocking Open. Log flattens the title, icon number and text into one tab-separated
 * line and appends it to the file in UTF-8.
 */
#include "app/MessageLog.h"

#include <QFile>

namespace qw {

LoggingMessageBoxes::LoggingMessageBoxes(QString logPath, MessageBoxService& shown)
    : logPath_(std::move(logPath)), shown_(shown)
{
}

MsgAnswer LoggingMessageBoxes::Show(QWidget* parent, const MessageBoxRecord& box)
{
    Log(box);
    return shown_.Show(parent, box);
}

void LoggingMessageBoxes::Open(QWidget* parent, const MessageBoxRecord& box, BoxClosed closed)
{
    Log(box);
    shown_.Open(parent, box, std::move(closed));
}

void LoggingMessageBoxes::Log(const MessageBoxRecord& box) const
{
    QString text = box.text;
    // Line feeds become a literal backslash-n and carriage returns are dropped, so a text "a\r\nb"
    // logs as a\nb and each box stays on one log line.
    text.replace(QLatin1Char('\n'), QLatin1String("\\n")).remove(QLatin1Char('\r'));
    const QString line = box.title + QLatin1Char('\t') + QString::number(static_cast<int>(box.icon)) + QLatin1Char('\t') +
                         text + QLatin1Char('\n');
    // Written and closed before the box opens: a box may stay open for long.
    QFile log(logPath_);
    // A log that cannot be opened is skipped silently; the box is still shown.
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write(line.toUtf8());
}

}  // namespace qw
