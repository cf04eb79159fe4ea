/*
 * One dialog serves two modes, chosen by its caption. Under the add caption, Command2 saves the
 * boxes as a new friend; under the query caption, it looks a friend up, and once a record is
 * loaded any edit turns it into modify. lookupState_ tracks this: 2 in add mode, 0 before a query
 * and 1 after a successful one. Command3 clears the boxes and sets it back to 0. The contact
 * functions return outcome enums, and each case becomes a message box here.
 */
#include "app/contacts/AddPersonFrm.h"

#include "ui_AddPersonFrm.h"

#include "app/contacts/FormBackground.h"
#include "app/contacts/FriendEdits.h"
#include "common/Centering.h"
#include "common/FormRules.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "common/SingleLineInput.h"

namespace qw {

namespace {
const QString kAddCaption = QStringLiteral("添加朋友");
const QString kQueryCaption = QStringLiteral("查询朋友");
const QString kQueryButton = QStringLiteral("查 询");
const QString kModifyButton = QStringLiteral("修 改");
}  // namespace

AddPersonFrm::AddPersonFrm(QWidget* mainForm)
    : QDialog(mainForm, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , ui_(std::make_unique<Ui::AddPersonFrm>())
    , mainForm_(mainForm)
{
    ui_->setupUi(this);
    setFixedSize(size());
    SetBackgroundPicture(this);
    KeepUserInputOnOneLine(this);
    // Read right after setupUi, so the state follows the caption the form was built with.
    lookupState_ = windowTitle() == kAddCaption ? 2 : 0;

    connect(ui_->Command1, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_->Command2, &QPushButton::clicked, this, &AddPersonFrm::Command2Click);
    connect(ui_->Command3, &QPushButton::clicked, this, &AddPersonFrm::Command3Click);
    for (QLineEdit* box : {ui_->Text1, ui_->Text2, ui_->Text3, ui_->Text4, ui_->Text5, ui_->Text6})
        connect(box, &QLineEdit::textChanged, this, &AddPersonFrm::TextChange);
    connect(ui_->Text1, &QLineEdit::returnPressed, this, &AddPersonFrm::Text1Enter);
    ApplyFormRules(this);
}

AddPersonFrm::~AddPersonFrm() = default;

void AddPersonFrm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the first show only, so a later show keeps wherever the user moved it.
    if (!placed_ && mainForm_) {
        CenterOnMainForm(this, mainForm_);
        placed_ = true;
    }
}

bool AddPersonFrm::IsQueryMode() const { return windowTitle() == kQueryCaption; }

ContactFields AddPersonFrm::Boxes() const
{
    return {ui_->Text1->text(), ui_->Text2->text(), ui_->Text3->text(),
            ui_->Text4->text(), ui_->Text5->text(), ui_->Text6->text()};
}

void AddPersonFrm::FillBoxes(const ContactFields& fields)
{
    ui_->Text1->setText(fields.name);
    ui_->Text2->setText(fields.phone);
    ui_->Text3->setText(fields.mobile);
    ui_->Text4->setText(fields.email);
    ui_->Text5->setText(fields.address);
    ui_->Text6->setText(fields.remark);
}

void AddPersonFrm::Command2Click()
{
    // In query mode a button reading modify means a loaded record was edited; otherwise it
    // queries.
    if (!IsQueryMode())
        Add();
    else if (ui_->Command2->text() == kModifyButton)
        Modify();
    else
        Query();
}

void AddPersonFrm::Command3Click()
{
    FillBoxes({});
    lookupState_ = 0;
    if (IsQueryMode())
        ui_->Command2->setText(kQueryButton);
    ui_->Text1->setReadOnly(false);
}

void AddPersonFrm::TextChange()
{
    // Query's FillBoxes runs before lookupState_ becomes 1, so a first load keeps the query label,
    // while later edits of a loaded record relabel the button.
    if (IsQueryMode() && lookupState_ == 1)
        ui_->Command2->setText(kModifyButton);
}

void AddPersonFrm::Text1Enter()
{
    const QString text = ui_->Command2->text();
    QStringView caption = text;
    // Leading blanks are skipped before comparing, so Enter in the name box queries only while the
    // button shows the query label, never in add or modify.
    while (caption.startsWith(u' '))
        caption = caption.mid(1);
    if (caption == kQueryButton)
        Command2Click();
}

void AddPersonFrm::Add()
{
    switch (AddFriend(Boxes())) {
    case AddOutcome::EmptyName:
        ShowMessage(this, QStringLiteral("姓名不能为空值，请添入！"), NoticeTitle, MsgIcon::Critical);
        ui_->Text1->setFocus();
        break;
    case AddOutcome::Duplicate:
        ShowMessage(this, QStringLiteral("该联系人已经存在，不能重复！"), NoticeTitle, MsgIcon::Critical);
        ui_->Text1->setFocus();
        // Selects the whole name so the next keystroke replaces the duplicate.
        ui_->Text1->setSelection(0, ui_->Text1->text().size());
        break;
    case AddOutcome::StoreError:
        ReportStoreError();
        break;
    case AddOutcome::Saved:
        ShowMessage(this, QStringLiteral("该朋友的联系方式已经成功保存！"), NoticeTitle, MsgIcon::Information);
        FillBoxes({});
        break;
    }
}

void AddPersonFrm::Modify()
{
    switch (ModifyFriend(Boxes())) {
    case ModifyOutcome::StoreMissing:
        ShowMessage(this, QStringLiteral("目前还不存在满足条件的记录！"), NoticeTitle, MsgIcon::Information);
        return;
    case ModifyOutcome::StoreError:
        ReportStoreError();
        return;
    case ModifyOutcome::Saved:
        ShowMessage(this, QStringLiteral("该朋友的联系方式已经成功修改并保存！"), NoticeTitle, MsgIcon::Information);
        // Queried again after saving, so the boxes show the stored record and stay in the loaded
        // state.
        Query();
        return;
    }
}

void AddPersonFrm::Query()
{
    const QueryOutcome outcome = QueryFriend(Boxes());
    switch (outcome.kind) {
    case QueryOutcome::EmptyKey:
        ShowMessage(this, QStringLiteral("查询条件不能全为空，请输入查询条件！"), NoticeTitle, MsgIcon::Information);
        break;
    case QueryOutcome::NotFound:
        ShowMessage(this, QStringLiteral("目前还不存在满足条件的记录！"), NoticeTitle, MsgIcon::Information);
        break;
    case QueryOutcome::StoreError:
        ReportStoreError();
        break;
    case QueryOutcome::Found:
        FillBoxes(outcome.fields);
        lookupState_ = 1;
        // Locked while a record is loaded; Command3 unlocks it.
        ui_->Text1->setReadOnly(true);
        break;
    }
}

void AddPersonFrm::ReportStoreError()
{
    ShowMessage(this, QStringLiteral("系统出错，请与开发者联系！"), NoticeTitle, MsgIcon::Critical);
}

}  // namespace qw
