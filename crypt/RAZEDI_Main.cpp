#include "crypt/RAZEDI_Main.h"

#include "ui_RAZEDI_Main.h"

#include "common/Centering.h"
#include "common/FileDialogService.h"
#include "common/FileFilters.h"
#include "common/FormRules.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "common/PasswordEntry.h"
#include "common/SingleLineInput.h"
#include "common/TextCharacters.h"
#include "crypt/Module1.h"
#include "crypt/engine/LargeFile.h"
#include "platform/AvailableMemory.h"
#include "platform/TextFile.h"

#include <QEvent>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <new>

namespace qw {

namespace {

const QString kTooShort8Text = QStringLiteral("密码长度不能小于8个字节，请重新输入！");
const QString kTooShort16Text = QStringLiteral("密码长度不能小于16个字节，请重新输入！");
const QString kEncryptedText = QStringLiteral("已完成加密，请保存密文！");
const QString kDecryptedText = QStringLiteral("解密已完成，请保存明文文件！");

// A step that switches two buttons inverts each one's enabled state.
void Switch(QPushButton* button) { button->setEnabled(!button->isEnabled()); }

void Fail(QWidget* parent, const QString& text) { ShowMessage(parent, text, NoticeTitle, MsgIcon::Critical); }
void Notify(QWidget* parent, const QString& text) { ShowMessage(parent, text, NoticeTitle, MsgIcon::Information); }

// The engine fills the last block with zero bytes.
qint64 WholeBlocks(qint64 size) { return (size / 8 + (size % 8 != 0)) * 8; }

}  // namespace

RAZEDI_Main::RAZEDI_Main(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui_([this] {
          auto ui = std::make_unique<Ui::RAZEDI_Main>();
          ui->setupUi(this);
          return ui;
      }()),
      barProgress_(ui_->PBar1)
{
    setFixedSize(size());
    setWindowIcon(QIcon(QStringLiteral(":/quenwick/quenwick.png")));
    ui_->Image1->setPixmap(QPixmap(QStringLiteral(":/quenwick/quenwick.png")));
    ui_->Image2->hide();
    ui_->Frame5->hide();
    ui_->Frame6->hide();
    for (QLineEdit* box : {ui_->PassTxt_0, ui_->PassTxt_1, ui_->De_PassTxt})
        MaskPasswordBox(box);
    KeepUserInputOnOneLine(this);

    encryption_ = Side{ui_->MyOpenMing,
                       ui_->Btn_Encrypting,
                       ui_->Mi_Save,
                       ui_->Command2,
                       ui_->Frame5,
                       ui_->PassTxt_0,
                       QStringLiteral("打开明文文件"),
                       QStringLiteral("没有成功打开明文文件"),
                       QStringLiteral("明文文件已经被成功读入！"),
                       QStringLiteral("保存DES密文文件"),
                       QStringLiteral("没有成功保存密文文件"),
                       QStringLiteral("密文已经成功保存！")};
    decryption_ = Side{ui_->MyOpenMi,
                       ui_->Btn_DeEncrypting,
                       ui_->Ming_Save,
                       ui_->De_Abandon,
                       ui_->Frame6,
                       ui_->De_PassTxt,
                       QStringLiteral("打开密文文件"),
                       QStringLiteral("没有成功打开密文文件"),
                       QStringLiteral("密文文件已经被成功读入！"),
                       QStringLiteral("保存DES明文文件"),
                       QStringLiteral("没有成功保存明文文件"),
                       QStringLiteral("明文文件已经成功保存！")};

    for (const Side* side : {&encryption_, &decryption_}) {
        connect(side->open, &QPushButton::clicked, this, [this, side] { ReadFile(*side); });
        connect(side->transform, &QPushButton::clicked, this, [this, side] { OpenPasswordFrame(*side); });
        connect(side->abandon, &QPushButton::clicked, this, [this, side] { Abandon(*side); });
        connect(side->save, &QPushButton::clicked, this, [this, side] { SaveResult(*side); });
    }
    connect(ui_->Command1, &QPushButton::clicked, this, &RAZEDI_Main::Command1_Click);
    connect(ui_->De_Pass_In, &QPushButton::clicked, this, &RAZEDI_Main::De_Pass_In_Click);
    connect(ui_->Command7, &QPushButton::clicked, this, [this] {
        ui_->Image2->show();
        ui_->Image2->raise();
    });
    connect(ui_->Command3, &QPushButton::clicked, this, &QDialog::reject);
    ui_->Image1->installEventFilter(this);
    ui_->Image2->installEventFilter(this);
    DesEngine.SetProgressTarget(&barProgress_);

    Form_Load();
    ApplyFormRules(this);
}

RAZEDI_Main::~RAZEDI_Main() = default;

void RAZEDI_Main::Form_Load()
{
    DesEngine.Data_Initializing();
    CenterOnScreen(this);
    for (QPushButton* button : {ui_->Btn_Encrypting, ui_->Mi_Save, ui_->Btn_DeEncrypting, ui_->Ming_Save})
        button->setEnabled(false);
    ui_->PassL_0->setText(QStringLiteral("首次\r\n输入"));
    ui_->PassL_1->setText(QStringLiteral("重复\r\n确认"));
    const std::pair<QLabel*, QLineEdit*> pairs[] = {{ui_->PassL_0, ui_->PassTxt_0}, {ui_->PassL_1, ui_->PassTxt_1}};
    for (const auto& [label, box] : pairs)
        label->move(label->x(), box->y() + (box->height() - label->height()) / 2);
    ui_->PBar1->setValue(0);
}

bool RAZEDI_Main::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == ui_->Image1) {
            ui_->Image2->show();
            ui_->Image2->raise();
            ui_->Image1->hide();
            return true;
        }
        if (watched == ui_->Image2) {
            ui_->Image2->hide();
            ui_->Image1->show();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A file that cannot be read (gone, no access, no regular file) is refused
// like a cancelled dialog, and nothing changes. So is one that the memory
// left could not hold together with its result: reading it would end QW.
void RAZEDI_Main::ReadFile(const Side& side)
{
    const QString path = FileDialogs().Ask(
        this, FileDialogRequest{FileDialogRequest::Kind::Open, side.openTitle, AnyFileFilter, {}, {}});
    if (path.isEmpty()) {
        Fail(this, side.openFailure);
        return;
    }
    FileBytes file = HasRoomToTransform(QFileInfo(path).size()) ? ReadLargeFile(path) : FileBytes{};
    if (file.status != ReadStatus::Ok || file.bytes.isEmpty()) {
        Fail(this, side.openFailure);
        return;
    }
    Module1().CurFileExt = LastCharacters(path, 3);
    InputBytes = std::move(file.bytes);
    Notify(this, side.readSuccess);
    Switch(side.transform);
    Switch(side.open);
}

// The result of a transform on the other side stays until a transform
// replaces it: the engine sizes OutputBytes when it runs.
void RAZEDI_Main::OpenPasswordFrame(const Side& side)
{
    Module1().CurPassword.clear();
    side.abandon->setEnabled(true);
    ShowPasswordFrame(side.frame, true);
    side.firstBox->setFocus();
}

// A shown password frame covers both sides; the covered frames are hidden
// too, so that the keyboard cannot reach their buttons either.
void RAZEDI_Main::ShowPasswordFrame(QGroupBox* frame, bool shown)
{
    frame->setVisible(shown);
    frame->raise();
    ui_->Frame1->setVisible(!shown);
    ui_->Frame2->setVisible(!shown);
}

int RAZEDI_Main::MinimumPasswordLength() const { return Module1().CurDESType ? 16 : 8; }

void RAZEDI_Main::RefusePassword(const QString& text, QLineEdit* box)
{
    Fail(this, text);
    box->setFocus();
    SelectAllText(box);
}

void RAZEDI_Main::Command1_Click()
{
    const QString password = ui_->PassTxt_0->text();
    const QString confirmation = ui_->PassTxt_1->text();
    switch (CheckPasswordEntry(password, &confirmation, MinimumPasswordLength())) {
    case PasswordVerdict::TooShort:
        RefusePassword(Module1().CurDESType ? kTooShort16Text : kTooShort8Text, ui_->PassTxt_0);
        return;
    case PasswordVerdict::Mismatch:
        Fail(this, PasswordMismatchText);
        ui_->PassTxt_0->clear();
        ui_->PassTxt_1->clear();
        ui_->PassTxt_0->setFocus();
        SelectAllText(ui_->PassTxt_0);
        return;
    case PasswordVerdict::Accepted:
        break;
    }
    Module1().CurPassword = password;
    ui_->Command2->setEnabled(false);
    if (!RunTransform(encryption_, &RAZEDI_Main::Encrypt))
        return;
    Notify(this, kEncryptedText);
    Switch(ui_->Mi_Save);
    Switch(ui_->Btn_Encrypting);
    ui_->PassTxt_0->clear();
    ui_->PassTxt_1->clear();
    ShowPasswordFrame(ui_->Frame5, false);
}

void RAZEDI_Main::De_Pass_In_Click()
{
    const QString password = ui_->De_PassTxt->text();
    if (CheckPasswordEntry(password, nullptr, MinimumPasswordLength()) != PasswordVerdict::Accepted) {
        RefusePassword(Module1().CurDESType ? kTooShort16Text : kTooShort8Text, ui_->De_PassTxt);
        return;
    }
    Module1().CurPassword = password;
    ui_->De_Abandon->setEnabled(false);
    if (!RunTransform(decryption_, &RAZEDI_Main::Decrypt))
        return;
    Notify(this, kDecryptedText);
    ui_->De_PassTxt->clear();
    ShowPasswordFrame(ui_->Frame6, false);
    Switch(ui_->Ming_Save);
    ui_->Ming_Save->setFocus();
    Switch(ui_->Btn_DeEncrypting);
}

qint64 RAZEDI_Main::ResultRoomNeeded(qint64 size) const
{
    return std::max<qint64>(0, WholeBlocks(size) - OutputBytes.size());
}

bool RAZEDI_Main::HasRoomToTransform(qint64 size) const
{
    const qint64 available = AvailableMemory();
    return size <= available && WholeBlocks(size) <= available - ResultRoomNeeded(size);
}

// Without the memory for its result a transform is not run: the side goes
// back to its first step with its read failure message, as if the file had
// been too large to read, and the result held so far stays as it was.
bool RAZEDI_Main::RunTransform(const Side& side, void (RAZEDI_Main::*transform)())
{
    if (ResultRoomNeeded(InputBytes.size()) <= AvailableMemory()) {
        try {
            (this->*transform)();
            return true;
        } catch (const std::bad_alloc&) {
            // refused below, like a result that could not have fitted
        }
    }
    Fail(this, side.openFailure);
    Abandon(side);
    return false;
}

// 64-bit mode: one pass keyed on the password's first 8 bytes. 128-bit mode:
// K1 = characters 1-8, K2 = characters 9-16; encrypt, decrypt, encrypt.
void RAZEDI_Main::Encrypt()
{
    const QString& password = Module1().CurPassword;
    if (!Module1().CurDESType) {
        DesEngine.Data_Encrypting(InputBytes, password, OutputBytes);
        return;
    }
    const QString k1 = FirstCharacters(password, 8);
    const QString k2 = CharactersAt(password, 8, 8);
    DesEngine.Data_Encrypting(InputBytes, k1, OutputBytes);
    DesEngine.Data_DeEncrypting(OutputBytes, k2, InputBytes);
    DesEngine.Data_Encrypting(InputBytes, k1, OutputBytes);
}

// The inverse: decrypt, encrypt, decrypt in the 128-bit mode. The zero fill of
// the plaintext's last block stays in the result.
void RAZEDI_Main::Decrypt()
{
    const QString& password = Module1().CurPassword;
    if (!Module1().CurDESType) {
        DesEngine.Data_DeEncrypting(InputBytes, password, OutputBytes);
        return;
    }
    const QString k1 = FirstCharacters(password, 8);
    const QString k2 = CharactersAt(password, 8, 8);
    DesEngine.Data_DeEncrypting(InputBytes, k1, OutputBytes);
    DesEngine.Data_Encrypting(OutputBytes, k2, InputBytes);
    DesEngine.Data_DeEncrypting(InputBytes, k1, OutputBytes);
}

void RAZEDI_Main::Abandon(const Side& side)
{
    side.firstBox->clear();
    if (&side == &encryption_)
        ui_->PassTxt_1->clear();
    side.transform->setEnabled(false);
    side.open->setEnabled(true);
    ShowPasswordFrame(side.frame, false);
}

// The file is replaced whole through a temporary file: a failed save leaves
// the old file as it was and is reported like a cancelled dialog.
void RAZEDI_Main::SaveResult(const Side& side)
{
    const QString filter = CipherFileFilter(Module1().CurFileExt);
    const QString path =
        FileDialogs().Ask(this, FileDialogRequest{FileDialogRequest::Kind::Save, side.saveTitle, filter, {}, {}});
    if (path.isEmpty() || !RewriteFileAtomically(path, OutputBytes)) {
        Fail(this, side.saveFailure);
        return;
    }
    Notify(this, side.saveSuccess);
    ui_->PBar1->setValue(0);
    Switch(side.open);
    Switch(side.save);
}

}  // namespace qw
