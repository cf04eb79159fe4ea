/*
 * A dialog that chooses a file or folder, from drive, folder and file lists or by typing its path,
 * and then locks it with a password entered twice or unlocks it with a password entered once. The
 * actual work is done by the LockOperations calls. dirPath_ is the state the lists share:
 * SetDirPath changes it, refills the folder and file lists and writes it into the path box. When
 * the path box loses focus, the lock or unlock layout is chosen from its text. An about frame
 * slides in under Timer1_ and out under Timer2_, with its position kept in twips in aboutLeft_ and
 * aboutTop_.
 */
#include "lock/KVTLock.h"

#include "ui_KVTLock.h"

#include "common/Centering.h"
#include "common/FormRules.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "common/PasswordEntry.h"
#include "common/SingleLineInput.h"
#include "common/TextCharacters.h"
#include "lock/LockOperations.h"

#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QTimer>

namespace qw {

namespace {

// Applies only when locking; unlocking refuses just an empty password.
constexpr int MinimumPasswordLength = 6;
constexpr int TrailerCharacters = 6;
// How far, in twips, the about frame moves on each timer tick: right by StepAcross and up by
// StepUp.
constexpr float StepAcross = 120;
constexpr float StepUp = 60;

const QString NotExistingText = QStringLiteral("你所输入的操作对象尚不存在。\r\n请先创建之，再实施相应操作。");
const QString AlreadyLockedText = QStringLiteral("该文件夹已经加密，不能重复加密。");
const QString TooShortText = QStringLiteral("密码长度不能小于6，请重新输入！");
const QString LockedText = QStringLiteral("已成功上锁，请记好您的密码！");
const QString EmptyPasswordText = QStringLiteral("无效的密码，请重新输入！");
const QString WrongPasswordText = QStringLiteral("密码无效，解锁失败。");
const QString UnlockedText = QStringLiteral("已成功解锁！");
const QString UnforeseenErrorText = QStringLiteral("发生了不可预知错误！");

QString confirmationText(const QString& path)
{
    return QStringLiteral("请仔细确认，是要对  ") + path + QStringLiteral("  上锁么？");
}

// The path box's KeyPress: every key that gives a character code (printable
// characters, Backspace, Enter, Esc, Ctrl with a letter), but not Tab, which
// moves the focus. Delete and the text an input method commits type into the
// box as well. Moving keys and modifiers alone give no character.
bool TypesIntoBox(const QEvent* event)
{
    // An input-method event types into the box only when it commits text; an event carrying only
    // preedit text does not.
    if (event->type() == QEvent::InputMethod)
        return !static_cast<const QInputMethodEvent*>(event)->commitString().isEmpty();
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    // Delete is named on its own because it gives an empty text() and would otherwise not count.
    return key->key() == Qt::Key_Delete || !key->text().isEmpty();
}

// The folder list shows the folders on the way to its folder, then the
// folders inside it, each indented by its depth.
QString indented(const QString& name, int depth) { return QString(depth * 2, QLatin1Char(' ')) + name; }

}  // namespace

KVTLock::KVTLock(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui_(std::make_unique<Ui::KVTLock>()),
      Timer1_(new QTimer(this)),
      Timer2_(new QTimer(this))
{
    ui_->setupUi(this);
    // The dialog is fixed at its designed size before the background picture is scaled to that
    // size, so the picture fills it exactly.
    setFixedSize(size());
    QPalette background = palette();
    background.setBrush(QPalette::Window, QPixmap(QStringLiteral(":/quenwick/tool-background.png"))
                                              .scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    setPalette(background);
    QPalette white = ui_->MyAboutFrame->palette();
    white.setColor(QPalette::Window, Qt::white);
    ui_->MyAboutFrame->setPalette(white);
    // AboutWidth and AboutHeight are in twips, the same unit the slide timers compute in.
    ui_->MyAboutFrame->setFixedSize(TwipsToPixels(AboutWidth, this), TwipsToPixels(AboutHeight, this));
    MaskPasswordBox(ui_->PassT1);
    MaskPasswordBox(ui_->PassT2);
    KeepUserInputOnOneLine(this);

    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer2_->setObjectName(QStringLiteral("Timer2"));
    // A 1 ms interval means each timeout moves the frame by one step; the real pace depends on how
    // fast the event loop delivers timeouts.
    for (QTimer* timer : {Timer1_, Timer2_})
        timer->setInterval(1);
    connect(Timer1_, &QTimer::timeout, this, &KVTLock::Timer1_Timer);
    connect(Timer2_, &QTimer::timeout, this, &KVTLock::Timer2_Timer);

    // These filters route focus, typing and double-click events to the handlers in eventFilter.
    ui_->MyOpratingO->installEventFilter(this);
    ui_->MyAboutFrame->installEventFilter(this);
    connect(ui_->Command1, &QPushButton::clicked, this, &KVTLock::Command1_Click);
    connect(ui_->Command2, &QPushButton::clicked, this, &KVTLock::Command2_Click);
    connect(ui_->Command3, &QPushButton::clicked, this, &KVTLock::Command3_Click);
    connect(ui_->Command4, &QPushButton::clicked, this, &KVTLock::Command4_Click);
    connect(ui_->MyFileList, &QListWidget::itemClicked, this, &KVTLock::MyFileList_Click);
    connect(ui_->MyFileList, &QListWidget::itemDoubleClicked, this, &KVTLock::MyFileList_Click);
    // The item's UserRole holds the folder's path, which FillFolders stores there.
    connect(ui_->MyDir, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { SetDirPath(item->data(Qt::UserRole).toString()); });

    // The lists start at the process's current drive and folder; nothing
    // is written to the path box for them.
    dirPath_ = QDir::currentPath();
    // FillDrives needs dirPath_ to pick the current drive. The lists are filled before
    // currentIndexChanged is connected, so the setCurrentIndex in FillDrives does not run
    // MyDrive_Change or write into the path box.
    FillDrives();
    FillFolders();
    FillFiles();
    connect(ui_->MyDrive, &QComboBox::currentIndexChanged, this, &KVTLock::MyDrive_Change);

    CenterOnScreen(this);
    // Stacks the folder list directly under the drive box and the file list directly under the
    // folder list.
    ui_->MyDir->move(ui_->MyDir->x(), ui_->MyDrive->y() + ui_->MyDrive->height());
    ui_->MyFileList->move(ui_->MyFileList->x(), ui_->MyDir->y() + ui_->MyDir->height());
    Highlight(true);
    ui_->MyOpratingO->clear();
    // The about frame starts at the left edge, level with the dialog's bottom, and hidden.
    PlaceAboutFrame(0, OuterHeight());
    ui_->MyAboutFrame->hide();
    ui_->Image2->hide();
    ApplyFormRules(this);
}

KVTLock::~KVTLock() = default;

// Measured on the outer frame, including the window decorations, in twips.
float KVTLock::OuterWidth() const { return static_cast<float>(PixelsToTwips(frameGeometry().width(), this)); }

float KVTLock::OuterHeight() const { return static_cast<float>(PixelsToTwips(frameGeometry().height(), this)); }

bool KVTLock::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui_->MyOpratingO) {
        if (event->type() == QEvent::FocusOut) {
            // Another window taking the activation (a message box, another
            // program) is no leaving of the box.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // ActiveWindowFocusReason comes when another window becomes active, and
            // PopupFocusReason when a popup opens; any other reason counts as leaving the box and
            // re-chooses the layout.
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                MyOpratingO_LostFocus();
        } else if (TypesIntoBox(event)) {
            MyOpratingO_KeyPress();
        }
    } else if (watched == ui_->MyAboutFrame && event->type() == QEvent::MouseButtonDblClick) {
        MyAboutFrame_DblClick();
    }
    // The event is always passed on, so the box still gets its keys and focus changes.
    return QDialog::eventFilter(watched, event);
}

void KVTLock::ShowLockLayout(bool lockLayout)
{
    // The lock layout shows the second label and password box; the unlock layout hides them and
    // shows Image2 in their place.
    ui_->Label1->setText(lockLayout ? QStringLiteral("首次输入") : QStringLiteral("解锁密码"));
    ui_->Label2->setVisible(lockLayout);
    ui_->PassT2->setVisible(lockLayout);
    ui_->Image2->setVisible(!lockLayout);
}

void KVTLock::ShowMode(LockMode mode)
{
    const bool lock = mode == LockMode::Lock;
    // In lock mode only Command1 (lock) is enabled; any other mode enables only Command2.
    ui_->Command1->setEnabled(lock);
    ui_->Command2->setEnabled(!lock);
    ShowLockLayout(lock);
}

void KVTLock::Highlight(bool highlighted)
{
    QLineEdit* box = ui_->MyOpratingO;
    QPalette colours = box->palette();
    // Pale yellow with bold blue text marks a path chosen from the lists; typing in the box sets
    // plain black on white again.
    colours.setColor(QPalette::Base, highlighted ? QColor(255, 255, 180) : QColor(Qt::white));
    colours.setColor(QPalette::Text, highlighted ? QColor(Qt::blue) : QColor(Qt::black));
    box->setPalette(colours);
    QFont font = box->font();
    font.setBold(highlighted);
    box->setFont(font);
}

void KVTLock::FocusPathBox() { ui_->MyOpratingO->setFocus(Qt::OtherFocusReason); }

void KVTLock::ClearPasswords()
{
    ui_->PassT1->clear();
    ui_->PassT2->clear();
}

void KVTLock::MyOpratingO_LostFocus() { ShowMode(ChooseMode(ui_->MyOpratingO->text())); }

void KVTLock::Command1_Click()
{
    const QString path = ui_->MyOpratingO->text();
    // For a missing object, the path box and both password boxes are cleared and focus goes back
    // to the path box.
    if (!ObjectExists(path)) {
        ShowMessage(this, NotExistingText, ToolNoticeTitle, MsgIcon::Critical);
        ui_->MyOpratingO->clear();
        ClearPasswords();
        FocusPathBox();
        return;
    }
    const ObjectKind kind = KindOfObject(path);
    // Only folders are checked for an existing lock; files go straight on to the password check.
    if (kind == ObjectKind::Folder && FolderCountsAsLocked(path)) {
        ShowMessage(this, AlreadyLockedText, ToolNoticeTitle, MsgIcon::Critical);
        ClearPasswords();
        return;
    }
    const QString confirmation = ui_->PassT2->text();
    // Passing the confirmation text makes the check compare both entries. TooShort keeps the first
    // entry and selects it for retyping, while Mismatch clears both boxes.
    switch (CheckPasswordEntry(ui_->PassT1->text(), &confirmation, MinimumPasswordLength)) {
    case PasswordVerdict::TooShort:
        ShowMessage(this, TooShortText, ToolNoticeTitle, MsgIcon::Critical);
        ui_->PassT1->setFocus();
        SelectAllText(ui_->PassT1);
        return;
    case PasswordVerdict::Mismatch:
        ShowMessage(this, PasswordMismatchText, ToolNoticeTitle, MsgIcon::Critical);
        ClearPasswords();
        ui_->PassT1->setFocus();
        SelectAllText(ui_->PassT1);
        return;
    case PasswordVerdict::Accepted:
        break;
    }
    // Any answer other than Yes cancels the lock and clears both passwords.
    if (ShowMessage(this, confirmationText(path), LockConfirmTitle, MsgIcon::Information, MsgButtons::YesNo)
        != MsgAnswer::Yes) {
        ClearPasswords();
        return;
    }

    if (kind == ObjectKind::File)
        ui_->PassT1->setText(FirstCharacters(ui_->PassT1->text(), TrailerCharacters));
    const LockOutcome outcome = kind == ObjectKind::Folder ? LockFolder(path, ui_->PassT1->text())
                                                           : LockFile(path, ui_->PassT1->text());
    if (outcome != LockOutcome::Locked) {
        ShowMessage(this, UnforeseenErrorText, ToolNoticeTitle, MsgIcon::Critical);
        // On DenyFailed, Command2 is enabled as well as showing the message.
        if (outcome == LockOutcome::DenyFailed)
            ui_->Command2->setEnabled(true);
        return;
    }
    // After a lock, the passwords and the path box are cleared and unlocking is enabled; Command1
    // is left as it was.
    ShowMessage(this, LockedText, ToolNoticeTitle, MsgIcon::Information);
    ClearPasswords();
    ui_->MyOpratingO->clear();
    ui_->Command2->setEnabled(true);
}

void KVTLock::Command2_Click()
{
    const QString path = ui_->MyOpratingO->text();
    if (!ObjectExists(path)) {
        ShowMessage(this, NotExistingText, ToolNoticeTitle, MsgIcon::Critical);
        FocusPathBox();
        return;
    }
    // Only emptiness is checked here; the minimum length applies to locking only.
    if (ui_->PassT1->text().isEmpty()) {
        ShowMessage(this, EmptyPasswordText, ToolNoticeTitle, MsgIcon::Critical);
        ui_->PassT1->setFocus();
        SelectAllText(ui_->PassT1);
        return;
    }
    // Set on both branches below, so the switch always reads an assigned value.
    UnlockOutcome outcome;
    if (KindOfObject(path) == ObjectKind::Folder) {
        outcome = UnlockFolder(path, ui_->PassT1->text());
    } else {
        ui_->PassT1->setText(FirstCharacters(ui_->PassT1->text(), TrailerCharacters));
        outcome = UnlockFile(path, ui_->PassT1->text());
    }
    switch (outcome) {
    case UnlockOutcome::WrongPassword:
        ShowMessage(this, WrongPasswordText, ToolNoticeTitle, MsgIcon::Critical);
        ClearPasswords();
        return;
    // On failure, locking is enabled again and the lock layout returns, as it does after a
    // successful unlock.
    case UnlockOutcome::Failed:
        ShowMessage(this, UnforeseenErrorText, ToolNoticeTitle, MsgIcon::Critical);
        ui_->Command1->setEnabled(true);
        ShowLockLayout(true);
        return;
    case UnlockOutcome::Unlocked:
        break;
    }
    ShowMessage(this, UnlockedText, ToolNoticeTitle, MsgIcon::Information);
    ClearPasswords();
    ui_->MyOpratingO->clear();
    ui_->Command1->setEnabled(true);
    ShowLockLayout(true);
}

void KVTLock::FillDrives()
{
    QStringList roots;
    // Every mount root that is a folder is listed, and so is a root that no longer exists; the
    // list is then sorted with duplicates removed.
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // A single file mounted over another (as containers do) is no drive.
        const QFileInfo root(volume.rootPath());
        if (!root.exists() || root.isDir())
            roots.append(volume.rootPath());
    }
    roots.sort();
    roots.removeDuplicates();
    const QString current = QStorageInfo(dirPath_).rootPath();
    // The volume holding dirPath_ is appended when missing, so indexOf always finds it and the
    // combo box never starts with no selection.
    if (!roots.contains(current))
        roots.append(current);
    ui_->MyDrive->addItems(roots);
    ui_->MyDrive->setCurrentIndex(roots.indexOf(current));
}

void KVTLock::FillFolders()
{
    QListWidget* list = ui_->MyDir;
    list->clear();
    // Worked example: for "/usr/share" the items are "/", "  usr" and "    share", and share
    // becomes the current item. Each folder inside share follows with six spaces of indent, and
    // every item stores its full path in UserRole.
    const QStringList parts = dirPath_.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString path = QStringLiteral("/");
    auto add = [list](const QString& text, const QString& folder) {
        auto* item = new QListWidgetItem(text, list);
        item->setData(Qt::UserRole, folder);
        return item;
    };
    QListWidgetItem* current = add(path, path);
    for (int depth = 0; depth < parts.size(); ++depth) {
        path = FileInFolder(path, parts[depth]);
        current = add(indented(parts[depth], depth + 1), path);
    }
    list->setCurrentItem(current);
    // Subfolders are sorted by name, with "." and ".." left out; an unreadable folder adds none.
    const QStringList inside = QDir(dirPath_).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : inside)
        add(indented(name, parts.size() + 1), FileInFolder(dirPath_, name));
}

void KVTLock::FillFiles()
{
    ui_->MyFileList->clear();
    // Only plain files are listed, sorted by name; without QDir::Hidden, hidden files are left
    // out.
    ui_->MyFileList->addItems(QDir(dirPath_).entryList(QDir::Files, QDir::Name));
}

bool KVTLock::SetDirPath(const QString& folder)
{
    // A relative folder is resolved against the process's current folder and cleaned, so "a/../b"
    // and "b" compare equal below.
    const QString path = QDir::cleanPath(QDir(folder).absolutePath());
    const QDir dir(path);
    // A missing or unreadable folder is refused with nothing changed, not even the path box.
    if (!dir.exists() || !dir.isReadable())
        return false;
    // Choosing the folder already shown returns true without refilling the lists or rewriting the
    // path box.
    if (path == dirPath_)
        return true;
    dirPath_ = path;
    FillFolders();
    MyDir_Change();
    return true;
}

void KVTLock::MyDrive_Change()
{
    const QString drive = ui_->MyDrive->currentText();
    // The drive's current folder: the process's own where it lies on it.
    const QString current = QDir::currentPath();
    // For example, with the process in a folder on "/", choosing "/" goes to that folder, while
    // choosing any other root goes to the root itself.
    SetDirPath(QStorageInfo(current).rootPath() == drive ? current : drive);
    // Written after SetDirPath, so the drive replaces the folder path that MyDir_Change put in the
    // box; if SetDirPath refused, the lists stay where they were but the box still shows the
    // drive.
    ui_->MyOpratingO->setText(drive);
    FocusPathBox();
    Highlight(true);
}

void KVTLock::MyDir_Change()
{
    ui_->MyOpratingO->setText(dirPath_);
    FillFiles();
    Highlight(true);
    FocusPathBox();
}

void KVTLock::MyFileList_Click()
{
    const QListWidgetItem* item = ui_->MyFileList->currentItem();
    if (!item)
        return;
    // The box gets the file's full path inside dirPath_, not just the name shown in the list.
    ui_->MyOpratingO->setText(FileInFolder(dirPath_, item->text()));
    Highlight(true);
    FocusPathBox();
}

void KVTLock::MyOpratingO_KeyPress() { Highlight(false); }

void KVTLock::PlaceAboutFrame(float left, float top)
{
    aboutLeft_ = left;
    aboutTop_ = top;
    // The position is stored as float twips and converted to pixels only to move the frame, so
    // small steps do not pile up rounding.
    ui_->MyAboutFrame->move(TwipsToPixels(left, this), TwipsToPixels(top, this));
}

void KVTLock::Command3_Click()
{
    // Starts the frame just off the left edge at the dialog's bottom. Timer2_ is stopped so a
    // slide-out in progress does not fight the slide-in, and all four arrival flags are cleared.
    PlaceAboutFrame(-AboutWidth, OuterHeight());
    ui_->MyAboutFrame->show();
    ui_->MyAboutFrame->raise();
    Timer1_->start();
    Timer2_->stop();
    AboutInX_ = AboutInY_ = AboutOutX_ = AboutOutY_ = false;
}

void KVTLock::Timer1_Timer()
{
    float left = aboutLeft_;
    float top = aboutTop_;
    const float cx = (OuterWidth() - AboutWidth) / 2;
    // Worked example: with the centre cx = 2000 and left = 1950, left becomes 2070 on this tick;
    // on the next, 2070 is not below cx, so left is set to 2000 and AboutInX_ is set.
    if (cx > left) {
        left += StepAcross;
    } else {
        left = cx;
        AboutInX_ = true;
    }
    const float cy = (OuterHeight() - AboutHeight) / 2;
    if (cy < top) {
        top -= StepUp;
    } else {
        top = cy;
        AboutInY_ = true;
    }
    PlaceAboutFrame(left, top);
    // Each axis stops on its own; the timer stops only once both have reached the centre.
    if (AboutInX_ && AboutInY_)
        Timer1_->stop();
}

void KVTLock::MyAboutFrame_DblClick()
{
    // Ends the slide-in wherever the frame is and starts the slide-out from that position.
    Timer1_->stop();
    Timer2_->start();
}

void KVTLock::Timer2_Timer()
{
    float left = aboutLeft_;
    float top = aboutTop_;
    const float width = OuterWidth();
    // The frame moves right until its left edge reaches the dialog's width and up until its top is
    // AboutHeight above the dialog, which puts it fully outside; it is moved there, not hidden.
    if (left < width) {
        left += StepAcross;
    } else {
        left = width;
        AboutOutX_ = true;
    }
    if (-AboutHeight < top) {
        top -= StepUp;
    } else {
        top = -AboutHeight;
        AboutOutY_ = true;
    }
    PlaceAboutFrame(left, top);
    if (AboutOutX_ && AboutOutY_)
        Timer2_->stop();
}

void KVTLock::Command4_Click() { close(); }

}  // namespace qw
