#include "cleanup/WorkingFileCleanup.h"

#include "StandInFolders.h"
#include "TestHome.h"
#include "Unprivileged.h"
#include "hiding/engine/WorkingFiles.h"
#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path, const char* text = "\r\n")
{
    QFile file(QString::fromStdString(path.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A file as the temporary file of a write of ours is left: owner-only.
void leftBehind(const fs::path& path, const char* text = "a secret")
{
    touch(path, text);
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
}

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// The program lies in a folder whose path holds blanks, beside a file of
// the same names one level up that must survive.
class CleanupProgram : public testing::Test {
protected:
    void SetUp() override
    {
        outside = fs::path(home.root().toStdString()) / "Program Files";
        folder = outside / "Quen wick";
        fs::create_directories(folder);
        fs::copy_file(QWRMOVE_PATH, folder / "QWRMove");
        touch(outside / "KvtTemp.tmp", "not ours");
    }

    // As the second user when `user` is set, in the group `group` (the user's own by default).
    void runProgram(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(),
                    std::optional<unsigned> user = std::nullopt, std::optional<unsigned> group = std::nullopt)
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(outside.string()));
        process.setProcessEnvironment(environment);
        const QString program = QString::fromStdString((folder / "QWRMove").string());
        if (user) {
            const QString id = QString::number(*user);
            const QString groupId = QString::number(group.value_or(*user));
            process.start("setpriv", {"--reuid=" + id, "--regid=" + groupId, "--clear-groups", "--", program});
        } else {
            process.start(program, {});
        }
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(process.readAllStandardError().isEmpty());
    }

    TestHome home;
    fs::path outside;
    fs::path folder;
};

TEST_F(CleanupProgram, DeletesExactlyTheWorkingFilesThatAreThere)
{
    const struct {
        const char* label;
        std::function<void(const fs::path&)> prepare;
        std::set<std::string> remaining;
    } cases[] = {
        {"neither file", [](const fs::path&) {}, {"QWRMove", "KvtTemp.tmp.bak"}},
        {"only KvtPa.tmp", [](const fs::path& f) { touch(f / "KvtPa.tmp"); }, {"QWRMove", "KvtTemp.tmp.bak"}},
        {"both", [](const fs::path& f) {
             touch(f / "KvtTemp.tmp", "a secret");
             touch(f / "KvtPa.tmp");
         }, {"QWRMove", "KvtTemp.tmp.bak"}},
        {"a read-only result", [](const fs::path& f) {
             touch(f / "KvtTemp.tmp");
             fs::permissions(f / "KvtTemp.tmp", fs::perms::owner_read);
             touch(f / "KvtPa.tmp");
         }, {"QWRMove", "KvtTemp.tmp.bak", "KvtTemp.tmp"}},
        {"a folder of that name", [](const fs::path& f) { fs::create_directory(f / "KvtPa.tmp"); },
         {"QWRMove", "KvtTemp.tmp.bak", "KvtPa.tmp"}},
        {"a link to a file elsewhere", [](const fs::path& f) {
             fs::create_symlink(f.parent_path() / "KvtTemp.tmp", f / "KvtTemp.tmp");
         }, {"QWRMove", "KvtTemp.tmp.bak", "KvtTemp.tmp"}},
        {"a FIFO of that name", [](const fs::path& f) { ASSERT_EQ(mkfifo((f / "KvtPa.tmp").c_str(), 0600), 0); },
         {"QWRMove", "KvtTemp.tmp.bak", "KvtPa.tmp"}},
        {"temporary files left by killed runs", [](const fs::path& f) {
             leftBehind(f / "KvtTemp.tmp.qwtmp-Ab12Cd");
             leftBehind(f / "KvtTemp.tmp.qwtmp-zz9900");
             leftBehind(f / "KvtPa.tmp.qwtmp-x9Y8z7", "\r\n");
         }, {"QWRMove", "KvtTemp.tmp.bak"}},
        {"names that only look like them", [](const fs::path& f) {
             for (const char* name : {"KvtTemp.tmp.qwtmp-Ab12Cde", "KvtTemp.tmp.qwtmp-Ab-2Cd", "KvtTemp.tmp.qwtmpAb12Cd",
                                      "KvtTemp.tmpx.qwtmp-Ab12Cd", "xKvtPa.tmp.qwtmp-x9Y8z7", "KvtPa.tmp.qwtmp-x9Y8z",
                                      "KvtTemp.tmp.Ab12Cd"})
                 leftBehind(f / name);
             fs::create_symlink(f.parent_path() / "KvtTemp.tmp", f / "KvtTemp.tmp.qwtmp-Ln1234");
         }, {"QWRMove", "KvtTemp.tmp.bak", "KvtTemp.tmp.qwtmp-Ab12Cde", "KvtTemp.tmp.qwtmp-Ab-2Cd",
             "KvtTemp.tmp.qwtmpAb12Cd", "KvtTemp.tmpx.qwtmp-Ab12Cd", "xKvtPa.tmp.qwtmp-x9Y8z7", "KvtPa.tmp.qwtmp-x9Y8z",
             "KvtTemp.tmp.Ab12Cd", "KvtTemp.tmp.qwtmp-Ln1234"}},
        {"a name of ours on a file others may read", [](const fs::path& f) { touch(f / "KvtTemp.tmp.qwtmp-Ab12Cd"); },
         {"QWRMove", "KvtTemp.tmp.bak", "KvtTemp.tmp.qwtmp-Ab12Cd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename() != "QWRMove")
                fs::remove_all(entry.path());
        }
        touch(folder / "KvtTemp.tmp.bak");
        c.prepare(folder);
        runProgram();
        EXPECT_EQ(namesIn(folder), c.remaining);
        EXPECT_TRUE(fs::exists(outside / "KvtTemp.tmp"));
    }
}

// Copies and notes a user keeps beside the working files are theirs, whatever
// their mode: only what a write of ours can have left is removed.
TEST_F(CleanupProgram, TheUsersOwnFilesBesideTheWorkingFilesStay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making the files and cleaning up as a second user needs root";
    const char* const ownFiles[] = {"KvtTemp.tmp.backup", "KvtTemp.tmp.2024v1", "KvtPa.tmp.report", "KvtTemp.tmp.secret"};
    fs::permissions(home.root().toStdString(), fs::perms(0755));
    ASSERT_EQ(::chown(folder.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    const int made = RunAsUser(kUnprivilegedId, [&] {
        ::umask(022);
        for (const char* name : {"KvtTemp.tmp", "KvtPa.tmp", "KvtTemp.tmp.backup", "KvtTemp.tmp.2024v1", "KvtPa.tmp.report"}) {
            QFile file(QString::fromStdString((folder / name).string()));
            if (!file.open(QIODevice::WriteOnly) || file.write(name) < 0)
                return 1;
        }
        // Kept from everyone else, as a careful user keeps a copy of a secret.
        QFile careful(QString::fromStdString((folder / "KvtTemp.tmp.secret").string()));
        return careful.open(QIODevice::WriteOnly) && careful.setPermissions(QFile::ReadOwner | QFile::WriteOwner) ? 0 : 1;
    });
    ASSERT_EQ(made, 0);

    runProgram(QProcessEnvironment::systemEnvironment(), kUnprivilegedId);
    std::set<std::string> expected{"QWRMove"};
    expected.insert(std::begin(ownFiles), std::end(ownFiles));
    EXPECT_EQ(namesIn(folder), expected);
}

// A program folder several users may write: one open to all, one shared by a
// group (an installation for its members), and one open to all with the
// sticky bit, where only root may remove another's file. Each user's QWRMove
// removes that user's working files and temporary files, never another's:
// those may be another user's extraction not yet saved.
TEST_F(CleanupProgram, InAFolderSeveralUsersMayWriteOnlyTheRunnersOwnFilesGo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "files of two users and a cleanup as one of them need root";
    constexpr unsigned kSharedGroup = 65530;
    const struct {
        const char* label;
        fs::perms mode;  // of the program folder, owned by root
        unsigned folderGroup;
        std::optional<unsigned> runner;  // root when unset
        std::optional<unsigned> runnersGroup;
    } cases[] = {
        {"open to all", fs::perms(0777), 0, kUnprivilegedId, std::nullopt},
        {"shared by a group", fs::perms(0775) | fs::perms::set_gid, kSharedGroup, kUnprivilegedId, kSharedGroup},
        {"open to all with the sticky bit, cleaned up by root", fs::perms(0777) | fs::perms::sticky_bit, 0,
         std::nullopt, std::nullopt},
    };
    fs::permissions(home.root().toStdString(), fs::perms(0755));
    fs::permissions(outside, fs::perms(0755));
    const auto giveTo = [](const fs::path& path, unsigned user, unsigned group) {
        ASSERT_EQ(::lchown(path.c_str(), user, group), 0) << path;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().filename() != "QWRMove")
                fs::remove_all(entry.path());
        }
        giveTo(folder, 0, c.folderGroup);
        fs::permissions(folder, c.mode);
        // The other user's run left its working files and a killed save's
        // temporary file; the runner's own killed saves left theirs.
        const std::set<std::string> others{"KvtTemp.tmp", "KvtPa.tmp", "KvtTemp.tmp.qwtmp-Ab12Cd"};
        for (const std::string& name : others) {
            leftBehind(folder / name, "their secret");
            giveTo(folder / name, kOtherUserId, c.folderGroup);
        }
        const unsigned runner = c.runner.value_or(0);
        for (const char* name : {"KvtTemp.tmp.qwtmp-Zz98Yx", "KvtPa.tmp.qwtmp-x9Y8z7"}) {
            leftBehind(folder / name);
            giveTo(folder / name, runner, c.runnersGroup.value_or(runner));
        }

        runProgram(QProcessEnvironment::systemEnvironment(), c.runner, c.runnersGroup);
        std::set<std::string> expected{"QWRMove"};
        expected.insert(others.begin(), others.end());
        EXPECT_EQ(namesIn(folder), expected);
    }
}

// Where the user may not write the program folder, the working files lie in
// the folder that stands for it in the user's data root; QWRMove finds it by
// the same rule as the hiding tool, wherever the data root is.
TEST_F(CleanupProgram, ClearsThePrivateFolderThatStandsForTheProgramFolder)
{
    const QString program = QString::fromStdString(folder.string());
    const struct {
        const char* label;
        QList<QPair<const char*, QString>> variables;  // an empty value counts as unset
    } cases[] = {
        {"QUENWICK_HOME", {{"QUENWICK_HOME", home.file("root")}}},
        {"XDG_DATA_HOME", {{"QUENWICK_HOME", ""}, {"XDG_DATA_HOME", home.file("share")}}},
        {"HOME alone", {{"QUENWICK_HOME", ""}, {"XDG_DATA_HOME", ""}, {"HOME", home.file("home")}}},
    };
    const QByteArray homeBefore = qgetenv("HOME");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : c.variables) {
            qputenv(name, QFile::encodeName(value));
            environment.insert(name, value);
        }
        const fs::path store = qw::VirtualStoreFolder(program).toStdString();
        ASSERT_TRUE(fs::create_directories(store));
        touch(store / "KvtTemp.tmp", "a secret");
        touch(store / "KvtPa.tmp");
        leftBehind(store / "KvtTemp.tmp.qwtmp-Ab12Cd");
        touch(store / "KvtTemp.tmp.backup");
        touch(folder / "KvtTemp.tmp", "a secret");

        runProgram(environment);
        EXPECT_EQ(namesIn(store), std::set<std::string>{"KvtTemp.tmp.backup"}) << store;
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"QWRMove"});
    }
    qputenv("HOME", homeBefore);
}

// Without HOME, XDG_DATA_HOME and QUENWICK_HOME the data root lies in the
// home folder of the user's passwd entry, as for the hiding tool: QWRMove
// clears the folder that stands for its own there.
TEST_F(CleanupProgram, WithoutHomeClearsThePrivateFolderInThePasswdEntrysHomeFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the passwd entry's home folder is given a stand-in by a mount, which needs root";
    StandInFolders standIns;
    const QString rootsHome = standIns.OverHomeFolderOf(0);
    ASSERT_FALSE(rootsHome.isEmpty());
    const fs::path store = (rootsHome + "/.local/share/quenwick/VirtualStore").toStdString() + folder.string();
    ASSERT_TRUE(fs::create_directories(store));
    touch(store / "KvtTemp.tmp", "a secret");
    touch(store / "KvtPa.tmp");
    touch(store / "KvtTemp.tmp.backup");

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"HOME", "XDG_DATA_HOME", "QUENWICK_HOME"})
        environment.remove(variable);
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([&standIns] {
        if (!standIns.Enter())
            ::_exit(126);
    });
    process.start(QString::fromStdString((folder / "QWRMove").string()), {});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(namesIn(store), std::set<std::string>{"KvtTemp.tmp.backup"}) << store;
}

// A run killed while it wrote KvtTemp.tmp leaves the temporary file of that
// write, holding the secret; the cleanup finds it under the name the hiding
// tool really gives it.
TEST(RemoveWorkingFiles, RemovesWhatAKilledRunLeftBehind)
{
    TestHome home;
    const QString folder = home.root();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        qw::WorkingFileWriter writer(qw::WorkingResultPath(folder));
        const bool written = writer.device() && writer.device()->write("the secret") == 10 && writer.device()->flush();
        _exit(written ? 0 : 1);  // killed: no commit, nothing cleaned up
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::set<std::string> left = namesIn(folder.toStdString());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left.begin()->starts_with("KvtTemp.tmp.")) << *left.begin();

    EXPECT_EQ(qw::RemoveWorkingFiles(folder.toStdString()).size(), 1u);
    EXPECT_TRUE(namesIn(folder.toStdString()).empty());
}

TEST(RemoveWorkingFiles, ReportsTheFilesItDeletedInOrder)
{
    TestHome home;
    const fs::path folder = home.root().toStdString();
    touch(folder / "KvtPa.tmp");
    touch(folder / "KvtTemp.tmp");
    leftBehind(folder / "KvtPa.tmp.qwtmp-bbbbbb");
    leftBehind(folder / "KvtTemp.tmp.qwtmp-bbbbbb");
    leftBehind(folder / "KvtTemp.tmp.qwtmp-aaaaaa");
    EXPECT_EQ(qw::RemoveWorkingFiles(folder),
              (std::vector<fs::path>{folder / "KvtTemp.tmp", folder / "KvtTemp.tmp.qwtmp-aaaaaa",
                                     folder / "KvtTemp.tmp.qwtmp-bbbbbb", folder / "KvtPa.tmp",
                                     folder / "KvtPa.tmp.qwtmp-bbbbbb"}));
    EXPECT_TRUE(qw::RemoveWorkingFiles(folder).empty());
    EXPECT_TRUE(qw::RemoveWorkingFiles(folder / "missing").empty());
}

}  // namespace
