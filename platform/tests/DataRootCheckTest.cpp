// Which data roots a user's programs use: only a folder of the user's own
// that nobody else can change, reached through folders and links nobody else
// can change either. Each case is judged as a second user, on folders laid
// out by root.
#include "platform/DataRootCheck.h"
#include "platform/Folders.h"

#include "RawFiles.h"
#include "TestHome.h"
#include "Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <optional>
#include <string>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The user whose data root is judged, and a second user whose ownership anywhere on the path must
// lead to a refusal.
constexpr uid_t kUser = kUnprivilegedId;
constexpr uid_t kOther = kOtherUserId;

// mkdir's mode is reduced by the umask, so chmod sets it again; otherwise bits such as group write
// or the sticky bit could be missing and the case would test something else.
void makeFolder(const QString& path, uid_t owner, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::mkdir(name.constData(), mode), 0) << path.toStdString();
    ASSERT_EQ(::chown(name.constData(), owner, owner), 0);
    ASSERT_EQ(::chmod(name.constData(), mode), 0);
}

// lchown changes the link itself, not its target, so the link's owner can differ from that of the
// folder it leads to.
void makeLink(const QString& target, const QString& link, uid_t owner)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), owner, owner), 0);
}

// Hidden entries count too, so a refused check that still made anything, even a dot folder, shows
// as a change.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System);
}

TEST(DataRootCheck, OnlyAFolderNobodyElseCanChangeIsUsed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "folders of other users, and modes that stop a user who is not root, need root";
    struct Case {
        const char* what;
        // Lays the folders out below `base` (root's, 0755) and gives the data
        // root's path.
        std::function<QString(const QString& base)> layOut;
        QString reason;  // the refusal's reason, with "<base>" for `base`; empty when used
    };
    const Case cases[] = {
        {"the user's own, closed to others",
         [](const QString& b) { makeFolder(b + "/data", kUser, 0700); return b + "/data"; }, {}},
        {"the user's own, others may read it",
         [](const QString& b) { makeFolder(b + "/data", kUser, 0755); return b + "/data"; }, {}},
        {"missing below a folder of the user's own",
         [](const QString& b) { makeFolder(b + "/home", kUser, 0755); return b + "/home/.local/share/quenwick"; }, {}},
        {"the user's own below a folder all may write with the sticky bit",
         [](const QString& b) {
             // The sticky bit stops others from removing or renaming the user's folder inside, so
             // a shared parent like this causes no refusal.
             makeFolder(b + "/tmp", 0, 01777);
             makeFolder(b + "/tmp/data", kUser, 0700);
             return b + "/tmp/data";
         },
         {}},
        {"reached through a link of the user's own",
         [](const QString& b) {
             // The returned path names the link; the user owns both it and the folder holding it,
             // so nobody else can replace it.
             makeFolder(b + "/real", kUser, 0700);
             makeFolder(b + "/links", kUser, 0755);
             makeLink(b + "/real", b + "/links/data", kUser);
             return b + "/links/data";
         },
         {}},
        {"the user's own, its group may write it",
         [](const QString& b) { makeFolder(b + "/data", kUser, 0770); return b + "/data"; },
         QStringLiteral("其他用户可以写入它")},
        {"the user's own, all may write it", [](const QString& b) { makeFolder(b + "/data", kUser, 0777); return b + "/data"; },
         QStringLiteral("其他用户可以写入它")},
        {"the user's own, all may write it, with the sticky bit",
         [](const QString& b) { makeFolder(b + "/data", kUser, 01777); return b + "/data"; },
         QStringLiteral("其他用户可以写入它")},
        {"another user's, closed to others",
         [](const QString& b) { makeFolder(b + "/data", kOther, 0700); return b + "/data"; },
         QStringLiteral("它属于另一个用户（uid %1）").arg(kOther)},
        {"root's, others may read it", [](const QString& b) { makeFolder(b + "/data", 0, 0755); return b + "/data"; },
         QStringLiteral("它属于另一个用户（uid 0）")},
        {"the user's own below another user's folder",
         [](const QString& b) {
             // The folder holding the data root belongs to someone else, who can rename or replace
             // what is in it, so the reason names that folder's path.
             makeFolder(b + "/theirs", kOther, 0755);
             makeFolder(b + "/theirs/data", kUser, 0700);
             return b + "/theirs/data";
         },
         QStringLiteral("它所在的文件夹 <base>/theirs 属于另一个用户（uid %1）").arg(kOther)},
        {"the user's own below a folder all may write",
         [](const QString& b) {
             // Without the sticky bit anyone may replace what this folder holds, so the check
             // looks one level up and names it.
             makeFolder(b + "/open", 0, 0777);
             makeFolder(b + "/open/data", kUser, 0700);
             return b + "/open/data";
         },
         QStringLiteral("其他用户可以写入它所在的文件夹 <base>/open")},
        {"missing below a folder all may write: nothing is made there",
         [](const QString& b) {
             // The refusal comes before anything is created, which the loop confirms by comparing
             // the parent's entries.
             makeFolder(b + "/open", 0, 0777);
             return b + "/open/data";
         },
         QStringLiteral("其他用户可以写入它所在的文件夹 <base>/open")},
        {"reached through another user's link in a folder all may write with the sticky bit",
         [](const QString& b) {
             // Even in a sticky folder, a link owned by another user is refused, as that user can
             // remove and replace it; the reason names the link.
             makeFolder(b + "/tmp", 0, 01777);
             makeFolder(b + "/real", kUser, 0700);
             makeLink(b + "/real", b + "/tmp/data", kOther);
             return b + "/tmp/data";
         },
         QStringLiteral("通往它的符号链接 <base>/tmp/data 属于另一个用户（uid %1）").arg(kOther)},
        {"the user's link that leads to another user's folder",
         [](const QString& b) {
             // A link of the user's own is followed and its target judged, so the reason speaks of
             // the folder it leads to.
             makeFolder(b + "/theirs", kOther, 0700);
             makeFolder(b + "/home", kUser, 0755);
             makeLink(b + "/theirs", b + "/home/data", kUser);
             return b + "/home/data";
         },
         QStringLiteral("它属于另一个用户（uid %1）").arg(kOther)},
        // Nothing can be written where the user cannot reach: the start tells
        // what it cannot open instead.
        {"below a folder the user may not enter",
         [](const QString& b) {
             // Root's 0700 folder cannot be entered by the user, and for this path the check's own
             // text is empty.
             makeFolder(b + "/closed", 0, 0700);
             return b + "/closed/data";
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestHome home;
        // Each case gets a fresh home opened to 0755 so the second user can pass through it to
        // base.
        ASSERT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0);
        const QString base = home.file("base");
        makeFolder(base, 0, 0755);
        const QString dataRoot = c.layOut(base);
        const QString parent = QFileInfo(dataRoot).path();
        // The parent's entries are taken before the check so a refused case can prove nothing was
        // made there; a missing parent has nothing to compare.
        const bool parentExisted = QFileInfo::exists(parent);
        const QStringList before = parentExisted ? entriesOf(parent) : QStringList();

        // The check runs as kUser with QUENWICK_HOME pointing at the laid-out path, and its text
        // is what comes back; the assertion requires that a result was returned.
        const std::optional<std::string> said = TextAsUser(kUser, [&] {
            qputenv("QUENWICK_HOME", QFile::encodeName(dataRoot));
            return qw::DataRootRefusal().toStdString();
        });
        ASSERT_TRUE(said.has_value());
        const QString refusal = QString::fromStdString(*said);
        if (c.reason.isEmpty()) {
            EXPECT_EQ(refusal, QString());
        } else {
            // The reason goes into the full message with "<base>" replaced by the actual base
            // path, after the data root's own path.
            EXPECT_EQ(refusal, QStringLiteral("数据目录 %1 不能使用：%2。\r\nQuenwick 只把数据存放在属于您本人、其他用户不能改动的文件夹中。"
                                              "本次启动将被终止！")
                                   .arg(dataRoot, QString(c.reason).replace("<base>", base)));
            if (parentExisted) {
                EXPECT_EQ(entriesOf(parent), before) << "something was made where the data root is refused";
            }
        }
    }
}

TEST(DataRootCheck, AMissingDataRootIsMadePrivateToItsUser)
{
    // Run as the current user: every missing folder on the way is made with mode 0700, not only
    // the last.
    TestHome home;
    const QString dataRoot = home.file("made/below/quenwick");
    qputenv("QUENWICK_HOME", QFile::encodeName(dataRoot));
    EXPECT_EQ(qw::DataRootRefusal(), QString());
    for (const QString& folder : {home.file("made"), home.file("made/below"), dataRoot})
        EXPECT_EQ(rawfile::modeOf(folder), 0700u) << folder.toStdString();
}

}  // namespace
