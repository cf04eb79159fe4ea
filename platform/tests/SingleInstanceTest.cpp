// The single-instance lock is the user's alone: it is taken in the data root
// only where no other user can take it first, else in folders private to the
// user that the user's identity gives, whatever the environment says; where
// no lock can be had at all, the start goes through. Each case runs as a
// second user, with /run/user of the test's own.
#include "platform/SingleInstance.h"

#include "FlockHolder.h"
#include "RawFiles.h"
#include "StandInFolders.h"
#include "TestHome.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <dlfcn.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A process that has just taken a flock with this set waits a moment before
// it goes on. The program's own flock calls come here: the test program's
// definition comes before the C library's.
std::atomic<bool> pauseAfterEachLock{false};

extern "C" int flock(int fd, int operation) noexcept
{
    using Flock = int (*)(int, int);
    static const auto next = reinterpret_cast<Flock>(::dlsym(RTLD_NEXT, "flock"));
    const int result = next(fd, operation);
    if (result == 0 && (operation & LOCK_EX) != 0 && pauseAfterEachLock)
        ::usleep(2000);
    return result;
}

namespace {

using rawfile::modeOf;

constexpr uid_t kUser = kUnprivilegedId;
constexpr uid_t kOther = kOtherUserId;

// Which of two instances of one user may start: bit 0 the first, bit 1 the second.
constexpr int kFirstOnly = 1;
constexpr int kBoth = 3;

void makeFolder(const QString& path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::mkdir(name.constData(), mode), 0) << path.toStdString();
    ASSERT_EQ(::chown(name.constData(), owner, owner), 0);
    ASSERT_EQ(::chmod(name.constData(), mode), 0);
}

void makeFile(const QString& path, uid_t owner, mode_t mode)
{
    rawfile::writeRaw(path, {}, mode);
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), owner, owner), 0);
}

void makeLink(const QString& target, const QString& link, uid_t owner)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), owner, owner), 0);
}

uid_t ownerOf(const QString& path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_uid : ~0u;
}

// The name of the lock file for `dataRoot` in a private folder.
QString privateLockName(const QString& dataRoot)
{
    struct stat root {};
    EXPECT_EQ(::stat(QFile::encodeName(dataRoot).constData(), &root), 0);
    return QStringLiteral("QW-%1-%2.lock").arg(root.st_dev).arg(root.st_ino);
}

// Two instances of `user` on the data root, in a mount namespace with the
// stand-ins, the environment naming the folder `named` for every folder a
// session may set; `between` runs as that user after the first took its lock.
int twoInstances(const StandInFolders& standIns, uid_t user, const QString& named,
                 const std::function<bool()>& between = {})
{
    return RunAsUser(0, [&] {
        if (!standIns.Enter())
            return 254;
        return RunAsUser(user, [&] {
            for (const char* variable : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME", "TMPDIR"})
                qputenv(variable, QFile::encodeName(named));
            qw::SingleInstance first("QW");
            const bool firstStarts = first.TryAcquire();
            if (between && !between())
                return 253;
            qw::SingleInstance second("QW");
            return (firstStarts ? 1 : 0) | (second.TryAcquire() ? 2 : 0);
        });
    });
}

// Root on another user's data root, which root may read but not lock as its
// own, so the lock is held outside it; root's passwd entry gets a stand-in
// home folder, given in `rootsHome`.
void rootOnAnotherUsersDataRoot(const TestHome& home, StandInFolders& standIns, QString* rootsHome)
{
    ASSERT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0);
    makeFolder(home.dataRoot(), kOther, 0755);
    *rootsHome = standIns.OverHomeFolderOf(0);
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System);
}

#define QW_SKIP_UNLESS_ROOT()                                                                                  \
    do {                                                                                                       \
        if (::geteuid() != 0)                                                                                  \
            GTEST_SKIP() << "folder modes stop only a user who is not root, and the runtime folder is put in " \
                            "place by a mount: both need root";                                               \
    } while (false)

TEST(SingleInstanceInTheDataRoot, IsTakenOnlyWhereNoOtherUserCanHoldIt)
{
    QW_SKIP_UNLESS_ROOT();
    enum class LockFile { None, UsersOpenToOthers, Others };
    enum class Held { InFolder, InLockFile, InRuntimeFolder };
    const struct {
        const char* what;
        uid_t rootOwner;
        mode_t rootMode;
        LockFile lockFile;
        Held held;
    } cases[] = {
        {"a data root closed to others", kUser, 0700, LockFile::None, Held::InFolder},
        {"a data root others may read", kUser, 0755, LockFile::None, Held::InLockFile},
        {"a lock file others may open", kUser, 0755, LockFile::UsersOpenToOthers, Held::InRuntimeFolder},
        {"a data root others may add to", kUser, 0777, LockFile::Others, Held::InRuntimeFolder},
        {"another user's data root", kOther, 0755, LockFile::Others, Held::InRuntimeFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHome home;
        ASSERT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0);
        makeFolder(home.dataRoot(), c.rootOwner, c.rootMode);
        const QString lockFile = home.dataRoot() + "/QW.lock";
        if (c.lockFile != LockFile::None)
            makeFile(lockFile, c.lockFile == LockFile::Others ? kOther : kUser, 0644);
        StandInFolders standIns;
        const QString runtime = standIns.Over("/run/user") + "/" + QString::number(kUser);
        makeFolder(runtime, kUser, 0700);

        // Another user holds every lock in the data root that it can open.
        const FlockHolder onFolder(kOther, home.dataRoot());
        ASSERT_EQ(onFolder.held(), c.rootMode != 0700);
        const auto onFile =
            c.lockFile == LockFile::None ? nullptr : std::make_unique<FlockHolder>(kOther, lockFile);
        ASSERT_TRUE(!onFile || onFile->held());

        EXPECT_EQ(twoInstances(standIns, kUser, home.root()), kFirstOnly);
        EXPECT_EQ(QFile::exists(lockFile), c.held != Held::InFolder);
        if (c.held == Held::InLockFile) {
            EXPECT_EQ(ownerOf(lockFile), kUser);
            EXPECT_EQ(modeOf(lockFile), 0600u);
        }
        EXPECT_EQ(QFile::exists(runtime + "/quenwick/" + privateLockName(home.dataRoot())),
                  c.held == Held::InRuntimeFolder);
    }
}

TEST(SingleInstanceOutsideTheDataRoot, IsHeldInTheUsersOwnRuntimeFolderWhateverTheEnvironment)
{
    QW_SKIP_UNLESS_ROOT();
    enum class Runtime { Own, Missing, Others, OpenToOthers, Link, QuenwickLink, LockFileOpenToOthers };
    const struct {
        const char* what;
        Runtime runtime;
        bool examinable;
    } cases[] = {
        {"the user's runtime folder", Runtime::Own, true},
        {"no runtime folder", Runtime::Missing, true},
        {"another user's runtime folder", Runtime::Others, true},
        {"a runtime folder others may enter", Runtime::OpenToOthers, true},
        {"a link to a folder of the user's", Runtime::Link, true},
        {"\"quenwick\" a link to a folder of the user's", Runtime::QuenwickLink, true},
        {"a lock file others may open", Runtime::LockFileOpenToOthers, true},
        {"a data root that cannot be examined", Runtime::Own, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestHome home;
        ASSERT_EQ(::chown(QFile::encodeName(home.root()).constData(), kUser, kUser), 0);
        // A data root its user may enter but neither read nor add to, or one
        // below a folder its user cannot enter.
        QString dataRoot = home.dataRoot();
        if (!c.examinable) {
            makeFolder(home.file("closed"), 0, 0700);
            dataRoot = home.file("closed/data");
        }
        makeFolder(dataRoot, kUser, 0100);
        // Folders of the user's that the environment names: never used.
        const QString named = home.file("named");
        makeFolder(named, kUser, 0700);

        StandInFolders standIns;
        const QString runUser = standIns.Over("/run/user");
        const QString runtime = runUser + "/" + QString::number(kUser);
        const QString elsewhere = runUser + "/elsewhere";
        const QString lockFile = runtime + "/quenwick/" + privateLockName(dataRoot);
        switch (c.runtime) {
        case Runtime::Missing:
            break;
        case Runtime::Others:
            makeFolder(runtime, kOther, 0700);
            break;
        case Runtime::OpenToOthers:
            makeFolder(runtime, kUser, 0755);
            break;
        case Runtime::Link:
            makeFolder(elsewhere, kUser, 0700);
            makeLink(elsewhere, runtime, kUser);
            break;
        case Runtime::QuenwickLink:
            makeFolder(runtime, kUser, 0700);
            makeFolder(elsewhere, kUser, 0700);
            makeLink(elsewhere, runtime + "/quenwick", kUser);
            break;
        case Runtime::LockFileOpenToOthers:
            makeFolder(runtime, kUser, 0700);
            makeFolder(runtime + "/quenwick", kUser, 0700);
            makeFile(lockFile, kUser, 0644);
            break;
        case Runtime::Own:
            makeFolder(runtime, kUser, 0700);
            break;
        }

        qputenv("QUENWICK_HOME", QFile::encodeName(dataRoot));
        const bool held = c.runtime == Runtime::Own && c.examinable;
        EXPECT_EQ(twoInstances(standIns, kUser, named), held ? kFirstOnly : kBoth);

        EXPECT_EQ(entriesOf(named), QStringList()) << "a folder the environment names was used";
        EXPECT_EQ(entriesOf(elsewhere), QStringList()) << "a link was followed";
        if (held) {
            EXPECT_EQ(modeOf(runtime + "/quenwick"), 0700u);
            EXPECT_EQ(modeOf(lockFile), 0600u);
        } else if (c.runtime == Runtime::Own) {
            EXPECT_FALSE(QFile::exists(runtime + "/quenwick")) << "made where it is not used";
        }
    }
}

// Root on another user's data root: the cache folder in its home folder
// holds the lock, so an instance that finds a runtime folder, which a later
// log-in made, is still refused.
TEST(SingleInstanceOutsideTheDataRoot, TheHomeFolderHoldsItWhileRuntimeFoldersComeAndGo)
{
    QW_SKIP_UNLESS_ROOT();
    TestHome home;
    StandInFolders atStart;
    QString rootsHome;
    rootOnAnotherUsersDataRoot(home, atStart, &rootsHome);
    ASSERT_FALSE(rootsHome.isEmpty());
    atStart.Over("/run/user");
    StandInFolders atLogIn;
    makeFolder(atLogIn.Over("/run/user") + "/0", 0, 0700);
    const QString named = home.file("named");
    makeFolder(named, 0, 0700);

    EXPECT_EQ(twoInstances(atStart, 0, named, [&] { return atLogIn.Enter(); }), kFirstOnly);
    const QString lockFile = rootsHome + "/.cache/quenwick/" + privateLockName(home.dataRoot());
    EXPECT_EQ(modeOf(rootsHome + "/.cache"), 0700u);
    EXPECT_EQ(modeOf(rootsHome + "/.cache/quenwick"), 0700u);
    EXPECT_EQ(modeOf(lockFile), 0600u);
    EXPECT_EQ(entriesOf(named), QStringList()) << "a folder the environment names was used";
}

// Two starts at one moment where the data root cannot hold the lock: it is
// held in the runtime folder and in the home folder's cache, and of the two
// exactly one runs, round after round, never both and never neither. Each
// start waits a moment after every lock it takes, as one the scheduler stops
// there would, so that the other comes by while it holds only the first.
// Root on another user's data root takes that road as a user on a data root
// it may only enter does; root's passwd entry gives the home folder a
// stand-in.
TEST(SingleInstanceOutsideTheDataRoot, OfTwoStartsAtOneMomentExactlyOneRuns)
{
    QW_SKIP_UNLESS_ROOT();
    TestHome home;
    StandInFolders standIns;
    QString rootsHome;
    rootOnAnotherUsersDataRoot(home, standIns, &rootsHome);
    ASSERT_FALSE(rootsHome.isEmpty());
    makeFolder(standIns.Over("/run/user") + "/0", 0, 0700);

    // Each start says it is ready, waits at `go` until both are, tells on
    // `answers` whether it may run and holds what it took until `release`
    // has no writer left.
    struct Pipes {
        int ready[2], go[2], answers[2], release[2];
    };
    const auto start = [&](const Pipes& pipes) {
        const pid_t child = ::fork();
        if (child != 0)
            return child;
        ::close(pipes.release[1]);
        char byte = 0;
        if (!standIns.Enter() || ::write(pipes.ready[1], "r", 1) != 1 || ::read(pipes.go[0], &byte, 1) != 1)
            ::_exit(1);
        pauseAfterEachLock = true;
        qw::SingleInstance instance("QW");
        byte = instance.TryAcquire() ? 'y' : 'n';
        if (::write(pipes.answers[1], &byte, 1) != 1)
            ::_exit(1);
        while (::read(pipes.release[0], &byte, 1) > 0) {
        }
        ::_exit(0);
    };
    constexpr int kRounds = 50;
    constexpr int kStarts = 2;
    int severalRan = 0, noneRan = 0;
    for (int round = 0; round < kRounds; ++round) {
        Pipes pipes{};
        ASSERT_TRUE(::pipe(pipes.ready) == 0 && ::pipe(pipes.go) == 0 && ::pipe(pipes.answers) == 0 &&
                    ::pipe(pipes.release) == 0);
        std::vector<pid_t> starts;
        for (int i = 0; i < kStarts; ++i) {
            starts.push_back(start(pipes));
            ASSERT_GT(starts.back(), 0);
        }
        char byte = 0;
        for (int i = 0; i < kStarts; ++i)
            EXPECT_EQ(::read(pipes.ready[0], &byte, 1), 1);
        EXPECT_EQ(::write(pipes.go[1], std::string(kStarts, 'g').data(), kStarts), kStarts);
        int ran = 0;
        for (int i = 0; i < kStarts; ++i) {
            EXPECT_EQ(::read(pipes.answers[0], &byte, 1), 1);
            ran += byte == 'y' ? 1 : 0;
        }
        for (const int* ends : {pipes.ready, pipes.go, pipes.answers, pipes.release}) {
            ::close(ends[0]);
            ::close(ends[1]);
        }
        for (const pid_t child : starts) {
            int status = 0;
            EXPECT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        severalRan += ran > 1 ? 1 : 0;
        noneRan += ran == 0 ? 1 : 0;
    }
    EXPECT_EQ(severalRan, 0) << "rounds in which both starts ran, of " << kRounds;
    EXPECT_EQ(noneRan, 0) << "rounds in which both starts were refused, of " << kRounds;
    EXPECT_TRUE(QFile::exists(rootsHome + "/.cache/quenwick/" + privateLockName(home.dataRoot())));
}

}  // namespace
