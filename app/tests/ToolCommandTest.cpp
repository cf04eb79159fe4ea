/*
 * Exercises the main window's tool commands against the real component libraries that SetUp
 * registers. Timed shutdown adds a planned line only when its dialog is confirmed. Each tool item
 * opens its own library's dialog, a planned power action starts its command at its minute, and
 * About shows the name and version. Each test arms WhenModal before triggering the action that
 * opens the dialog.
 */
#include "AppFixture.h"

#include "common/MessageTitles.h"
#include "component/ComponentRuntime.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qw {
namespace {

// The tool commands with the real libraries registered in the test's data root.
class ToolCommandTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        QString error;
        // The first library that fails to register stops SetUp, and the registration error is
        // shown in the failure message.
        for (const char* library : {QW_TEST_QW005_PATH, QW_TEST_QW002_PATH, QW_TEST_QW001_PATH, QW_TEST_QWAPPINFO_PATH})
            ASSERT_TRUE(RegisterComponentLibrary(QString::fromUtf8(library), &error)) << error.toStdString();
    }

    // Runs 定时关机 and confirms or cancels its dialog.
    void TimedShutdown(const QString& hour, const QString& minute, const char* option, bool confirm)
    {
        WhenModal([=](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("JobTime1")->setText(hour);
            dialog->findChild<QLineEdit*>("JobTime2")->setText(minute);
            dialog->findChild<QRadioButton*>(option)->setChecked(true);
            dialog->findChild<QPushButton*>(confirm ? "Comm_ok" : "Com_Cancel")->click();
            // If the clicked button left the dialog open, it is closed here so the modal session
            // ends either way.
            if (dialog->isVisible())
                dialog->close();
        });
        Find<QAction>(&Main(), "My_Machine")->trigger();
    }
};

TEST_F(ToolCommandTest, TimedShutdownAppendsItsLineOnlyWhenConfirmed)
{
    WriteStore({"(2030-1-1 8:00)A"});
    Main();
    const QString today = QStringLiteral("%1-%2-%3")
                              .arg(QDate::currentDate().year())
                              .arg(QDate::currentDate().month())
                              .arg(QDate::currentDate().day());

    TimedShutdown("23", "59", "Option3", true);
    // The confirmed line carries today's date with an unpadded month and day, such as 2030-1-5. It
    // goes after the existing event.
    EXPECT_EQ(Planned(), QStringList({"(2030-1-1 8:00)A", "(" + today + " 23:59)关闭计算机"}));

    TimedShutdown("23", "58", "Option2", false);
    TimedShutdown("23", "57", "Option4", false);
    // The two cancelled runs add nothing: the count stays at the stored event plus the confirmed
    // shutdown.
    EXPECT_EQ(Main().EventCount(), 2);

    TimedShutdown("23", "56", "Option1", true);
    EXPECT_EQ(Planned().value(2), "(" + today + " 23:56)注销当前用户");
    EXPECT_EQ(StoreBytes(), CrLf({"(2030-1-1 8:00)A"}));  // the store learns it with the next rewrite
}

TEST_F(ToolCommandTest, EachToolCommandOpensTheDialogOfItsLibrary)
{
    struct Row {
        const char* item;
        const char* dialog;
    };
    const Row rows[] = {{"OldDes", "RAZEDI_Main"}, {"NewDes", "RAZEDI_Main"}, {"OldDes", "RAZEDI_Main"},
                        {"MyInfoHide", "KvtIHSFrm"}};
    for (const Row& row : rows) {
        QString name;
        WhenModal([&](QWidget* dialog) {
            name = dialog->objectName();
            dialog->close();
        });
        Find<QAction>(&Main(), row.item)->trigger();
        EXPECT_EQ(name, row.dialog) << row.item;
        // Repeating OldDes shows that a closed dialog opens again. Finding no modal widget
        // afterwards means the next row's handler meets a fresh dialog.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_EQ(BoxesWithTitle(NoticeTitle).size(), 0);
}

// Remembers what the event store held when each command was started.
class StoreWitness final : public CommandRunner {
public:
    explicit StoreWitness(std::function<QByteArray()> store) : store_(std::move(store)) {}
    bool Start(const QStringList& argv) override
    {
        // Keeps the store's bytes as they were when the command started. This lets a test tell
        // whether the save came before the command.
        started.append({argv, store_()});
        return true;
    }
    int RunAndWait(const QStringList&) override { return -1; }
    QList<QPair<QStringList, QByteArray>> started;

private:
    std::function<QByteArray()> store_;
};

TEST_F(ToolCommandTest, APlannedPowerActionRunsAtItsMinuteOnceTheStoreIsSaved)
{
    StoreWitness witness([] { return StoreBytes(); });
    SetCommandRunner(&witness);
    const QDate today = QDate::currentDate();
    // The clock starts thirty seconds before the planned minute, and this first tick loads the
    // store.
    now = QDateTime(today, QTime(9, 59, 30));
    WriteStore({"(2030-1-1 8:00)A"});
    Main().Timer1Tick();

    TimedShutdown("10", "0", "Option4", true);
    // The minute "0" stays unpadded, giving "10:0", just as it was typed.
    const QString line = QStringLiteral("(%1-%2-%3 10:0)休眠计算机").arg(today.year()).arg(today.month()).arg(today.day());
    ASSERT_EQ(Planned(), QStringList({"(2030-1-1 8:00)A", line}));
    now = now.addSecs(20);
    // At 9:59:50 the planned minute has not come, so nothing may start yet.
    Main().Timer1Tick();
    EXPECT_TRUE(witness.started.isEmpty());

    now = QDateTime(today, QTime(10, 0, 0));
    Main().Timer1Tick();
    ASSERT_EQ(witness.started.size(), 1);
    EXPECT_EQ(witness.started[0].first, PowerCommandLine(PowerActionKind::Hibernate));
    // The store was already rewritten without the hibernate line when the command started.
    EXPECT_EQ(witness.started[0].second, CrLf({"(2030-1-1 8:00)A", ""}));
    EXPECT_EQ(Planned(), QStringList({"(2030-1-1 8:00)A"}));
}

TEST_F(ToolCommandTest, AboutNamesTheProgramAndItsVersion)
{
    Find<QAction>(&Main(), "SysAbout")->trigger();
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_TRUE(boxes.shown[0].title.contains("Quenwick"));
    EXPECT_TRUE(boxes.shown[0].text.contains("4.2.10"));
}

}  // namespace
}  // namespace qw
