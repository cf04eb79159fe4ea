#pragma once

#include "common/MessageBoxService.h"

#include <QString>

namespace qw {

// Shows every message as usual and also appends its title, icon and text as
// one line to a log file, so that a run without a screen (the process-level
// checks, QUENWICK_MESSAGE_LOG) can tell what the program said.
class LoggingMessageBoxes final : public MessageBoxService {
public:
    LoggingMessageBoxes(QString logPath, MessageBoxService& shown);
    MsgAnswer Show(QWidget* parent, const MessageBoxRecord& box) override;
    void Open(QWidget* parent, const MessageBoxRecord& box, BoxClosed closed) override;

private:
    void Log(const MessageBoxRecord& box) const;

    QString logPath_;
    MessageBoxService& shown_;
};

}  // namespace qw
