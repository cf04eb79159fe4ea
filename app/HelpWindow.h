#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

namespace qw {

// The program's help: our help page in a browser window of its own.
class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    HelpWindow(const QString& helpFile, QWidget* parent = nullptr);

    QTextBrowser* Browser() const { return browser_; }

private:
    QTextBrowser* browser_ = nullptr;
};

}  // namespace qw
