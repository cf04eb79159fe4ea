/*
 * Drives the lock dialog as a user would. The fixture holds one KVTLock and sends every message
 * box to a scripted recorder. Tests type paths, leave the path box to trigger the mode choice,
 * fill the password boxes and call the handlers. They then compare the recorded boxes, the
 * controls' state, and the objects' bytes and permission bits. Helpers find controls by object
 * name and check the lock and unlock layouts and the path box highlight. A loop-mounted exFAT
 * image, a full tmpfs, a link and a second open writer cover failures that the dialog must report
 * as unforeseen errors.
 */
#include "lock/ClassLock.h"
#include "lock/KVTLock.h"

#include "KeyboardRuleCheck.h"

#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "lock/LockOperations.h"
#include "platform/AccessControl.h"
#include "platform/CodePage.h"

#include "LockFixture.h"
#include "LoopMount.h"
#include "OpenElsewhere.h"
#include "TmpfsMount.h"
#include "UserPaste.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <functional>

namespace {

using qw::MessageBoxRecord;
using qw::MsgAnswer;
using qw::MsgButtons;
using qw::MsgIcon;

// These are the dialog's texts, compared whole, CR LF included.
const QString kNotExisting = QStringLiteral("你所输入的操作对象尚不存在。\r\n请先创建之，再实施相应操作。");
const QString kUnforeseen = QStringLiteral("发生了不可预知错误！");
const QString kWrongPassword = QStringLiteral("密码无效，解锁失败。");

// Both report boxes carry the tool notice title and one OK button, and only the icon tells an
// error from a notice.
MessageBoxRecord critical(const QString& text) { return {text, qw::ToolNoticeTitle, MsgIcon::Critical, MsgButtons::Ok}; }
MessageBoxRecord notice(const QString& text) { return {text, qw::ToolNoticeTitle, MsgIcon::Information, MsgButtons::Ok}; }
// The lock's yes/no question names the path between two double spaces and comes before any lock
// starts.
MessageBoxRecord confirmation(const QString& path)
{
    return {QStringLiteral("请仔细确认，是要对  ") + path + QStringLiteral("  上锁么？"), qw::LockConfirmTitle,
            MsgIcon::Information, MsgButtons::YesNo};
}

class KVTLockTest : public LockFixture {
protected:
    void SetUp() override
    {
        // Every path below the root counts as a folder unless a test adds a dot.
        ASSERT_FALSE(home.root().contains('.')) << home.root().toStdString();
        // Installed before any step so that no real message box blocks a test. TearDown removes it
        // before the fixture's own teardown.
        qw::SetMessageBoxService(&boxes);
    }
    void TearDown() override
    {
        qw::SetMessageBoxService(nullptr);
        LockFixture::TearDown();
    }

    // Looks a child up by object name anywhere in the form and reports a missing one by its name.
    template <class W = QLineEdit>
    W* control(const char* name) const
    {
        W* widget = form.findChild<W*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit* pathBox() const { return control("MyOpratingO"); }
    QLineEdit* pass1() const { return control("PassT1"); }
    QLineEdit* pass2() const { return control("PassT2"); }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    QTimer* timer(const char* name) const { return control<QTimer>(name); }

    // Types a path and leaves the box, as the user does before a button.
    void choose(const QString& path)
    {
        // Setting the text alone chooses no mode; the focus-out that follows does.
        pathBox()->setText(path);
        leavePathBox();
    }
    // A synthetic focus-out with the Tab reason is enough to run the dialog's mode choice without
    // showing the form.
    void leavePathBox()
    {
        QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(pathBox(), &focusOut);
    }
    // The second box is emptied when no second text is given, as the unlock layout hides it.
    void passwords(const QString& first, const QString& second = QString())
    {
        pass1()->setText(first);
        pass2()->setText(second);
    }

    // Lock mode leaves only the lock button on and shows both password rows. Unlock mode does the
    // opposite, with Image2 in place of the second row.
    void expectLockMode() const
    {
        EXPECT_TRUE(button("Command1")->isEnabled());
        EXPECT_FALSE(button("Command2")->isEnabled());
        expectLockLayout(true);
    }
    void expectUnlockMode() const
    {
        EXPECT_FALSE(button("Command1")->isEnabled());
        EXPECT_TRUE(button("Command2")->isEnabled());
        expectLockLayout(false);
    }
    // Label1 names the first or the unlock password. Label2 and the second box show only in the
    // lock layout, and Image2 only in the unlock one.
    void expectLockLayout(bool lockLayout) const
    {
        EXPECT_EQ(control<QLabel>("Label1")->text(), lockLayout ? "首次输入" : "解锁密码");
        EXPECT_EQ(control<QLabel>("Label2")->isHidden(), !lockLayout);
        EXPECT_EQ(pass2()->isHidden(), !lockLayout);
        EXPECT_EQ(control<QLabel>("Image2")->isHidden(), lockLayout);
    }
    // Highlighted means a light yellow base with blue bold text. Plain means white with black
    // regular text.
    void expectHighlighted(bool highlighted) const
    {
        const QPalette colours = pathBox()->palette();
        EXPECT_EQ(colours.color(QPalette::Base), highlighted ? QColor(255, 255, 180) : QColor(Qt::white));
        EXPECT_EQ(colours.color(QPalette::Text), highlighted ? QColor(Qt::blue) : QColor(Qt::black));
        EXPECT_EQ(pathBox()->font().bold(), highlighted);
    }

    // Declared before form, so the form is built after the recorder it reports into and destroyed
    // before it.
    qw::ScriptedMessageBoxes boxes;
    qw::KVTLock form;
};

TEST_F(KVTLockTest, LoadsInTheLockLayoutWithBothButtonsAndAHighlightedEmptyPathBox)
{
    EXPECT_EQ(form.windowTitle(), "文件（夹）加锁或解锁");
    EXPECT_TRUE(button("Command1")->isEnabled());
    EXPECT_TRUE(button("Command2")->isEnabled());
    expectLockLayout(true);
    EXPECT_TRUE(pathBox()->text().isEmpty());
    expectHighlighted(true);
    // Each character, Chinese or not, shows as one "#", so "密码abc" gives five.
    for (QLineEdit* box : {pass1(), pass2()}) {
        box->setText(QStringLiteral("密码abc"));
        EXPECT_EQ(box->displayText(), "#####");
        box->clear();
    }
    EXPECT_EQ(form.windowType(), Qt::Tool) << "a tool window has no task-bar button";
    EXPECT_TRUE(control<QWidget>("MyAboutFrame")->isHidden());
    // Both timers start stopped at a 1 ms interval, so the About frame stays still until the About
    // button is used.
    for (const char* name : {"Timer1", "Timer2"}) {
        EXPECT_FALSE(timer(name)->isActive());
        EXPECT_EQ(timer(name)->interval(), 1);
    }
    // The drive box, folder list and file list stack with no gap between them.
    const QWidget* drive = control<QWidget>("MyDrive");
    const QWidget* folders = control<QWidget>("MyDir");
    EXPECT_EQ(folders->y(), drive->y() + drive->height());
    EXPECT_EQ(control<QWidget>("MyFileList")->y(), folders->y() + folders->height());
    // The folder list opens on the process's current directory.
    EXPECT_EQ(form.DirPath(), QDir::currentPath());
}

TEST_F(KVTLockTest, LeavingThePathBoxChoosesTheMode)
{
    const QString plainFolder = makeFolder("plain");
    const QString lockedFolder = makeFolder("locked");
    // The objects are locked directly through the lock operations, so only the dialog's mode
    // choice is under test.
    ASSERT_EQ(qw::LockFolder(lockedFolder, "secret"), qw::LockOutcome::Locked);
    const QString plainFile = makeFile("plain/notes.txt");
    const QString lockedFile = makeFile("locked.txt");
    ASSERT_EQ(qw::LockFile(lockedFile, "secret"), qw::LockOutcome::Locked);
    // Its dot makes the folder count as a file.
    const QString dottedFolder = makeFolder("v1.2");

    choose(lockedFolder);
    expectUnlockMode();
    choose(plainFolder);
    expectLockMode();
    choose(lockedFile);
    expectUnlockMode();
    choose(dottedFolder);  // counts as a file that does not open
    expectUnlockMode();
    // A dotless missing path is a folder without a password file, so lock mode. A dotted missing
    // one is a file that does not open, so unlock mode.
    choose(home.file("nothing"));
    expectLockMode();
    choose(home.file("nothing.txt"));
    expectUnlockMode();

    // Picking an unlocked file brings lock mode and both password rows back.
    ASSERT_TRUE(form.SetDirPath(plainFolder));
    // The picked folder holds only notes.txt, and picking it fills the path box with its full
    // path.
    auto* files = control<QListWidget>("MyFileList");
    ASSERT_EQ(files->count(), 1);
    files->setCurrentRow(0);
    form.MyFileList_Click();
    EXPECT_EQ(pathBox()->text(), plainFile);
    leavePathBox();
    expectLockMode();
    // Choosing modes creates nothing, and leaving the box never shows a message.
    EXPECT_FALSE(QFileInfo::exists(home.file("nothing")));
    EXPECT_FALSE(QFileInfo::exists(home.file("nothing.txt")));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(KVTLockTest, LockRefusesShortAndDifferingPasswords)
{
    const QString folder = makeFolder("box");
    // A short password keeps what was typed in both boxes, while differing ones empty both.
    // "abcdef" against "abcdeF" shows that the comparison is case sensitive.
    const struct {
        const char* first;
        const char* second;
        QString message;
        const char* firstAfter;
        const char* secondAfter;
    } cases[] = {
        {"abcde", "abcde", QStringLiteral("密码长度不能小于6，请重新输入！"), "abcde", "abcde"},
        {"", "", QStringLiteral("密码长度不能小于6，请重新输入！"), "", ""},
        {"abcdef", "abcdeF", QStringLiteral("两次输入的密码不同，请重新输入！"), "", ""},
        {"abcdef", "", QStringLiteral("两次输入的密码不同，请重新输入！"), "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        boxes.shown.clear();
        choose(folder);
        passwords(c.first, c.second);
        form.Command1_Click();
        EXPECT_EQ(boxes.shown, QList{critical(c.message)});
        EXPECT_EQ(pass1()->text(), c.firstAfter);
        EXPECT_EQ(pass2()->text(), c.secondAfter);
        EXPECT_EQ(pathBox()->text(), folder);
        EXPECT_FALSE(QFileInfo::exists(qw::PasswordFilePath(folder)));
        // The folder keeps mode 0755 and gets no password file after any refusal.
        EXPECT_EQ(modeOf(folder), 0755u);
    }

    // Six characters are enough.
    boxes.shown.clear();
    choose(folder);
    passwords("abcdef", "abcdef");
    form.Command1_Click();
    // With no answer queued, the confirmation lets the lock go on, and the success notice follows
    // it.
    EXPECT_EQ(boxes.shown, (QList{confirmation(folder), notice(QStringLiteral("已成功上锁，请记好您的密码！"))}));
}

TEST_F(KVTLockTest, FolderLockAndUnlockThroughTheDialog)
{
    // A leading dash, spaces, quotes, an ampersand and a semicolon make sure the path is used
    // exactly as typed.
    const QString folder = makeFolder("-my box & \"more\"; 'x'");
    const QString passwordFile = qw::PasswordFilePath(folder);
    // This password is longer than six characters and mixes Chinese with ASCII, and a folder
    // stores all of it.
    const QString password = QStringLiteral("Long 密码 phrase");

    choose(folder);
    passwords(password, password);
    form.Command1_Click();
    EXPECT_EQ(boxes.shown, (QList{confirmation(folder), notice(QStringLiteral("已成功上锁，请记好您的密码！"))}));
    // The password file holds the whole password in the ANSI code page, followed by CR LF.
    EXPECT_EQ(bytesOf(passwordFile), qw::ToAnsi(password + "\r\n"));
    EXPECT_TRUE(qw::IsDeniedToEveryone(folder));
    // A successful lock empties all three boxes and turns both buttons back on.
    EXPECT_TRUE(pathBox()->text().isEmpty());
    EXPECT_TRUE(pass1()->text().isEmpty());
    EXPECT_TRUE(pass2()->text().isEmpty());
    EXPECT_TRUE(button("Command1")->isEnabled());
    EXPECT_TRUE(button("Command2")->isEnabled());

    // A second lock is refused.
    boxes.shown.clear();
    // The box is not left here, so the refusal comes from the lock handler's own check of the
    // password file, and it empties both passwords.
    pathBox()->setText(folder);
    passwords(password, password);
    form.Command1_Click();
    EXPECT_EQ(boxes.shown, QList{critical(QStringLiteral("该文件夹已经加密，不能重复加密。"))});
    EXPECT_TRUE(pass1()->text().isEmpty());
    EXPECT_TRUE(pass2()->text().isEmpty());

    // A wrong password (the first six characters are not enough) changes nothing.
    boxes.shown.clear();
    choose(folder);
    expectUnlockMode();
    // Six characters open a file but not a folder, which compares the whole password.
    passwords(password.left(6));
    form.Command2_Click();
    EXPECT_EQ(boxes.shown, QList{critical(kWrongPassword)});
    EXPECT_TRUE(pass1()->text().isEmpty());
    expectUnlockMode();
    EXPECT_EQ(bytesOf(passwordFile), qw::ToAnsi(password + "\r\n"));
    // The locked folder stays at mode 0100, the owner's search bit alone.
    EXPECT_EQ(modeOf(folder), 0100u);

    boxes.shown.clear();
    passwords(password);
    form.Command2_Click();
    EXPECT_EQ(boxes.shown, QList{notice(QStringLiteral("已成功解锁！"))});
    EXPECT_FALSE(QFileInfo::exists(passwordFile));
    EXPECT_FALSE(qw::IsDeniedToEveryone(folder));
    EXPECT_TRUE(pathBox()->text().isEmpty());
    EXPECT_TRUE(pass1()->text().isEmpty());
    EXPECT_TRUE(button("Command1")->isEnabled());
    EXPECT_TRUE(button("Command2")->isEnabled());
    // After the unlock the dialog is back in the lock layout with both buttons on.
    expectLockLayout(true);
}

TEST_F(KVTLockTest, FileLockKeepsSixCharactersAndUnlockGivesTheFileBack)
{
    // Eleven bytes with a NUL at the start, so the content must come back byte for byte, not as
    // text.
    const QByteArray content("\x00\x01 report\r\n", 11);
    const QString file = makeFile("report 2009.doc", content);
    const QString password = QStringLiteral("中文密码测试再多");
    // Each of the six Chinese characters takes two bytes in the ANSI code page, so the trailer is
    // 12 bytes.
    const QByteArray trailer = qw::ToAnsi(QStringLiteral("中文密码测试"));
    ASSERT_EQ(trailer.size(), 12);

    choose(file);
    passwords(password, password);
    QString shownWhileLocking;
    // Records the first password box when the success notice shows. By then it holds only the six
    // characters that were stored.
    boxes.onShow = [&](const MessageBoxRecord& box) {
        if (box.icon == MsgIcon::Information && box.buttons == MsgButtons::Ok)
            shownWhileLocking = pass1()->text();
    };
    form.Command1_Click();
    EXPECT_EQ(shownWhileLocking, password.left(6));
    EXPECT_EQ(bytesOf(file), content + trailer);
    // The locked file keeps no permission bits at all.
    EXPECT_EQ(modeOf(file), 0u);

    // Fewer than six characters, or six other ones, are wrong; the file stays locked.
    for (const QString& wrong : {password.left(5), QStringLiteral("中文密码测验")}) {
        boxes.shown.clear();
        choose(file);
        expectUnlockMode();
        passwords(wrong);
        form.Command2_Click();
        EXPECT_EQ(boxes.shown, QList{critical(kWrongPassword)});
        EXPECT_TRUE(pass1()->text().isEmpty());
        EXPECT_TRUE(pass2()->text().isEmpty());
        expectUnlockMode();
        EXPECT_EQ(bytesOf(file), content + trailer);
        EXPECT_EQ(modeOf(file), 0u);
    }

    boxes.shown.clear();
    // A password whose first six characters match unlocks a file, whatever follows them.
    passwords(QStringLiteral("中文密码测试 anything"));
    form.Command2_Click();
    EXPECT_EQ(boxes.shown, QList{notice(QStringLiteral("已成功解锁！"))});
    EXPECT_EQ(bytesOf(file), content);
    EXPECT_FALSE(qw::IsDeniedToEveryone(file));
}

TEST_F(KVTLockTest, APastedPasswordLocksAndTheSamePasteUnlocks)
{
    const QString folder = makeFolder("pasted");
    const QString file = makeFile("pasted.txt", "content");
    // Each case pairs a pasted text holding line breaks with what the box keeps of it. Lock and
    // unlock must agree on the kept text for both a folder and a file.
    for (const PastedText& paste : PastedLineBreaks) {
        SCOPED_TRACE(paste.pasted.toStdString());
        for (const QString& path : {folder, file}) {
            boxes.shown.clear();
            choose(path);
            passwords({}, {});
            PasteAsUser(pass1(), paste.pasted);
            PasteAsUser(pass2(), paste.pasted);
            form.Command1_Click();
            if (path == folder) {
                EXPECT_EQ(bytesOf(qw::PasswordFilePath(folder)), qw::ToAnsi(paste.kept + "\r\n"));
            } else {
                // The file's trailer is the first six characters of the kept text, not of the
                // paste.
                EXPECT_EQ(bytesOf(file), "content" + qw::ToAnsi(paste.kept.left(6)));
            }
            choose(path);
            PasteAsUser(pass1(), paste.pasted);
            form.Command2_Click();
            // Each path leaves the confirmation, the lock notice and the unlock notice in that
            // order.
            EXPECT_EQ(boxes.shown, (QList{confirmation(path), notice(QStringLiteral("已成功上锁，请记好您的密码！")),
                                          notice(QStringLiteral("已成功解锁！"))}));
            // After the unlock, nothing of the deny is left on either object.
            EXPECT_FALSE(qw::IsDeniedToEveryone(path));
        }
    }
    EXPECT_EQ(bytesOf(file), "content");
}

TEST_F(KVTLockTest, CharactersBeyondTheBasicPlaneCountTwo)
{
    // Lengths and the six characters of a file's trailer count 16-bit
    // characters; a cut inside a pair gives "?" for its half.
    const struct {
        // The password as typed and the exact bytes its file trailer must be.
        QString password;
        QByteArray trailer;
    } cases[] = {
        {QStringLiteral("𠀀𠀀𠀀"), qw::ToAnsi(QStringLiteral("𠀀𠀀𠀀"))},
        {QStringLiteral("😀😀😀😀"), qw::ToAnsi(QStringLiteral("😀😀😀"))},
        {QStringLiteral("abcde😀x"), "abcde?"},
    };
    const QString folder = makeFolder("plane");
    const QString file = makeFile("plane.txt", "content");
    // "𠀀" is two 16-bit units, so three of them make six and all go into the trailer; four "😀"
    // keep three. "abcde" is five units, so the sixth is the first half of "😀" and becomes "?".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        for (const QString& path : {folder, file}) {
            boxes.shown.clear();
            choose(path);
            passwords(c.password, c.password);
            form.Command1_Click();
            if (path == folder) {
                EXPECT_EQ(bytesOf(qw::PasswordFilePath(folder)), qw::ToAnsi(c.password + "\r\n"));
            } else {
                EXPECT_EQ(bytesOf(file), "content" + c.trailer);
            }
            choose(path);
            passwords(c.password);
            form.Command2_Click();
            EXPECT_EQ(boxes.shown, (QList{confirmation(path), notice(QStringLiteral("已成功上锁，请记好您的密码！")),
                                          notice(QStringLiteral("已成功解锁！"))}));
        }
    }
    // After every lock and unlock the file is back to its own content.
    EXPECT_EQ(bytesOf(file), "content");
}

TEST_F(KVTLockTest, NoToTheConfirmationChangesNothing)
{
    const QString folder = makeFolder("box");
    const QString file = makeFile("notes.txt", "text");
    for (const QString& path : {folder, file}) {
        choose(path);
        passwords("abcdefg", "abcdefg");
        // One No is queued per lock. The confirmation is then the only box shown, both passwords
        // are emptied and the path stays.
        boxes.answers.enqueue(MsgAnswer::No);
        form.Command1_Click();
        EXPECT_TRUE(pass1()->text().isEmpty());
        EXPECT_TRUE(pass2()->text().isEmpty());
        EXPECT_EQ(pathBox()->text(), path);
    }
    EXPECT_EQ(boxes.shown, (QList{confirmation(folder), confirmation(file)}));
    EXPECT_FALSE(QFileInfo::exists(qw::PasswordFilePath(folder)));
    EXPECT_EQ(modeOf(folder), 0755u);
    EXPECT_EQ(bytesOf(file), "text");
    // Neither object changed: no password file, no trailer, and modes 0755 and 0644 as made.
    EXPECT_EQ(modeOf(file), 0644u);
}

TEST_F(KVTLockTest, ObjectsThatDoNotExistAreRefused)
{
    // Both hidden entries exist on disk, yet their leading dot makes them count as missing.
    makeFile(".hidden.txt");
    makeFolder(".hidden");
    // An empty path is refused with the same message, and the lock's refusal empties the path and
    // both passwords.
    for (const QString& path : {home.file("nothing"), home.file(".hidden"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        boxes.shown.clear();
        pathBox()->setText(path);
        passwords("abcdef", "abcdef");
        form.Command1_Click();
        EXPECT_EQ(boxes.shown, QList{critical(kNotExisting)});
        EXPECT_TRUE(pathBox()->text().isEmpty());
        EXPECT_TRUE(pass1()->text().isEmpty());
        EXPECT_TRUE(pass2()->text().isEmpty());
    }
    // Dotted paths go to the unlock handler, whose refusal keeps the path and the typed password.
    for (const QString& path : {home.file("nothing.txt"), home.file(".hidden.txt")}) {
        SCOPED_TRACE(path.toStdString());
        boxes.shown.clear();
        pathBox()->setText(path);
        passwords("abcdef");
        form.Command2_Click();
        EXPECT_EQ(boxes.shown, QList{critical(kNotExisting)});
        EXPECT_EQ(pathBox()->text(), path);  // the unlock empties nothing
        EXPECT_EQ(pass1()->text(), "abcdef");
    }
    EXPECT_FALSE(QFileInfo::exists(home.file("nothing")));
    EXPECT_FALSE(QFileInfo::exists(home.file("nothing.txt")));
}

TEST_F(KVTLockTest, UnforeseenErrorsLeaveTheObjectAndReportIt)
{
    // A file without a dot counts as a folder: no password file can go below it.
    const QString undotted = makeFile("Makefile", "all:");
    choose(undotted);
    passwords("abcdef", "abcdef");
    form.Command1_Click();
    // After the confirmation, the failed store is reported as unforeseen. It keeps the passwords
    // and leaves the unlock button off, while the file keeps its bytes and mode.
    EXPECT_EQ(boxes.shown, (QList{confirmation(undotted), critical(kUnforeseen)}));
    EXPECT_EQ(pass1()->text(), "abcdef");
    EXPECT_FALSE(button("Command2")->isEnabled());
    EXPECT_EQ(bytesOf(undotted), "all:");
    EXPECT_EQ(modeOf(undotted), 0644u);

    // A locked folder whose access cannot be granted.
    boxes.shown.clear();
    const QString folder = makeFolder("box");
    ASSERT_EQ(qw::LockFolder(folder, "abcdef"), qw::LockOutcome::Locked);
    choose(folder);
    expectUnlockMode();
    passwords("abcdef");
    // One injected access-control failure makes the unlock's grant fail, so the folder stays
    // denied at 0100 with its password file.
    qw::InjectAccessControlFailures(1);
    form.Command2_Click();
    EXPECT_EQ(boxes.shown, QList{critical(kUnforeseen)});
    EXPECT_EQ(pass1()->text(), "abcdef");
    // After this failure both buttons are on and the lock layout shows, though the folder is still
    // locked.
    EXPECT_TRUE(button("Command1")->isEnabled());
    EXPECT_TRUE(button("Command2")->isEnabled());
    expectLockLayout(true);
    EXPECT_EQ(modeOf(folder), 0100u);
    EXPECT_TRUE(QFileInfo::exists(qw::PasswordFilePath(folder)));

    // The unlock asks for some password.
    boxes.shown.clear();
    // An empty unlock password is refused with its own message.
    passwords("");
    form.Command2_Click();
    EXPECT_EQ(boxes.shown, QList{critical(QStringLiteral("无效的密码，请重新输入！"))});
}

TEST_F(KVTLockTest, AFileAnotherProgramWritesIsRefusedAndLeftAsItWas)
{
    const QString log = makeFile("app.log", "line 1\n", 0644);
    // A second descriptor, open for appending for the whole test, plays the program that is
    // writing the log.
    OpenElsewhere writer(log, O_WRONLY | O_APPEND);
    ASSERT_TRUE(writer.opened());
    choose(log);
    expectLockMode();
    passwords("abcdef", "abcdef");
    form.Command1_Click();
    // The writer check refuses the file, which the dialog reports as unforeseen, and the path and
    // passwords stay.
    EXPECT_EQ(boxes.shown, (QList{confirmation(log), critical(kUnforeseen)}));
    EXPECT_EQ(pathBox()->text(), log);
    EXPECT_EQ(pass1()->text(), "abcdef");
    EXPECT_FALSE(button("Command2")->isEnabled());
    // The writer keeps appending after the refusal, and the file holds exactly its two lines with
    // no trailer between them.
    ASSERT_TRUE(writer.Write("line 2\n"));
    EXPECT_EQ(bytesOf(log), "line 1\nline 2\n");
    EXPECT_EQ(modeOf(log), 0644u);
}

// A memory stick's file system takes a chmod without keeping it: nothing can
// be locked there. The dialog reports the unforeseen error, never its
// success, and the object is as it was.
TEST_F(KVTLockTest, ALockTheFileSystemCannotHoldIsReportedAsAnError)
{
    // An exFAT image mounted through FUSE with umask 022; the test is skipped where loop mounts
    // are not available.
    LoopMount stick(home.file("stick"), LoopMount::Type::ExfatFuse, "umask=022");
    QW_SKIP_WITHOUT_LOOP_MOUNT(stick);
    const QString folder = makeFolder("stick/box");
    const QString file = makeFile("stick/notes.txt", "notes");
    for (const QString& path : {folder, file}) {
        SCOPED_TRACE(path.toStdString());
        boxes.shown.clear();
        button("Command2")->setEnabled(false);
        choose(path);
        expectLockMode();
        passwords("abcdef", "abcdef");
        form.Command1_Click();
        EXPECT_EQ(boxes.shown, (QList{confirmation(path), critical(kUnforeseen)}));
        EXPECT_EQ(pass1()->text(), "abcdef");
        // Unlike a store or in-use failure, a failed deny leaves the unlock button on.
        EXPECT_TRUE(button("Command2")->isEnabled());
        EXPECT_FALSE(qw::IsDeniedToEveryone(path));
    }
    // Nothing, hidden entries included, is left in the folder: the stored password was taken away
    // again.
    EXPECT_TRUE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_EQ(bytesOf(file), "notes");
}

TEST_F(KVTLockTest, AFolderLockThatCannotStoreItsPasswordLeavesTheFolderAsItWas)
{
    const QString full = home.file("full");
    // A tmpfs filled to its last byte, so the password file cannot be written.
    TmpfsMount disk(full);
    QW_SKIP_WITHOUT_TMPFS(disk);
    // This folder already holds a symbolic link named PassTmp.kvt that points at a missing path.
    // The password file refuses links, so the write fails there too.
    const QString linked = makeFolder("linked", 0750);
    ASSERT_EQ(::symlink(QFile::encodeName(home.file("elsewhere")).constData(),
                        QFile::encodeName(qw::PasswordFilePath(linked)).constData()),
              0);
    // A mode of 0750 on both folders lets the check see that their access came back unchanged.
    ASSERT_EQ(::chmod(QFile::encodeName(full).constData(), 0750), 0);
    ASSERT_TRUE(disk.Fill());

    for (const QString& folder : {full, linked}) {
        SCOPED_TRACE(folder.toStdString());
        boxes.shown.clear();
        button("Command2")->setEnabled(false);
        choose(folder);
        expectLockMode();
        passwords("abcdef", "abcdef");
        form.Command1_Click();
        EXPECT_EQ(boxes.shown, (QList{confirmation(folder), critical(kUnforeseen)}));
        EXPECT_EQ(modeOf(folder), 0750u);
        EXPECT_FALSE(qw::IsDeniedToEveryone(folder));
        EXPECT_EQ(pass1()->text(), "abcdef");
        EXPECT_FALSE(button("Command2")->isEnabled());
    }
    EXPECT_FALSE(QFileInfo::exists(qw::PasswordFilePath(full)));
    // The link was never followed: nothing appeared at its target.
    EXPECT_FALSE(QFileInfo::exists(home.file("elsewhere")));
}

TEST_F(KVTLockTest, PicksWriteThePathBoxHighlighted)
{
    const QString folder = makeFolder("pick");
    makeFolder("pick/inner");
    makeFile("pick/b.txt");
    makeFile("pick/a.txt");
    // The dot file is left out of the file list, which therefore holds two entries.
    makeFile("pick/.hidden");

    ASSERT_TRUE(form.SetDirPath(folder));
    EXPECT_EQ(pathBox()->text(), folder);
    expectHighlighted(true);
    auto* files = control<QListWidget>("MyFileList");
    ASSERT_EQ(files->count(), 2);
    // Files are listed by name, so a.txt comes first although it was made after b.txt.
    EXPECT_EQ(files->item(0)->text(), "a.txt");

    // Typing turns the box plain; the next pick highlights it again.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(pathBox(), &key);
    expectHighlighted(false);
    files->setCurrentRow(1);
    form.MyFileList_Click();
    EXPECT_EQ(pathBox()->text(), folder + "/b.txt");
    expectHighlighted(true);

    // The folder list shows the way down and the folders inside; opening one
    // is a folder change.
    auto* folders = control<QListWidget>("MyDir");
    // The folder list starts at "/", keeps each entry's full path under Qt::UserRole and marks the
    // current folder.
    EXPECT_EQ(folders->item(0)->text(), "/");
    EXPECT_EQ(folders->currentItem()->data(Qt::UserRole).toString(), folder);
    QListWidgetItem* inner = folders->item(folders->count() - 1);
    EXPECT_EQ(inner->data(Qt::UserRole).toString(), folder + "/inner");
    // Activating an item is the double click that opens it, which also writes the path box and
    // refills the file list.
    emit folders->itemActivated(inner);
    EXPECT_EQ(form.DirPath(), folder + "/inner");
    EXPECT_EQ(pathBox()->text(), folder + "/inner");
    EXPECT_EQ(files->count(), 0);

    // At the root the path gets a single slash.
    ASSERT_TRUE(form.SetDirPath("/"));
    EXPECT_EQ(pathBox()->text(), "/");
    // The root may hold no listed files, in which case only FileInFolder's single slash is
    // checked.
    if (files->count() > 0) {
        files->setCurrentRow(0);
        form.MyFileList_Click();
        EXPECT_EQ(pathBox()->text(), "/" + files->item(0)->text());
    }
    EXPECT_EQ(qw::FileInFolder("/", "a.txt"), "/a.txt");
}

// A key as the X server reports it: Ctrl with a letter gives its control
// character, Enter CR, Esc ESC, Tab a tab; moving keys and modifiers alone
// give no text.
std::function<void(QLineEdit*)> keyAsTyped(Qt::Key key, const QString& text, Qt::KeyboardModifiers modifiers = {})
{
    // Press and release carry the given text, unlike QTest::keyClick, which derives the text from
    // the key.
    return [=](QLineEdit* box) { QTest::sendKeyEvent(QTest::Click, box, key, text, modifiers); };
}

TEST_F(KVTLockTest, KeysThatGiveACharacterCodeTakeThePathBoxHighlight)
{
    const QString folder = makeFolder("keys");
    ASSERT_TRUE(form.SetDirPath(folder));
    // keepsHighlight is true for keys that give no character code: moving keys, Tab and modifiers
    // alone. Every other case takes the highlight away.
    const struct {
        const char* name;
        std::function<void(QLineEdit*)> press;
        bool keepsHighlight;
    } cases[] = {
        {"Tab", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_Tab); }, true},
        {"Shift+Tab", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier); }, true},
        {"Tab as typed", keyAsTyped(Qt::Key_Tab, "\t"), true},
        {"Shift+Tab as typed", keyAsTyped(Qt::Key_Backtab, "\t", Qt::ShiftModifier), true},
        {"Left", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_Left); }, true},
        {"Right", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_Right); }, true},
        {"Up", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_Up); }, true},
        {"Down", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_Down); }, true},
        {"Home", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_Home); }, true},
        {"End", keyAsTyped(Qt::Key_End, {}), true},
        {"Shift alone", keyAsTyped(Qt::Key_Shift, {}, Qt::ShiftModifier), true},
        {"Ctrl alone", keyAsTyped(Qt::Key_Control, {}, Qt::ControlModifier), true},
        {"a", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_A); }, false},
        {"中", [](QLineEdit* box) { QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QStringLiteral("中"), {}); }, false},
        {"input method", [](QLineEdit* box) {
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("文件"));
             QApplication::sendEvent(box, &commit);
         }, false},
        {"Backspace", [](QLineEdit* box) { QTest::keyClick(box, Qt::Key_Backspace); }, false},
        {"Delete", [](QLineEdit* box) {
             box->home(false);
             QTest::keyClick(box, Qt::Key_Delete);
         }, false},
        {"Enter", keyAsTyped(Qt::Key_Return, "\r"), false},
        {"Enter of the keypad", keyAsTyped(Qt::Key_Enter, "\r", Qt::KeypadModifier), false},
        {"Esc", keyAsTyped(Qt::Key_Escape, "\x1b"), false},
        {"Ctrl+V", keyAsTyped(Qt::Key_V, "\x16", Qt::ControlModifier), false},
        {"Ctrl+X", keyAsTyped(Qt::Key_X, "\x18", Qt::ControlModifier), false},
        {"Ctrl+Shift+V", keyAsTyped(Qt::Key_V, "\x16", Qt::ControlModifier | Qt::ShiftModifier), false},
    };
    for (const auto& c : cases) {
        form.MyDir_Change();  // a pick highlights the box
        expectHighlighted(true);
        c.press(pathBox());
        SCOPED_TRACE(c.name);
        expectHighlighted(c.keepsHighlight);
    }

    // Ctrl+V pastes the path and the box turns plain.
    form.MyDir_Change();
    pathBox()->selectAll();
    QGuiApplication::clipboard()->setText(folder + "/pasted.txt");
    // The control character that Ctrl+V gives still pastes, replacing the selected path.
    keyAsTyped(Qt::Key_V, "\x16", Qt::ControlModifier)(pathBox());
    EXPECT_EQ(pathBox()->text(), folder + "/pasted.txt");
    expectHighlighted(false);
}

TEST_F(KVTLockTest, DriveChangeShowsTheDriveNotItsFolder)
{
    auto* drives = control<QComboBox>("MyDrive");
    ASSERT_GT(drives->count(), 0);
    // The drive box opens on the root of the file system that holds the current directory.
    EXPECT_EQ(drives->currentText(), QStorageInfo(QDir::currentPath()).rootPath());
    const QString drive = drives->itemText(drives->count() - 1);
    pathBox()->setText("typed");
    // Typing first takes the highlight away, so the drive change can be seen to bring it back.
    form.MyOpratingO_KeyPress();
    drives->setCurrentIndex(drives->count() - 1);
    form.MyDrive_Change();
    // The path box shows the drive itself, while the folder list's path only has to lie on it.
    EXPECT_EQ(pathBox()->text(), drive);
    expectHighlighted(true);
    EXPECT_TRUE(form.DirPath().startsWith(drive));
}

TEST_F(KVTLockTest, AboutFrameSlidesToTheMiddleAndOutBeyondTheUpperRightCorner)
{
    const float width = form.OuterWidth();
    const float height = form.OuterHeight();
    // The frame ends in the middle, in twips. For a 7000-twip-wide dialog, cx = (7000 − 3495) / 2
    // = 1752.5.
    const float cx = (width - qw::KVTLock::AboutWidth) / 2;
    const float cy = (height - qw::KVTLock::AboutHeight) / 2;

    // The About button shows the frame just below the lower left corner and starts only the
    // slide-in timer.
    form.Command3_Click();
    EXPECT_FALSE(control<QWidget>("MyAboutFrame")->isHidden());
    EXPECT_EQ(form.AboutLeft(), -qw::KVTLock::AboutWidth);
    EXPECT_EQ(form.AboutTop(), height);
    EXPECT_TRUE(timer("Timer1")->isActive());
    EXPECT_FALSE(timer("Timer2")->isActive());

    int ticks = 0;
    // Ticks are driven by hand and capped at 1000, so a slide that never ends fails instead of
    // hanging.
    while (timer("Timer1")->isActive() && ticks < 1000) {
        form.Timer1_Timer();
        ++ticks;
        // An axis may pass its end by less than one step for one tick.
        EXPECT_LT(form.AboutLeft(), cx + 120);
        EXPECT_GT(form.AboutTop(), cy - 60);
    }
    EXPECT_EQ(form.AboutLeft(), cx);
    EXPECT_EQ(form.AboutTop(), cy);
    EXPECT_TRUE(form.AboutInX() && form.AboutInY());

    // A real double-click event on the frame starts the slide-out: Timer1 stops and Timer2 runs.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(control<QWidget>("MyAboutFrame"), &doubleClick);
    EXPECT_FALSE(timer("Timer1")->isActive());
    EXPECT_TRUE(timer("Timer2")->isActive());
    // One tick moves the frame part way out before the About button is pressed again.
    form.Timer2_Timer();

    // The About button during the slide-out starts over from the lower left.
    form.Command3_Click();
    EXPECT_EQ(form.AboutLeft(), -qw::KVTLock::AboutWidth);
    EXPECT_EQ(form.AboutTop(), height);
    EXPECT_TRUE(timer("Timer1")->isActive());
    EXPECT_FALSE(timer("Timer2")->isActive());
    EXPECT_FALSE(form.AboutInX() || form.AboutInY() || form.AboutOutX() || form.AboutOutY());

    // Driven by the real timers this time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !timer("Timer1")->isActive(); }, 10000));
    form.MyAboutFrame_DblClick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !timer("Timer2")->isActive(); }, 10000));
    // The slide-out ends with the frame just beyond the upper right corner, still shown, and both
    // out flags set.
    EXPECT_EQ(form.AboutLeft(), width);
    EXPECT_EQ(form.AboutTop(), -qw::KVTLock::AboutHeight);
    EXPECT_TRUE(form.AboutOutX() && form.AboutOutY());
    EXPECT_FALSE(control<QWidget>("MyAboutFrame")->isHidden());
}

TEST_F(KVTLockTest, EnterAndEscInTheBoxesPressNoButton)
{
    // Enter in the path box must not lock before leaving the box has chosen
    // the mode: here it would lock an already locked file a second time.
    const QString lockedFile = makeFile("locked.txt", "content");
    ASSERT_EQ(qw::LockFile(lockedFile, "secret"), qw::LockOutcome::Locked);
    const QByteArray locked = bytesOf(lockedFile);
    // Shown and active, so key events go through the dialog's real default-button handling.
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(button("Command1")->isEnabled());
    pathBox()->setFocus();
    pathBox()->setText(lockedFile);
    passwords("abcdef", "abcdef");
    // Enter and then Esc in each box show no message, add no second trailer and leave the dialog
    // open.
    for (QLineEdit* box : {pathBox(), pass1(), pass2()}) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Escape);
    }
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(bytesOf(lockedFile), locked);
    EXPECT_TRUE(form.isVisible());

    // A focused button still takes Enter.
    button("Command3")->setFocus();
    QTest::keyClick(button("Command3"), Qt::Key_Return);
    EXPECT_TRUE(control<QWidget>("MyAboutFrame")->isVisible());
}

TEST_F(KVTLockTest, KeyboardRuleHolds)
{
    ExpectKeyboardRule(&form);
}

TEST_F(KVTLockTest, ExitClosesTheDialog)
{
    form.show();
    button("Command4")->click();
    EXPECT_FALSE(form.isVisible());
}

TEST(ClassLock, ShowMyLockReturnsWhenTheDialogCloses)
{
    qw::ClassLock object;
    // The object answers its own interface id with itself and a random id with null.
    EXPECT_EQ(object.QueryInterface(qw::_ClassLock::IID), static_cast<qw::_ClassLock*>(&object));
    EXPECT_EQ(object.QueryInterface(QUuid::createUuid()), nullptr);

    QString title;
    // Runs inside ShowMyLock's modal loop, reads the title and exits, so that the call can return.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        title = dialog->windowTitle();
        dialog->findChild<QPushButton*>("Command4")->click();
    });
    object.ShowMyLock();
    EXPECT_EQ(title, "文件（夹）加锁或解锁");
}

}  // namespace
