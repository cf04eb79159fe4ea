// QW started as a user starts it, each run in a private data root, without a
// screen, commands only logged: the program folder's components are
// registered at start, also over those of another program folder; a data root
// whose hive cannot be opened (a FIFO in its place included) is told once,
// a second start is refused all the same (also where the data root cannot
// hold the lock, whatever the environment), while no other user's lock and no
// data root that cannot be examined stops a start; a stop that comes while a
// start-up message is open still ends QW after the save, a store that QW could
// not read is never rewritten from its empty list, and every box is told on
// standard error too, so that a second start on a virtual screen nobody sees
// ends by itself and says why.
#include "FlockHolder.h"
#include "ProgramFolderCopy.h"
#include "RawFiles.h"
#include "StandInFolders.h"
#include "TestHome.h"
#include "WaitFor.h"
#include "TmpfsMount.h"
#include "Unprivileged.h"
#include "appinfo/OutsideComponentsInterface.h"
#include "component/ComponentRuntime.h"
#include "crypt/Class1Interface.h"
#include "hiding/ClassIHSInterface.h"
#include "lock/ClassLockInterface.h"
#include "platform/CodePage.h"
#include "platform/Folders.h"
#include "platform/registry/Hive.h"
#include "registry/ClassRegEditInterface.h"
#include "shutdown/ClassPCCloseInterface.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

using namespace qw;

const QString kRefusal = QStringLiteral("Quenwick提示\t1\t系统中该程序已经在运行，本次启动将被终止！");
const QString kRefusalLine = QStringLiteral("Quenwick提示: 系统中该程序已经在运行，本次启动将被终止！");
const QString kStoreFailure = QStringLiteral("Quenwick提示\t2\t系统故障，您的事件未能成功保存！");
// A store with an empty line, which every rewrite drops.
const QString kStore = QStringLiteral("(2030-1-1 8:00)新年计划\r\n\r\n(2030-1-2 9:5)开工\r\n");
const QString kSavedStore = QStringLiteral("(2030-1-1 8:00)新年计划\r\n(2030-1-2 9:5)开工\r\n\r\n");

QByteArray Bytes(const QString& path, qint64 most = -1)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return most < 0 ? file.readAll() : file.read(most);
}

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Whether the file holds `head` and then zero bytes only, `size` bytes in all.
bool HoldsHeadThenZeros(const QString& path, const QByteArray& head, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.size() != size ||
        file.read(head.size()) != head)
        return false;
    QByteArray piece(1 << 20, '\0');
    for (qint64 read; (read = file.read(piece.data(), piece.size())) > 0;) {
        if (QByteArrayView(piece).first(read).count('\0') != read)
            return false;
    }
    return file.atEnd();
}

// How a test starts QW beside the defaults.
struct Launch {
    bool asSecondUser = false;  // as the second user, who must own the test's folders
    rlim_t addressSpace = RLIM_INFINITY;
    bool onVirtualScreen = false;  // as ./run.sh starts it without a display
    const StandInFolders* standIns = nullptr;  // system folders of the test's own
    std::function<void(QProcessEnvironment&)> environment = nullptr;  // changes to the test's environment
    QString programFolder{};  // where QW is started from; the build's when empty
};

class StartupProcess : public ::testing::Test {
protected:
    StartupProcess() { ::mkdir(QFile::encodeName(runtimeDir).constData(), 0700); }

    ~StartupProcess() override
    {
        // SIGTERM first: the virtual screen's script hands it on to its QW.
        for (const auto& qw : started_) {
            if (qw->state() != QProcess::NotRunning && (qw->terminate(), !qw->waitForFinished(10000))) {
                qw->kill();
                qw->waitForFinished();
            }
        }
    }

    QProcess& Start(const Launch& launch = {})
    {
        auto qw = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUENWICK_MESSAGE_LOG", messageLog);
        environment.insert("XDG_RUNTIME_DIR", runtimeDir);
        if (launch.onVirtualScreen) {
            for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                environment.remove(display);
        } else {
            environment.insert("QT_QPA_PLATFORM", "offscreen");
        }
        if (launch.environment)
            launch.environment(environment);
        qw->setProcessEnvironment(environment);
        qw->setStandardOutputFile(QProcess::nullDevice());
        qw->setStandardErrorFile(home.file("qw-stderr.log"), QIODevice::Append);
        qw->setChildProcessModifier([limit = launch.addressSpace, standIns = launch.standIns] {
            const rlimit addressSpace{limit, limit};
            if ((limit != RLIM_INFINITY && ::setrlimit(RLIMIT_AS, &addressSpace) != 0) ||
                (standIns != nullptr && !standIns->Enter()))
                ::_exit(126);
        });
        const QString id = QString::number(kUnprivilegedId);
        if (launch.onVirtualScreen)
            qw->start("bash", {QW_SCRIPTS_DIR "/virtual-screen.sh", GetProgramFolder() + "/QW"});
        else if (launch.asSecondUser)
            qw->start("setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", SecondUsersProgram()});
        else
            qw->start((launch.programFolder.isEmpty() ? GetProgramFolder() : launch.programFolder) + "/QW", {});
        EXPECT_TRUE(qw->waitForStarted());
        started_.push_back(std::move(qw));
        return *started_.back();
    }

    // SIGTERM, as a log-out sends it. True when QW then ended by itself with status 0.
    static bool Stop(QProcess& qw)
    {
        ::kill(static_cast<pid_t>(qw.processId()), SIGTERM);
        return qw.waitForFinished(30000) && qw.exitStatus() == QProcess::NormalExit && qw.exitCode() == 0;
    }

    QStringList Messages() const
    {
        if (!QFile::exists(messageLog))
            return {};
        return QString::fromUtf8(Bytes(messageLog)).split('\n', Qt::SkipEmptyParts);
    }

    bool WaitForMessages(int count)
    {
        return WaitFor([&] { return Messages().size() >= count; });
    }

    // What QW wrote to standard error, line by line.
    QStringList StandardErrorLines() const
    {
        return QString::fromUtf8(Bytes(home.file("qw-stderr.log"))).split('\n', Qt::SkipEmptyParts);
    }

    QString StorePath() const { return home.dataRoot() + "/WinEvent.dat"; }
    QString HivePath() const { return home.dataRoot() + "/registry.db"; }

    // The test's folders and files become the second user's, who runs QW.
    void GiveToSecondUser() const
    {
        namespace fs = std::filesystem;
        const auto give = [](const fs::path& path) {
            EXPECT_EQ(::lchown(path.c_str(), kUnprivilegedId, kUnprivilegedId), 0) << path;
        };
        give(home.root().toStdString());
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(home.root().toStdString()))
            give(entry.path());
    }

    static void SetMode(const QString& path, mode_t mode)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << std::strerror(errno);
    }

    // A folder of `owner`'s with `mode`.
    static void MakeFolder(const QString& path, uid_t owner, mode_t mode)
    {
        const QByteArray name = QFile::encodeName(path);
        ASSERT_EQ(::mkdir(name.constData(), mode), 0) << path.toStdString() << ": " << std::strerror(errno);
        ASSERT_EQ(::chown(name.constData(), owner, owner), 0) << std::strerror(errno);
        SetMode(path, mode);
    }

    // The stand-in for /run/user holding the second user's runtime folder, as a log-in makes it.
    void GiveSecondUserARuntimeFolder(StandInFolders& standIns)
    {
        MakeFolder(standIns.Over("/run/user") + "/" + QString::number(kUnprivilegedId), kUnprivilegedId, 0700);
    }

    // The second user may not reach the build: it runs a copy of the program folder.
    QString SecondUsersProgram(const QString& name = QStringLiteral("QW"))
    {
        if (!programCopy_)
            programCopy_ = std::make_unique<ProgramFolderCopy>(GetProgramFolder());
        EXPECT_FALSE(programCopy_->path().isEmpty()) << programCopy_->error().toStdString();
        return programCopy_->file(name);
    }

    // Where every class of the program folder is registered, by library file.
    static void ExpectComponentsOf(const QString& folder)
    {
        const struct {
            QUuid clsid;
            const char* library;
        } classes[] = {
            {CLSID_ClassRegEdit, "QW008.so"}, {CLSID_ClassPCClose, "QW005.so"},    {CLSID_Class1, "QW002.so"},
            {CLSID_ClassDES, "QW002.so"},     {CLSID_ClassIHS, "QW001.so"},        {CLSID_ClassLock, "QW003.so"},
            {CLSID_AppInfoHelper, "QWAppInfo.so"}, {CLSID_LocationLookup, "QWAppInfo.so"},
        };
        for (const auto& c : classes)
            EXPECT_EQ(RegisteredLibraryOf(c.clsid), folder + "/" + c.library) << c.library;
    }

    TestHome home;
    const QString messageLog = home.file("messages.log");
    const QString runtimeDir = home.file("runtime");

private:
    std::unique_ptr<ProgramFolderCopy> programCopy_;
    std::vector<std::unique_ptr<QProcess>> started_;
};

TEST_F(StartupProcess, AFreshDataRootGetsTheProgramFoldersComponentsQuietly)
{
    ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
    ASSERT_FALSE(QFile::exists(HivePath()));
    const QString autostart = home.autostartDir() + "/Quenwick.desktop";
    const auto run = [&] {
        QFile::remove(autostart);
        QProcess& qw = Start();
        EXPECT_TRUE(WaitFor([&] { return QFile::exists(autostart); })) << "the start did not reach its last step";
        EXPECT_TRUE(Stop(qw));
    };

    run();
    EXPECT_EQ(Messages(), QStringList());
    ExpectComponentsOf(GetProgramFolder());

    const QByteArray registered = Bytes(HivePath());
    run();
    EXPECT_EQ(Messages(), QStringList());
    EXPECT_EQ(Bytes(HivePath()), registered) << "the second start changed the hive";
}

// A clone's QW run first and an installed one started later on the same data
// root: each runs the components that came with it, and a start that finds
// them registered already leaves the hive as it is, as does a start that a
// running QW refuses.
TEST_F(StartupProcess, EveryProgramFolderRunsItsOwnComponents)
{
    const ProgramFolderCopy clone(GetProgramFolder()), installed(GetProgramFolder());
    ASSERT_FALSE(clone.path().isEmpty()) << clone.error().toStdString();
    ASSERT_FALSE(installed.path().isEmpty()) << installed.error().toStdString();
    ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
    const QString autostart = home.autostartDir() + "/Quenwick.desktop";
    const auto start = [&](const QString& folder) -> QProcess& {
        QFile::remove(autostart);
        QProcess& qw = Start({.programFolder = folder});
        EXPECT_TRUE(WaitFor([&] { return QFile::exists(autostart); })) << "the start did not reach its last step";
        return qw;
    };
    const auto run = [&](const QString& folder) { EXPECT_TRUE(Stop(start(folder))); };

    run(clone.path());
    ExpectComponentsOf(clone.path());
    run(installed.path());
    ExpectComponentsOf(installed.path());
    EXPECT_TRUE(Bytes(autostart).contains("Exec=" + QFile::encodeName(installed.file("QW")) + "\n"));

    const QByteArray registered = Bytes(HivePath());
    run(installed.path());
    EXPECT_EQ(Bytes(HivePath()), registered) << "the second start changed the hive";
    EXPECT_EQ(Messages(), QStringList());

    QProcess& running = start(installed.path());
    QProcess& refused = Start({.programFolder = clone.path()});
    ASSERT_TRUE(WaitForMessages(1));
    EXPECT_TRUE(Stop(refused));
    EXPECT_TRUE(Stop(running));
    EXPECT_EQ(Messages(), QStringList({kRefusal}));
    ExpectComponentsOf(installed.path());
}

// Two QWs of two program folders started at one moment on one data root,
// round after round: one runs, the other is refused, and every class stays
// registered to the folder of the one that runs, as the refused start
// registers nothing.
TEST_F(StartupProcess, ARefusedStartNeverMovesTheRunningQwsRegistrations)
{
    const ProgramFolderCopy left(GetProgramFolder()), right(GetProgramFolder());
    ASSERT_FALSE(left.path().isEmpty()) << left.error().toStdString();
    ASSERT_FALSE(right.path().isEmpty()) << right.error().toStdString();
    ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
    const QString autostart = home.autostartDir() + "/Quenwick.desktop";
    constexpr int kRounds = 6;
    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(autostart);
        // Whichever folder started first last time starts second now.
        const bool leftFirst = round % 2 == 1;
        QProcess& first = Start({.programFolder = (leftFirst ? left : right).path()});
        QProcess& second = Start({.programFolder = (leftFirst ? right : left).path()});
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(autostart) && Messages().size() >= round; }))
            << "no start ran, or none was refused";
        EXPECT_EQ(Messages().size(), round) << "both starts were refused";
        EXPECT_EQ(Messages().value(round - 1), kRefusal);
        // The autostart value names the program that runs.
        const QByteArray entry = Bytes(autostart);
        const bool leftRuns = entry.contains("Exec=" + QFile::encodeName(left.file("QW")) + "\n");
        EXPECT_TRUE(leftRuns || entry.contains("Exec=" + QFile::encodeName(right.file("QW")) + "\n")) << entry.toStdString();
        ExpectComponentsOf((leftRuns ? left : right).path());
        EXPECT_TRUE(Stop(first));
        EXPECT_TRUE(Stop(second));
    }
}

// A data root that is not the user's own, that another user may write, or
// that lies where another user may put another folder in its place is
// refused by QW and the registration tool with a message that names it, and
// nothing is written: neither into it nor through a link in it. A folder of
// the user's own that others may only read is used.
TEST_F(StartupProcess, ADataRootOthersCouldChangeIsRefusedAndNothingIsWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "folders of two users and QW as one of them need root";
    // The user's own file that a link in a data root may name.
    const QString thesis = home.file("thesis.txt");
    const QByteArray thesisText = "chapter one\n";
    const QString closing =
        QStringLiteral("。\\nQuenwick 只把数据存放在属于您本人、其他用户不能改动的文件夹中。本次启动将被终止！");
    const struct {
        const char* what;
        const char* parent;  // a folder of root's, with `parentMode`
        mode_t parentMode;
        uid_t rootOwner;
        mode_t rootMode;
        QString reason;  // empty when the data root is used
    } cases[] = {
        {"another user's folder all may write, with a link to the user's file", "shared", 0755, kOtherUserId, 0777,
         QStringLiteral("它属于另一个用户（uid %1）").arg(kOtherUserId)},
        {"the user's own folder that others may write", "own", 0755, kUnprivilegedId, 0777,
         QStringLiteral("其他用户可以写入它")},
        {"the user's own folder in a folder all may write", "open", 0777, kUnprivilegedId, 0700,
         QStringLiteral("其他用户可以写入它所在的文件夹 %1").arg(home.file("open"))},
        {"the user's own folder others may read", "readable", 0755, kUnprivilegedId, 0755, QString()},
    };
    GiveToSecondUser();
    SetMode(home.root(), 0755);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Write(thesis, thesisText));
        ASSERT_EQ(::chown(QFile::encodeName(thesis).constData(), kUnprivilegedId, kUnprivilegedId), 0);
        const QString parent = home.file(c.parent);
        MakeFolder(parent, 0, c.parentMode);
        const QString dataRoot = parent + "/data";
        MakeFolder(dataRoot, c.rootOwner, c.rootMode);
        const QString store = dataRoot + "/WinEvent.dat";
        ASSERT_EQ(::symlink(QFile::encodeName(thesis).constData(), QFile::encodeName(store).constData()), 0);
        ASSERT_EQ(::lchown(QFile::encodeName(store).constData(), c.rootOwner, c.rootOwner), 0);
        QFile::remove(messageLog);
        QFile::remove(home.autostartDir() + "/Quenwick.desktop");

        QProcess& qw = Start({.asSecondUser = true, .environment = [&](QProcessEnvironment& environment) {
                                  environment.insert("QUENWICK_HOME", dataRoot);
                              }});
        if (c.reason.isEmpty()) {
            // Used, and its link to a file elsewhere neither read nor written through.
            ASSERT_TRUE(WaitForMessages(1));
            EXPECT_TRUE(Stop(qw));
            EXPECT_EQ(Messages(), QStringList({kStoreFailure}));
            EXPECT_TRUE(QFile::exists(dataRoot + "/registry.db"));
        } else {
            ASSERT_TRUE(WaitForMessages(1)) << "the refused start said nothing";
            ::kill(static_cast<pid_t>(qw.processId()), SIGTERM);
            ASSERT_TRUE(qw.waitForFinished(30000)) << "the refused start does not end at SIGTERM";
            EXPECT_EQ(qw.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(qw.exitCode(), 1);
            EXPECT_EQ(Messages(), QStringList({QStringLiteral("Quenwick提示\t2\t数据目录 %1 不能使用：%2").arg(dataRoot, c.reason) +
                                               closing}));
            // The registration tool says the same and registers nothing.
            QProcess tool;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("QUENWICK_HOME", dataRoot);
            tool.setProcessEnvironment(environment);
            const QString id = QString::number(kUnprivilegedId);
            tool.start("setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--",
                                   SecondUsersProgram("qwregsvr"), SecondUsersProgram("QW008.so")});
            ASSERT_TRUE(tool.waitForFinished(30000));
            EXPECT_EQ(tool.exitCode(), 1);
            EXPECT_TRUE(QString::fromUtf8(tool.readAllStandardError())
                            .startsWith(QStringLiteral("qwregsvr: 数据目录 %1 不能使用：%2。\n").arg(dataRoot, c.reason)));
            EXPECT_EQ(QDir(dataRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                      QStringList({"WinEvent.dat"}))
                << "something was written into a refused data root";
            EXPECT_FALSE(QFile::exists(home.autostartDir() + "/Quenwick.desktop"));
        }
        EXPECT_TRUE(QFileInfo(store).isSymLink());
        EXPECT_EQ(Bytes(thesis), thesisText) << "a file elsewhere was written through the store's link";
    }
}

// Without HOME, XDG_DATA_HOME and QUENWICK_HOME the home folder comes from
// the user's passwd entry, as the instance lock takes it: the data root is
// the usual one below it, and a second start is refused.
TEST_F(StartupProcess, WithoutHomeTheDataRootLiesInThePasswdEntrysHomeFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the passwd entry's home folder is given a stand-in by a mount, which needs root";
    StandInFolders standIns;
    const QString rootsHome = standIns.OverHomeFolderOf(0);
    ASSERT_FALSE(rootsHome.isEmpty());
    const auto withoutHome = [](QProcessEnvironment& environment) {
        for (const char* variable : {"HOME", "XDG_DATA_HOME", "QUENWICK_HOME"})
            environment.remove(variable);
    };
    const QString autostart = home.autostartDir() + "/Quenwick.desktop";

    QProcess& first = Start({.standIns = &standIns, .environment = withoutHome});
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(autostart) || !Messages().isEmpty(); }));
    ASSERT_EQ(Messages(), QStringList()) << "the first start did not run";
    QProcess& second = Start({.standIns = &standIns, .environment = withoutHome});
    ASSERT_TRUE(WaitForMessages(1)) << "the second start said nothing";
    EXPECT_TRUE(Stop(second));
    EXPECT_EQ(first.state(), QProcess::Running) << "the first instance ended with the second";
    EXPECT_TRUE(Stop(first));
    EXPECT_EQ(Messages(), QStringList({kRefusal}));
    const QString dataRoot = rootsHome + "/.local/share/quenwick";
    EXPECT_TRUE(QFile::exists(dataRoot + "/registry.db"));
    EXPECT_TRUE(QFile::exists(dataRoot + "/WinEvent.dat")) << "the store was not saved at SIGTERM";
    EXPECT_EQ(rawfile::modeOf(dataRoot), 0700u);
}

// A FIFO where the hive or its write-ahead log belongs waits for a writer
// that never comes, as the data root's owner opens it: QW tells the hive
// unusable once, runs without its components and ends at SIGTERM;
// qwregsvr answers with its error. Neither waits.
class FifoInTheHivesPlace : public StartupProcess, public ::testing::WithParamInterface<const char*> {};

TEST_P(FifoInTheHivesPlace, IsToldOnceAndHangsNeitherQwNorTheRegistrationTool)
{
    const QString fifo = home.dataRoot() + "/" + GetParam();
    ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
    if (fifo != HivePath()) {
        ASSERT_EQ(registry::Hive(HivePath()).status(), ERROR_SUCCESS);
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0444), 0) << std::strerror(errno);
    // Root may write any FIFO and is never made to wait in its open.
    const bool asOwner = ::geteuid() == 0;
    if (asOwner)
        GiveToSecondUser();

    QProcess& qw = Start({.asSecondUser = asOwner});
    EXPECT_TRUE(WaitForMessages(1)) << "QW hangs before its first window";
    EXPECT_TRUE(Stop(qw)) << "SIGTERM did not end QW";
    const QStringList messages = Messages();
    EXPECT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages.value(0).startsWith(QStringLiteral("Quenwick提示\t2\t数据目录 %1 中的注册表无法打开：%2 不是普通文件\\n")
                                           .arg(home.dataRoot(), GetParam())))
        << messages.value(0).toStdString();

    QProcess tool;
    const QString id = QString::number(kUnprivilegedId);
    if (asOwner)
        tool.start("setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", SecondUsersProgram("qwregsvr"),
                               SecondUsersProgram("QW008.so")});
    else
        tool.start(GetProgramFolder() + "/qwregsvr", {GetProgramFolder() + "/QW008.so"});
    const bool ended = tool.waitForFinished(30000);
    if (!ended) {
        tool.kill();
        tool.waitForFinished();
    }
    ASSERT_TRUE(ended) << "qwregsvr hangs";
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_TRUE(tool.readAllStandardError().contains("failed with code 1011"));

    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the FIFO was replaced";
}

INSTANTIATE_TEST_SUITE_P(StartupProcess, FifoInTheHivesPlace, ::testing::Values("registry.db", "registry.db-wal"),
                         [](const ::testing::TestParamInfo<const char*>& info) -> std::string {
                             return std::strcmp(info.param, "registry.db") == 0 ? "Hive" : "WriteAheadLog";
                         });

TEST_F(StartupProcess, ADamagedHiveIsToldOnceAndAStopDuringTheMessageEndsQwAfterTheSave)
{
    ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
    const QByteArray damaged(4096, 'x');
    ASSERT_TRUE(Write(HivePath(), damaged));
    ASSERT_TRUE(Write(StorePath(), ToAnsi(kStore)));

    QProcess& first = Start();
    ASSERT_TRUE(WaitForMessages(1));
    QProcess& second = Start();
    ASSERT_TRUE(WaitForMessages(2)) << "the second start was not refused";
    EXPECT_TRUE(Stop(second)) << "the refused start did not end at SIGTERM";
    EXPECT_EQ(first.state(), QProcess::Running) << "the first instance ended with the second";
    EXPECT_TRUE(Stop(first)) << "SIGTERM during the start-up message did not end QW";

    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Quenwick提示\t2\t"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(home.dataRoot())) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("文件已损坏"))) << messages[0].toStdString();
    EXPECT_EQ(messages[1], kRefusal);
    // Standard error tells the same, each box on one line.
    const QStringList errors = StandardErrorLines();
    const QStringList hiveLines = errors.filter(QStringLiteral("文件已损坏"));
    ASSERT_EQ(hiveLines.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(hiveLines[0].startsWith(QStringLiteral("Quenwick提示: "))) << hiveLines[0].toStdString();
    EXPECT_TRUE(hiveLines[0].contains(home.dataRoot())) << hiveLines[0].toStdString();
    EXPECT_EQ(errors.filter(kRefusalLine).size(), 1) << errors.join('\n').toStdString();
    EXPECT_EQ(Bytes(StorePath()), ToAnsi(kSavedStore)) << "the store was not saved at SIGTERM";
    EXPECT_EQ(Bytes(HivePath()), damaged) << "a damaged hive is never rewritten";
    EXPECT_FALSE(QFile::exists(home.autostartDir() + "/Quenwick.desktop"));
}

// ./run.sh without a display: QW on a virtual screen nobody sees. A second
// start ends by itself and says why on standard error; the first goes on.
TEST_F(StartupProcess, OnAVirtualScreenASecondStartEndsByItselfWithTheRefusalOnStandardError)
{
    ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
    ASSERT_TRUE(Write(StorePath(), ToAnsi(kStore)));
    const QString autostart = home.autostartDir() + "/Quenwick.desktop";

    QProcess& first = Start({.onVirtualScreen = true});
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(autostart); }))
        << "the first start did not reach its last step: " << StandardErrorLines().join('\n').toStdString();
    QProcess& second = Start({.onVirtualScreen = true});
    ASSERT_TRUE(second.waitForFinished(30000)) << "the refused start still waits for its box";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(StandardErrorLines().filter(QStringLiteral("Quenwick")), QStringList({kRefusalLine}));
    EXPECT_EQ(Messages(), QStringList({kRefusal}));

    EXPECT_EQ(first.state(), QProcess::Running) << "the first instance ended with the second";
    EXPECT_TRUE(Stop(first)) << "SIGTERM to the virtual screen's script did not end QW cleanly";
    EXPECT_EQ(Bytes(StorePath()), ToAnsi(kSavedStore)) << "the store was not saved at SIGTERM";
}

// A data root on a tmpfs of its own that the test makes read-only or fills.
enum class Unusable { ReadOnly, Full };

class UnusableDataRoot : public StartupProcess, public ::testing::WithParamInterface<Unusable> {
protected:
    void SetUp() override
    {
        mount_ = std::make_unique<TmpfsMount>(home.dataRoot());
        QW_SKIP_WITHOUT_TMPFS(*mount_);
        SetMode(home.dataRoot(), 0700);  // as QW makes it: closed to others, so it can hold the lock
        ASSERT_TRUE(Write(StorePath(), ToAnsi(kStore)));
        if (GetParam() == Unusable::Full) {
            ASSERT_TRUE(mount_->Fill());
            return;
        }
        ASSERT_EQ(::mount(nullptr, QFile::encodeName(home.dataRoot()).constData(), nullptr,
                          MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr),
                  0)
            << std::strerror(errno);
    }

    void TearDown() override { mount_.reset(); }

private:
    std::unique_ptr<TmpfsMount> mount_;
};

TEST_P(UnusableDataRoot, IsToldOnceWithItsReasonAndQwStaysSingle)
{
    const QByteArray store = Bytes(StorePath());
    QProcess& first = Start();
    ASSERT_TRUE(WaitForMessages(1));
    QProcess& second = Start();
    ASSERT_TRUE(WaitForMessages(2)) << "the second start was not refused";
    EXPECT_TRUE(Stop(second));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(Stop(first)) << "SIGTERM during the start-up message did not end QW";

    const QString reason =
        GetParam() == Unusable::ReadOnly ? QStringLiteral("文件系统是只读的") : QStringLiteral("磁盘空间不足");
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Quenwick提示\t2\t"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(home.dataRoot())) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(reason)) << messages[0].toStdString() << " lacks " << reason.toStdString();
    EXPECT_EQ(messages[1], kRefusal);
    EXPECT_EQ(Bytes(StorePath()), store) << "the save that cannot be done must leave the store as it was";
}

INSTANTIATE_TEST_SUITE_P(StartupProcess, UnusableDataRoot, ::testing::Values(Unusable::ReadOnly, Unusable::Full),
                         [](const ::testing::TestParamInfo<Unusable>& info) -> std::string {
                             return info.param == Unusable::ReadOnly ? "ReadOnly" : "Full";
                         });

// The lock cannot live in a data root its user may enter but neither read nor
// add to: it is taken in the user's runtime folder, which the user's id gives,
// and a second start is refused whatever the environment of either (a desktop
// session beside su, ssh or cron).
TEST_F(StartupProcess, ADataRootThatCannotHoldTheLockStillRefusesASecondStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "folder modes stop only a user who is not root: QW must run as a second user, which needs root";
    ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
    ASSERT_TRUE(Write(StorePath(), ToAnsi(kStore)));
    // Folders of the second user's that a session's environment may name.
    for (const char* folder : {"other-runtime", "cache", "home", "tmp"})
        ASSERT_TRUE(QDir().mkpath(home.file(folder)));
    GiveToSecondUser();
    SetMode(StorePath(), 0600);
    SetMode(home.dataRoot(), 0100);
    StandInFolders standIns;
    GiveSecondUserARuntimeFolder(standIns);

    const struct {
        const char* what;
        std::function<void(QProcessEnvironment&)> environment;
    } secondStarts[] = {
        {"the same environment", nullptr},
        {"another runtime folder",
         [&](QProcessEnvironment& environment) { environment.insert("XDG_RUNTIME_DIR", home.file("other-runtime")); }},
        {"no runtime folder, other home, cache and temporary folders",
         [&](QProcessEnvironment& environment) {
             environment.remove("XDG_RUNTIME_DIR");
             environment.insert("XDG_CACHE_HOME", home.file("cache"));
             environment.insert("HOME", home.file("home"));
             environment.insert("TMPDIR", home.file("tmp"));
         }},
    };
    QProcess& first = Start({.asSecondUser = true, .standIns = &standIns});
    ASSERT_TRUE(WaitForMessages(1));
    qsizetype told = 1;
    for (const auto& start : secondStarts) {
        SCOPED_TRACE(start.what);
        QProcess& second = Start({.asSecondUser = true, .standIns = &standIns, .environment = start.environment});
        ASSERT_TRUE(WaitForMessages(++told)) << "the second start said nothing";
        EXPECT_TRUE(Stop(second));
        EXPECT_EQ(Messages().value(told - 1), kRefusal) << "both instances run";
    }
    EXPECT_EQ(first.state(), QProcess::Running) << "the first instance ended with the second";
    EXPECT_TRUE(Stop(first));
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), told) << messages.join('\n').toStdString();
    EXPECT_NE(messages[0], kRefusal);
}

// A data root below a folder its user cannot enter cannot be examined, so no
// lock can be had: QW starts all the same and says what is wrong with the hive
// and the store.
TEST_F(StartupProcess, ADataRootThatCannotBeExaminedDoesNotStopTheStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "folder modes stop only a user who is not root: QW must run as a second user, which needs root";
    GiveToSecondUser();
    MakeFolder(home.file("closed"), 0, 0700);
    const QString dataRoot = home.file("closed/data");
    StandInFolders standIns;
    GiveSecondUserARuntimeFolder(standIns);

    QProcess& qw = Start({.asSecondUser = true,
                          .standIns = &standIns,
                          .environment = [&](QProcessEnvironment& environment) {
                              environment.insert("QUENWICK_HOME", dataRoot);
                          }});
    ASSERT_TRUE(WaitForMessages(1)) << "QW said nothing: " << Bytes(home.file("qw-stderr.log")).toStdString();
    EXPECT_TRUE(Stop(qw));
    const QStringList messages = Messages();
    ASSERT_EQ(messages.size(), 2) << messages.join('\n').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Quenwick提示\t2\t"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(dataRoot)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("没有访问权限"))) << messages[0].toStdString();
    EXPECT_EQ(messages[1], kStoreFailure);
}

// Another user who may read the data root holds a flock on it: QW starts all
// the same, and a second start of the user is still refused.
TEST_F(StartupProcess, AnotherUsersLockOnADataRootOthersMayReadStopsNoStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "QW and the other user must be users who are not root, which needs root";
    ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
    GiveToSecondUser();
    SetMode(home.root(), 0755);
    SetMode(home.dataRoot(), 0755);
    const FlockHolder othersLock(kOtherUserId, home.dataRoot());
    ASSERT_TRUE(othersLock.held());

    const QString autostart = home.autostartDir() + "/Quenwick.desktop";
    QProcess& first = Start({.asSecondUser = true});
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(autostart) || !Messages().isEmpty(); }));
    ASSERT_EQ(Messages(), QStringList()) << "the start was refused";
    QProcess& second = Start({.asSecondUser = true});
    ASSERT_TRUE(WaitForMessages(1)) << "the second start said nothing";
    EXPECT_TRUE(Stop(second));
    EXPECT_EQ(first.state(), QProcess::Running) << "the first instance ended with the second";
    EXPECT_TRUE(Stop(first));
    EXPECT_EQ(Messages(), QStringList({kRefusal}));
    EXPECT_EQ(rawfile::modeOf(home.dataRoot()), 0755u) << "the data root was not kept as it was";
}

// A store that QW could not read at its start: QW says so, runs with an empty
// list and, at SIGTERM, leaves the store as it found it.
enum class Unread { ModeWriteOnly, LargerThanMemory, TooManyLinesForMemory };

class UnreadStore : public StartupProcess, public ::testing::WithParamInterface<Unread> {};

TEST_P(UnreadStore, IsToldAndKeptByteForByte)
{
    ASSERT_TRUE(QDir().mkpath(home.dataRoot()));
    const QByteArray events = ToAnsi(kStore);
    ASSERT_TRUE(Write(StorePath(), events));
    Launch launch;
    // What the file holds: the events, then for the large store a hole.
    qint64 size = events.size();
    QByteArray written = events;
    if (GetParam() == Unread::ModeWriteOnly) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mode 0200 stops only a user who is not root: QW must run as a second user, "
                            "which needs root";
        GiveToSecondUser();
        SetMode(StorePath(), 0200);
        launch.asSecondUser = true;
    } else if (GetParam() == Unread::LargerThanMemory) {
        // QW itself needs about a quarter of this address space.
        launch.addressSpace = rlim_t{1} << 30;
        size = static_cast<qint64>(launch.addressSpace) + (1 << 20);
        ASSERT_EQ(::truncate(QFile::encodeName(StorePath()).constData(), size), 0) << std::strerror(errno);
    } else {
        // 10 MB of short lines: each line costs the list far more than its bytes.
        launch.addressSpace = rlim_t{1} << 30;
        written += QByteArray("ab\r\n").repeated(2'600'000);
        ASSERT_TRUE(Write(StorePath(), written));
    }

    QProcess& qw = Start(launch);
    ASSERT_TRUE(WaitForMessages(1)) << "QW did not start: " << Bytes(home.file("qw-stderr.log")).toStdString();
    EXPECT_TRUE(Stop(qw)) << "SIGTERM did not end QW cleanly";
    EXPECT_EQ(Messages(), QStringList({kStoreFailure}));
    SetMode(StorePath(), 0600);
    if (GetParam() == Unread::TooManyLinesForMemory)
        EXPECT_TRUE(Bytes(StorePath()) == written) << "the store was rewritten";
    else
        EXPECT_TRUE(HoldsHeadThenZeros(StorePath(), events, size)) << "the store was rewritten: "
                                                                    << Bytes(StorePath(), 200).toStdString();
}

INSTANTIATE_TEST_SUITE_P(StartupProcess, UnreadStore,
                         ::testing::Values(Unread::ModeWriteOnly, Unread::LargerThanMemory,
                                           Unread::TooManyLinesForMemory),
                         [](const ::testing::TestParamInfo<Unread>& info) -> std::string {
                             switch (info.param) {
                             case Unread::ModeWriteOnly:
                                 return "ModeWriteOnly";
                             case Unread::LargerThanMemory:
                                 return "LargerThanMemory";
                             case Unread::TooManyLinesForMemory:
                                 break;
                             }
                             return "TooManyLinesForMemory";
                         });

}  // namespace
