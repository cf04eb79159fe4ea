#pragma once

#include <QObject>
#include <functional>

namespace qw {

// F1 in any window of the program, modal dialogs and the day display
// included, opens the help: the program's help setting answers F1 wherever
// the focus is.
class HelpKey final : public QObject {
public:
    HelpKey(std::function<void()> openHelp, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> openHelp_;
};

}  // namespace qw
