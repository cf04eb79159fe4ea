#include "FormTestSupport.h"
#include "KeyboardRuleCheck.h"

#include "app/contacts/ContactsCommands.h"
#include "app/contacts/MyPersonTotal.h"
#include "common/MessageTitles.h"

#include <QPlainTextEdit>
#include <QTest>

namespace {

// The defaults are the opposite of what a finished listing shows, so a listing that never opened
// fails the checks.
struct Shown {
    bool opened = false;
    QString caption;
    QString text;
    bool maximized = false;
    bool readOnly = false;
    bool frameVisible = true;
    bool timerActive = true;
    QString label;
    int value = -1;
    int maximum = -1;
};

}  // namespace

class FullListing : public FormTest {
protected:
    // Runs the listing command as the menu does and records what the listing shows.
    Shown OpenListing()
    {
        Shown shown;
        // Captured while the listing is open, after it has been filled and the wait controls have
        // been put away.
        WhenModal([&](QWidget* listing) {
            shown.opened = true;
            shown.caption = listing->windowTitle();
            auto* box = Child<QPlainTextEdit>(listing, "MyPersonTxt");
            shown.text = box->toPlainText();
            shown.readOnly = box->isReadOnly();
            shown.maximized = listing->windowState().testFlag(Qt::WindowMaximized);
            shown.frameVisible = mainForm.waitFrame->isVisible();
            shown.timerActive = mainForm.waitTimer->isActive();
            shown.label = mainForm.label->text();
            shown.value = mainForm.progress->value();
            shown.maximum = mainForm.progress->maximum();
        });
        // MyViewer returns with the wait frame shown and the timer running, and the listing opens
        // later from the event loop, so the checks below see the state before any record is
        // handled.
        commands.MyViewer();
        // Centred: half the outer width and half the client height, less the frame's.
        EXPECT_EQ(mainForm.waitFrame->pos(), QPoint((mainForm.frameGeometry().width() - 400) / 2, (700 - 90) / 2));
        EXPECT_TRUE(mainForm.waitFrame->isVisible());
        EXPECT_TRUE(mainForm.waitTimer->isActive());
        EXPECT_EQ(mainForm.progress->value(), 0);
        // Waits until the capture has run and the dialog has closed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.opened && !QApplication::activeModalWidget(); }, 5000));
        return shown;
    }

    static QString Tail(int n)
    {
        // 78 dashes, a blank line, then the sentence with the count.
        return QString(78, u'-') + QStringLiteral("\n\n当前，Quenwick共记录了您 %1位朋友的联系方式。").arg(n);
    }
    static QString Caption(int n) { return QStringLiteral("通讯薄——当前共有 %1位朋友的联系方式").arg(n); }

    void SetUp() override
    {
        FormTest::SetUp();
        mainForm.show();
    }

    StandInMainForm mainForm;
    qw::ContactsCommands commands{&mainForm};
};

TEST_F(FullListing, ShowsEveryFriendWithTheCountAndProgress)
{
    QStringList lines;
    QString expected;
    for (int i = 1; i <= 250; ++i) {
        // Each friend is followed by a line of blanks. That line is neither counted nor shown, and
        // every friend's text is followed by one empty line instead.
        lines << QStringLiteral("姓名：友%1").arg(i) << "   ";
        expected += QStringLiteral("姓名：友%1\n\n").arg(i);
    }
    WriteStoreLines(lines);
    const Shown shown = OpenListing();
    EXPECT_EQ(shown.text, expected + Tail(250));
    EXPECT_EQ(shown.caption, Caption(250));
    EXPECT_TRUE(shown.maximized);
    EXPECT_TRUE(shown.readOnly);
    EXPECT_FALSE(shown.frameVisible);
    // By the time the listing shows, the frame is hidden, the timer is stopped, and the bar and
    // label stand at the last record, 250.
    EXPECT_FALSE(shown.timerActive);
    EXPECT_EQ(shown.label, QStringLiteral(" QW正处理第250条记录，请稍候……"));
    EXPECT_EQ(shown.maximum, 250);
    EXPECT_EQ(shown.value, 250);
    EXPECT_TRUE(boxes.shown.isEmpty());

    // Again: the same content, the bar starting from 0 once more.
    const Shown again = OpenListing();
    EXPECT_EQ(again.text, shown.text);
    EXPECT_EQ(again.value, 250);
}

TEST_F(FullListing, EmptyBookShowsNoFriendWithAValidRange)
{
    // Only empty and blank lines, so no friends are counted.
    WriteStoreLines({"", "  "});
    const Shown shown = OpenListing();
    EXPECT_EQ(shown.text, Tail(0));
    EXPECT_EQ(shown.caption, Caption(0));
    EXPECT_EQ(shown.maximum, 1);
    EXPECT_EQ(shown.value, 0);
    EXPECT_EQ(shown.label, QStringLiteral(" QW正在处理相关信息，请您稍候……"));
    EXPECT_TRUE(boxes.shown.isEmpty());
}

TEST_F(FullListing, MissingBookIsReportedThenListedEmpty)
{
    // The missing book is reported in a message box first, then an empty listing is shown.
    const Shown shown = OpenListing();
    const qw::MessageBoxRecord noBook{QStringLiteral("尚未建立通讯薄"), qw::NoticeTitle, qw::MsgIcon::Critical,
                                      qw::MsgButtons::Ok};
    EXPECT_EQ(boxes.shown, QList{noBook});
    EXPECT_EQ(shown.text, Tail(0));
    EXPECT_EQ(shown.caption, Caption(0));
}

TEST_F(FullListing, BoxKeepsItsMarginsAtAnySize)
{
    WriteStoreLines({"A"});
    QList<QRect> rects;
    WhenModal([&](QWidget* listing) {
        auto* box = Child<QPlainTextEdit>(listing, "MyPersonTxt");
        // Leaves the maximized state so that resize takes effect.
        listing->setWindowState(Qt::WindowNoState);
        for (const QSize size : {QSize(600, 400), QSize(5, 5), QSize(700, 500)}) {
            listing->resize(size);
            QApplication::processEvents();
            rects << box->geometry();
        }
    });
    commands.MyViewer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rects.size() == 3 && !QApplication::activeModalWidget(); }, 5000));
    // The margin is taken from the first size and must then be equal on all four sides.
    const int margin = rects[0].left();
    EXPECT_GT(margin, 0);
    EXPECT_EQ(rects[0], QRect(margin, margin, 600 - 2 * margin, 400 - 2 * margin));
    // A 5 by 5 dialog is too small for the margins, and the box shrinks to nothing instead of
    // taking a negative size.
    EXPECT_EQ(rects[1].size(), QSize(0, 0));
    EXPECT_EQ(rects[2], QRect(margin, margin, 700 - 2 * margin, 500 - 2 * margin));
}

TEST_F(FullListing, WorksWithoutTheWaitControls)
{
    WriteStoreLines({"A"});
    // A bare widget has none of the named wait controls, yet the listing still opens and lists the
    // one friend.
    QWidget bare;
    qw::ContactsCommands bareCommands(&bare);
    QString text;
    WhenModal([&](QWidget* listing) { text = Child<QPlainTextEdit>(listing, "MyPersonTxt")->toPlainText(); });
    bareCommands.MyViewer();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty() && !QApplication::activeModalWidget(); }, 5000));
    EXPECT_EQ(text, "A\n\n" + Tail(1));
}

TEST_F(FullListing, KeyboardRuleHolds)
{
    qw::MyPersonTotal listing(nullptr);
    ExpectKeyboardRule(&listing);
}
