/*
 * Drives the main window through the shared fixture and checks what a user meets there: the menu
 * bar and its items, the right-click popups of the list, the caption marquee, the timers and the
 * wait frame, the layout of the two lists, the minute timer that moves passed events and raises
 * reminders, power actions, the tray icon, tool commands and the help. Most tests set the
 * fixture's clock in now and write the store with WriteStore. They then read results back through
 * Due, Planned, SoundNames, boxes and commands. Module1::UnloadAll lets a loop build the window
 * again from a new store.
 */
#include "AppFixture.h"

#include "app/HelpWindow.h"
#include "app/planner/EventStore.h"
#include "common/Centering.h"
#include "common/MessageTitles.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWindow>

namespace qw {
namespace {

using MainFormTest = AppFixture;

TEST_F(MainFormTest, MenuBarShowsOnlyTheReachableMenus)
{
    struct MenuRow {
        const char* name;
        const char* title;
        bool shown;
    };
    // Each row pairs a menu's object name with its bar caption and with whether its bar entry is
    // both visible and enabled; rows follow the bar's order, so row i is checked against the i-th
    // bar action.
    const MenuRow rows[] = {
        {"MyFile", "系统控制", true},  {"Opr_Event", "事件操作", false}, {"MyTools", "友人维护", false},
        {"InfoSaf", "信息安全", true}, {"MyQA", "你问我答", false},      {"MyAbout", "系统帮助", true},
    };
    QStringList barTitles;
    for (QAction* action : Main().menuBar()->actions())
        barTitles.append(action->text());
    // The bar must hold exactly six actions, or indexing barTitles below would run past its end.
    ASSERT_EQ(barTitles.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QMenu* menu = Find<QMenu>(&Main(), rows[i].name);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(barTitles[i], QString::fromUtf8(rows[i].title));
        // Visibility and enabled state must agree: a hidden menu is also disabled, and a shown one
        // is enabled.
        EXPECT_EQ(menu->menuAction()->isVisible(), rows[i].shown) << rows[i].name;
        EXPECT_EQ(menu->menuAction()->isEnabled(), rows[i].shown) << rows[i].name;
    }
}

TEST_F(MainFormTest, MenuItemsInTheirOrder)
{
    // Flattens a menu into its captions, with each separator written as "-", so both order and
    // grouping are compared in one list.
    auto texts = [](QMenu* menu) {
        QStringList result;
        for (QAction* action : menu->actions())
            result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return result;
    };
    EXPECT_EQ(texts(Find<QMenu>(&Main(), "MyFile")), QStringList({"定时关机", "-", "隐藏系统", "-", "退出系统"}));
    EXPECT_EQ(texts(Find<QMenu>(&Main(), "Opr_Event")),
              QStringList({"添加事件", "修改事件", "删除事件", "-", "查询事件"}));
    EXPECT_EQ(texts(Find<QMenu>(&Main(), "MyTools")),
              QStringList({"导入通讯簿", "添加新朋友", "-", "查询朋友", "-", "查看通讯薄", "导出通讯薄"}));
    // QueryF and MyDESMenu are not among the six bar menus, yet they are still found by object
    // name under the main window.
    EXPECT_EQ(texts(Find<QMenu>(&Main(), "QueryF")), QStringList({"精确查询", "-", "模糊查询"}));
    EXPECT_EQ(texts(Find<QMenu>(&Main(), "InfoSaf")), QStringList({"加锁与解锁", "-", "加密与解密", "-", "隐藏与提取"}));
    EXPECT_EQ(texts(Find<QMenu>(&Main(), "MyDESMenu")),
              QStringList({"64bits对称密码加密与解密", "-", "128bits对称密码加密与解密"}));
    EXPECT_EQ(texts(Find<QMenu>(&Main(), "MyQA")), QStringList({"手机归属地查询", "-", "网络IP归属地查询"}));
    EXPECT_EQ(texts(Find<QMenu>(&Main(), "MyAbout")), QStringList({"系统说明", "-", "关于Quenwick"}));

    // The LockAndUnlock action exists but is both hidden and disabled.
    QAction* lock = Find<QAction>(&Main(), "LockAndUnlock");
    EXPECT_FALSE(lock->isVisible());
    EXPECT_FALSE(lock->isEnabled());
}

TEST_F(MainFormTest, RightClickOnTheListOpensAPopupByShiftState)
{
    struct ClickRow {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        const char* opens;  // null: nothing
    };
    // Only a right-button release opens a popup: with no modifier the events menu, with Shift
    // alone the contacts menu; Control, Alt, Shift with Control and every left-button release open
    // nothing.
    const ClickRow rows[] = {
        {Qt::RightButton, Qt::NoModifier, "Opr_Event"},
        {Qt::RightButton, Qt::ShiftModifier, "MyTools"},
        {Qt::RightButton, Qt::ControlModifier, nullptr},
        {Qt::RightButton, Qt::AltModifier, nullptr},
        {Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, nullptr},
        {Qt::LeftButton, Qt::NoModifier, nullptr},
        {Qt::LeftButton, Qt::ShiftModifier, nullptr},
    };
    Main().ShowMainWindow();
    QWidget* viewport = Find<QListWidget>(&Main(), "JobBase")->viewport();
    QMenu* events = Find<QMenu>(&Main(), "Opr_Event");
    QMenu* contacts = Find<QMenu>(&Main(), "MyTools");
    for (const ClickRow& row : rows) {
        // The release goes straight to the viewport at local point (10,10), with its global
        // position mapped from that point.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), viewport->mapToGlobal(QPointF(10, 10)),
                            row.button, Qt::NoButton, row.modifiers);
        QApplication::sendEvent(viewport, &release);
        // Whichever popup became visible is read back, and both are hidden again so the next row
        // starts with no menu open.
        const char* open = events->isVisible() ? "Opr_Event" : contacts->isVisible() ? "MyTools" : nullptr;
        EXPECT_STREQ(open, row.opens) << int(row.button) << " " << int(row.modifiers);
        events->hide();
        contacts->hide();
    }
    // After all the clicks the add-event item is still enabled.
    EXPECT_TRUE(Find<QAction>(&Main(), "AddEvent")->isEnabled());
}

TEST_F(MainFormTest, ContactsListingUsesTheWaitFrameAndTimerOfTheMainWindow)
{
    Main().ShowMainWindow();
    Find<QAction>(&Main(), "MyViewer")->trigger();
    // Triggering the contacts view shows the main window's own wait frame and starts its wait
    // timer.
    EXPECT_TRUE(Find<QFrame>(&Main(), "WaitFrame")->isVisible());
    QTimer* wait = Find<QTimer>(&Main(), "WaitTimer");
    EXPECT_TRUE(wait->isActive());
    wait->stop();  // the listing itself is the contacts book's
}

TEST_F(MainFormTest, MarqueeTypesTheCaptionOutAndStartsAgain)
{
    QTimer* timer2 = Find<QTimer>(&Main(), "Timer2");
    EXPECT_EQ(timer2->interval(), 180);
    EXPECT_TRUE(timer2->isActive());
    EXPECT_EQ(Module1::MarqueeText, "Quenwick(Quenwick)");

    const QString caption = QStringLiteral("Quenwick(Quenwick)");
    QStringList seen;
    // Runs two full cycles: a caption of n characters takes n+1 ticks per cycle, showing the first
    // 0, 1, … n characters and then starting over.
    for (int tick = 0; tick < 2 * (caption.size() + 1); ++tick) {
        Main().Timer2Tick();
        seen.append(Main().windowTitle());
    }
    for (int tick = 0; tick < seen.size(); ++tick)
        EXPECT_EQ(seen[tick], caption.left(tick % (caption.size() + 1))) << tick;
}

TEST_F(MainFormTest, EmptyCaptionShowsNothingRatherThanTheProgramName)
{
    Main().ShowMainWindow();
    Main().Timer2Tick();
    EXPECT_EQ(Main().windowTitle(), "");
    // An empty title handed to the window system comes back as the program's
    // name; what it is given must show nothing instead.
    const QString shown = Main().windowHandle()->title();
    EXPECT_FALSE(shown.isEmpty());
    // Each character must be of category Other_Format, which draws nothing; the hex code of any
    // other character is printed.
    for (const QChar c : shown)
        EXPECT_EQ(c.category(), QChar::Other_Format) << "visible character U+" << std::hex << int(c.unicode());
    Main().Timer2Tick();
    // The second tick gives one character, and the native title then holds just that character,
    // with no format character added.
    EXPECT_EQ(Main().windowHandle()->title(), "Q");
}

TEST_F(MainFormTest, TimersAndWaitControlsAsDesigned)
{
    QTimer* timer1 = Find<QTimer>(&Main(), "Timer1");
    EXPECT_EQ(timer1->interval(), 1000);
    EXPECT_TRUE(timer1->isActive());
    QTimer* wait = Find<QTimer>(&Main(), "WaitTimer");
    // The wait timer fires every millisecond once started, but it is idle at start, and its frame
    // hidden, until something such as the contacts listing starts them.
    EXPECT_EQ(wait->interval(), 1);
    EXPECT_FALSE(wait->isActive());
    QFrame* frame = Find<QFrame>(&Main(), "WaitFrame");
    EXPECT_TRUE(frame->isHidden());
    EXPECT_EQ(Find<QLabel>(frame, "Label1")->text(), " QW正在处理相关信息，请您稍候……");
    EXPECT_NE(Find<QProgressBar>(frame, "ProBar"), nullptr);
}

TEST_F(MainFormTest, ListsShareTheFrameInHalves)
{
    // The window is taken out of any maximised or minimised state first, so the explicit resize is
    // not overridden; processEvents lets the layout run before any geometry is read.
    Main().setWindowState(Qt::WindowNoState);
    Main().show();
    Main().resize(1000, 600);
    QApplication::processEvents();

    const QWidget* client = Main().centralWidget();
    // Margins and the top of the lists are given in twips and turned into pixels for this window:
    // 120 twips is a twelfth of an inch, 480 a third.
    const int margin = TwipsToPixels(120, &Main());
    const int listTop = TwipsToPixels(480, &Main());
    QFrame* frame = Find<QFrame>(&Main(), "Frame2");
    QListWidget* jobBase = Find<QListWidget>(&Main(), "JobBase");
    QListWidget* finshjob = Find<QListWidget>(&Main(), "Finshjob");
    QLabel* line1 = Find<QLabel>(&Main(), "MyLine1");
    QLabel* line2 = Find<QLabel>(&Main(), "MyLine2");

    EXPECT_EQ(frame->geometry(), QRect(margin, margin, client->width() - 2 * margin, client->height() - 2 * margin));
    // The frame is split at its middle: two divider labels sit side by side from the midpoint, the
    // left list fills the left half less two margins, and the right list starts one margin past
    // the second divider.
    const int half = frame->width() / 2;
    EXPECT_EQ(line1->x(), half);
    EXPECT_EQ(line2->x(), half + line1->width());
    EXPECT_EQ(line1->height(), frame->height());
    EXPECT_EQ(jobBase->geometry(), QRect(margin, listTop, half - 2 * margin, frame->height() - listTop));
    // For example, with a 960-pixel frame, 2-pixel dividers and an 8-pixel margin, half is 480,
    // and the right list starts at 480+2+2+8 = 492 and is 480-2-2-16 = 460 wide.
    const int right = half + line1->width() + line2->width() + margin;
    EXPECT_EQ(finshjob->geometry(),
              QRect(right, listTop, half - line1->width() - line2->width() - 2 * margin, frame->height() - listTop));
    EXPECT_EQ(Find<QLabel>(&Main(), "Label5")->x(), right);
    // The left list ends exactly at the frame's bottom edge.
    EXPECT_EQ(jobBase->y() + jobBase->height(), frame->height());

    const QRect before = jobBase->geometry();
    // Minimising must not shrink the lists: their geometry stays as it was.
    Main().showMinimized();
    QApplication::processEvents();
    EXPECT_EQ(jobBase->geometry(), before);
}

TEST_F(MainFormTest, TimerSweepsPassedEventsWithTheClockOfTheTick)
{
    WriteStore({"(2011-1-22 9:00)昨天", "(2011-1-23 9:59)刚过", "(2011-1-23 10:05)稍后"});
    // Main() builds the window from the store just written; the sounds of that load are cleared so
    // that only the tick's sounds are counted.
    Main();
    sounds.played.clear();

    // The fixture's clock lies after 9:59 and before 10:05 on that day, so one tick moves the
    // first two lines to the due list, keeps the third planned, and plays one message sound for
    // each event moved.
    Main().Timer1Tick();

    EXPECT_EQ(Due(), QStringList({"(2011-1-22 9:00)昨天", "(2011-1-23 9:59)刚过"}));
    EXPECT_EQ(Planned(), QStringList({"(2011-1-23 10:05)稍后"}));
    EXPECT_EQ(SoundNames(), QStringList({"Message.wav", "Message.wav"}));
}

// The list hands its current entry on to the neighbour as the entry goes: a
// sweep that moves the picked entry and those after it must not leave an
// entry picked that the user never picked, for a delete or an edit to act on.
TEST_F(MainFormTest, SweepPicksNoEntryTheUserDidNotPick)
{
    struct Row {
        int passed;  // events of yesterday, at the head of the list
        int picked;
        int pickedAfter = -1;  // a kept pick stays picked where it moved to
    } rows[] = {{1, 0}, {2, 0}, {3, 0}, {3, 1}, {1, 2, 1}, {3, 4, 1}};
    const QStringList later = {"(2011-1-24 8:00)明天", "(2011-1-24 9:00)后来"};
    for (const Row& row : rows) {
        QStringList lines;
        for (int i = 0; i < row.passed; ++i)
            lines.append(QStringLiteral("(2011-1-22 9:%1)昨天").arg(i));
        WriteStore(lines + later);
        // Unloading the forms makes the next use of the main window build it afresh from this
        // row's store.
        Module1::UnloadAll();
        Select(row.picked);
        Main().Timer1Tick();
        EXPECT_EQ(Planned(), later) << row.passed << " passed, picked " << row.picked;
        EXPECT_EQ(Main().SelectedEvent(), row.pickedAfter) << row.passed << " passed, picked " << row.picked;
    }
}

TEST_F(MainFormTest, ReminderAtTheMinuteShowsTheTimeAsTypedAndTheHiddenMainWindow)
{
    struct Row {
        const char* line;
        const char* message;
    };
    // The message repeats the time exactly as the line typed it, unpadded 8:5 or padded 08:05,
    // with no normalising.
    const Row rows[] = {
        {"(2011-1-23 8:5)交报告", "现在时间是2011-1-23 8:5,别忘了您要做的事情：\r\n交报告!"},
        {"(2011-1-23 08:05)交报告", "现在时间是2011-1-23 08:05,别忘了您要做的事情：\r\n交报告!"},
    };
    for (const Row& row : rows) {
        Module1::UnloadAll();
        boxes.shown.clear();
        sounds.played.clear();
        WriteStore({row.line});
        // The clock is set ten seconds short of the event's minute for one tick, and then to the
        // minute itself for the next.
        now = QDateTime(QDate(2011, 1, 23), QTime(8, 4, 50));
        // The window is hidden beforehand; the reminder must make it visible again.
        Main().hide();
        Main().Timer1Tick();
        now = QDateTime(QDate(2011, 1, 23), QTime(8, 5, 0));
        Main().Timer1Tick();

        const auto reminders = BoxesWithTitle(ReminderTitle);
        ASSERT_EQ(reminders.size(), 1) << row.line;
        EXPECT_EQ(reminders[0].text, QString::fromUtf8(row.message));
        EXPECT_EQ(reminders[0].icon, MsgIcon::Information);
        // A reminder plays its sound three times.
        EXPECT_EQ(SoundNames().count("Reminder.wav"), 3);
        EXPECT_TRUE(Main().isVisible());
        EXPECT_EQ(Due(), QStringList({QString::fromUtf8(row.line)}));
        EXPECT_TRUE(Planned().isEmpty());
    }
}

TEST_F(MainFormTest, ReminderBringsBackAMinimisedMainWindow)
{
    // Where there is no tray the window is minimised instead of hidden.
    WriteStore({"(2011-1-23 8:5)交报告"});
    now = QDateTime(QDate(2011, 1, 23), QTime(8, 4, 50));
    Main().showMinimized();
    ASSERT_TRUE(Main().isMinimized());
    Main().Timer1Tick();
    now = QDateTime(QDate(2011, 1, 23), QTime(8, 5, 0));
    Main().Timer1Tick();

    ASSERT_EQ(BoxesWithTitle(ReminderTitle).size(), 1);
    EXPECT_TRUE(Main().isVisible());
    EXPECT_FALSE(Main().isMinimized());
    // The window comes back maximised, not just restored.
    EXPECT_TRUE(Main().windowState() & Qt::WindowMaximized);
}

// QW may end while a reminder's box is open: every save keeps the reminders
// nobody has closed yet, in the bytes the store held them in.
TEST_F(MainFormTest, ARemindersLineStaysInTheStoreUntilItsBoxIsClosed)
{
    // The reminder's line carries a raw byte between its time and its text, so the saved bytes
    // show whether the line is written back as read rather than re-encoded.
    const QByteArray reminder = QByteArray("(2011-1-23 10:01)") + "\xFF" + ToAnsi(QStringLiteral("交报告"));
    const QByteArray tomorrow = ToAnsi(QStringLiteral("(2011-1-24 8:00)明天"));
    {
        QFile file(StorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reminder + "\r\n" + tomorrow + "\r\n");
    }
    // With keepOpen set, boxes stay open until CloseOldest closes them.
    boxes.keepOpen = true;
    Main().Timer1Tick();
    now = QDateTime(QDate(2011, 1, 23), QTime(10, 1, 0));
    // The second tick, at 10:01:00, opens the reminder's box and takes its line off the planned
    // list.
    Main().Timer1Tick();
    ASSERT_EQ(BoxesWithTitle(ReminderTitle).size(), 1);
    ASSERT_EQ(Planned(), QStringList({"(2011-1-24 8:00)明天"}));

    // While the box is open, a save writes the planned lines first, then the open reminder's
    // original bytes, then an empty line.
    const QByteArray kept = tomorrow + "\r\n" + reminder + "\r\n\r\n";
    ASSERT_TRUE(Main().SaveQuietly());
    EXPECT_EQ(StoreBytes(), kept);
    // Exiting leaves the store as the last save wrote it, with the open reminder still in it.
    Find<QAction>(&Main(), "MyExit")->trigger();
    EXPECT_EQ(StoreBytes(), kept);

    // Once the box is closed, the next save drops the reminder's line.
    ASSERT_TRUE(boxes.CloseOldest());
    ASSERT_TRUE(Main().SaveQuietly());
    EXPECT_EQ(StoreBytes(), tomorrow + "\r\n\r\n");
}

TEST_F(MainFormTest, PowerActionSavesTheListFirstAndAFailedSaveStartsNothing)
{
    now = QDateTime(QDate(2011, 1, 23), QTime(21, 59, 50));
    WriteStore({"(2011-1-23 22:00)关闭计算机", "(2011-1-24 7:00)起床"});
    Main().Timer1Tick();

    now = QDateTime(QDate(2011, 1, 23), QTime(22, 0, 0));
    // One injected write failure makes the save before the shutdown fail: no command starts, the
    // failure is reported, and both lines stay planned.
    InjectWriteFailures(1);
    Main().Timer1Tick();
    EXPECT_TRUE(commands.started.isEmpty());
    ASSERT_FALSE(BoxesWithTitle(NoticeTitle).isEmpty());
    EXPECT_EQ(BoxesWithTitle(NoticeTitle).last().text, EventStoreFailureText);
    EXPECT_EQ(Planned(), QStringList({"(2011-1-23 22:00)关闭计算机", "(2011-1-24 7:00)起床"}));

    now = QDateTime(QDate(2011, 1, 23), QTime(22, 1, 0));
    // At the next minute the save succeeds, so the shutdown command starts once, and the store
    // keeps only the remaining event, without the power line.
    Main().Timer1Tick();
    ASSERT_EQ(commands.started.size(), 1);
    EXPECT_EQ(commands.started[0], PowerCommandLine(PowerActionKind::ShutDown));
    EXPECT_EQ(StoreBytes(), CrLf({"(2011-1-24 7:00)起床", ""}));
}

TEST_F(MainFormTest, HideTakesTheWindowAwayAndTheIconBringsItBackMaximised)
{
    Main().ShowMainWindow();
    Find<QAction>(&Main(), "MyHide")->trigger();
    // Where no tray exists, hiding minimises the window instead.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        EXPECT_FALSE(Main().isVisible());
    else
        EXPECT_TRUE(Main().isMinimized());

    QSystemTrayIcon* tray = Main().TrayIcon();
    Q_EMIT tray->activated(QSystemTrayIcon::Trigger);  // a single click does nothing
    if (QSystemTrayIcon::isSystemTrayAvailable())
        EXPECT_FALSE(Main().isVisible());
    else
        EXPECT_TRUE(Main().isMinimized());

    // A double click brings the window back, visible and maximised.
    Q_EMIT tray->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(Main().isVisible());
    EXPECT_TRUE(Main().windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(Main().isMinimized());
}

TEST_F(MainFormTest, ToolCommandsReportAMissingComponentAndChangeNothing)
{
    WriteStore({"(2011-1-24 7:00)起床"});
    Main();
    // Each of these five commands reports a missing component in one critical notice box and
    // leaves the planned list untouched.
    for (const char* item : {"OldDes", "NewDes", "MyInfoHide", "My_Machine", "SysAbout"}) {
        // Cleared on every pass, so each command's box is counted on its own.
        boxes.shown.clear();
        Find<QAction>(&Main(), item)->trigger();
        ASSERT_EQ(boxes.shown.size(), 1) << item;
        EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("无法创建所需的组件"))) << item;
        EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Critical);
        EXPECT_EQ(boxes.shown[0].title, NoticeTitle);
    }
    EXPECT_EQ(Planned(), QStringList({"(2011-1-24 7:00)起床"}));
}

TEST_F(MainFormTest, HelpOpensOurPageInABrowserWindow)
{
    Find<QAction>(&Main(), "SysExplaining")->trigger();
    // Help() returns the help window once the item has opened it.
    QWidget* help = Main().Help();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // The menu item shows its caption only; F1 is the program's, not the item's.
    EXPECT_TRUE(Find<QAction>(&Main(), "SysExplaining")->shortcut().isEmpty());
}

// Counts the keys that reach one window.
class WindowKeys final : public QObject {
public:
    // Installed on the application, the filter sees each event before its target does; Qt removes
    // it when this object is destroyed.
    explicit WindowKeys(const QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Counts a key press only when its target widget belongs to the watched window; returning
        // false lets every event go on to its target.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == window_)
            ++presses;
        return false;
    }

private:
    // Not owned; the window must outlive the filter.
    const QWidget* window_;
};

TEST_F(MainFormTest, F1OpensTheHelpFromEveryWindow)
{
    Main().ShowMainWindow();
    QTest::keyClick(Find<QWidget>(&Main(), "JobBase"), Qt::Key_F1);
    ASSERT_NE(Main().Help(), nullptr);
    EXPECT_TRUE(Main().Help()->isVisible()) << "from the main window";
    Main().Help()->close();

    // Only the day display is shown, as after a start with events.
    Main().hide();
    ShowForm& display = Module1::DayDisplay();
    display.setWindowTitle(Module1::TodayCaption);
    display.ShowModeless();
    QTest::keyClick(Find<QWidget>(&display, "Text"), Qt::Key_F1);
    EXPECT_TRUE(Main().Help()->isVisible()) << "from the day display";
    display.Dismiss();

    // A modal dialog: the help opens beside it and takes the keyboard, as a
    // help viewer would.
    for (const bool helpOpenBefore : {false, true}) {
        Main().Help()->setVisible(helpOpenBefore);
        bool shown = false;
        int keysTaken = 0;
        // WhenModal runs the callback once the add dialog is modal, so F1 and the End key are
        // tried while the dialog blocks the other windows.
        WhenModal([&](QWidget* modal) {
            QTest::keyClick(Find<QWidget>(modal, "MyJob"), Qt::Key_F1);
            HelpWindow* help = Main().Help();
            shown = help->isVisible();
            // A key sent to the help's own native window must reach it exactly once, showing that
            // the help still takes input beside the modal dialog.
            const WindowKeys keys(help);
            QTest::keyClick(help->windowHandle(), Qt::Key_End);
            keysTaken = keys.presses;
            // Rejecting the dialog ends its modal loop, so the trigger below returns.
            static_cast<QDialog*>(modal)->reject();
        });
        // Opening the add form starts the modal dialog that the callback above handles.
        Find<QAction>(&Main(), "AddEvent")->trigger();
        EXPECT_TRUE(shown) << "from a modal dialog";
        EXPECT_EQ(keysTaken, 1) << "the help is blocked by the dialog; open before: " << helpOpenBefore;
    }
}

}  // namespace
}  // namespace qw
