#include "cleanup/WorkingFileCleanup.h"

#include "TestHome.h"
#include "hiding/engine/WorkingFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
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

    void runProgram()
    {
        QProcess process;
        process.setWorkingDirectory(QString::fromStdString(outside.string()));
        process.start(QString::fromStdString((folder / "QWRMove").string()), {});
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
             touch(f / "KvtTemp.tmp.Ab12Cd", "a secret");
             touch(f / "KvtTemp.tmp.zz9900", "a secret");
             touch(f / "KvtPa.tmp.x9Y8z7");
         }, {"QWRMove", "KvtTemp.tmp.bak"}},
        {"names that only look like them", [](const fs::path& f) {
             for (const char* name : {"KvtTemp.tmp.Ab12Cde", "KvtTemp.tmp.Ab-2Cd", "KvtTemp.tmpxAb12Cd", "xKvtPa.tmp.x9Y8z7",
                                      "KvtPa.tmp.x9Y8z"})
                 touch(f / name);
             fs::create_symlink(f.parent_path() / "KvtTemp.tmp", f / "KvtTemp.tmp.Ln1234");
         }, {"QWRMove", "KvtTemp.tmp.bak", "KvtTemp.tmp.Ab12Cde", "KvtTemp.tmp.Ab-2Cd", "KvtTemp.tmpxAb12Cd",
             "xKvtPa.tmp.x9Y8z7", "KvtPa.tmp.x9Y8z", "KvtTemp.tmp.Ln1234"}},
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
    touch(folder / "KvtPa.tmp.bbbbbb");
    touch(folder / "KvtTemp.tmp.bbbbbb");
    touch(folder / "KvtTemp.tmp.aaaaaa");
    EXPECT_EQ(qw::RemoveWorkingFiles(folder),
              (std::vector<fs::path>{folder / "KvtTemp.tmp", folder / "KvtTemp.tmp.aaaaaa", folder / "KvtTemp.tmp.bbbbbb",
                                     folder / "KvtPa.tmp", folder / "KvtPa.tmp.bbbbbb"}));
    EXPECT_TRUE(qw::RemoveWorkingFiles(folder).empty());
    EXPECT_TRUE(qw::RemoveWorkingFiles(folder / "missing").empty());
}

}  // namespace
