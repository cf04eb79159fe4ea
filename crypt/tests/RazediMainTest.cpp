/*
 * Drives RAZEDI_Main through its buttons, found by object name, and checks the message boxes
 * shown, each side's enabled and visible widgets, the files written and the progress reported. A
 * scripted service records every message box and answers each file dialog from a queue, so a path
 * is queued before the click that asks for it. The shared Module1 state holds the mode, the
 * password and the file extension, and it is reset before each test. Encrypt and Decrypt run one
 * whole read, transform and save on a fresh dialog. Death tests repeat reads and transforms in
 * child processes with limited address space.
 */
#include "crypt/RAZEDI_Main.h"

#include "common/FileDialogService.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"
#include "crypt/Module1.h"
#include "crypt/engine/CipherEngine.h"
#include "platform/TextFile.h"
#include "KeyboardRuleCheck.h"
#include "MemoryLimit.h"
#include "TestHome.h"
#include "TmpfsMount.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using qw::MessageBoxRecord;
using qw::MsgButtons;
using qw::MsgIcon;
using qw::RAZEDI_Main;

// Successes are expected as Information boxes and refusals as Critical ones, all under NoticeTitle
// with a single Ok button.
MessageBoxRecord Info(const char* text) { return {QString::fromUtf8(text), qw::NoticeTitle, MsgIcon::Information, MsgButtons::Ok}; }
MessageBoxRecord Critical(const char* text) { return {QString::fromUtf8(text), qw::NoticeTitle, MsgIcon::Critical, MsgButtons::Ok}; }

const char* const kTooShort8 = "密码长度不能小于8个字节，请重新输入！";
const char* const kTooShort16 = "密码长度不能小于16个字节，请重新输入！";
const char* const kMismatch = "两次输入的密码不同，请重新输入！";

enum class Mode { Bits64, Bits128 };

// Object names of one side's widgets, so one test body covers both encryption and decryption;
// firstBox is the box that takes focus after a refused password.
struct SideNames {
    const char* open;
    const char* transform;
    const char* save;
    const char* frame;
    const char* abandon;
    const char* firstBox;
};
const SideNames kEncryption{"MyOpenMing", "Btn_Encrypting", "Mi_Save", "Frame5", "Command2", "PassTxt_0"};
const SideNames kDecryption{"MyOpenMi", "Btn_DeEncrypting", "Ming_Save", "Frame6", "De_Abandon", "De_PassTxt"};

class RazediMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qw::SetMessageBoxService(&boxes);
        qw::SetFileDialogService(&files);
        // Resets the shared module state, so a mode, password or file extension left by an earlier
        // test cannot leak into this one.
        qw::Module1() = {};
    }
    void TearDown() override
    {
        qw::SetMessageBoxService(nullptr);
        qw::SetFileDialogService(nullptr);
    }

    std::unique_ptr<RAZEDI_Main> Open(Mode mode)
    {
        // The mode lives in the shared state, not in the dialog, and is set before the dialog is
        // constructed.
        qw::Module1().CurDESType = mode == Mode::Bits128;
        auto dialog = std::make_unique<RAZEDI_Main>();
        // Shown so that isVisible reports each widget's own visibility; children of a window never
        // shown report false.
        dialog->show();
        return dialog;
    }

    template <class T = QWidget>
    static T* Get(QWidget* dialog, const char* name)
    {
        T* widget = dialog->findChild<T*>(name);
        // A missing name is recorded as a failure that names the widget.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    static void Click(QWidget* dialog, const char* name) { Get<QPushButton>(dialog, name)->click(); }
    static QLineEdit* Box(QWidget* dialog, const char* name) { return Get<QLineEdit>(dialog, name); }

    // The side's state as the dialog's state table names it.
    static QString StateOf(QWidget* dialog, const SideNames& side)
    {
        const bool open = Get(dialog, side.open)->isEnabled();
        const bool transform = Get(dialog, side.transform)->isEnabled();
        const bool save = Get(dialog, side.save)->isEnabled();
        // The frame is judged by visibility, since it is shown and hidden rather than enabled and
        // disabled.
        const bool frame = Get(dialog, side.frame)->isVisible();
        const bool abandon = Get(dialog, side.abandon)->isEnabled();
        // Maps the five flags onto four states. Password entry also needs the abandon button
        // enabled, because after a submit it is disabled. Any other mix, such as open and
        // transform both enabled, is reported as inconsistent.
        if (open && !transform && !save && !frame)
            return "idle";
        if (!open && transform && !save && !frame)
            return "file read";
        if (!open && transform && !save && frame && abandon)
            return "password entry";
        if (!open && !transform && save && !frame)
            return "result ready";
        return "inconsistent";
    }

    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.file(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // A file of `size` bytes that takes no room on the disk; empty when the
    // file system cannot hold it.
    QString SparseFile(const QString& name, qint64 size)
    {
        const QString path = home.file(name);
        QFile file(path);
        // resize grows the file without writing data, so the file system can keep it sparse; an
        // empty result tells the caller to skip the case or fail.
        return file.open(QIODevice::WriteOnly) && file.resize(size) ? path : QString();
    }
    static QByteArray ReadBack(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened records a failure and gives no bytes.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        return file.readAll();
    }

    void ReadInto(QWidget* dialog, const SideNames& side, const QString& path)
    {
        // The answer is queued before the click because the dialog asks the file-dialog service
        // during the click; an empty path acts as a cancelled dialog.
        files.answers.enqueue(path);
        Click(dialog, side.open);
    }
    void SubmitEncryption(QWidget* dialog, const QString& password, const QString& confirmation)
    {
        Click(dialog, "Btn_Encrypting");
        Box(dialog, "PassTxt_0")->setText(password);
        Box(dialog, "PassTxt_1")->setText(confirmation);
        // Command1 submits, and the password's length and the match of the two boxes are judged
        // then.
        Click(dialog, "Command1");
    }
    void SubmitDecryption(QWidget* dialog, const QString& password)
    {
        Click(dialog, "Btn_DeEncrypting");
        Box(dialog, "De_PassTxt")->setText(password);
        Click(dialog, "De_Pass_In");
    }
    void SaveTo(QWidget* dialog, const SideNames& side, const QString& path)
    {
        files.answers.enqueue(path);
        Click(dialog, side.save);
    }

    // One whole road through a fresh dialog: read, transform, save.
    QByteArray Encrypt(Mode mode, const QByteArray& plain, const QString& password)
    {
        // Each call builds and destroys its own dialog and overwrites plain.txt and cipher.txt, so
        // calls can be chained with one output as the next input.
        auto dialog = Open(mode);
        ReadInto(dialog.get(), kEncryption, WriteFile("plain.txt", plain));
        SubmitEncryption(dialog.get(), password, password);
        SaveTo(dialog.get(), kEncryption, home.file("cipher.txt"));
        return ReadBack(home.file("cipher.txt"));
    }
    QByteArray Decrypt(Mode mode, const QByteArray& cipher, const QString& password)
    {
        auto dialog = Open(mode);
        // The input goes under a name other than Encrypt's files, so chained calls do not
        // overwrite each other's input.
        ReadInto(dialog.get(), kDecryption, WriteFile("cipher.des", cipher));
        SubmitDecryption(dialog.get(), password);
        SaveTo(dialog.get(), kDecryption, home.file("plain.out"));
        return ReadBack(home.file("plain.out"));
    }

    // Ends a death test's child: what it saw, then its verdict.
    [[noreturn]] void ExitChild(bool ok)
    {
        // std::_Exit skips destructors, so TestHome cannot remove the child's folder and it is
        // removed here. The printed box texts go to stderr, which the death test captures.
        for (const MessageBoxRecord& box : boxes.shown)
            std::fprintf(stderr, "shown: %s\n", qPrintable(box.text));
        QDir(home.root()).removeRecursively();
        std::_Exit(ok ? 0 : 1);
    }

    TestHome home;
    qw::ScriptedMessageBoxes boxes;
    qw::ScriptedFileDialogs files;
};

TEST_F(RazediMainTest, LoadShowsTheCaptionsWithBothSidesIdle)
{
    auto dialog = Open(Mode::Bits64);
    EXPECT_EQ(dialog->windowTitle(), "RAZEDI");
    // Equal minimum and maximum sizes keep the window at a fixed size.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    const std::pair<const char*, const char*> buttons[] = {
        {"MyOpenMing", "打开明文文件"}, {"Btn_Encrypting", "DES 加 密"}, {"Mi_Save", "保存密文文件"},
        {"MyOpenMi", "打开密文文件"},   {"Btn_DeEncrypting", "DES 解 密"}, {"Ming_Save", "保存明文文件"},
        {"Command1", "密 码 提 交"},    {"Command2", "放 弃 加 密"},       {"De_Pass_In", "密 码 提 交"},
        {"De_Abandon", "放 弃 解 密"},  {"Command7", "关于RAZEDI"},        {"Command3", "退出本系统"},
    };
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(Get<QPushButton>(dialog.get(), name)->text(), QString::fromUtf8(caption)) << name;
    const std::pair<const char*, const char*> frames[] = {
        {"Frame1", "DES加密"}, {"Frame2", "DES解密"}, {"Frame5", "加密密码输入"},
        {"Frame6", "解密密码输入"}, {"Frame4", "操作进程"}, {"Frame3", ""},
    };
    for (const auto& [name, caption] : frames)
        EXPECT_EQ(Get<QGroupBox>(dialog.get(), name)->title(), QString::fromUtf8(caption)) << name;
    EXPECT_EQ(Get<QLabel>(dialog.get(), "Label1")->text(), "请输入正确的解密密码：");
    EXPECT_EQ(Get<QLabel>(dialog.get(), "PassL_0")->text(), "首次\r\n输入");
    EXPECT_EQ(Get<QLabel>(dialog.get(), "PassL_1")->text(), "重复\r\n确认");
    for (const char* index : {"0", "1"}) {
        const QWidget* label = Get(dialog.get(), qPrintable(QStringLiteral("PassL_") + index));
        const QWidget* box = Get(dialog.get(), qPrintable(QStringLiteral("PassTxt_") + index));
        // Each label's vertical centre must lie within one pixel of its box's centre.
        EXPECT_LE(std::abs(label->geometry().center().y() - box->geometry().center().y()), 1) << index;
    }
    for (const char* name : {"PassTxt_0", "PassTxt_1", "De_PassTxt"}) {
        Box(dialog.get(), name)->setText(QStringLiteral("密码abc"));
        // One mask character per character typed: five characters, two of them Chinese, give five
        // '#'.
        EXPECT_EQ(Box(dialog.get(), name)->displayText(), "#####") << name;
        Box(dialog.get(), name)->clear();
    }
    EXPECT_TRUE(Get(dialog.get(), "Image1")->isVisible());
    EXPECT_FALSE(Get(dialog.get(), "Image2")->isVisible());
    EXPECT_EQ(Get<QProgressBar>(dialog.get(), "PBar1")->value(), 0);
    EXPECT_FALSE(Get<QProgressBar>(dialog.get(), "PBar1")->isTextVisible()) << "the bar shows no percentage";
    EXPECT_EQ(dialog->windowType(), Qt::Tool) << "a tool window has no task-bar button";
    EXPECT_EQ(StateOf(dialog.get(), kEncryption), "idle");
    EXPECT_EQ(StateOf(dialog.get(), kDecryption), "idle");
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(RazediMainTest, EncryptSaveDecryptGivesThePlaintextAndItsZeroFill)
{
    struct Case {
        Mode mode;
        QByteArray plain;
        QString password;
        int cipherSize;
    };
    // Sizes round up to whole 8-byte blocks. 13 bytes give 16, exactly 16 stay 16 with no extra
    // block, one byte gives 8, and 4000 + 4 = 4004 bytes give 501 * 8 = 4008.
    const Case cases[] = {
        {Mode::Bits64, "Thirteen byte", "8 chars!", 16},
        {Mode::Bits64, QByteArray("exactly 16 bytes"), QString::fromUtf8("口令password"), 16},
        {Mode::Bits128, "Thirteen byte", "sixteen chars!!!", 16},
        {Mode::Bits128, QByteArray(1, '\xA5'), QString::fromUtf8("密码密码密码密码密码密码密码密码"), 8},
        {Mode::Bits128, QByteArray(4000, '\x00') + "tail", "a password longer than sixteen", 4008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        // Cleared per case so each case compares only its own three boxes.
        boxes.shown.clear();
        const QByteArray cipher = Encrypt(c.mode, c.plain, c.password);
        EXPECT_EQ(boxes.shown, QList<MessageBoxRecord>({Info("明文文件已经被成功读入！"), Info("已完成加密，请保存密文！"),
                                                        Info("密文已经成功保存！")}));
        ASSERT_EQ(cipher.size(), c.cipherSize);
        // Only the first plain.size() bytes are compared, since the ciphertext is longer after
        // padding.
        EXPECT_NE(cipher.left(c.plain.size()), c.plain);

        boxes.shown.clear();
        const QByteArray plain = Decrypt(c.mode, cipher, c.password);
        EXPECT_EQ(boxes.shown, QList<MessageBoxRecord>({Info("密文文件已经被成功读入！"), Info("解密已完成，请保存明文文件！"),
                                                        Info("明文文件已经成功保存！")}));
        // Decryption keeps the zero fill: for 13 bytes, three zero bytes follow the plaintext.
        EXPECT_EQ(plain, c.plain + QByteArray(c.cipherSize - c.plain.size(), '\0'));
    }
}

TEST_F(RazediMainTest, EachStepLeavesTheSideInTheNextState)
{
    auto dialog = Open(Mode::Bits64);
    QWidget* d = dialog.get();
    const QString plain = WriteFile("a.txt", "some plaintext");
    ReadInto(d, kEncryption, plain);
    EXPECT_EQ(StateOf(d, kEncryption), "file read");
    Click(d, "Btn_Encrypting");
    EXPECT_EQ(StateOf(d, kEncryption), "password entry");
    EXPECT_EQ(StateOf(d, kDecryption), "idle");
    EXPECT_EQ(d->focusWidget(), Box(d, "PassTxt_0"));
    // Opening the frame clears any password held in shared state; only a successful submit stores
    // one.
    EXPECT_TRUE(qw::Module1().CurPassword.isEmpty());
    // The frame covers both sides: neither mouse nor keyboard reaches them.
    for (const char* covered : {"MyOpenMing", "Btn_Encrypting", "MyOpenMi"})
        EXPECT_FALSE(Get(d, covered)->isVisible()) << covered;
    // The about button stays outside the frame and visible.
    EXPECT_TRUE(Get(d, "Command7")->isVisible());

    Box(d, "PassTxt_0")->setText("abcdefgh");
    Box(d, "PassTxt_1")->setText("abcdefgh");
    Click(d, "Command1");
    EXPECT_EQ(StateOf(d, kEncryption), "result ready");
    EXPECT_TRUE(Get(d, "MyOpenMi")->isVisible());
    // After a submit the abandon button is disabled, and it is enabled again only when a frame is
    // opened anew.
    EXPECT_FALSE(Get(d, "Command2")->isEnabled());
    EXPECT_TRUE(Box(d, "PassTxt_0")->text().isEmpty());
    EXPECT_TRUE(Box(d, "PassTxt_1")->text().isEmpty());
    // A successful submit stores the password in shared state and empties both boxes.
    EXPECT_EQ(qw::Module1().CurPassword, "abcdefgh");

    // The decryption side reads the same plaintext file; decryption has no confirmation box, so
    // one 8-character password is enough.
    ReadInto(d, kDecryption, plain);
    Click(d, "Btn_DeEncrypting");
    EXPECT_EQ(StateOf(d, kDecryption), "password entry");
    EXPECT_EQ(d->focusWidget(), Box(d, "De_PassTxt"));
    EXPECT_TRUE(qw::Module1().CurPassword.isEmpty());
    Box(d, "De_PassTxt")->setText("12345678");
    Click(d, "De_Pass_In");
    EXPECT_EQ(StateOf(d, kDecryption), "result ready");
    // After decryption, focus moves to the plaintext save button.
    EXPECT_EQ(d->focusWidget(), Get(d, "Ming_Save"));
    EXPECT_FALSE(Get(d, "De_Abandon")->isEnabled());
    EXPECT_TRUE(Box(d, "De_PassTxt")->text().isEmpty());

    // Saving finishes only the encryption side; the decryption side keeps its unsaved result.
    SaveTo(d, kEncryption, home.file("out.des"));
    EXPECT_EQ(StateOf(d, kEncryption), "idle");
    EXPECT_EQ(StateOf(d, kDecryption), "result ready");

    // Opening a frame again enables its abandon button again.
    ReadInto(d, kEncryption, plain);
    Click(d, "Btn_Encrypting");
    EXPECT_TRUE(Get(d, "Command2")->isEnabled());
}

TEST_F(RazediMainTest, RefusedPasswordsKeepTheFrameOpenWithTheFirstBoxSelected)
{
    struct Case {
        Mode mode;
        const SideNames* side;
        QString password;
        QString confirmation;  // encryption side only
        const char* message;
        bool emptied;
    };
    const QString chinese4 = QString::fromUtf8("加密解密");
    // Lengths count characters, not UTF-8 bytes: four Chinese characters are 12 bytes yet are
    // refused in the 64-bit mode. A mismatch, case included, empties both boxes, while a too-short
    // password stays. The decryption side checks the mode's length too, so 8 characters fail in
    // the 128-bit mode.
    const Case cases[] = {
        {Mode::Bits64, &kEncryption, "1234567", "1234567", kTooShort8, false},
        {Mode::Bits64, &kEncryption, chinese4, chinese4, kTooShort8, false},
        {Mode::Bits128, &kEncryption, "1234567", "1234567", kTooShort16, false},
        {Mode::Bits128, &kEncryption, "123456789012345", "123456789012345", kTooShort16, false},
        {Mode::Bits64, &kEncryption, "Password", "password", kMismatch, true},
        {Mode::Bits128, &kEncryption, "1234567890123456", "1234567890123457", kMismatch, true},
        {Mode::Bits64, &kDecryption, "1234567", {}, kTooShort8, false},
        {Mode::Bits128, &kDecryption, "1234567890", {}, kTooShort16, false},
        {Mode::Bits128, &kDecryption, "12345678", {}, kTooShort16, false},
    };
    const QString plain = WriteFile("p.bin", "plaintext bytes");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password.toStdString() + " " + c.side->frame);
        auto dialog = Open(c.mode);
        QWidget* d = dialog.get();
        ReadInto(d, *c.side, plain);
        boxes.shown.clear();
        if (c.side == &kEncryption) {
            SubmitEncryption(d, c.password, c.confirmation);
        } else {
            SubmitDecryption(d, c.password);
        }
        // Exactly one Critical box per refusal.
        EXPECT_EQ(boxes.shown, QList<MessageBoxRecord>({Critical(c.message)}));
        EXPECT_EQ(StateOf(d, *c.side), "password entry");
        QLineEdit* first = Box(d, c.side->firstBox);
        EXPECT_EQ(d->focusWidget(), first);
        EXPECT_EQ(first->text(), c.emptied ? QString() : c.password);
        // The whole text of the first box is selected, so typing replaces it.
        EXPECT_EQ(first->selectedText(), first->text());
        if (c.side == &kEncryption) {
            EXPECT_EQ(Box(d, "PassTxt_1")->text(), c.emptied ? QString() : c.confirmation);
        }
    }
}

TEST_F(RazediMainTest, KeysAreTakenFromTheFirstEightAndSixteenCharacters)
{
    // 45 bytes, so every ciphertext carries three zero bytes of fill.
    const QByteArray plain = "The same plaintext for every key, 45 bytes.!!";
    const QByteArray single = Encrypt(Mode::Bits64, plain, "abcdefgh");
    // Characters after the eighth are ignored in the 64-bit mode.
    EXPECT_EQ(Encrypt(Mode::Bits64, plain, "abcdefgh and more"), single);
    // With equal halves, encrypt K, decrypt K, encrypt K collapses to a single encryption under K.
    EXPECT_EQ(Encrypt(Mode::Bits128, plain, "abcdefghabcdefgh"), single);
    const QByteArray twoKeys = Encrypt(Mode::Bits128, plain, "abcdefgh12345678");
    EXPECT_NE(twoKeys, single);
    // Characters after the sixteenth are ignored in the 128-bit mode.
    EXPECT_EQ(Encrypt(Mode::Bits128, plain, "abcdefgh12345678 ignored"), twoKeys);
    // Two keys: encrypt under K1, decrypt under K2, encrypt under K1; and back.
    const auto e64 = [this](const QByteArray& bytes, const char* key) { return Encrypt(Mode::Bits64, bytes, key); };
    const auto d64 = [this](const QByteArray& bytes, const char* key) { return Decrypt(Mode::Bits64, bytes, key); };
    EXPECT_EQ(twoKeys, e64(d64(e64(plain, "abcdefgh"), "12345678"), "abcdefgh"));
    // Decryption runs the passes the other way: decrypt under K1, encrypt under K2, decrypt under
    // K1.
    EXPECT_EQ(Decrypt(Mode::Bits128, plain, "abcdefgh12345678"),
              d64(e64(d64(plain, "abcdefgh"), "12345678"), "abcdefgh"));
    // left(plain.size()) drops the zero fill.
    EXPECT_EQ(Decrypt(Mode::Bits128, twoKeys, "abcdefgh12345678").left(plain.size()), plain);
    // Decrypting under K1 alone does not undo the two-key encryption.
    EXPECT_NE(Decrypt(Mode::Bits64, twoKeys, "abcdefgh").left(plain.size()), plain);
}

TEST_F(RazediMainTest, CharactersBeyondTheBasicPlaneCountTwo)
{
    // Lengths and the cuts into K1 and K2 count 16-bit characters; a cut
    // inside a pair gives "?" for each half.
    const QByteArray plain = "Beyond the basic plane, 33 bytes.";
    qw::CipherEngine engine;
    engine.Data_Initializing();
    const auto encrypt = [&](QByteArray bytes, const QString& key) {
        QByteArray out;
        engine.Data_Encrypting(bytes, key, out);
        return out;
    };
    const auto decrypt = [&](QByteArray bytes, const QString& key) {
        QByteArray out;
        engine.Data_DeEncrypting(bytes, key, out);
        return out;
    };
    // Four emoji are eight 16-bit units, enough for the 64-bit mode. In "abcdefg😀hijklmn" the
    // emoji takes units 8 and 9, so the cut after eight units splits it and each key gets '?' at
    // the cut. "𠀀bcdefg" is two plus six units, a whole K1.
    const struct {
        Mode mode;
        QString password;
        QString k1;  // the whole password in the 64-bit mode
        QString k2;
    } cases[] = {
        {Mode::Bits64, QStringLiteral("😀😀😀😀"), QStringLiteral("😀😀😀😀"), {}},
        {Mode::Bits64, QStringLiteral("𠀀abcdef"), QStringLiteral("𠀀abcdef"), {}},
        {Mode::Bits128, QStringLiteral("😀😀😀😀𠀀𠀀𠀀𠀀"), QStringLiteral("😀😀😀😀"), QStringLiteral("𠀀𠀀𠀀𠀀")},
        {Mode::Bits128, QStringLiteral("abcdefg😀hijklmn"), QStringLiteral("abcdefg?"), QStringLiteral("?hijklmn")},
        {Mode::Bits128, QStringLiteral("𠀀bcdefghijklmno"), QStringLiteral("𠀀bcdefg"), QStringLiteral("hijklmno")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        boxes.shown.clear();
        const QByteArray cipher = Encrypt(c.mode, plain, c.password);
        // Only the completion message is checked here; the ciphertext itself is compared below.
        EXPECT_TRUE(boxes.shown.contains(Info("已完成加密，请保存密文！")));
        // The expected bytes come straight from the engine with the keys as cut; the 128-bit mode
        // is encrypt K1, decrypt K2, encrypt K1.
        const QByteArray expected = c.mode == Mode::Bits64
                                        ? encrypt(plain, c.k1)
                                        : encrypt(decrypt(encrypt(plain, c.k1), c.k2), c.k1);
        EXPECT_EQ(cipher, expected);
        EXPECT_EQ(Decrypt(c.mode, cipher, c.password).left(plain.size()), plain);
    }
}

TEST_F(RazediMainTest, AbandonReturnsTheSideToIdle)
{
    auto dialog = Open(Mode::Bits64);
    QWidget* d = dialog.get();
    const QString plain = WriteFile("p.bin", "plaintext bytes");
    ReadInto(d, kEncryption, plain);
    Click(d, "Btn_Encrypting");
    Box(d, "PassTxt_0")->setText("first entry");
    Box(d, "PassTxt_1")->setText("second entry");
    // Abandoning empties both boxes, even when they hold different texts.
    Click(d, "Command2");
    EXPECT_EQ(StateOf(d, kEncryption), "idle");
    EXPECT_TRUE(Box(d, "PassTxt_0")->text().isEmpty());
    EXPECT_TRUE(Box(d, "PassTxt_1")->text().isEmpty());

    ReadInto(d, kDecryption, plain);
    Click(d, "Btn_DeEncrypting");
    Box(d, "De_PassTxt")->setText("typed");
    Click(d, "De_Abandon");
    EXPECT_EQ(StateOf(d, kDecryption), "idle");
    EXPECT_TRUE(Box(d, "De_PassTxt")->text().isEmpty());
    // Only the two read confirmations were shown; neither abandon adds a box.
    EXPECT_EQ(boxes.shown, QList<MessageBoxRecord>({Info("明文文件已经被成功读入！"), Info("密文文件已经被成功读入！")}));
}

TEST_F(RazediMainTest, AFileThatCannotBeReadIsRefusedAndChangesNothing)
{
    const QString kept = WriteFile("kept.txt", "the bytes that were read first");
    QDir(home.root()).mkdir("folder");
    const QString fifo = home.file("pipe");
    ASSERT_EQ(mkfifo(qPrintable(fifo), 0600), 0);
    struct Case {
        const char* what;
        QString path;
    };
    // Each path must be refused by the open: a cancelled dialog, a file of zero bytes, a path that
    // does not exist, a folder, and a FIFO that would block a reader.
    QList<Case> cases = {
        {"cancelled", QString()},
        {"zero bytes", WriteFile("empty.bin", QByteArray())},
        {"vanished", home.file("gone.bin")},
        {"folder", home.file("folder")},
        {"fifo", fifo},
    };
    // Larger than any machine's memory, without taking room on the disk.
    if (const QString huge = SparseFile("huge.bin", qint64{8} << 40); !huge.isEmpty())
        cases.append({"larger than memory", huge});
    else
        std::printf("no sparse file of 8 TiB here: the larger-than-memory case is left out\n");
    // Root reads a file regardless of its permissions, so the no-access case is added only for
    // other users.
    if (geteuid() != 0) {
        const QString locked = WriteFile("locked.bin", "secret");
        QFile::setPermissions(locked, QFileDevice::Permissions());
        cases.append({"no access", locked});
    }
    qw::CipherEngine engine;
    engine.Data_Initializing();
    QByteArray keptBytes = ReadBack(kept);
    QByteArray expected;
    // The expected output is computed by the engine directly from the bytes of the file read
    // first.
    engine.Data_DeEncrypting(keptBytes, QStringLiteral("password"), expected);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = Open(Mode::Bits64);
        QWidget* d = dialog.get();
        // Each dialog first reads kept.txt, so every refused read can be checked for leaving those
        // bytes and the extension "txt" in place.
        ReadInto(d, kDecryption, kept);
        for (const SideNames* side : {&kEncryption, &kDecryption}) {
            boxes.shown.clear();
            // After a read the decryption side is in the file-read state, where its open button is
            // disabled and a click does nothing; opening and abandoning the frame first brings it
            // back to idle.
            if (side == &kDecryption)
                Click(d, "Btn_DeEncrypting"), Click(d, "De_Abandon");
            ReadInto(d, *side, c.path);
            // The refusal names the side: the plaintext open message or the ciphertext open
            // message.
            EXPECT_EQ(boxes.shown, QList<MessageBoxRecord>({Critical(side == &kEncryption ? "没有成功打开明文文件"
                                                                                           : "没有成功打开密文文件")}));
            EXPECT_EQ(StateOf(d, *side), "idle");
            // The extension of kept.txt survives every refused read.
            EXPECT_EQ(qw::Module1().CurFileExt, "txt");
        }
        // The bytes read first are still what a transform works on.
        ReadInto(d, kDecryption, kept);
        SubmitDecryption(d, "password");
        SaveTo(d, kDecryption, home.file("out.bin"));
        // A transform after the refusals still works on kept.txt.
        EXPECT_EQ(ReadBack(home.file("out.bin")), expected);
    }
}

TEST_F(RazediMainTest, AFailedSaveKeepsTheResultAndTheOldFile)
{
    auto dialog = Open(Mode::Bits64);
    QWidget* d = dialog.get();
    ReadInto(d, kEncryption, WriteFile("p.txt", "13 bytes here"));
    SubmitEncryption(d, "abcdefgh", "abcdefgh");
    const QString target = WriteFile("target.txt", QByteArray(100, 'x'));

    boxes.shown.clear();
    // An empty path acts as a cancelled save dialog and is refused like a failed write.
    SaveTo(d, kEncryption, QString());
    // One write failure is armed for the save that follows.
    qw::InjectWriteFailures(1);
    SaveTo(d, kEncryption, target);
    EXPECT_EQ(boxes.shown, QList<MessageBoxRecord>({Critical("没有成功保存密文文件"), Critical("没有成功保存密文文件")}));
    EXPECT_EQ(StateOf(d, kEncryption), "result ready");
    // The failed write leaves the old 100 bytes of the target untouched.
    EXPECT_EQ(ReadBack(target), QByteArray(100, 'x'));

    boxes.shown.clear();
    SaveTo(d, kEncryption, target);
    EXPECT_EQ(boxes.shown, QList<MessageBoxRecord>({Info("密文已经成功保存！")}));
    // 13 bytes were padded to 16, and the 100-byte old content is fully replaced.
    EXPECT_EQ(ReadBack(target).size(), 16);
    EXPECT_EQ(StateOf(d, kEncryption), "idle");
    // A completed save resets the progress bar to 0.
    EXPECT_EQ(Get<QProgressBar>(d, "PBar1")->value(), 0);

    // The plaintext side reports its own save failure.
    ReadInto(d, kDecryption, target);
    SubmitDecryption(d, "abcdefgh");
    boxes.shown.clear();
    qw::InjectWriteFailures(1);
    SaveTo(d, kDecryption, home.file("plain.txt"));
    EXPECT_EQ(boxes.shown, QList<MessageBoxRecord>({Critical("没有成功保存明文文件")}));
    // A failed plaintext save leaves no file behind.
    EXPECT_FALSE(QFile::exists(home.file("plain.txt")));
    EXPECT_EQ(StateOf(d, kDecryption), "result ready");

    // Idle again after a save: a cancelled open reports and reads nothing.
    boxes.shown.clear();
    ReadInto(d, kEncryption, QString());
    EXPECT_EQ(boxes.shown, QList<MessageBoxRecord>({Critical("没有成功打开明文文件")}));
    EXPECT_EQ(StateOf(d, kEncryption), "idle");
}

TEST_F(RazediMainTest, ASaveOnAFullDiskKeepsTheOldFile)
{
    TmpfsMount disk(home.file("disk"));
    QW_SKIP_WITHOUT_TMPFS(disk);
    const QString target = home.file("disk/target.des");
    WriteFile("disk/target.des", "an older ciphertext");
    auto dialog = Open(Mode::Bits64);
    QWidget* d = dialog.get();
    ReadInto(d, kEncryption, WriteFile("p.txt", "13 bytes here"));
    SubmitEncryption(d, "abcdefgh", "abcdefgh");
    // Filling the mount leaves no room, so the save's write cannot complete.
    ASSERT_TRUE(disk.Fill());

    boxes.shown.clear();
    SaveTo(d, kEncryption, target);
    EXPECT_EQ(boxes.shown, QList<MessageBoxRecord>({Critical("没有成功保存密文文件")}));
    EXPECT_EQ(StateOf(d, kEncryption), "result ready");
    // The old ciphertext is still whole after the refused save.
    EXPECT_EQ(ReadBack(target), QByteArray("an older ciphertext"));
}

TEST_F(RazediMainTest, DialogsAskWithTheirTitlesAndTheLastThreeCharactersOfThePath)
{
    using Kind = qw::FileDialogRequest::Kind;
    struct Case {
        const char* file;
        const char* ext;
    };
    // The extension is the last three characters of the path, dot or not: photo.jpeg gives "peg",
    // README gives "DME", and a.c gives "a.c".
    const Case cases[] = {{"photo.jpeg", "peg"}, {"notes.txt", "txt"}, {"README", "DME"}, {"a.c", "a.c"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto dialog = Open(Mode::Bits64);
        QWidget* d = dialog.get();
        const QString path = WriteFile(c.file, "content");
        // Cleared so each case compares only its own four requests.
        files.asked.clear();
        ReadInto(d, kEncryption, path);
        SubmitEncryption(d, "abcdefgh", "abcdefgh");
        SaveTo(d, kEncryption, home.file("c.out"));
        ReadInto(d, kDecryption, path);
        SubmitDecryption(d, "abcdefgh");
        SaveTo(d, kDecryption, home.file("p.out"));
        // A save filter repeats the extension in its text and in the pattern after '|'; open
        // dialogs offer all files.
        const QString filter = QStringLiteral("DES密文（*.%1）|*.%1").arg(c.ext);
        const QString any = QStringLiteral("各类文件（*.*）|*.*");
        EXPECT_EQ(files.asked, QList<qw::FileDialogRequest>({
                                   {Kind::Open, QStringLiteral("打开明文文件"), any, {}, {}},
                                   {Kind::Save, QStringLiteral("保存DES密文文件"), filter, {}, {}},
                                   {Kind::Open, QStringLiteral("打开密文文件"), any, {}, {}},
                                   {Kind::Save, QStringLiteral("保存DES明文文件"), filter, {}, {}},
                               }));
    }
}

TEST_F(RazediMainTest, TheFileReadLastIsWhatEitherSideTransforms)
{
    const QByteArray second = "the ciphertext side's file";
    // Reference bytes: the second file encrypted alone, in a dialog of its own.
    const QByteArray alone = Encrypt(Mode::Bits64, second, "abcdefgh");
    auto dialog = Open(Mode::Bits64);
    QWidget* d = dialog.get();
    ReadInto(d, kEncryption, WriteFile("first.txt", "the plaintext side's file"));
    ReadInto(d, kDecryption, WriteFile("second.bin", second));
    // The encryption side transforms the bytes of the file read last, even though the decryption
    // side read that file.
    SubmitEncryption(d, "abcdefgh", "abcdefgh");
    SaveTo(d, kEncryption, home.file("mixed.des"));
    EXPECT_EQ(ReadBack(home.file("mixed.des")), alone);
    // The extension likewise comes from the file read last.
    EXPECT_EQ(qw::Module1().CurFileExt, "bin");
}

TEST_F(RazediMainTest, AboutPictureAndExit)
{
    auto dialog = Open(Mode::Bits64);
    QWidget* d = dialog.get();
    QWidget* image1 = Get(d, "Image1");
    QWidget* image2 = Get(d, "Image2");
    // The about button shows the second picture beside the first.
    Click(d, "Command7");
    EXPECT_TRUE(image1->isVisible());
    EXPECT_TRUE(image2->isVisible());
    // A double click on a shown picture hides it; after the about button both show, and afterwards
    // each double click swaps which one is visible.
    QTest::mouseDClick(image2, Qt::LeftButton);
    EXPECT_TRUE(image1->isVisible());
    EXPECT_FALSE(image2->isVisible());
    QTest::mouseDClick(image1, Qt::LeftButton);
    EXPECT_FALSE(image1->isVisible());
    EXPECT_TRUE(image2->isVisible());
    QTest::mouseDClick(image2, Qt::LeftButton);
    EXPECT_TRUE(image1->isVisible());
    EXPECT_FALSE(image2->isVisible());
    // The exit button hides the dialog without any message.
    Click(d, "Command3");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(RazediMainTest, EscapeLeavesTheDialogAndItsUnsavedResult)
{
    auto dialog = Open(Mode::Bits64);
    QWidget* d = dialog.get();
    // The dialog is made active so that key events reach it.
    QApplication::setActiveWindow(d);
    ReadInto(d, kEncryption, WriteFile("plain.txt", "secret"));
    Click(d, "Btn_Encrypting");
    Box(d, "PassTxt_0")->setFocus();
    // Escape in a password box leaves the frame open.
    QTest::keyClick(Box(d, "PassTxt_0"), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(StateOf(d, kEncryption), "password entry");

    Box(d, "PassTxt_0")->setText("abcdefgh");
    Box(d, "PassTxt_1")->setText("abcdefgh");
    Click(d, "Command1");
    // Escape on the dialog with a result waiting neither closes the dialog nor drops the result.
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(StateOf(d, kEncryption), "result ready");
}

TEST_F(RazediMainTest, KeyboardRuleHoldsWithAndWithoutAPasswordFrame)
{
    ExpectKeyboardRule(Open(Mode::Bits64).get());
    for (const char* frame : {"Frame5", "Frame6"}) {
        auto dialog = Open(Mode::Bits128);
        // The frame is shown by hand, with no file read, so the keyboard check runs with the frame
        // open.
        Get(dialog.get(), frame)->show();
        ExpectKeyboardRule(dialog.get());
    }
}

struct Recorder final : qw::ProgressTarget {
    QStringList calls;
    void SetMin(int v) override { calls << QStringLiteral("Min %1").arg(v); }
    void SetMax(int v) override { calls << QStringLiteral("Max %1").arg(v); }
    void SetValue(int v) override { calls << QStringLiteral("Value %1").arg(v); }
};

TEST_F(RazediMainTest, EveryPassReportsItsRangeAndEachBlockInOrder)
{
    // 17 bytes pad to 24, three blocks: the range ends at 8 * (3 - 1) = 16, and the values 0, 8,
    // 16 follow in order.
    const QStringList pass{"Min 0", "Max 16", "Value 0", "Value 8", "Value 16"};
    struct Case {
        Mode mode;
        const SideNames* side;
        QStringList expected;
    };
    // The 128-bit mode runs three passes over the data, each reporting its own range and blocks.
    const Case cases[] = {
        {Mode::Bits64, &kEncryption, pass},
        {Mode::Bits64, &kDecryption, pass},
        {Mode::Bits128, &kEncryption, pass + pass + pass},
        {Mode::Bits128, &kDecryption, pass + pass + pass},
    };
    const QString path = WriteFile("seventeen.bin", "17 bytes of input");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side->frame);
        auto dialog = Open(c.mode);
        QWidget* d = dialog.get();
        Recorder tap;
        // The tap receives every report while the bar itself is throttled.
        dialog->SetProgressTap(&tap);
        ReadInto(d, *c.side, path);
        if (c.side == &kEncryption) {
            SubmitEncryption(d, "0123456789abcdef", "0123456789abcdef");
        } else {
            SubmitDecryption(d, "0123456789abcdef");
        }
        EXPECT_EQ(tap.calls, c.expected);
        auto* bar = Get<QProgressBar>(d, "PBar1");
        // The bar's range and final value agree with the tap's last report.
        EXPECT_EQ(bar->maximum(), 16);
        EXPECT_EQ(bar->value(), 16);
        SaveTo(d, *c.side, home.file("out"));
        // Saving resets the bar to 0.
        EXPECT_EQ(bar->value(), 0);
    }
}

// Opening a password frame sizes nothing: the other side's unsaved result
// stays whole, and its save writes exactly that result.
TEST_F(RazediMainTest, AnAbandonedFrameKeepsTheOtherSidesResult)
{
    qw::CipherEngine engine;
    engine.Data_Initializing();
    const QByteArray first = "the result of this file waits to be saved";
    for (const SideNames* done : {&kEncryption, &kDecryption}) {
        const SideNames& other = done == &kEncryption ? kDecryption : kEncryption;
        // A copy, so first stays as written to the file.
        QByteArray input = first;
        QByteArray expected;
        if (done == &kEncryption)
            engine.Data_Encrypting(input, QStringLiteral("abcdefgh"), expected);
        else
            engine.Data_DeEncrypting(input, QStringLiteral("abcdefgh"), expected);
        // The same size as the first file, and a larger one.
        for (const qsizetype secondSize : {first.size(), qsizetype(5000)}) {
            SCOPED_TRACE(done->frame + std::to_string(secondSize));
            auto dialog = Open(Mode::Bits64);
            QWidget* d = dialog.get();
            ReadInto(d, *done, WriteFile("first.bin", first));
            if (done == &kEncryption)
                SubmitEncryption(d, "abcdefgh", "abcdefgh");
            else
                SubmitDecryption(d, "abcdefgh");
            // The second file, the same size as the first or larger, goes to the other side, whose
            // frame is then opened and abandoned.
            ReadInto(d, other, WriteFile("second.bin", QByteArray(secondSize, 'z')));
            Click(d, other.transform);
            Click(d, other.abandon);
            // The save below makes sense only while the result still waits.
            ASSERT_EQ(StateOf(d, *done), "result ready");
            SaveTo(d, *done, home.file("saved.bin"));
            EXPECT_EQ(ReadBack(home.file("saved.bin")), expected);
        }
    }
}

// A machine short of memory, played by a child process whose address space
// is limited to what it maps plus a little. Each child reports by its exit
// code, after removing its own temporary folder.
using RazediMainDeathTest = RazediMainTest;

// One mebibyte, 1048576 bytes.
constexpr qint64 kMiB = qint64{1} << 20;

TEST_F(RazediMainDeathTest, AFileThatMemoryCannotHoldWithItsResultIsNotRead)
{
    if (!kMemoryCanBeLimited)
        GTEST_SKIP() << "memory limits cannot be tried under AddressSanitizer";
    // The threadsafe style starts each child by running the test binary again, so the child builds
    // its own dialog from the start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* what;
        const SideNames* side;
        qint64 size;
        const char* refusal;
    };
    // 128 MiB are left: the first file does not fit at all, the second fits
    // but its result would not fit beside it.
    const Case cases[] = {
        {"larger than the memory left", &kEncryption, 256 * kMiB, "没有成功打开明文文件"},
        {"no room for its result", &kDecryption, 96 * kMiB, "没有成功打开密文文件"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The child exits 1 when no sparse file or no memory limit can be had, so the case fails
        // instead of passing unchecked. Otherwise its exit code tells whether exactly the one
        // Critical box was shown and the side is idle.
        EXPECT_EXIT(
            {
                const QString path = SparseFile("big.bin", c.size);
                auto dialog = Open(Mode::Bits64);
                if (path.isEmpty() || !LimitMemory(MemoryLimit::AddressSpace, 128 * kMiB))
                    ExitChild(false);
                ReadInto(dialog.get(), *c.side, path);
                ExitChild(boxes.shown == QList<MessageBoxRecord>({Critical(c.refusal)}) &&
                          StateOf(dialog.get(), *c.side) == "idle");
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST_F(RazediMainDeathTest, ATransformWithoutRoomForItsResultSendsTheSideBack)
{
    if (!kMemoryCanBeLimited)
        GTEST_SKIP() << "memory limits cannot be tried under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The 32 MiB file is read before the limit. The 8 MiB limit then leaves no room for the
    // encryption's result, so the submit is refused with the open message and the side returns to
    // idle. The decryption side's small waiting result must still save exactly as the engine
    // computes it.
    EXPECT_EXIT(
        {
            auto dialog = Open(Mode::Bits64);
            QWidget* d = dialog.get();
            const QByteArray small = "a result that waits to be saved";
            ReadInto(d, kDecryption, WriteFile("small.des", small));
            SubmitDecryption(d, "abcdefgh");
            const QString big = SparseFile("big.bin", 32 * kMiB);
            ReadInto(d, kEncryption, big);
            // Memory runs short after the read.
            if (big.isEmpty() || !LimitMemory(MemoryLimit::AddressSpace, 8 * kMiB))
                ExitChild(false);
            boxes.shown.clear();
            SubmitEncryption(d, "abcdefgh", "abcdefgh");
            const bool refused = boxes.shown == QList<MessageBoxRecord>({Critical("没有成功打开明文文件")}) &&
                                 StateOf(d, kEncryption) == "idle";
            SaveTo(d, kDecryption, home.file("plain.out"));
            qw::CipherEngine engine;
            engine.Data_Initializing();
            QByteArray input = small;
            QByteArray expected;
            engine.Data_DeEncrypting(input, QStringLiteral("abcdefgh"), expected);
            ExitChild(refused && ReadBack(home.file("plain.out")) == expected);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
