#include "FormTestSupport.h"
#include "MemoryLimit.h"

#include "app/contacts/ContactListing.h"
#include "app/contacts/ContactRecord.h"
#include "app/contacts/ContactSearch.h"
#include "app/contacts/ContactTransfer.h"
#include "app/contacts/ContactsCommands.h"
#include "app/contacts/FriendEdits.h"
#include "common/MessageTitles.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <type_traits>
#include <vector>

using qw::MessageBoxRecord;

namespace {

constexpr qint64 kMiB = qint64{1} << 20;
// What the memory limit leaves the process beside what it uses already.
constexpr qint64 kHeadroom = 256 * kMiB;

const MessageBoxRecord kSystemError{QStringLiteral("系统出错，请与开发者联系！"), qw::NoticeTitle,
                                    qw::MsgIcon::Critical, qw::MsgButtons::Ok};

const QString kFriend = qw::FormatContactRecord({QStringLiteral("张三"), "1", "", "", "", ""});

}  // namespace

// Each contacts command run by its menu item, with the process's memory
// limited and a contacts store (for the import, a chosen file) larger than
// the memory left: the command refuses it as it refuses one it cannot read,
// and writes nothing. Limited by `ulimit -v`, an allocation beyond the limit
// fails; limited by a memory cgroup, as a desktop session's memory often is,
// nothing fails and the kernel's out-of-memory killer ends the program beyond
// the limit: there only the estimate of what a command will take keeps it.
class LargeStoreDeathTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        mainForm.show();
    }

    // Lengthens (or makes) a file without writing to the disk.
    static bool Sparse(const QString& path, qint64 size)
    {
        QFile file(path);
        return file.open(QIODevice::ReadWrite) && file.resize(size);
    }

    static QByteArray Head(const QString& path, qint64 size)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.read(size) : QByteArray();
    }

    // Runs `act` on the modal dialog that `open` shows, closes it, and waits
    // until it is gone.
    static bool InModal(const std::function<void(QWidget*)>& act, const std::function<void()>& open)
    {
        bool acted = false;
        WhenModal([&](QWidget* dialog) {
            act(dialog);
            acted = true;
        });
        open();
        return QTest::qWaitFor([&] { return acted && !QApplication::activeModalWidget(); }, 10000);
    }

    static void Click(QWidget* dialog, const char* button) { Child<QPushButton>(dialog, button)->click(); }
    static void Type(QWidget* dialog, const char* box, const QString& text)
    {
        Child<QLineEdit>(dialog, box)->setText(text);
    }

    [[noreturn]] void ExitChild(bool ok)
    {
        for (const MessageBoxRecord& box : boxes.shown)
            std::fprintf(stderr, "shown: %s\n", qPrintable(box.text));
        QDir(home.root()).removeRecursively();
        std::_Exit(ok ? 0 : 1);
    }

    StandInMainForm mainForm;
    qw::ContactsCommands commands{&mainForm};
};

TEST_F(LargeStoreDeathTest, EveryCommandRefusesAFileThatMemoryCannotHold)
{
    if (!kMemoryCanBeLimited)
        GTEST_SKIP() << "memory limits cannot be tried under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<MemoryLimit> limits{MemoryLimit::AddressSpace};
    if (MemoryCgroupsCanBeMade())
        limits.push_back(MemoryLimit::Cgroup);
    else
        std::fprintf(stderr, "no memory cgroup can be made here (it needs root and a memory controller): "
                             "tried under ulimit -v only\n");
    const ChildMemoryGroups groups;
    using Fixture = std::remove_pointer_t<decltype(this)>;
    struct Case {
        const char* command;
        qint64 size;  // of the store, or of the file chosen for the import
        bool limited;
        // Lays the files down, runs the command; true when it refused as for
        // an unreadable store.
        std::function<bool(Fixture&, qint64 size, const std::function<bool()>& limit)> run;
    };
    const Case cases[] = {
        {"查询朋友 (exact query)", 512 * kMiB, true,
         [](Fixture& t, qint64 size, const auto& limit) {
             bool locked = true;
             return Sparse(qw::ContactStorePath(), size) && limit() &&
                 InModal(
                        [&](QWidget* d) {
                            Type(d, "Text1", QStringLiteral("张三"));
                            Click(d, "Command2");
                            locked = Child<QLineEdit>(d, "Text1")->isReadOnly();
                        },
                        [&] { t.commands.QueryPerson(); }) &&
                 !locked && t.boxes.shown == QList{kSystemError};
         }},
        {"添加新朋友 (add)", 512 * kMiB, true,
         [](Fixture& t, qint64 size, const auto& limit) {
             return Sparse(qw::ContactStorePath(), size) && limit() &&
                 InModal(
                        [](QWidget* d) {
                            Type(d, "Text1", QStringLiteral("李四"));
                            Click(d, "Command2");
                        },
                        [&] { t.commands.AddPerson(); }) &&
                 t.boxes.shown == QList{kSystemError} && QFileInfo(qw::ContactStorePath()).size() == size;
         }},
        {"修 改 (modify after a query)", 512 * kMiB, true,
         [](Fixture& t, qint64 size, const auto& limit) {
             t.WriteStoreLines({kFriend});
             const QByteArray stored = t.StoreBytes();
             return limit() &&
                 InModal(
                        [&](QWidget* d) {
                            Type(d, "Text1", QStringLiteral("张三"));
                            Click(d, "Command2");  // loads the friend
                            // Meanwhile the store grows beyond what memory holds.
                            if (!Sparse(qw::ContactStorePath(), size))
                                return;
                            Type(d, "Text2", "2");
                            Click(d, "Command2");
                        },
                        [&] { t.commands.QueryPerson(); }) &&
                 t.boxes.shown == QList{kSystemError} && QFileInfo(qw::ContactStorePath()).size() == size &&
                 Head(qw::ContactStorePath(), stored.size()) == stored;
         }},
        {"模糊查询 (substring search)", 512 * kMiB, true,
         [](Fixture& t, qint64 size, const auto& limit) {
             QString caption;
             return Sparse(qw::ContactStorePath(), size) && limit() &&
                 InModal(
                        [&](QWidget* d) {
                            Click(d, "Command1");
                            caption = Child<QGroupBox>(d, "FrameResult")->title();
                        },
                        [&] { t.commands.FuzzyQuery(); }) &&
                 t.boxes.shown == QList{kSystemError} &&
                 caption == QStringLiteral("结果栏——当前数据库中尚没有记录满足您的查询要求！");
         }},
        {"查看通讯薄 (full listing)", 512 * kMiB, true,
         [](Fixture& t, qint64 size, const auto& limit) {
             QString caption;
             return Sparse(qw::ContactStorePath(), size) && limit() &&
                 InModal([&](QWidget* d) { caption = d->windowTitle(); }, [&] { t.commands.MyViewer(); }) &&
                 t.boxes.shown == QList{kSystemError} &&
                 caption == QStringLiteral("通讯薄——当前共有 0位朋友的联系方式");
         }},
        {"导出通讯薄 (export)", 512 * kMiB, true,
         [](Fixture& t, qint64 size, const auto& limit) {
             const QString out = t.home.file("out.dat");
             t.AnswerDialogs({out});
             if (!Sparse(qw::ContactStorePath(), size) || !limit())
                 return false;
             t.commands.MyOutput();
             return t.boxes.shown == QList{kSystemError} && t.dialogs.asked.isEmpty() && !QFile::exists(out);
         }},
        {"导入通讯簿 (import)", 512 * kMiB, true,
         [](Fixture& t, qint64 size, const auto& limit) {
             t.WriteStore("A\r\n");
             const QString chosen = t.home.file("big.dat");
             t.AnswerDialogs({chosen});
             if (!Sparse(chosen, size) || !limit())
                 return false;
             t.commands.MyInput();
             return t.boxes.shown.isEmpty() && t.StoreBytes() == "A\r\n";
         }},
        // Without any limit: a file larger than the machine's memory.
        {"导入通讯簿 (import, no limit)", qint64{1} << 40, false,
         [](Fixture& t, qint64 size, const auto&) {
             t.WriteStore("A\r\n");
             const QString chosen = t.home.file("huge.dat");
             t.AnswerDialogs({chosen});
             if (!Sparse(chosen, size))
                 return false;
             t.commands.MyInput();
             return t.boxes.shown.isEmpty() && t.StoreBytes() == "A\r\n";
         }},
    };
    for (const MemoryLimit which : limits) {
        SCOPED_TRACE(which == MemoryLimit::Cgroup ? "memory cgroup" : "ulimit -v");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            if (!c.limited && which != limits.front())
                continue;
            EXPECT_EXIT(
                {
                    const bool limited = c.limited;
                    ExitChild(c.run(*this, c.size, [limited, which] {
                        return !limited || LimitMemory(which, kHeadroom);
                    }));
                },
                testing::ExitedWithCode(0), "");
        }
    }
}

// A store of short lines ("a" CR LF) takes far more memory than its bytes:
// each line becomes objects of its own, and a line the search or the listing
// shows becomes blocks of the box that shows it. Under a memory cgroup the
// command that reads it refuses it for its lines, where its bytes alone
// would pass, instead of being ended by the kernel.
TEST_F(LargeStoreDeathTest, AStoreOfShortLinesIsRefusedForItsLines)
{
    if (!kMemoryCanBeLimited)
        GTEST_SKIP() << "memory limits cannot be tried under AddressSanitizer";
    if (!MemoryCgroupsCanBeMade())
        GTEST_SKIP() << "no memory cgroup can be made here (it needs root and a memory controller)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ChildMemoryGroups groups;
    using Fixture = std::remove_pointer_t<decltype(this)>;
    constexpr qint64 kGroupLimit = 128 * kMiB;
    struct Case {
        const char* command;
        qint64 lines;  // sized so that the command's estimate for the bytes alone passes
        std::function<bool(Fixture&)> run;  // true when it refused as for an unreadable store
    };
    const Case cases[] = {
        {"添加新朋友 (add)", 1'400'000,
         [](Fixture& t) {
             return InModal(
                        [](QWidget* d) {
                            Type(d, "Text1", QStringLiteral("李四"));
                            Click(d, "Command2");
                        },
                        [&] { t.commands.AddPerson(); }) &&
                 t.boxes.shown == QList{kSystemError};
         }},
        {"模糊查询 (substring search)", 1'000'000,
         [](Fixture& t) {
             return InModal([](QWidget* d) { Click(d, "Command1"); }, [&] { t.commands.FuzzyQuery(); }) &&
                 t.boxes.shown == QList{kSystemError};
         }},
        {"查看通讯薄 (full listing)", 1'000'000,
         [](Fixture& t) {
             return InModal([](QWidget*) {}, [&] { t.commands.MyViewer(); }) && t.boxes.shown == QList{kSystemError};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EXIT(
            {
                WriteStore(QByteArray("a\r\n").repeated(c.lines));
                const QByteArray stored = StoreBytes();
                if (!LimitMemory(MemoryLimit::Cgroup, kGroupLimit))
                    ExitChild(false);
                ExitChild(c.run(*this) && StoreBytes() == stored);
            },
            testing::ExitedWithCode(0), "");
    }
}

// Under the same limit, a book of 20,000 friends is still read by every
// command: the refusal is for what memory cannot hold, not for any large book.
TEST_F(LargeStoreDeathTest, ABookOfUsualSizeIsWorkedThroughUnderTheSameLimit)
{
    if (!kMemoryCanBeLimited)
        GTEST_SKIP() << "memory limits cannot be tried under AddressSanitizer";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QStringList lines;
            for (int i = 0; i < 20000; ++i) {
                lines << qw::FormatContactRecord({QStringLiteral("朋友%1").arg(i), QString::number(60000000 + i),
                                                  QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0')),
                                                  QStringLiteral("user%1@mail.cn").arg(i),
                                                  QStringLiteral("北京市中山路%1号").arg(i % 300),
                                                  QStringLiteral("同事")});
            }
            WriteStoreLines(lines);
            if (!LimitMemory(MemoryLimit::AddressSpace, kHeadroom))
                ExitChild(false);
            const qw::SearchResult search = qw::SearchContacts(QString());
            const qw::ListingResult listing = qw::BuildContactListing();
            const qw::ExportText exported = qw::BuildExportText();
            const qw::QueryOutcome query = qw::QueryFriend({QStringLiteral("朋友19999"), {}, {}, {}, {}, {}});
            const qw::AddOutcome added = qw::AddFriend({QStringLiteral("新朋友"), {}, {}, {}, {}, {}});
            ExitChild(search.matches == 20000 && listing.count == 20000 && exported.status == qw::ReadStatus::Ok &&
                      query.kind == qw::QueryOutcome::Found && added == qw::AddOutcome::Saved);
        },
        testing::ExitedWithCode(0), "");
}
