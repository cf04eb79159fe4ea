/*
 * Tests the application-information components both through the component runtime and directly. A
 * fixture routes message boxes into a scripted recorder, so each test can inspect what would have
 * been shown. The single-instance test starts this same test binary again as a child process,
 * passing a chosen data root and an expected answer through the environment. The child's test then
 * checks IsAlreadyRunning against that answer and reports back through its exit code.
 */
#include "appinfo/AppInfoHelper.h"
#include "appinfo/LocationLookup.h"

#include "TestHome.h"
#include "common/MessageBoxService.h"
#include "component/ComponentRuntime.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using namespace qw;

class OutsideComponents : public ::testing::Test {
protected:
    void SetUp() override { SetMessageBoxService(&boxes); }
    // Resets the service, so that no later test writes into this fixture's recorder after it is
    // destroyed.
    void TearDown() override { SetMessageBoxService(nullptr); }
    TestHome home;
    ScriptedMessageBoxes boxes;
};

TEST_F(OutsideComponents, AreCreatedByClassIdOnceRegistered)
{
    QString error;
    // Loads the library from the program folder; creation by class id below depends on this
    // succeeding.
    ASSERT_TRUE(RegisterComponentLibrary(GetProgramFolder() + "/QWAppInfo.so", &error)) << error.toStdString();
    ComPtr<_AppInfoHelper> appInfo = CreateInstance<_AppInfoHelper>(CLSID_AppInfoHelper, &error);
    ASSERT_TRUE(appInfo) << error.toStdString();
    ComPtr<_LocationLookup> lookup = CreateInstance<_LocationLookup>(CLSID_LocationLookup, &error);
    ASSERT_TRUE(lookup) << error.toStdString();
    // A class asked for an interface it does not implement yields an empty pointer rather than an
    // object of the wrong type.
    EXPECT_FALSE(CreateInstance<_LocationLookup>(CLSID_AppInfoHelper)) << "each class answers for its own interface";

    QString title = "Quenwick", version = "4.2.10";
    appInfo->SetAppIdentity(title, version);
    appInfo->ShowAbout(title, version);
    lookup->ShowMobileLocation();
    lookup->ShowIpLocation();
    // ShowAbout, ShowMobileLocation and ShowIpLocation show one box each, while SetAppIdentity
    // shows none, so the count is three.
    ASSERT_EQ(boxes.shown.size(), 3);
    EXPECT_EQ(title, "Quenwick");
    EXPECT_EQ(version, "4.2.10");
}

TEST_F(OutsideComponents, TheAboutBoxGivesTitleVersionAndWhatQWOffers)
{
    AppInfoHelper helper;
    QString title = "Quenwick", version = "4.2.10";
    helper.SetAppIdentity(title, version);
    EXPECT_EQ(helper.Title(), "Quenwick");
    EXPECT_EQ(helper.Version(), "4.2.10");
    helper.ShowAbout(title, version);
    ASSERT_EQ(boxes.shown.size(), 1);
    const MessageBoxRecord box = boxes.shown.first();
    EXPECT_EQ(box.title, "关于 Quenwick");
    EXPECT_EQ(box.icon, MsgIcon::Information);
    EXPECT_EQ(box.buttons, MsgButtons::Ok);
    const QStringList lines = box.text.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], "Quenwick");
    EXPECT_EQ(lines[1], "版本 4.2.10");
    // The commands of QW's menus, and not the lock, which none of them offers.
    for (const char* command : {"计划事件", "提醒", "定时关机", "通讯簿", "文件加密与解密", "信息隐藏与提取"})
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(command))) << command;
    EXPECT_FALSE(box.text.contains("加锁"));
}

TEST_F(OutsideComponents, TheLookupsSayTheyAreNotAvailable)
{
    LocationLookup lookup;
    lookup.ShowMobileLocation();
    lookup.ShowIpLocation();
    EXPECT_EQ(boxes.shown, (QList<MessageBoxRecord>{
                               {"手机号码归属地查询暂不可用。", "Quenwick提示", MsgIcon::Information, MsgButtons::Ok},
                               {"IP地址归属地查询暂不可用。", "Quenwick提示", MsgIcon::Information, MsgButtons::Ok},
                           }));
}

// The child's side of the single-instance test; skipped in an ordinary run.
TEST(AppInfoChildProcess, AnswersWhetherAnotherInstanceRuns)
{
    const QByteArray expected = qgetenv("QW_APPINFO_CHILD_EXPECTS");
    // Without the variable this is an ordinary run, not a child started by ChildAgrees.
    if (expected.isEmpty())
        GTEST_SKIP() << "runs only as the child of SingleInstanceAcrossProcesses";
    AppInfoHelper helper;
    EXPECT_EQ(helper.IsAlreadyRunning(), expected == "running");
}

// Runs this test executable again, filtered to the child test and with QUENWICK_HOME set to
// dataRoot. Returns true only if the child finishes within 60 s, exits normally and returns code
// 0, which means its expectation held.
bool ChildAgrees(const QString& dataRoot, const char* expects)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QUENWICK_HOME", dataRoot);
    environment.insert("QW_APPINFO_CHILD_EXPECTS", expects);
    child.setProcessEnvironment(environment);
    // Forwarded channels make the child's test output appear in this process's output.
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=AppInfoChildProcess.*"});
    return child.waitForFinished(60000) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

TEST(SingleInstanceAcrossProcesses, TheFirstInstanceHoldsItsDataRoot)
{
    TestHome elsewhere;
    TestHome home;  // the data root in use
    AppInfoHelper first;
    EXPECT_FALSE(first.IsAlreadyRunning());
    EXPECT_FALSE(AppInfoHelper().IsAlreadyRunning()) << "this process holds the lock and keeps it";
    // The child shares home's data root while first is alive, so it must see a running instance.
    // With elsewhere's root it must see none, which shows that the check is made per data root.
    EXPECT_TRUE(ChildAgrees(home.dataRoot(), "running"));
    EXPECT_TRUE(ChildAgrees(elsewhere.dataRoot(), "alone"));
}

}  // namespace
