/*
 * Runs a fixed-size tool dialog with two button-driven workflows over one shared MIHS module:
 * hiding a secret file in a bitmap, and extracting it again. Each step's button disables itself
 * and enables the next: for hiding, open secret, open carrier, begin, password frame Frame5, then
 * save; for extraction, open picture, begin, password frame Frame6, then save. The hide and
 * extract runs write into working files in module_.WorkFolder, and SaveWorkingFile copies the
 * result out. GoOrigi returns every button, field and module slot to the start, while a
 * half-second timer animates that reset button's caption.
 */
#include "hiding/KvtIHSFrm.h"

#include "ui_KvtIHSFrm.h"

#include "common/FileDialogService.h"
#include "common/FileFilters.h"
#include "common/FormRules.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "common/PasswordEntry.h"
#include "common/SingleLineInput.h"
#include "common/TextCharacters.h"
#include "hiding/HidingTexts.h"
#include "hiding/MihsRuns.h"
#include "hiding/engine/BitmapFields.h"
#include "hiding/engine/EmbedHeader.h"
#include "hiding/engine/MIHS.h"
#include "hiding/engine/WorkingFiles.h"

#include <QEvent>
#include <QFile>
#include <QTimer>

// The pictures are compiled into static libraries, whose resources the
// linker keeps only when something names them.
static void initHidingResources()
{
    // Called from a function outside namespace qw because Q_INIT_RESOURCE cannot be used inside a
    // namespace.
    Q_INIT_RESOURCE(hiding);
    Q_INIT_RESOURCE(images);
}

namespace qw {

namespace {

// Caption of the reset button, which Timer1_Timer reveals one character at a time.
const QString kResetCaption = QStringLiteral("退到初始状态");
// Both the shortest password accepted and the number of characters kept from it: "secret123" is
// stored as "secret", so passwords that share their first six characters act alike.
constexpr int kMinimumPasswordLength = 6;

// Callers treat an empty returned path as no usable choice, whether the dialog was cancelled or
// not.
QString askFile(QWidget* parent, FileDialogRequest::Kind kind, const QString& title, const QString& filter)
{
    return FileDialogs().Ask(parent, FileDialogRequest{kind, title, filter, {}, {}});
}

}  // namespace

KvtIHSFrm::KvtIHSFrm(MIHS& module, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      ui_(std::make_unique<Ui::KvtIHSFrm>()),
      module_(module),
      timer1_(new QTimer(this))
{
    initHidingResources();
    ui_->setupUi(this);
    // Locks the dialog at its designer size, together with the fixed-size window hint above.
    setFixedSize(size());
    QPalette background = palette();
    // The background picture is painted through the palette's Window brush, which shows only
    // because auto-fill is switched on next.
    background.setBrush(QPalette::Window, QPixmap(QStringLiteral(":/quenwick/tool-background.png")));
    setPalette(background);
    setAutoFillBackground(true);

    // Image2 starts hidden; Command7 or a double-click on Image1 brings it up.
    ui_->Image2->hide();
    ui_->Frame5->hide();
    ui_->Frame6->hide();
    for (QLineEdit* box : {ui_->PassTxt_0, ui_->PassTxt_1, ui_->De_PassTxt})
        MaskPasswordBox(box);
    KeepUserInputOnOneLine(this);
    // Image1 and Image2 are watched for double-clicks, Frame5 and Frame6 for showing and hiding;
    // see eventFilter.
    ui_->Image1->installEventFilter(this);
    ui_->Image2->installEventFilter(this);
    ui_->Frame5->installEventFilter(this);
    ui_->Frame6->installEventFilter(this);

    connect(ui_->MyOpenMing, &QPushButton::clicked, this, &KvtIHSFrm::MyOpenMing_Click);
    connect(ui_->SelectPic, &QPushButton::clicked, this, &KvtIHSFrm::SelectPic_Click);
    connect(ui_->BeginHidingBtn, &QPushButton::clicked, this, &KvtIHSFrm::BeginHidingBtn_Click);
    connect(ui_->Command1, &QPushButton::clicked, this, &KvtIHSFrm::Command1_Click);
    connect(ui_->Command2, &QPushButton::clicked, this, &KvtIHSFrm::Command2_Click);
    connect(ui_->Mi_Save, &QPushButton::clicked, this, &KvtIHSFrm::Mi_Save_Click);
    connect(ui_->MyOpenMi, &QPushButton::clicked, this, &KvtIHSFrm::MyOpenMi_Click);
    connect(ui_->Btn_Extracting, &QPushButton::clicked, this, &KvtIHSFrm::Btn_Extracting_Click);
    connect(ui_->De_Pass_In, &QPushButton::clicked, this, &KvtIHSFrm::De_Pass_In_Click);
    connect(ui_->De_Abandon, &QPushButton::clicked, this, &KvtIHSFrm::De_Abandon_Click);
    connect(ui_->Ming_Save, &QPushButton::clicked, this, &KvtIHSFrm::Ming_Save_Click);
    connect(ui_->GoOrigi, &QPushButton::clicked, this, &KvtIHSFrm::GoOrigi_Click);
    connect(ui_->Command7, &QPushButton::clicked, this, [this] {
        ui_->Image2->show();
        ui_->Image2->raise();
    });
    // Closing through reject ends form.exec() in ShowMyForm.
    connect(ui_->Command3, &QPushButton::clicked, this, &QDialog::reject);

    // Load: the reset button's caption starts full.
    captionLen_ = 6;
    timer1_->setObjectName(QStringLiteral("Timer1"));
    // 500 ms per tick, so a full caption cycle of seven ticks lasts 3.5 seconds.
    timer1_->setInterval(500);
    connect(timer1_, &QTimer::timeout, this, &KvtIHSFrm::Timer1_Timer);
    timer1_->start();
    ApplyFormRules(this);
}

KvtIHSFrm::~KvtIHSFrm() = default;

bool KvtIHSFrm::eventFilter(QObject* watched, QEvent* event)
{
    // The frames under a shown password frame are hidden too, so that
    // neither Tab nor Enter reaches their buttons.
    if ((watched == ui_->Frame5 || watched == ui_->Frame6) &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) {
        // Both frames are checked, so the lower frames stay hidden while either password frame is
        // still shown.
        const bool covered = !ui_->Frame5->isHidden() || !ui_->Frame6->isHidden();
        for (QWidget* frame : {ui_->Frame1, ui_->Frame2, ui_->Frame7})
            frame->setVisible(!covered);
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        // A double-click on Image1 hides it and shows Image2; one on Image2 does the reverse.
        // Returning true keeps the double-click from reaching the image itself.
        const bool aboutShown = watched == ui_->Image1;
        if (aboutShown || watched == ui_->Image2) {
            ui_->Image1->setVisible(!aboutShown);
            ui_->Image2->setVisible(aboutShown);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void KvtIHSFrm::Timer1_Timer()
{
    // Trace from the start value 6: the full caption shows, the counter goes to 7, the text
    // matches and the counter drops to 0; the next tick shows an empty caption, then one to five
    // characters, then the full caption again.
    ui_->GoOrigi->setText(FirstCharacters(kResetCaption, captionLen_));
    ++captionLen_;
    if (ui_->GoOrigi->text() == kResetCaption)
        captionLen_ = 0;
}

void KvtIHSFrm::MyOpenMing_Click()
{
    const QString path =
        askFile(this, FileDialogRequest::Kind::Open, QStringLiteral("打开秘密信息文件"), AnyFileFilter);
    // A cancelled dialog and a file that will not open both end in the same failure message.
    std::unique_ptr<QFile> secret = path.isEmpty() ? nullptr : OpenChosenFile(path);
    if (!secret) {
        ShowMessage(this, SecretNotImportedText, ShortNoticeTitle, MsgIcon::Critical);
        return;
    }
    // The extension is read from the path before the file moves into the module, where the hide
    // run can use both.
    module_.HidingFileExt = SecretFileExtension(path);
    module_.SecretFile = std::move(secret);
    ShowMessage(this, SecretImportedText, ToolNoticeTitleJoined, MsgIcon::Information);
    ui_->SelectPic->setEnabled(true);
    ui_->MyOpenMing->setEnabled(false);
}

// Shared by the carrier and extraction steps; side is the module slot that receives the picture.
bool KvtIHSFrm::OpenPicture(std::unique_ptr<QFile>& side, const QString& title, const PictureTexts& texts)
{
    const QString path = askFile(this, FileDialogRequest::Kind::Open, title, BitmapFilter);
    std::unique_ptr<QFile> picture = path.isEmpty() ? nullptr : OpenChosenFile(path);
    if (!picture) {
        ShowMessage(this, texts.failed, texts.failedTitle, MsgIcon::Critical);
        return false;
    }
    // The old picture is dropped before the signature check, so choosing a non-bitmap leaves the
    // slot empty; a cancelled or failed open keeps the old picture.
    side.reset();
    if (!HasBitmapSignature(*picture)) {
        ShowMessage(this, NotABitmapText, ToolNoticeTitleCut, MsgIcon::Critical);
        return false;
    }
    side = std::move(picture);
    ShowMessage(this, texts.opened, ToolNoticeTitleJoined, MsgIcon::Information);
    return true;
}

void KvtIHSFrm::SelectPic_Click()
{
    if (!OpenPicture(module_.HidingPicture, QStringLiteral("打开载体图片"),
                     {CarrierNotOpenedText, ShortNoticeTitle, CarrierOpenedText}))
        return;
    ui_->SelectPic->setEnabled(false);
    ui_->BeginHidingBtn->setEnabled(true);
}

void KvtIHSFrm::BeginHidingBtn_Click()
{
    // A password from an earlier attempt is cleared, so nothing stale reaches the hide run.
    module_.PassText.clear();
    ui_->Command2->setEnabled(true);
    // Showing Frame5 makes eventFilter hide Frame1, Frame2 and Frame7 beneath it.
    ui_->Frame5->show();
    ui_->Frame5->raise();
    ui_->PassTxt_0->setFocus();
    ui_->PBar1->setValue(0);
}

void KvtIHSFrm::Command1_Click()
{
    const QString password = ui_->PassTxt_0->text();
    const QString repeated = ui_->PassTxt_1->text();
    // Passing the repeated entry asks for a match check as well as the length check.
    switch (CheckPasswordEntry(password, &repeated, kMinimumPasswordLength)) {
    case PasswordVerdict::TooShort:
        ShowMessage(this, PasswordTooShortText, ToolNoticeTitle, MsgIcon::Critical);
        ui_->PassTxt_0->setFocus();
        SelectAllText(ui_->PassTxt_0);
        return;
    case PasswordVerdict::Mismatch:
        ShowMessage(this, PasswordMismatchText, ToolNoticeTitle, MsgIcon::Critical);
        // On a mismatch both fields are cleared, while a too-short entry is kept and selected for
        // editing.
        ui_->PassTxt_0->clear();
        ui_->PassTxt_1->clear();
        ui_->PassTxt_0->setFocus();
        SelectAllText(ui_->PassTxt_0);
        return;
    case PasswordVerdict::Accepted:
        break;
    }
    module_.PassText = FirstCharacters(password, kMinimumPasswordLength);
    // Cleared first, so only a success in this run can set HideDone.
    module_.HideDone = false;
    const HideOutcome outcome = RunHideInBitmap(module_, this, ui_->PBar1);
    // On success the carrier step ends: only Mi_Save stays open for saving the result.
    if (module_.HideDone) {
        ui_->Command2->setEnabled(false);
        ui_->PBar1->setValue(0);
        ui_->BeginHidingBtn->setEnabled(false);
        ui_->Mi_Save->setEnabled(true);
        ui_->PassTxt_0->clear();
        ui_->PassTxt_1->clear();
        ui_->Frame5->hide();
        return;
    }
    // A working file that could not be written is no refusal of the
    // carrier: the password entry stays for another try.
    if (outcome != HideOutcome::WriteFailed)
        BackToCarrierStep();
}

// Sends the user back to choose another carrier; the loaded secret stays in the module.
void KvtIHSFrm::BackToCarrierStep()
{
    ui_->BeginHidingBtn->setEnabled(false);
    ui_->SelectPic->setEnabled(true);
    ui_->PassTxt_0->clear();
    ui_->PassTxt_1->clear();
    ui_->Frame5->hide();
}

// Abandons the hide and returns to the secret step; the secret and carrier files stay in the
// module until replaced or reset.
void KvtIHSFrm::Command2_Click()
{
    ui_->PassTxt_0->clear();
    ui_->PassTxt_1->clear();
    ui_->SelectPic->setEnabled(false);
    ui_->MyOpenMing->setEnabled(true);
    ui_->Frame5->hide();
    ui_->BeginHidingBtn->setEnabled(false);
}

bool KvtIHSFrm::SaveWorkingFile(const QString& title, const QString& filter)
{
    const QString path = askFile(this, FileDialogRequest::Kind::Save, title, filter);
    // Hidden and extracted results are both copied from the one working result file, so what is
    // saved comes from the latest run.
    if (path.isEmpty() || !CopyFileExactly(WorkingResultPath(module_.WorkFolder), path)) {
        ShowMessage(this, SaveFailedText, ToolNoticeTitleJoined, MsgIcon::Critical);
        return false;
    }
    ShowMessage(this, SavedText, ToolNoticeTitleJoined, MsgIcon::Information);
    return true;
}

void KvtIHSFrm::Mi_Save_Click()
{
    // On failure Mi_Save stays enabled, so saving can be tried again.
    if (!SaveWorkingFile(QStringLiteral("保存隐藏有秘密信息的图片"), BitmapFilter))
        return;
    ui_->MyOpenMing->setEnabled(true);
    ui_->Mi_Save->setEnabled(false);
}

void KvtIHSFrm::MyOpenMi_Click()
{
    if (!OpenPicture(module_.ExtractionPicture, QStringLiteral("打开隐藏有秘密信息的位图文件"),
                     {PictureNotOpenedText, ToolNoticeTitleJoined, PictureOpenedText}))
        return;
    ui_->Btn_Extracting->setEnabled(true);
    ui_->MyOpenMi->setEnabled(false);
}

void KvtIHSFrm::Btn_Extracting_Click()
{
    module_.PassText.clear();
    ui_->De_Abandon->setEnabled(true);
    // Showing Frame6 hides the lower frames through eventFilter, as Frame5 does.
    ui_->Frame6->show();
    ui_->Frame6->raise();
    ui_->De_PassTxt->setFocus();
    ui_->PBar1->setValue(0);
}

void KvtIHSFrm::De_Pass_In_Click()
{
    const QString password = ui_->De_PassTxt->text();
    // A null repeat means only the length is checked.
    if (CheckPasswordEntry(password, nullptr, kMinimumPasswordLength) == PasswordVerdict::TooShort) {
        ShowMessage(this, PasswordTooShortText, ToolNoticeTitle, MsgIcon::Critical);
        ui_->De_PassTxt->setFocus();
        SelectAllText(ui_->De_PassTxt);
        return;
    }
    module_.PassText = FirstCharacters(password, kMinimumPasswordLength);
    // Both flags are cleared before the run, so neither a found mark nor a matched password can
    // carry over from an earlier extraction.
    module_.MarkFound = false;
    module_.PassMatched = false;
    // Failures are reported in order: an unwritable working file, then no hidden data, then a
    // wrong password; each leaves Frame6 open for another try.
    if (RunExtractFromBitmap(module_, ui_->PBar1) == ExtractOutcome::WriteFailed) {
        ShowMessage(this, SaveFailedText, ToolNoticeTitleJoined, MsgIcon::Critical);
        return;
    }
    if (!module_.MarkFound) {
        ShowMessage(this, NoHiddenDataText, ToolNoticeTitle, MsgIcon::Critical);
        return;
    }
    if (!module_.PassMatched) {
        ShowMessage(this, WrongPasswordText, ToolNoticeTitle, MsgIcon::Critical);
        return;
    }
    ui_->De_Abandon->setEnabled(false);
    ShowMessage(this, ExtractedText, ToolNoticeTitleJoined, MsgIcon::Information);
    ui_->De_PassTxt->clear();
    ui_->Frame6->hide();
    ui_->PBar1->setValue(0);
    ui_->Ming_Save->setEnabled(true);
    ui_->Ming_Save->setFocus();
    ui_->Btn_Extracting->setEnabled(false);
}

void KvtIHSFrm::De_Abandon_Click()
{
    ui_->De_PassTxt->clear();
    ui_->Btn_Extracting->setEnabled(false);
    ui_->MyOpenMi->setEnabled(true);
    ui_->Frame6->hide();
}

void KvtIHSFrm::Ming_Save_Click()
{
    // The save filter is built from the extension held in module_.ExtractionFileExt.
    if (!SaveWorkingFile(QStringLiteral("保存所提取的秘密信息文件"), CipherFileFilter(module_.ExtractionFileExt)))
        return;
    ui_->MyOpenMi->setEnabled(true);
    ui_->Ming_Save->setEnabled(false);
}

void KvtIHSFrm::GoOrigi_Click()
{
    // Only the two first steps stay usable, exactly as the dialog starts.
    ui_->MyOpenMing->setEnabled(true);
    ui_->MyOpenMi->setEnabled(true);
    for (QPushButton* button :
         {ui_->SelectPic, ui_->Btn_Extracting, ui_->BeginHidingBtn, ui_->Ming_Save, ui_->Mi_Save})
        button->setEnabled(false);
    ui_->De_PassTxt->clear();
    ui_->PassTxt_0->clear();
    ui_->PassTxt_1->clear();
    module_.PassText.clear();
    module_.HidingFileExt.clear();
    module_.ExtractionFileExt.clear();
    module_.MarkFound = false;
    module_.PassMatched = false;
    module_.HideDone = false;
    ui_->Frame5->hide();
    ui_->Frame6->hide();
    // Nothing to report when the folder is not writable: the reset goes on.
    const bool emptied = RewriteAsLineBreak(WorkingResultPath(module_.WorkFolder));
    const bool passEmptied = RewriteAsLineBreak(WorkingPasswordPath(module_.WorkFolder));
    Q_UNUSED(emptied);
    Q_UNUSED(passEmptied);
    // Releasing the module's files deletes the QFile objects, which closes them.
    module_.HidingPicture.reset();
    module_.ExtractionPicture.reset();
    module_.SecretFile.reset();
    ui_->PBar1->setValue(0);
}

}  // namespace qw
