#include "common/ChineseQtTexts.h"
#include "common/FileDialogService.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// As a host other than QW starts: no translation installed yet.
void ForgetTranslations()
{
    for (QTranslator* translator : qApp->findChildren<QTranslator*>())
        delete translator;
}

// Runs `act` on the modal dialog that the next call shows, while it is shown.
void WhileShown(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        act(modal);
    });
}

QStringList ButtonTexts(const QWidget* dialog)
{
    QStringList texts;
    for (const QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->isVisible())
            texts << button->text();
    texts.sort();
    return texts;
}

TEST(QtTexts, BoxesAndFileDialogsSpeakChineseInAnyHost)
{
    ForgetTranslations();
    QStringList yesNo;
    WhileShown([&](QWidget* box) {
        yesNo = ButtonTexts(box);
        static_cast<QDialog*>(box)->done(QMessageBox::Yes);
    });
    qw::QtMessageBoxService().Show(nullptr, {QStringLiteral("确实要删除该计划事件么？"), qw::NoticeTitle,
                                             qw::MsgIcon::None, qw::MsgButtons::YesNo});
    EXPECT_EQ(yesNo, QStringList({QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));

    QMessageBox box(QMessageBox::NoIcon, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));

    struct Case {
        qw::FileDialogRequest::Kind kind;
        QString accept;
    };
    for (const Case& c : {Case{qw::FileDialogRequest::Kind::Open, QStringLiteral("打开(&O)")},
                          Case{qw::FileDialogRequest::Kind::Save, QStringLiteral("保存(&S)")}}) {
        ForgetTranslations();
        QStringList labels;
        QStringList buttons;
        WhileShown([&](QWidget* dialog) {
            for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                labels << dialog->findChild<QLabel*>(name)->text();
            buttons = ButtonTexts(dialog->findChild<QDialogButtonBox*>());
            static_cast<QDialog*>(dialog)->reject();
        });
        qw::QtFileDialogService().Ask(nullptr, {c.kind, QStringLiteral("打开明文文件"),
                                                QStringLiteral("各类文件（*.*）|*.*"), {}, {}});
        EXPECT_EQ(labels, QStringList({QStringLiteral("查找范围："), QStringLiteral("文件名称(&N)："),
                                       QStringLiteral("文件类型：")}));
        QStringList expected{QStringLiteral("取消"), c.accept};
        expected.sort();
        EXPECT_EQ(buttons, expected);
    }
}

TEST(QtTexts, TheProgramsCalendarsNameMonthsInChinese)
{
    const QLocale before;
    qw::UseChineseQtTexts();
    EXPECT_EQ(QLocale().monthName(1), QStringLiteral("一月"));
    QLocale::setDefault(before);
}

TEST(MessageBoxService, EveryToolsBoxIsWideEnoughForItsTitleInATitleBar)
{
    // Each tool's longest title over the shortest text it shows under it, in
    // the font of a host other than QW (the tools' libraries serve any host).
    // The allowance beside the title, 10 ems of the box's font: the openbox
    // frame of scripts/screenshots.sh centres its title and keeps the room of
    // its wider side, three buttons and four gaps, on both sides; it elided
    // "KvtIHS 系统提示" in a box narrower than 198 px, which is 108 px beside
    // the title's 90, a good 10 ems of its 8-point title font.
    const struct {
        const char* tool;
        QString title;
        QString text;
        qw::MsgIcon icon;
    } cases[] = {
        {"encryption", qw::NoticeTitle, QStringLiteral("密文已经成功保存！"), qw::MsgIcon::Information},
        {"hiding", qw::ToolNoticeTitle, QStringLiteral("密码长度不能小于6，请重新输入！"), qw::MsgIcon::Critical},
        {"lock", qw::ToolNoticeTitle, QStringLiteral("已成功解锁！"), qw::MsgIcon::Information},
        {"lock", qw::LockConfirmTitle, QStringLiteral("请仔细确认，是要对  /a  上锁么？"), qw::MsgIcon::Information},
        {"timed shutdown", qw::NoticeTitle, QStringLiteral("时间之小时设置不能为空值，请添入！"), qw::MsgIcon::Critical},
        {"QW", qw::NoticeTitle, QStringLiteral("您的事件已经成功保存！"), qw::MsgIcon::Information},
        {"QW", qw::ReminderTitle, QStringLiteral("现在时间是2024-5-1 9:05,别忘了您要做的事情：\r\n开会!"),
         qw::MsgIcon::Information},
        {"QW", qw::ImportSuccessTitle, QStringLiteral("恭喜，已成功导入。"), qw::MsgIcon::None},
    };
    for (const auto& c : cases) {
        QList<int> widths;
        QFont titleFont;
        WhileShown([&](QWidget* box) {
            QTest::qWait(100);  // the box lays itself out again after showing
            widths << box->width();
            // A form's style sheet reaches its boxes and restyles them, and a
            // restyled box lays itself out anew.
            box->setStyleSheet(QStringLiteral("QMessageBox { background-color: #c0ffff; }"));
            QTest::qWait(100);
            widths << box->width();
            titleFont = box->font();
            static_cast<QDialog*>(box)->done(QMessageBox::Ok);
        });
        qw::QtMessageBoxService().Show(nullptr, {c.text, c.title, c.icon, qw::MsgButtons::Ok});
        titleFont.setBold(true);
        const int needed = QFontMetrics(titleFont).horizontalAdvance(c.title) + 10 * QFontInfo(titleFont).pixelSize();
        ASSERT_EQ(widths.size(), 2);
        EXPECT_GE(widths[0], needed) << c.tool << ": " << c.title.toStdString();
        EXPECT_GE(widths[1], needed) << c.tool << ": " << c.title.toStdString() << ", restyled";
    }
}

// Counts the key events that reach a widget.
class KeyCounter final : public QObject {
public:
    int presses = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::KeyPress;
        releases += event->type() == QEvent::KeyRelease;
        return false;
    }
};

TEST(MessageBoxService, EnterThatClosesABoxIsNoKeyOfTheWindowBelow)
{
    QWidget below;
    auto* box = new QLineEdit(&below);
    below.show();
    QApplication::setActiveWindow(&below);
    box->setFocus();
    KeyCounter keys;
    box->installEventFilter(&keys);

    WhileShown([](QWidget* message) { QTest::keyPress(message, Qt::Key_Return); });
    qw::QtMessageBoxService().Show(&below, {QStringLiteral("计划事件不能为空值，请添入！"), qw::NoticeTitle,
                                            qw::MsgIcon::Critical, qw::MsgButtons::Ok});
    QTest::keyRelease(box, Qt::Key_Return);  // the key comes up over the window below
    EXPECT_EQ(keys.releases, 0);

    // The next Enter typed there arrives whole.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(keys.presses, 1);
    EXPECT_EQ(keys.releases, 1);
}

// What the code run writes to standard error.
QStringList StandardErrorOf(const std::function<void()>& run)
{
    QTemporaryFile file;
    EXPECT_TRUE(file.open());
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(file.handle(), STDERR_FILENO);
    run();
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    file.seek(0);
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

TEST(MessageBoxService, EachBoxIsOneLineWithItsTitleOnStandardError)
{
    const QStringList lines = StandardErrorOf([] {
        const qw::MessageBoxRecord boxes[] = {
            {QStringLiteral("现在时间是2024-5-1 9:05,别忘了您要做的事情：\r\n开会!"), qw::ReminderTitle,
             qw::MsgIcon::Information, qw::MsgButtons::Ok},
            {QStringLiteral("确实要删除该计划事件么？"), qw::NoticeTitle, qw::MsgIcon::None, qw::MsgButtons::YesNo},
            {QStringLiteral("第一行\n第二行"), qw::ToolNoticeTitle, qw::MsgIcon::Critical, qw::MsgButtons::Ok},
        };
        for (const qw::MessageBoxRecord& box : boxes) {
            WhileShown([](QWidget* shown) { static_cast<QDialog*>(shown)->done(QMessageBox::No); });
            qw::QtMessageBoxService().Show(nullptr, box);
        }
    });
    const QStringList expected{
        QStringLiteral("Quenwick提醒: 现在时间是2024-5-1 9:05,别忘了您要做的事情： 开会!"),
        QStringLiteral("Quenwick提示: 确实要删除该计划事件么？"),
        QStringLiteral("KvtIHS 系统提示: 第一行 第二行"),
    };
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^(Quenwick|KvtIHS)"))), expected)
        << lines.join('\n').toStdString();
}

// On a screen nobody sees, a box that only informs closes itself, as nobody
// could; a question waits for its answer, and a screen someone sees keeps
// every box until the user closes it.
TEST(MessageBoxService, OnAnUnseenScreenOnlyABoxThatInformsClosesItself)
{
    const struct {
        const char* what;
        bool unseen;
        qw::MsgButtons buttons;
        bool closesItself;
    } cases[] = {
        {"notice, unseen screen", true, qw::MsgButtons::Ok, true},
        {"question, unseen screen", true, qw::MsgButtons::YesNo, false},
        {"notice, seen screen", false, qw::MsgButtons::Ok, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.unseen)
            qputenv("QUENWICK_UNSEEN_SCREEN", "1");
        else
            qunsetenv("QUENWICK_UNSEEN_SCREEN");
        QObject thisCase;  // ends the timers below with the case
        QPointer<QWidget> box;
        bool shown = false;
        WhileShown([&](QWidget* modal) {
            box = modal;
            shown = true;
        });
        bool answeredHere = false;
        QTimer::singleShot((qw::QtMessageBoxService::kUnseenBoxSeconds + 1) * 1000, &thisCase, [&] {
            if (!box)
                return;
            answeredHere = true;
            static_cast<QDialog*>(box.data())->done(c.buttons == qw::MsgButtons::YesNo ? QMessageBox::No
                                                                                       : QMessageBox::Ok);
        });
        const qw::MsgAnswer answer = qw::QtMessageBoxService().Show(
            nullptr, {QStringLiteral("系统中该程序已经在运行，本次启动将被终止！"), qw::NoticeTitle,
                      qw::MsgIcon::Information, c.buttons});
        EXPECT_TRUE(shown);
        EXPECT_EQ(answeredHere, !c.closesItself);
        EXPECT_EQ(answer, c.buttons == qw::MsgButtons::YesNo ? qw::MsgAnswer::No : qw::MsgAnswer::Ok);
    }
    qunsetenv("QUENWICK_UNSEEN_SCREEN");
}

}  // namespace
