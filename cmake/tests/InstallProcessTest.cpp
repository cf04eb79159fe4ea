// `cmake --install` into a prefix of the test's own, as a user installs: the
// program folder below lib/quenwick, links to its commands in bin. The linked
// QW, started from another folder, finds its program folder and registers
// the components lying there; the linked QWRMove cleans that folder; the
// uninstall leaves nothing of the program behind.
//
// The install here keeps its list of files under a name of its own (that of
// the install component every rule belongs to), so that the list of a real
// install from the same build folder, which the uninstall target reads, is
// never overwritten by a test.
#include "TestHome.h"
#include "WaitFor.h"
#include "appinfo/OutsideComponentsInterface.h"
#include "cleanup/WorkingFileCleanup.h"
#include "component/ComponentRuntime.h"
#include "crypt/Class1Interface.h"
#include "hiding/ClassIHSInterface.h"
#include "lock/ClassLockInterface.h"
#include "registry/ClassRegEditInterface.h"
#include "shutdown/ClassPCCloseInterface.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

const QString kProgramFolder = QStringLiteral(QW_INSTALL_DIR);
const QString kComponentManifest = QStringLiteral(QW_BUILD_DIR "/install_manifest_Unspecified.txt");

// Each entry below `root` by its relative path: "folder", "file", or
// "-> <target>" for a link.
std::map<std::string, std::string> Tree(const QString& root)
{
    std::map<std::string, std::string> tree;
    const fs::path base = QFile::encodeName(root).toStdString();
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(base, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path& path = it->path();
        std::string kind;
        if (it->is_symlink())
            kind = "-> " + fs::read_symlink(path).string();
        else if (it->is_directory())
            kind = "folder";
        else
            kind = "file";
        tree[path.lexically_relative(base).string()] = kind;
    }
    return tree;
}

bool IsWorkingFile(const std::string& name)
{
    for (const char* working : qw::kWorkingFileNames) {
        if (name.starts_with(working))
            return true;
    }
    return false;
}

bool Touch(const QString& path)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write("secret") == 6;
}

// Runs `program` to its end; its output on failure.
::testing::AssertionResult RunToEnd(const QString& program, const QStringList& arguments, const QString& folder = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return ::testing::AssertionFailure() << program.toStdString() << " " << arguments.join(' ').toStdString()
                                             << ":\n" << process.readAll().toStdString();
    return ::testing::AssertionSuccess();
}

class Install : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A space in the prefix, as in a folder a user may choose.
        ASSERT_TRUE(QDir().mkpath(prefix));
        ASSERT_TRUE(RunToEnd(QStringLiteral(CMAKE_COMMAND_PATH),
                        {"--install", QW_BUILD_DIR, "--component", "Unspecified", "--prefix", prefix}));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
    }

    void TearDown() override { QFile::remove(kComponentManifest); }

    // The installed program folder as QW names it, its links resolved.
    QString ProgramFolder() const { return QFileInfo(prefix + "/" + kProgramFolder).canonicalFilePath(); }

    ::testing::AssertionResult Uninstall() const
    {
        return RunToEnd(QStringLiteral(CMAKE_COMMAND_PATH),
                   {"-DQW_MANIFEST=" + kComponentManifest, "-DQW_INSTALL_DIR=" + kProgramFolder, "-P",
                    QStringLiteral(QW_SOURCE_DIR "/cmake/Uninstall.cmake")});
    }

    TestHome home;
    const QString prefix = home.file("pre fix");
    const QString elsewhere = home.file("elsewhere");  // where the user starts a command from
};

// Every file of the build's program folder lies in lib/quenwick, nothing else
// is laid out beside it, and bin holds only the links to QW and QWRMove.
TEST_F(Install, LaysTheProgramFolderOutBelowLibAndLinksItsCommandsFromBin)
{
    std::map<std::string, std::string> expected = {
        {"bin", "folder"},
        {"bin/QW", "-> ../lib/quenwick/QW"},
        {"bin/QWRMove", "-> ../lib/quenwick/QWRMove"},
        {"lib", "folder"},
        {"lib/quenwick", "folder"},
    };
    for (const auto& [path, kind] : Tree(QStringLiteral(QW_PROGRAM_DIR))) {
        if (!IsWorkingFile(fs::path(path).filename().string()))
            expected["lib/quenwick/" + path] = kind;
    }
    for (const char* delivered : {"QW", "QWRMove", "qwregsvr", "QW003.so", "libqw_platform.so", "QWHelp.html", "wav/Notify.wav"})
        EXPECT_EQ(expected["lib/quenwick/" + std::string(delivered)], "file") << delivered;

    EXPECT_EQ(Tree(prefix), expected);
}

// Started through its link, by the link's path or by name through PATH, from
// a folder of its own: QW registers the components of the program folder the
// link leads to, and the autostart entry starts that folder's QW.
TEST_F(Install, TheLinkedQwFindsItsProgramFolderFromAnyFolder)
{
    const struct {
        const char* how;
        QString program;
        QStringList arguments;
    } starts[] = {
        {"by the link's path", prefix + "/bin/QW", {}},
        {"by name through PATH", QStringLiteral("bash"), {"-c", "PATH=\"$0/bin:$PATH\" exec QW", prefix}},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.how);
        TestHome data;
        ASSERT_TRUE(QDir().mkpath(data.dataRoot()));
        const QString autostart = data.autostartDir() + "/Quenwick.desktop";
        QProcess qw;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("QUENWICK_MESSAGE_LOG", data.file("messages.log"));
        environment.insert("XDG_RUNTIME_DIR", data.file("runtime"));
        ASSERT_TRUE(QDir().mkpath(data.file("runtime")));
        qw.setProcessEnvironment(environment);
        qw.setProcessChannelMode(QProcess::MergedChannels);
        qw.setWorkingDirectory(elsewhere);
        qw.start(start.program, start.arguments);
        ASSERT_TRUE(qw.waitForStarted());
        EXPECT_TRUE(WaitFor([&] { return QFile::exists(autostart); })) << "the start did not reach its last step";
        qw.terminate();
        ASSERT_TRUE(qw.waitForFinished(30000));
        EXPECT_EQ(qw.exitCode(), 0) << qw.readAll().toStdString();

        const struct {
            QUuid clsid;
            const char* library;
        } classes[] = {
            {qw::CLSID_ClassRegEdit, "QW008.so"}, {qw::CLSID_ClassPCClose, "QW005.so"},
            {qw::CLSID_Class1, "QW002.so"},       {qw::CLSID_ClassIHS, "QW001.so"},
            {qw::CLSID_ClassLock, "QW003.so"},    {qw::CLSID_AppInfoHelper, "QWAppInfo.so"},
        };
        for (const auto& c : classes)
            EXPECT_EQ(qw::RegisteredLibraryOf(c.clsid).toStdString(), (ProgramFolder() + "/" + c.library).toStdString());
        QFile entry(autostart);
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        const QByteArray written = entry.readAll();
        // Quoted, as the space in the prefix asks.
        EXPECT_TRUE(written.contains("Exec=\"" + QFile::encodeName(ProgramFolder()) + "/QW\"\n")) << written.toStdString();
        EXPECT_FALSE(QFile::exists(data.file("messages.log"))) << "QW showed a message";
        EXPECT_FALSE(QFile::exists(data.dryRunLog())) << "QW would have started a command";
    }
}

// The linked QWRMove, started from another folder, deletes the hiding tool's
// working files of the program folder the link leads to, and of the user's
// folder standing for it; those of the folder it was started from, and of a
// stand-in for bin, stay.
TEST_F(Install, TheLinkedCleanupDeletesTheWorkingFilesOfTheProgramFolder)
{
    const QString store = home.dataRoot() + "/VirtualStore";
    const QString removed[] = {ProgramFolder() + "/KvtTemp.tmp", ProgramFolder() + "/KvtPa.tmp",
                               store + ProgramFolder() + "/KvtTemp.tmp"};
    const QString kept[] = {elsewhere + "/KvtTemp.tmp", prefix + "/bin/KvtTemp.tmp",
                            store + QFileInfo(prefix).canonicalFilePath() + "/bin/KvtTemp.tmp"};
    for (const QString& file : removed)
        ASSERT_TRUE(Touch(file)) << file.toStdString();
    for (const QString& file : kept)
        ASSERT_TRUE(Touch(file)) << file.toStdString();

    ASSERT_TRUE(RunToEnd(prefix + "/bin/QWRMove", {}, elsewhere));

    for (const QString& file : removed)
        EXPECT_FALSE(QFile::exists(file)) << file.toStdString();
    for (const QString& file : kept)
        EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
}

// The uninstall removes the links, the program folder and everything in it;
// the prefix's bin and lib, which other programs share (/usr/local/bin), stay
// even when nothing is left in them.
TEST_F(Install, UninstallRemovesTheLinksAndTheProgramFolder)
{
    ASSERT_TRUE(Uninstall());
    const std::map<std::string, std::string> left = {{"bin", "folder"}, {"lib", "folder"}};
    EXPECT_EQ(Tree(prefix), left);
}

}  // namespace
