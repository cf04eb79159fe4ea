#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class MyFuzzyQuery;
}

namespace qw {

// The substring search: lists every stored line that contains the term.
class MyFuzzyQuery final : public QDialog {
    Q_OBJECT
public:
    explicit MyFuzzyQuery(QWidget* parent);
    ~MyFuzzyQuery() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Command1Click();
    void Command2Click();

    std::unique_ptr<Ui::MyFuzzyQuery> ui_;
    bool placed_ = false;
};

}  // namespace qw
