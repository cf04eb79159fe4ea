#include "app/MessageLog.h"

#include <QFile>

namespace qw {

LoggingMessageBoxes::LoggingMessageBoxes(QString logPath, MessageBoxService& shown)
    : logPath_(std::move(logPath)), shown_(shown)
{
}

MsgAnswer LoggingMessageBoxes::Show(QWidget* parent, const MessageBoxRecord& box)
{
    QFile log(logPath_);
    if (log.open(QIODevice::Append | QIODevice::Text)) {
        QString text = box.text;
        text.replace(QLatin1Char('\n'), QLatin1String("\\n")).remove(QLatin1Char('\r'));
        log.write((box.title + QLatin1Char('\t') + QString::number(static_cast<int>(box.icon)) + QLatin1Char('\t') +
                   text + QLatin1Char('\n'))
                      .toUtf8());
    }
    return shown_.Show(parent, box);
}

}  // namespace qw
