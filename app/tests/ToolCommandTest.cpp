#include "AppFixture.h"

#include "component/ComponentRuntime.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qw {
namespace {

// The timed-shutdown command with the real QW005 registered in the test's data root.
class ToolCommandTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        QString error;
        ASSERT_TRUE(RegisterComponentLibrary(QStringLiteral(QW_TEST_QW005_PATH), &error)) << error.toStdString();
    }

    // Runs 定时关机 and confirms or cancels its dialog.
    void TimedShutdown(const QString& hour, const QString& minute, const char* option, bool confirm)
    {
        WhenModal([=](QWidget* dialog) {
            dialog->findChild<QLineEdit*>("JobTime1")->setText(hour);
            dialog->findChild<QLineEdit*>("JobTime2")->setText(minute);
            dialog->findChild<QRadioButton*>(option)->setChecked(true);
            dialog->findChild<QPushButton*>(confirm ? "Comm_ok" : "Com_Cancel")->click();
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
    EXPECT_EQ(Planned(), QStringList({"(2030-1-1 8:00)A", "(" + today + " 23:59)关闭计算机"}));

    TimedShutdown("23", "58", "Option2", false);
    TimedShutdown("23", "57", "Option4", false);
    EXPECT_EQ(Main().EventCount(), 2);

    TimedShutdown("23", "56", "Option1", true);
    EXPECT_EQ(Planned().value(2), "(" + today + " 23:56)注销当前用户");
    EXPECT_EQ(StoreBytes(), CrLf({"(2030-1-1 8:00)A"}));  // the store learns it with the next rewrite
}

}  // namespace
}  // namespace qw
