#pragma once

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class Close_Form;
}

namespace qw {

// The timed-shutdown dialog: an hour, a minute and one of the four power
// actions become a planned-event line for today.
class Close_Form final : public QDialog {
    Q_OBJECT
public:
    using DateSource = std::function<QDate()>;
    explicit Close_Form(QWidget* parent = nullptr, DateSource today = &QDate::currentDate);
    ~Close_Form() override;

    // The line that "确  定" built; empty when the dialog closed without it.
    QString PlanLine() const { return planLine_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Comm_ok_Click();
    QString SelectedCaption() const;

    std::unique_ptr<Ui::Close_Form> ui_;
    DateSource today_;
    QString planLine_;
};

}  // namespace qw
