/*
 * Drives the KvtIHSFrm window through its buttons the way a user would, with scripted message
 * boxes and file dialogs installed before the window is built. The hiding side and the extraction
 * side are each summed up as a vector of enabled buttons plus whether their password frame shows.
 * Tests walk each side through its states and compare every message, title and icon exactly. Both
 * sides share one MIHS module and its working files, so what one side does can change what the
 * other saves. A death test repeats a run in a child process with limited memory, and a last test
 * opens the form through the ClassIHS interface.
 */
#include "hiding/KvtIHSFrm.h"

#include "BitmapFixtures.h"
#include "KeyboardRuleCheck.h"
#include "MemoryLimit.h"
#include "TestHome.h"
#include "common/FileDialogService.h"
#include "common/MessageBoxService.h"
#include "hiding/ClassIHS.h"
#include "hiding/engine/MIHS.h"
#include "hiding/engine/WorkingFiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qw {
namespace {

using Kind = FileDialogRequest::Kind;

// Two message titles that differ only by a space. The reading, saving and finished-extraction
// messages use kJoined; the password-step messages use kSpaced.
const QString kJoined = QStringLiteral("KvtIHS系统提示");
const QString kSpaced = QStringLiteral("KvtIHS 系统提示");
// The dialog filter, written as a description, a bar, and then the pattern.
const QString kBitmapFilter = QStringLiteral("位图文件（*.bmp）|*.bmp");

// Enabled states of the hiding side's buttons, then whether Frame5 shows.
using HidingState = std::vector<bool>;
// Enabled states of MyOpenMing, SelectPic, BeginHidingBtn and Mi_Save, then whether Frame5 shows.
// In the idle state only importing a secret is possible; the other states unlock one step at a
// time.
const HidingState kHidingIdle{true, false, false, false, false};
const HidingState kSecretRead{false, true, false, false, false};
const HidingState kCarrierChosen{false, false, true, false, false};
const HidingState kHidingPassword{false, false, true, false, true};
const HidingState kHidingResult{false, false, false, true, false};

using ExtractionState = std::vector<bool>;
// Enabled states of MyOpenMi, Btn_Extracting and Ming_Save, then whether Frame6 shows;
// Btn_Extracting stays enabled while the password frame is up.
const ExtractionState kExtractionIdle{true, false, false, false};
const ExtractionState kPictureOpened{false, true, false, false};
const ExtractionState kExtractionPassword{false, true, false, true};
const ExtractionState kExtractionResult{false, false, true, false};

class KvtIHSFrmTest : public testing::Test {
protected:
    // Both services are installed before the form is built, so every box and dialog it opens reads
    // from the scripts. Making the form the active window lets the hasFocus checks work.
    void SetUp() override
    {
        module.WorkFolder = home.file(QStringLiteral("program"));
        QDir().mkpath(module.WorkFolder);
        QDir().mkpath(home.file(QStringLiteral("docs")));
        SetMessageBoxService(&boxes);
        SetFileDialogService(&dialogs);
        form = std::make_unique<KvtIHSFrm>(module);
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    // The form is destroyed before the services are removed, so nothing it does while closing
    // reaches an unset service.
    void TearDown() override
    {
        form.reset();
        SetMessageBoxService(nullptr);
        SetFileDialogService(nullptr);
    }

    template <class W = QWidget>
    W* control(const char* name) const
    {
        // A missing widget is reported by name; the null pointer is still returned to the caller.
        W* widget = form->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QPushButton* button(const char* name) const { return control<QPushButton>(name); }
    QLineEdit* box(const char* name) const { return control<QLineEdit>(name); }
    // isVisibleTo asks about the form's child alone, independent of whether the form itself is on
    // screen.
    bool shown(const char* name) const { return control(name)->isVisibleTo(form.get()); }

    // Clicks as the user would: a disabled or covered button does nothing.
    void click(const char* name, const QString& fileAnswer = {})
    {
        // A null string queues no answer, while the empty string "" is queued as a real answer,
        // which the tests use for a cancelled dialog. The answer is queued before the click so
        // that the dialog the click opens finds it.
        if (!fileAnswer.isNull())
            dialogs.answers.enqueue(fileAnswer);
        QPushButton* b = button(name);
        // A failed assertion returns only from this helper, after a message naming the button.
        ASSERT_TRUE(b->isEnabled()) << name << " is disabled";
        b->click();
    }

    HidingState hidingState() const
    {
        return {button("MyOpenMing")->isEnabled(), button("SelectPic")->isEnabled(),
                button("BeginHidingBtn")->isEnabled(), button("Mi_Save")->isEnabled(), shown("Frame5")};
    }
    ExtractionState extractionState() const
    {
        return {button("MyOpenMi")->isEnabled(), button("Btn_Extracting")->isEnabled(),
                button("Ming_Save")->isEnabled(), shown("Frame6")};
    }

    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.file(name);
        WriteAll(path, bytes);
        return path;
    }
    // Gives an empty record when no box has been shown yet, so comparing it simply fails.
    MessageBoxRecord lastBox() const { return boxes.shown.isEmpty() ? MessageBoxRecord{} : boxes.shown.last(); }

    // The whole hiding side up to the result, with one password typed twice.
    void hideThroughDialog(const QString& secret, const QString& carrier, const QString& password)
    {
        click("MyOpenMing", secret);
        click("SelectPic", carrier);
        click("BeginHidingBtn");
        box("PassTxt_0")->setText(password);
        box("PassTxt_1")->setText(password);
        click("Command1");
    }

    // The offered extension of the extracted file's save, in its filter.
    static QString extractedFilter(const char* ext)
    {
        // Both %1 take the same extension, so "txt " gives a filter whose description and pattern
        // both end in "*.txt ".
        return QStringLiteral("DES密文（*.%1）|*.%1").arg(QString::fromLatin1(ext));
    }

    // Ends a death test's child: what it saw, then its verdict.
    [[noreturn]] void exitChild(bool ok)
    {
        // Each message shown is printed to stderr, where the death test's output keeps it for
        // diagnosis.
        for (const MessageBoxRecord& shownBox : boxes.shown)
            std::fprintf(stderr, "shown: %s\n", qPrintable(shownBox.text));
        form.reset();
        QDir(home.root()).removeRecursively();
        // std::_Exit runs no destructors or exit handlers, which is why the form and the test home
        // are cleaned up first.
        std::_Exit(ok ? 0 : 1);
    }

    TestHome home;
    MIHS module;
    ScriptedMessageBoxes boxes;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<KvtIHSFrm> form;
};

TEST_F(KvtIHSFrmTest, StartsAsDesigned)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ZOVURI"));
    const struct {
        const char* name;
        const char* caption;
    } captions[] = {
        {"MyOpenMing", "导入机密知识"}, {"SelectPic", "选择载体图像"}, {"BeginHidingBtn", "开始嵌入知识"},
        {"Mi_Save", "保存隐密图像"}, {"MyOpenMi", "打开隐密图像"}, {"Btn_Extracting", "开始提取知识"},
        {"Ming_Save", "保存机密文件"}, {"GoOrigi", "退到初始状态"}, {"Command1", "密 码 提 交"},
        {"Command2", "放 弃 隐 藏"}, {"De_Pass_In", "密 码 提 交"}, {"De_Abandon", "放 弃 提 取"},
        {"Command7", "关于本系统"}, {"Command3", "退出本系统"},
    };
    for (const auto& c : captions)
        EXPECT_EQ(button(c.name)->text(), QString::fromUtf8(c.caption)) << c.name;
    const struct {
        const char* name;
        const char* title;
    } frames[] = {{"Frame1", "知识嵌入"}, {"Frame2", "知识提取"}, {"Frame3", ""}, {"Frame4", "操作进程"},
                  {"Frame5", "知识嵌入密码"}, {"Frame6", "知识提取密码"}, {"Frame7", ""}};
    for (const auto& f : frames)
        EXPECT_EQ(control<QGroupBox>(f.name)->title(), QString::fromUtf8(f.title)) << f.name;
    EXPECT_EQ(control<QLabel>("PassL_0")->text(), QStringLiteral("首次输入"));
    EXPECT_EQ(control<QLabel>("PassL_1")->text(), QStringLiteral("重复确认"));
    EXPECT_EQ(control<QLabel>("Label1")->text(), QStringLiteral("请输入正确的知识提取密码："));
    for (const char* name : {"PassTxt_0", "PassTxt_1", "De_PassTxt"}) {
        box(name)->setText(QStringLiteral("密码abc"));
        // Each of the five typed characters is shown as one '#', whatever its width.
        EXPECT_EQ(box(name)->displayText(), "#####") << name;
        box(name)->clear();
    }
    EXPECT_EQ(form->windowType(), Qt::Tool) << "a tool window has no task-bar button";

    EXPECT_EQ(hidingState(), kHidingIdle);
    EXPECT_EQ(extractionState(), kExtractionIdle);
    EXPECT_TRUE(shown("Image1"));
    EXPECT_FALSE(shown("Image2"));
    // Both pictures are loaded from the start, even though Image2 is hidden.
    EXPECT_FALSE(control<QLabel>("Image1")->pixmap().isNull());
    EXPECT_FALSE(control<QLabel>("Image2")->pixmap().isNull());
    // The timer is running as soon as the form exists, ticking every 500 ms;
    // ResetCaptionIsTypedOutInSevenTicks checks what each tick does.
    EXPECT_TRUE(form->Timer1()->isActive());
    EXPECT_EQ(form->Timer1()->interval(), 500);
    EXPECT_EQ(form->Timer1()->objectName(), QStringLiteral("Timer1"));
}

TEST_F(KvtIHSFrmTest, HidesSavesAndExtractsWithEveryMessage)
{
    const QByteArray secret = PatternBytes(700);
    const QString secretPath = put(QStringLiteral("docs/report.txt"), secret);
    const QString carrier = put(QStringLiteral("carrier.bmp"), MakeBitmap({24, 64, 32}));

    click("MyOpenMing", secretPath);
    EXPECT_EQ(dialogs.asked.last(),
              (FileDialogRequest{Kind::Open, QStringLiteral("打开秘密信息文件"), QStringLiteral("各类文件（*.*）|*.*"), {}, {}}));
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("秘密信息文件已经被成功读入！"), kJoined, MsgIcon::Information}));
    EXPECT_EQ(hidingState(), kSecretRead);
    // The stored extension is checked only when the test home has no dot, because the extension
    // starts at the first dot of the whole path.
    if (!home.root().contains(QLatin1Char('.'))) {
        EXPECT_EQ(module.HidingFileExt, QStringLiteral("txt "));
    }

    // The file starts with "MB" instead of the bitmap signature "BM", so it is rejected and the
    // state stays kSecretRead.
    click("SelectPic", put(QStringLiteral("fake.bmp"), "MB not a bitmap"));
    // The title expected here is kSpaced without its last character, and it is compared exactly.
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("非有效的位图文件，请重新选择。"), QStringLiteral("KvtIHS 系统提"),
                                           MsgIcon::Critical}));
    EXPECT_EQ(hidingState(), kSecretRead);

    click("SelectPic", carrier);
    EXPECT_EQ(dialogs.asked.last(), (FileDialogRequest{Kind::Open, QStringLiteral("打开载体图片"), kBitmapFilter, {}, {}}));
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("位图文件已经被成功读入！"), kJoined, MsgIcon::Information}));
    EXPECT_EQ(hidingState(), kCarrierChosen);

    click("BeginHidingBtn");
    EXPECT_EQ(hidingState(), kHidingPassword);
    EXPECT_TRUE(button("Command2")->isEnabled());
    EXPECT_TRUE(box("PassTxt_0")->hasFocus());

    box("PassTxt_0")->setText(QStringLiteral("abcde"));
    box("PassTxt_1")->setText(QStringLiteral("abcde"));
    click("Command1");
    // Five characters are too few. The first box's text is selected for retyping, and the second
    // box keeps its text.
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("密码长度不能小于6，请重新输入！"), kSpaced, MsgIcon::Critical}));
    EXPECT_EQ(box("PassTxt_0")->selectedText(), QStringLiteral("abcde"));
    EXPECT_EQ(box("PassTxt_1")->text(), QStringLiteral("abcde"));

    box("PassTxt_0")->setText(QStringLiteral("Secret-password"));
    box("PassTxt_1")->setText(QStringLiteral("secret-password"));
    // The two entries differ only in the case of the first letter, which is enough to reject them
    // and clear both boxes.
    click("Command1");
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("两次输入的密码不同，请重新输入！"), kSpaced, MsgIcon::Critical}));
    EXPECT_TRUE(box("PassTxt_0")->text().isEmpty() && box("PassTxt_1")->text().isEmpty());
    EXPECT_EQ(hidingState(), kHidingPassword);

    box("PassTxt_0")->setText(QStringLiteral("secret-password"));
    box("PassTxt_1")->setText(QStringLiteral("secret-password"));
    click("Command1");
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("已成功隐藏，请务必保存已隐藏秘密信息的图片！"), kSpaced,
                                           MsgIcon::Information}));
    EXPECT_EQ(hidingState(), kHidingResult);
    // Only the first six characters of "secret-password" are kept as the password.
    EXPECT_EQ(module.PassText, QStringLiteral("secret"));
    EXPECT_FALSE(button("Command2")->isEnabled());
    EXPECT_TRUE(box("PassTxt_0")->text().isEmpty() && box("PassTxt_1")->text().isEmpty());
    EXPECT_EQ(control<QProgressBar>("PBar1")->value(), 0);

    // Saved over a longer file: afterwards it holds exactly the result.
    const QString savedPicture = put(QStringLiteral("result.bmp"), QByteArray(100000, 'x'));
    click("Mi_Save", savedPicture);
    EXPECT_EQ(dialogs.asked.last(),
              (FileDialogRequest{Kind::Save, QStringLiteral("保存隐藏有秘密信息的图片"), kBitmapFilter, {}, {}}));
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("文件已经成功保存！"), kJoined, MsgIcon::Information}));
    EXPECT_EQ(ReadAll(savedPicture), ReadAll(WorkingResultPath(module.WorkFolder)));
    EXPECT_EQ(ReadAll(savedPicture).size(), ReadAll(carrier).size());
    EXPECT_EQ(hidingState(), kHidingIdle);

    // The picture just saved is opened on the extraction side, closing the round trip.
    click("MyOpenMi", savedPicture);
    EXPECT_EQ(dialogs.asked.last(),
              (FileDialogRequest{Kind::Open, QStringLiteral("打开隐藏有秘密信息的位图文件"), kBitmapFilter, {}, {}}));
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("文件已经被成功读入！"), kJoined, MsgIcon::Information}));
    EXPECT_EQ(extractionState(), kPictureOpened);

    click("Btn_Extracting");
    EXPECT_EQ(extractionState(), kExtractionPassword);
    EXPECT_TRUE(button("De_Abandon")->isEnabled());
    EXPECT_TRUE(box("De_PassTxt")->hasFocus());

    box("De_PassTxt")->setText(QStringLiteral("12345"));
    // The same length rule applies at extraction, with the text selected again.
    click("De_Pass_In");
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("密码长度不能小于6，请重新输入！"), kSpaced, MsgIcon::Critical}));
    EXPECT_EQ(box("De_PassTxt")->selectedText(), QStringLiteral("12345"));

    box("De_PassTxt")->setText(QStringLiteral("wrong-password"));
    // A wrong password keeps the typed text and leaves the password frame up, so the user can
    // correct it.
    click("De_Pass_In");
    EXPECT_EQ(lastBox(),
              (MessageBoxRecord{QStringLiteral("提取密码错误，请重新输入或者放弃提取！"), kSpaced, MsgIcon::Critical}));
    EXPECT_EQ(extractionState(), kExtractionPassword);
    EXPECT_EQ(box("De_PassTxt")->text(), QStringLiteral("wrong-password"));

    // Only the first six characters count: the same picture, no reopening.
    box("De_PassTxt")->setText(QStringLiteral("secret-other"));
    // "secret-other" shares its first six characters with the stored password, so the extraction
    // succeeds.
    click("De_Pass_In");
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("已完成信息提取，请保存秘密信息文件！"), kJoined,
                                           MsgIcon::Information}));
    EXPECT_EQ(extractionState(), kExtractionResult);
    EXPECT_FALSE(button("De_Abandon")->isEnabled());
    EXPECT_TRUE(box("De_PassTxt")->text().isEmpty());
    EXPECT_TRUE(button("Ming_Save")->hasFocus());

    const QString savedSecret = home.file(QStringLiteral("docs/back.txt"));
    click("Ming_Save", savedSecret);
    // The save dialog's filter carries the four-character extension "txt ", trailing space
    // included.
    if (!home.root().contains(QLatin1Char('.'))) {
        EXPECT_EQ(dialogs.asked.last(), (FileDialogRequest{Kind::Save, QStringLiteral("保存所提取的秘密信息文件"),
                                                           QStringLiteral("DES密文（*.txt ）|*.txt "), {}, {}}));
    }
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("文件已经成功保存！"), kJoined, MsgIcon::Information}));
    EXPECT_EQ(ReadAll(savedSecret), secret);
    EXPECT_EQ(extractionState(), kExtractionIdle);
}

TEST_F(KvtIHSFrmTest, CharactersBeyondTheBasicPlaneCountTwo)
{
    // The length test and the six characters kept count 16-bit characters.
    const struct {
        QString hidden;
        QString typed;  // at extraction
        QString passText;
        bool extracted;
    } cases[] = {
        {QStringLiteral("😀😀😀"), QStringLiteral("😀😀😀"), QStringLiteral("😀😀😀"), true},
        {QStringLiteral("𠀀𠀀𠀀x"), QStringLiteral("𠀀𠀀𠀀y"), QStringLiteral("𠀀𠀀𠀀"), true},
        {QStringLiteral("abcde😀x"), QStringLiteral("abcde😀y"), QStringLiteral("abcde") + QChar(0xD83D), true},
        {QStringLiteral("😀😀😀"), QStringLiteral("😁😀😀"), QStringLiteral("😀😀😀"), false},
    };
    const QByteArray secret = PatternBytes(300);
    const QString secretPath = put(QStringLiteral("docs/secret.bin"), secret);
    const QString carrier = put(QStringLiteral("carrier.bmp"), MakeBitmap({24, 64, 32}));
    const QString picture = home.file(QStringLiteral("hidden.bmp"));
    const QString extracted = home.file(QStringLiteral("docs/back.bin"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hidden.toStdString());
        // The same carrier and secret files are hidden again in every case; only the password
        // changes.
        hideThroughDialog(secretPath, carrier, c.hidden);
        EXPECT_EQ(module.PassText, c.passText);
        click("Mi_Save", picture);
        click("MyOpenMi", picture);
        click("Btn_Extracting");
        box("De_PassTxt")->setText(c.typed);
        click("De_Pass_In");
        if (!c.extracted) {
            EXPECT_EQ(lastBox().text, QStringLiteral("提取密码错误，请重新输入或者放弃提取！"));
            // Abandoning the wrong try returns the extraction side to idle for the next case.
            click("De_Abandon");
            continue;
        }
        EXPECT_EQ(lastBox().text, QStringLiteral("已完成信息提取，请保存秘密信息文件！"));
        click("Ming_Save", extracted);
        EXPECT_EQ(ReadAll(extracted), secret);
    }
}

TEST_F(KvtIHSFrmTest, PictureWithoutHiddenDataKeepsThePasswordEntry)
{
    // A 24 bpp picture with no hidden data, opened straight on the extraction side.
    click("MyOpenMi", put(QStringLiteral("plain.bmp"), MakeBitmap({24, 64, 32})));
    click("Btn_Extracting");
    box("De_PassTxt")->setText(QStringLiteral("secret"));
    click("De_Pass_In");
    // The no-hidden-data message leaves the password frame up rather than ending the step.
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("该图片并未隐藏秘密信息，或隐藏体图片数据遭到破坏！"), kSpaced,
                                           MsgIcon::Critical}));
    EXPECT_EQ(extractionState(), kExtractionPassword);

    // Abandoning closes the frame and clears the typed password.
    click("De_Abandon");
    EXPECT_EQ(extractionState(), kExtractionIdle);
    EXPECT_TRUE(box("De_PassTxt")->text().isEmpty());
}

TEST_F(KvtIHSFrmTest, CancelledOrUnreadableChoicesChangeNothing)
{
    const QString missing = home.file(QStringLiteral("docs/typed name.txt"));
    // An empty answer and a path to a missing file must fail the same way on each open button.
    for (const QString& answer : {QString(""), missing}) {
        SCOPED_TRACE(answer.toStdString());
        click("MyOpenMing", answer);
        // The hiding side's import failure uses a title different from both kJoined and kSpaced.
        EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("没有成功导入秘密信息"), QStringLiteral("提示"), MsgIcon::Critical}));
        EXPECT_EQ(hidingState(), kHidingIdle);

        click("MyOpenMi", answer);
        EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("没有成功打开文件"), kJoined, MsgIcon::Critical}));
        EXPECT_EQ(extractionState(), kExtractionIdle);
    }

    click("MyOpenMing", put(QStringLiteral("docs/report.txt"), "abc"));
    for (const QString& answer : {QString(""), missing}) {
        click("SelectPic", answer);
        EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("没有成功打开位图文件"), QStringLiteral("提示"), MsgIcon::Critical}));
        EXPECT_EQ(hidingState(), kSecretRead);
    }

    click("SelectPic", put(QStringLiteral("carrier.bmp"), MakeBitmap({24, 64, 32})));
    click("BeginHidingBtn");
    box("PassTxt_0")->setText(QStringLiteral("secret"));
    box("PassTxt_1")->setText(QStringLiteral("secret"));
    click("Command1");
    const QString unwritable = home.file(QStringLiteral("no such folder/result.bmp"));
    // The two failed saves, one cancelled and one into a missing folder, keep the result so that
    // it can still be saved.
    for (const QString& answer : {QString(""), unwritable}) {
        click("Mi_Save", answer);
        EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("没有成功保存文件"), kJoined, MsgIcon::Critical}));
        EXPECT_EQ(hidingState(), kHidingResult);
    }
}

TEST_F(KvtIHSFrmTest, RefusedCarrierGoesBackToTheCarrierStepKeepingTheSecret)
{
    const QString secret = put(QStringLiteral("docs/report.txt"), PatternBytes(2000));
    // A 24 bpp picture of 64 × 4 carries 96 bytes in each of its 3 data rows, 288 bytes in all,
    // far less than the 2000-byte secret.
    hideThroughDialog(secret, put(QStringLiteral("small.bmp"), MakeBitmap({24, 64, 4})), QStringLiteral("secret"));
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("秘密信息量大而图片小，无法隐藏。\r\n\r\n   请更换一张大一点的图片！"),
                                           kSpaced, MsgIcon::Critical}));
    // The secret stays imported, so only a new carrier is needed, and the password boxes are
    // cleared.
    EXPECT_EQ(hidingState(), kSecretRead);
    EXPECT_TRUE(box("PassTxt_0")->text().isEmpty() && box("PassTxt_1")->text().isEmpty());

    // A 4 bpp carrier is refused for its depth after the password is submitted, returning to the
    // same step.
    click("SelectPic", put(QStringLiteral("shallow.bmp"), MakeBitmap({4, 64, 64})));
    click("BeginHidingBtn");
    box("PassTxt_0")->setText(QStringLiteral("secret"));
    box("PassTxt_1")->setText(QStringLiteral("secret"));
    click("Command1");
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("所选图片色深太浅，无法用于隐藏信息。\r\n\r\n   请更换一张高色深的位图图片！"),
                                           kSpaced, MsgIcon::Critical}));
    EXPECT_EQ(hidingState(), kSecretRead);

    // The 8-bit question answered Yes ends the run without another message.
    click("SelectPic", put(QStringLiteral("grey.bmp"), MakeBitmap({8, 1024, 32})));
    click("BeginHidingBtn");
    box("PassTxt_0")->setText(QStringLiteral("secret"));
    box("PassTxt_1")->setText(QStringLiteral("secret"));
    // Yes here means a deeper carrier is wanted. The run then ends, and only the question itself
    // is shown as a new box.
    boxes.answers.enqueue(MsgAnswer::Yes);
    const qsizetype before = boxes.shown.size();
    click("Command1");
    ASSERT_EQ(boxes.shown.size(), before + 1);
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("所选图片色深太浅，虽然可以隐藏但会影响效果。\r\n\r\n   是否要更换一张高色深的位图图片！"),
                                           kSpaced, MsgIcon::None, MsgButtons::YesNo}));
    EXPECT_EQ(hidingState(), kSecretRead);

    // Answered No, the same carrier takes the secret imported at the start.
    click("SelectPic", put(QStringLiteral("grey.bmp"), MakeBitmap({8, 1024, 32})));
    click("BeginHidingBtn");
    box("PassTxt_0")->setText(QStringLiteral("secret"));
    box("PassTxt_1")->setText(QStringLiteral("secret"));
    // With No the run goes on, and the success message follows the question box.
    boxes.answers.enqueue(MsgAnswer::No);
    click("Command1");
    EXPECT_EQ(boxes.shown[boxes.shown.size() - 2].buttons, MsgButtons::YesNo);
    EXPECT_EQ(lastBox().text, QStringLiteral("已成功隐藏，请务必保存已隐藏秘密信息的图片！"));
    EXPECT_EQ(hidingState(), kHidingResult);
}

TEST_F(KvtIHSFrmTest, AbandoningHidingNeedsTheSecretAgain)
{
    click("MyOpenMing", put(QStringLiteral("docs/report.txt"), "abc"));
    click("SelectPic", put(QStringLiteral("carrier.bmp"), MakeBitmap({24, 64, 32})));
    click("BeginHidingBtn");
    box("PassTxt_0")->setText(QStringLiteral("secret"));
    // Command2 abandons the step from the password frame, going back past the carrier to the
    // secret import.
    click("Command2");
    EXPECT_EQ(hidingState(), kHidingIdle);
    EXPECT_TRUE(box("PassTxt_0")->text().isEmpty());
}

TEST_F(KvtIHSFrmTest, EachSideKeepsItsOwnPicture)
{
    const QByteArray secret = PatternBytes(300, 9);
    click("MyOpenMing", put(QStringLiteral("docs/report.txt"), secret));
    click("SelectPic", put(QStringLiteral("carrier.bmp"), MakeBitmap({24, 64, 32})));
    // Opening a picture on the other side leaves the carrier open.
    click("MyOpenMi", put(QStringLiteral("plain.bmp"), MakeBitmap({32, 64, 32})));
    click("BeginHidingBtn");
    box("PassTxt_0")->setText(QStringLiteral("secret"));
    box("PassTxt_1")->setText(QStringLiteral("secret"));
    click("Command1");
    ASSERT_EQ(hidingState(), kHidingResult);
    const QByteArray hidden = ReadAll(WorkingResultPath(module.WorkFolder));
    EXPECT_EQ(hidden.size(), MakeBitmap({24, 64, 32}).size());

    // The shared working file: an extraction before the save replaces the
    // unsaved result, and the hiding side's save then writes what was extracted.
    put(QStringLiteral("hidden.bmp"), hidden);
    // Btn_Extracting still works on plain.bmp, opened before the hide, so it finds no hidden data.
    click("Btn_Extracting");
    box("De_PassTxt")->setText(QStringLiteral("secret"));
    click("De_Pass_In");
    EXPECT_EQ(lastBox().text, QStringLiteral("该图片并未隐藏秘密信息，或隐藏体图片数据遭到破坏！"));
    click("De_Abandon");
    click("MyOpenMi", home.file(QStringLiteral("hidden.bmp")));
    click("Btn_Extracting");
    box("De_PassTxt")->setText(QStringLiteral("secret"));
    click("De_Pass_In");
    ASSERT_EQ(extractionState(), kExtractionResult);
    const QString saved = home.file(QStringLiteral("saved.bmp"));
    // The extraction replaced the shared result file with the extracted secret, so the hiding
    // side's save writes those secret bytes.
    click("Mi_Save", saved);
    EXPECT_EQ(ReadAll(saved), secret);
}

TEST_F(KvtIHSFrmTest, PasswordFramesKeepTheCoveredButtonsFromTheKeyboard)
{
    // Enter and Tab from the frame's first box must not reach a step button
    // or the reset button lying under the frame.
    const auto expectKeyboardStaysOff = [this](const char* firstBox) {
        QWidget* first = box(firstBox);
        first->setFocus();
        ASSERT_TRUE(first->hasFocus()) << firstBox;
        // Any covered step button would open a file dialog, so an unchanged count of dialog
        // requests shows that Enter reached none.
        const qsizetype asked = dialogs.asked.size();
        QTest::keyClick(first, Qt::Key_Return);
        EXPECT_EQ(dialogs.asked.size(), asked) << firstBox << ": Enter pressed a covered button";
        EXPECT_TRUE(form->isVisible()) << firstBox;
        QTest::keyClick(first, Qt::Key_Escape);
        EXPECT_TRUE(form->isVisible()) << firstBox;
        for (int tab = 0; tab < 20; ++tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            const QWidget* focused = QApplication::focusWidget();
            for (const char* covered : {"Frame1", "Frame2", "Frame7"})
                EXPECT_FALSE(control(covered)->isAncestorOf(focused))
                    << firstBox << ": Tab reached " << focused->objectName().toStdString();
        }
    };

    const QString carrier = put(QStringLiteral("carrier.bmp"), MakeBitmap({24, 64, 32}));
    click("MyOpenMi", carrier);
    click("Btn_Extracting");
    expectKeyboardStaysOff("De_PassTxt");
    click("De_Abandon");

    click("MyOpenMing", put(QStringLiteral("docs/report.txt"), "abc"));
    click("SelectPic", carrier);
    click("BeginHidingBtn");
    expectKeyboardStaysOff("PassTxt_0");
}

TEST_F(KvtIHSFrmTest, KeyboardRuleHoldsWithAndWithoutAPasswordFrame)
{
    ExpectKeyboardRule(form.get());
    for (const char* frame : {"Frame5", "Frame6"}) {
        // A fresh form is built for each frame, so each check starts with only that frame forced
        // visible.
        form = std::make_unique<KvtIHSFrm>(module);
        control(frame)->show();
        ExpectKeyboardRule(form.get());
    }
}

TEST_F(KvtIHSFrmTest, ResetBringsBothSidesBackAndEmptiesTheWorkingFiles)
{
    hideThroughDialog(put(QStringLiteral("docs/report.txt"), "abc"), put(QStringLiteral("carrier.bmp"), MakeBitmap({24, 64, 32})),
                      QStringLiteral("secret"));
    click("MyOpenMi", put(QStringLiteral("plain.bmp"), MakeBitmap({32, 64, 32})));
    ASSERT_EQ(hidingState(), kHidingResult);
    ASSERT_EQ(extractionState(), kPictureOpened);

    // GoOrigi resets both sides at once, even with a result waiting and a picture open.
    click("GoOrigi");
    EXPECT_EQ(hidingState(), kHidingIdle);
    EXPECT_EQ(extractionState(), kExtractionIdle);
    // Both working files are emptied down to a single CR LF pair rather than deleted.
    EXPECT_EQ(ReadAll(WorkingResultPath(module.WorkFolder)), QByteArrayLiteral("\r\n"));
    EXPECT_EQ(ReadAll(WorkingPasswordPath(module.WorkFolder)), QByteArrayLiteral("\r\n"));
    EXPECT_TRUE(module.PassText.isEmpty() && module.HidingFileExt.isEmpty() && module.ExtractionFileExt.isEmpty());
    EXPECT_FALSE(module.HideDone || module.MarkFound || module.PassMatched);
    EXPECT_FALSE(module.HidingPicture || module.ExtractionPicture || module.SecretFile);
    EXPECT_EQ(control<QProgressBar>("PBar1")->value(), 0);
}

TEST_F(KvtIHSFrmTest, ResetCaptionIsTypedOutInSevenTicks)
{
    QStringList captions;
    // Timer1_Timer is called directly, so the eight ticks run without waiting. The first tick
    // shows the full caption, the next clears it, and each later tick adds one character, until
    // the seventh after the clear restores the whole caption.
    for (int tick = 0; tick < 8; ++tick) {
        form->Timer1_Timer();
        captions << button("GoOrigi")->text();
    }
    EXPECT_EQ(captions, (QStringList{"退到初始状态", "", "退", "退到", "退到初", "退到初始", "退到初始状", "退到初始状态"}));
}

TEST_F(KvtIHSFrmTest, AboutPictureAndExit)
{
    // The about button shows Image2 without hiding Image1.
    click("Command7");
    EXPECT_TRUE(shown("Image1"));
    EXPECT_TRUE(shown("Image2"));
    // A double-click on either picture hides that picture, and the second double-click brings
    // Image2 back.
    QTest::mouseDClick(control("Image2"), Qt::LeftButton);
    EXPECT_TRUE(shown("Image1"));
    EXPECT_FALSE(shown("Image2"));
    QTest::mouseDClick(control("Image1"), Qt::LeftButton);
    EXPECT_FALSE(shown("Image1"));
    EXPECT_TRUE(shown("Image2"));

    // Escape does not close the form; only Command3 does.
    QTest::keyClick(form.get(), Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    click("Command3");
    EXPECT_FALSE(form->isVisible());
}

TEST_F(KvtIHSFrmTest, WorkingFileThatCannotBeWrittenIsReportedAndTheStepStays)
{
    // A folder at the password path blocks the working file, so submitting the password fails
    // while the step stays open.
    QDir().mkpath(WorkingPasswordPath(module.WorkFolder));  // a folder where KvtPa.tmp belongs
    hideThroughDialog(put(QStringLiteral("docs/report.txt"), "abc"), put(QStringLiteral("carrier.bmp"), MakeBitmap({24, 64, 32})),
                      QStringLiteral("secret"));
    EXPECT_EQ(lastBox(), (MessageBoxRecord{QStringLiteral("没有成功保存文件"), kJoined, MsgIcon::Critical}));
    EXPECT_EQ(hidingState(), kHidingPassword);

    // With the folder gone, the same step succeeds when the password is submitted again, without
    // reselecting any file.
    QDir().rmdir(WorkingPasswordPath(module.WorkFolder));
    box("PassTxt_0")->setText(QStringLiteral("secret"));
    box("PassTxt_1")->setText(QStringLiteral("secret"));
    click("Command1");
    EXPECT_EQ(hidingState(), kHidingResult);
}

// An extraction between importing a secret and hiding it changes neither
// the extension the hiding stores nor the one the extraction's save offers.
TEST_F(KvtIHSFrmTest, EachSideKeepsItsOwnExtension)
{
    // The extension starts at the first dot of the whole path, so a dot in the test home would
    // shift every expected extension.
    if (home.root().contains(QLatin1Char('.')))
        GTEST_SKIP() << "the extension begins at the first dot of the path, here in " << qPrintable(home.root());
    const QString carrier = put(QStringLiteral("carrier.bmp"), MakeBitmap({24, 64, 32}));
    hideThroughDialog(put(QStringLiteral("docs/photo.jpg"), PatternBytes(200, 3)), carrier, QStringLiteral("secret"));
    click("Mi_Save", home.file(QStringLiteral("jpg.bmp")));

    // Importing report.txt gives the hiding side "txt ", while the extraction that follows sets
    // the extraction side to "jpg ".
    click("MyOpenMing", put(QStringLiteral("docs/report.txt"), PatternBytes(300, 4)));
    click("MyOpenMi", home.file(QStringLiteral("jpg.bmp")));
    click("Btn_Extracting");
    box("De_PassTxt")->setText(QStringLiteral("secret"));
    click("De_Pass_In");
    ASSERT_EQ(extractionState(), kExtractionResult);

    click("SelectPic", carrier);
    click("BeginHidingBtn");
    box("PassTxt_0")->setText(QStringLiteral("secret"));
    box("PassTxt_1")->setText(QStringLiteral("secret"));
    click("Command1");
    ASSERT_EQ(hidingState(), kHidingResult);
    click("Mi_Save", home.file(QStringLiteral("txt.bmp")));

    // A secret imported before the extracted file is saved.
    click("MyOpenMing", put(QStringLiteral("docs/notes.doc"), "notes"));
    click("Ming_Save", home.file(QStringLiteral("docs/out")));
    EXPECT_EQ(dialogs.asked.last().filter.toStdString(), extractedFilter("jpg ").toStdString());

    click("MyOpenMi", home.file(QStringLiteral("txt.bmp")));
    click("Btn_Extracting");
    box("De_PassTxt")->setText(QStringLiteral("secret"));
    click("De_Pass_In");
    click("Ming_Save", home.file(QStringLiteral("docs/out")));
    EXPECT_EQ(dialogs.asked.last().filter.toStdString(), extractedFilter("txt ").toStdString());
    // The file from the second extraction holds the report's bytes, so each hide stored its own
    // extension and secret.
    EXPECT_EQ(ReadAll(home.file(QStringLiteral("docs/out"))), PatternBytes(300, 4));
}

// A machine short of memory, played by a child process whose address space
// is limited to what it maps plus a little: a picture whose rows are larger
// than that is still hidden in and looked through, piece by piece.
using KvtIHSFrmDeathTest = KvtIHSFrmTest;

TEST_F(KvtIHSFrmDeathTest, PicturesWithRowsLargerThanTheMemoryLeftAreWorkedThrough)
{
    if (!kMemoryCanBeLimited)
        GTEST_SKIP() << "memory limits cannot be tried under AddressSanitizer";
    // The threadsafe style starts the child as a fresh run of the test program rather than a fork
    // of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr qint64 kMiB = qint64{1} << 20;
    // 32 bits per pixel, one row of 32 MiB; the pixels take no room on the disk.
    const auto widePicture = [this](const QString& name) {
        // The header is built for height 0, then the height field at offset 22 is set to 1.
        // Resizing appends 32 MiB of zeros, one row of 8 << 20 pixels at 4 bytes each, twice the
        // memory the child is allowed.
        QByteArray header = MakeBitmap({32, 8 << 20, 0});
        PutField(header, 22, 4, 1);
        const QString path = put(name, header);
        QFile file(path);
        // An empty path marks a failed setup, which makes the child exit with failure.
        return file.open(QIODevice::ReadWrite) && file.resize(header.size() + 32 * kMiB) ? path : QString();
    };
    for (const bool hiding : {true, false}) {
        SCOPED_TRACE(hiding ? "hiding" : "extracting");
        EXPECT_EXIT(
            {
                const QString picture = widePicture(QStringLiteral("wide.bmp"));
                const QString secret = put(QStringLiteral("docs/empty.txt"), QByteArray());
                if (picture.isEmpty() || !LimitMemory(MemoryLimit::AddressSpace, 16 * kMiB))
                    exitChild(false);
                if (hiding) {
                    // One row holds only the header chunk, so the empty secret is the only one
                    // that fits; success means a result as long as the whole picture.
                    hideThroughDialog(secret, picture, QStringLiteral("secret"));
                    // exitChild never returns, so the extraction steps below run only in the pass
                    // where hiding is false.
                    exitChild(hidingState() == kHidingResult &&
                              QFileInfo(WorkingResultPath(module.WorkFolder)).size() == QFileInfo(picture).size());
                }
                click("MyOpenMi", picture);
                click("Btn_Extracting");
                box("De_PassTxt")->setText(QStringLiteral("secret"));
                click("De_Pass_In");
                exitChild(lastBox().text == QStringLiteral("该图片并未隐藏秘密信息，或隐藏体图片数据遭到破坏！"));
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST(ClassIHS, ShowMyFormShowsTheDialogModallyAndReturnsEmpty)
{
    TestHome home;
    ClassIHS object;
    // The entry interface is found by its IID, while a fresh random UUID must give null.
    auto* entry = static_cast<_ClassIHS*>(object.QueryInterface(_ClassIHS::IID));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(object.QueryInterface(QUuid::createUuid()), nullptr);

    bool sawDialog = false;
    // The zero-delay timer fires once the modal loop is running. It checks that the active modal
    // widget is a parentless KvtIHSFrm, then clicks Command3 so that ShowMyForm can return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<KvtIHSFrm*>(QApplication::activeModalWidget());
        sawDialog = dialog != nullptr && dialog->parentWidget() == nullptr;
        if (dialog)
            dialog->findChild<QPushButton*>(QStringLiteral("Command3"))->click();
    });
    // The argument is set beforehand so that the test can show ShowMyForm leaves it unchanged.
    QString s = QStringLiteral("untouched");
    EXPECT_TRUE(entry->ShowMyForm(s).isEmpty());
    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(s, QStringLiteral("untouched"));
}

}  // namespace
}  // namespace qw
