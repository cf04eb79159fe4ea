#pragma once

#include "app/contacts/ContactRecord.h"

#include <QDialog>
#include <memory>

namespace Ui {
class AddPersonFrm;
}

namespace qw {

// The friend dialog: adds a friend ("添加朋友") or, under the caption
// "查询朋友", looks one up by a labelled value and modifies it.
class AddPersonFrm final : public QDialog {
    Q_OBJECT
public:
    explicit AddPersonFrm(QWidget* mainForm);
    ~AddPersonFrm() override;

    // 1 while the boxes show a record that a query loaded.
    int LookupState() const { return lookupState_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool IsQueryMode() const;
    ContactFields Boxes() const;
    void FillBoxes(const ContactFields& fields);
    void Command2Click();
    void Command3Click();
    void TextChange();
    void Text1Enter();
    void Add();
    void Modify();
    void Query();
    void ReportStoreError();

    std::unique_ptr<Ui::AddPersonFrm> ui_;
    QWidget* mainForm_;
    int lookupState_ = 0;
    bool placed_ = false;
};

}  // namespace qw
