#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class QueryForm;
}

namespace qw {

// The query by date: shows the stored events of the picked day in the day
// display, modally, and closes when that display closes.
class QueryForm final : public QDialog {
    Q_OBJECT
public:
    explicit QueryForm(QWidget* mainForm);
    ~QueryForm() override;

    // The "确 定" button.
    void Command1Click();

private:
    std::unique_ptr<Ui::QueryForm> ui_;
};

}  // namespace qw
