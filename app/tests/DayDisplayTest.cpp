/*
 * Checks the day display ShowForm as it opens from the query dialog, at start and at exit, along
 * with how exit and the close box save the store and end the program. Query sets the date picker,
 * queues a reader for the modal display and clicks the command. The display's caption, text,
 * colour and modality are therefore copied before it closes. Exit tests read the store bytes and
 * the fixture's count of program ends, which rises only once tomorrow's display, if one is shown,
 * has closed.
 */
#include "AppFixture.h"

#include "app/QueryForm.h"
#include "common/MessageTitles.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSystemTrayIcon>

namespace qw {
namespace {

using DayDisplayTest = AppFixture;

struct QueryResult {
    QString caption;
    QString text;
    QColor color;
    bool modal = false;
};

// Runs the query for `day` and reads the day display while it is open.
QueryResult Query(MainForm& main, const QDate& day)
{
    QueryResult result;
    QueryForm form(&main);
    form.findChild<QDateEdit*>("DTPicker")->setDate(day);
    // The result is copied inside the callback because the display is already closed when click
    // returns.
    WhenModal([&result](QWidget* modal) {
        auto* display = qobject_cast<ShowForm*>(modal);
        ASSERT_NE(display, nullptr);
        result = {display->windowTitle(), display->Text(), display->TextColor(), display->isModal()};
        display->close();
    });
    form.findChild<QPushButton*>("Command1")->click();
    return result;
}

TEST_F(DayDisplayTest, QueryShowsTheStoredEventsOfTheDayInFileOrder)
{
    WriteStore({"(2011-3-5 18:00)晚饭", "(2011-3-6 8:00)别的日子", "", "(2011-3-5 07:30)晨跑"});
    const QueryResult result = Query(Main(), QDate(2011, 3, 5));
    // The Chinese system's short date, whatever the locale here.
    EXPECT_EQ(result.caption, QStringLiteral("日期:2011-3-5,这一天您要做的事情如下。请做好准备！"));
    // Only lines dated 2011-3-5 are kept, in file order, each followed by two CR LF; the other day
    // and the empty line are skipped, and "07:30" still matches the day.
    EXPECT_EQ(result.text, "(2011-3-5 18:00)晚饭\r\n\r\n(2011-3-5 07:30)晨跑\r\n\r\n");
    EXPECT_EQ(result.color, QColor(255, 0, 0));
    EXPECT_TRUE(result.modal);
}

TEST_F(DayDisplayTest, QueryOfAnEmptyDayShowsTheBlueNotice)
{
    WriteStore({"(2011-3-6 8:00)别的日子"});
    const QueryResult result = Query(Main(), QDate(2011, 3, 5));
    EXPECT_EQ(result.text, QStringLiteral("\r\n\r\n\r\n              这一天，您没有计划的事情要做。\r\n\r\n"
                                          "                  祝您届时休息愉快！"));
    EXPECT_EQ(result.color, QColor(0, 0, 255));
}

TEST_F(DayDisplayTest, QueryPickerStartsOnTodayAndTheCommandClosesTheDialogAfterTheDisplay)
{
    QueryForm form(&Main());
    EXPECT_EQ(form.windowTitle(), "事件查询");
    EXPECT_EQ(form.findChild<QDateEdit*>("DTPicker")->date(), QDate(2011, 1, 23));

    WhenModal([](QWidget* modal) {
        auto* query = qobject_cast<QueryForm*>(modal);
        ASSERT_NE(query, nullptr);
        // The inner callback is queued while the query dialog is open, so it closes the display
        // that the command opens; the query dialog is already hidden when click returns.
        WhenModal([](QWidget* display) { display->close(); });
        query->findChild<QPushButton*>("Command1")->click();
        EXPECT_FALSE(query->isVisible());
    });
    Find<QAction>(&Main(), "EventQuery")->trigger();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(programEnds, 0);
}

TEST_F(DayDisplayTest, QueryWhileTodaysDisplayIsOpenClosesItFirst)
{
    WriteStore({"(2011-1-23 9:00)今天"});
    // Module1::Main shows today's display at start because the store holds an event dated
    // 2011-1-23.
    ASSERT_TRUE(Module1::Main());
    ShowForm* today = Module1::LoadedDayDisplay();
    ASSERT_TRUE(today && today->isVisible());

    WhenModal([](QWidget* modal) {
        WhenModal([](QWidget* display) { display->close(); });
        modal->findChild<QPushButton*>("Command1")->click();
    });
    Find<QAction>(&Main(), "EventQuery")->trigger();
    QApplication::processEvents();
    // Opening the query closes today's display first; processEvents lets that close run.
    EXPECT_TRUE(today == nullptr || !today->isVisible());
    EXPECT_EQ(programEnds, 0);
}

TEST_F(DayDisplayTest, ExitWithoutTomorrowsEventsSavesAndEndsAtOnce)
{
    WriteStore({"(2011-1-25 9:00)后天", "", "(2011-1-23 23:30)今晚"});
    Main().ShowMainWindow();
    Main().AppendEvent("(2011-1-26 6:00)新加");

    Find<QAction>(&Main(), "MyExit")->trigger();

    // Exit writes the list in its own order: the stored empty line is gone, the appended line
    // follows, and an empty line ends the file. With nothing on 2011-1-24, the display gets the
    // tomorrow caption but the program ends at once.
    EXPECT_EQ(StoreBytes(), CrLf({"(2011-1-25 9:00)后天", "(2011-1-23 23:30)今晚", "(2011-1-26 6:00)新加", ""}));
    EXPECT_FALSE(Main().TrayIcon()->isVisible());
    EXPECT_EQ(Module1::LoadedDayDisplay()->windowTitle(), Module1::TomorrowCaption);
    EXPECT_EQ(programEnds, 1);
    EXPECT_FALSE(Main().isVisible());
}

TEST_F(DayDisplayTest, ExitWithTomorrowsEventsEndsWhenTheirDisplayCloses)
{
    WriteStore({"(2011-1-24 7:00)明早", "(2011-1-24 20:00)明晚"});
    Find<QAction>(&Main(), "MyExit")->trigger();

    ShowForm* display = Module1::LoadedDayDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->isVisible());
    // Tomorrow's display is not modal, and the program end waits until it is closed.
    EXPECT_FALSE(display->isModal());
    EXPECT_EQ(display->windowTitle(), "清注意，您明天要做的事情如下。请做好准备！");
    EXPECT_EQ(display->Text(), "(2011-1-24 7:00)明早\r\n\r\n(2011-1-24 20:00)明晚\r\n\r\n");
    EXPECT_EQ(programEnds, 0);

    display->close();
    EXPECT_EQ(programEnds, 1);
}

TEST_F(DayDisplayTest, ExitDropsTodaysFirstShutDownAtElevenOnly)
{
    const QStringList lines = {"(2011-1-23 23:00)关闭计算机", "(2011-1-22 23:00)关闭计算机", "(2011-1-23 23:0)关闭计算机",
                               "(2011-1-23 23:00)关闭计算机", "(2011-1-23 23:00)关闭计算机吧"};
    WriteStore(lines);
    // The tick sweeps the 2011-1-22 line; at exit only the first exact "23:00" shut-down line of
    // today is dropped, while "23:0", the second copy and the longer line all stay.
    Main().Timer1Tick();  // 10:00: nothing of today has passed, yesterday's line is swept
    Find<QAction>(&Main(), "MyExit")->trigger();

    EXPECT_EQ(Planned(), QStringList({"(2011-1-23 23:0)关闭计算机", "(2011-1-23 23:00)关闭计算机",
                                      "(2011-1-23 23:00)关闭计算机吧"}));
    EXPECT_EQ(StoreBytes(), CrLf({"(2011-1-23 23:0)关闭计算机", "(2011-1-23 23:00)关闭计算机",
                                  "(2011-1-23 23:00)关闭计算机吧", ""}));
}

TEST_F(DayDisplayTest, FailedSaveAtExitAbandonsTheExitAndKeepsEverything)
{
    const QStringList lines = {"(2011-1-23 23:00)关闭计算机", "(2011-1-24 7:00)明早"};
    WriteStore(lines);
    Main().hide();
    boxes.shown.clear();
    // Only the exit's write fails, so the exit stops with a single notice and changes nothing
    // else.
    InjectWriteFailures(1);

    Find<QAction>(&Main(), "MyExit")->trigger();

    EXPECT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown.value(0),
              (MessageBoxRecord{"系统故障，您的事件未能成功保存！", NoticeTitle, MsgIcon::Critical, MsgButtons::Ok}));
    EXPECT_EQ(Planned(), lines);
    EXPECT_EQ(StoreBytes(), CrLf(lines));
    EXPECT_TRUE(Main().isVisible());
    EXPECT_TRUE(Main().TrayIcon() != nullptr);
    EXPECT_EQ(programEnds, 0);
    ShowForm* display = Module1::LoadedDayDisplay();
    EXPECT_TRUE(display == nullptr || !display->isVisible());
}

TEST_F(DayDisplayTest, CloseBoxRunsTheExitAndUnloadsTheMainWindow)
{
    WriteStore({"(2011-1-24 7:00)明早"});
    Main().ShowMainWindow();
    EXPECT_TRUE(Main().close());
    QApplication::processEvents();
    // close queues the main form's deletion, and sending the posted DeferredDelete events carries
    // it out, so LoadedMainForm reads null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(Module1::LoadedMainForm(), nullptr);
    ShowForm* display = Module1::LoadedDayDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(display->isVisible());
    EXPECT_EQ(display->windowTitle(), Module1::TomorrowCaption);
    EXPECT_EQ(StoreBytes(), CrLf({"(2011-1-24 7:00)明早", ""}));

    display->close();
    EXPECT_EQ(programEnds, 1);
}

TEST_F(DayDisplayTest, CloseBoxWithAFailedSaveKeepsTheMainWindow)
{
    WriteStore({"(2011-1-24 7:00)明早"});
    Main().ShowMainWindow();
    InjectWriteFailures(1);
    // With the save failing, the close is refused, the form stays loaded and its timer keeps
    // running.
    EXPECT_FALSE(Main().close());
    QApplication::processEvents();
    ASSERT_NE(Module1::LoadedMainForm(), nullptr);
    EXPECT_TRUE(Main().isVisible());
    EXPECT_TRUE(Find<QTimer>(&Main(), "Timer1")->isActive());
}

}  // namespace
}  // namespace qw
