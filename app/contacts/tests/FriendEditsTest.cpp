/*
 * Checks AddFriend, ModifyFriend, QueryFriend and FriendQueryKey against a store file, comparing
 * exact bytes. An add writes the existing lines in reverse order and then the new record. A modify
 * writes the lines in reverse, with the named record replaced, and adds one empty line. The
 * duplicate check on add is a plain substring search over the whole store text. Bytes outside the
 * code page and a lone CR or LF survive a rewrite, and a refused or failed change leaves the file
 * as it was.
 */
#include "StoreFixture.h"

#include "app/contacts/ContactRecord.h"
#include "app/contacts/FriendEdits.h"
#include "platform/TextFile.h"

using qw::AddOutcome;
using qw::ContactFields;
using qw::FormatContactRecord;
using qw::ModifyOutcome;
using qw::QueryOutcome;

namespace {
// Sets only the name and telephone; the other four fields stay empty.
ContactFields Named(const QString& name, const QString& phone = {}) { return {name, phone, {}, {}, {}, {}}; }
QString Line(const QString& name, const QString& phone = {}) { return FormatContactRecord(Named(name, phone)); }
}  // namespace

using FriendEdits = StoreTest;

// With no store, the add creates it with exactly one CRLF-terminated line and no leading empty
// line.
TEST_F(FriendEdits, AddToAMissingStoreWritesOneLineWithoutAnEmptyOne)
{
    ASSERT_EQ(qw::AddFriend(Named("张三", "010")), AddOutcome::Saved);
    EXPECT_EQ(StoreBytes(), Gb(Line("张三", "010") + "\r\n"));
}

TEST_F(FriendEdits, AddPutsTheOlderLinesInReverseBeforeTheNewOne)
{
    WriteStoreLines({"A", "B", "", "C"});
    ASSERT_EQ(qw::AddFriend(Named("R")), AddOutcome::Saved);
    // Worked example: A, B, empty, C reversed gives C, empty, B, A, and R follows; the empty line
    // keeps its reversed place.
    EXPECT_EQ(StoreBytes(), Gb("C\r\n\r\nB\r\nA\r\n" + Line("R") + "\r\n"));
}

TEST_F(FriendEdits, AddRefusesANameFoundAnywhereInTheStore)
{
    struct Case {
        QStringList stored;
        QString name;
        AddOutcome outcome;
    };
    // The name is searched for in the whole stored line, labels and other friends' fields
    // included, with letter case counted and blanks not trimmed; only an empty name gives
    // EmptyName.
    const Case cases[] = {
        {{Line("AB")}, "A", AddOutcome::Duplicate},
        {{Line("A")}, "AB", AddOutcome::Saved},
        {{Line("甲", "5551234")}, "5551234", AddOutcome::Duplicate},  // another friend's telephone
        {{Line("甲")}, "电话", AddOutcome::Duplicate},                // part of a label
        {{Line("a")}, "A", AddOutcome::Saved},                          // letter case counts
        {{}, "", AddOutcome::EmptyName},
        {{Line("甲")}, "  ", AddOutcome::Saved},  // blanks are a name
    };
    for (const Case& c : cases) {
        WriteStoreLines(c.stored);
        const QByteArray before = StoreBytes();
        EXPECT_EQ(qw::AddFriend(Named(c.name)), c.outcome) << c.name.toStdString();
        // A refused add must not touch the file.
        if (c.outcome != AddOutcome::Saved) {
            EXPECT_EQ(StoreBytes(), before);
        }
    }
}

TEST_F(FriendEdits, ModifyReplacesOnlyTheNamedFriendAndReversesTheRest)
{
    // C, B, A, R after an add; modifying B gives R, A, B', C and an empty line.
    WriteStoreLines({Line("C"), Line("B"), Line("A"), Line("R")});
    // Worked example: C, B, A, R reversed gives R, A, B, C; B is replaced by its new record and an
    // empty line is added at the end.
    ASSERT_EQ(qw::ModifyFriend(Named("B", "999")), ModifyOutcome::Saved);
    EXPECT_EQ(StoreBytes(), Gb(Line("R") + "\r\n" + Line("A") + "\r\n" + Line("B", "999") + "\r\n" + Line("C")
                               + "\r\n\r\n"));

    // The empty line is carried along and one more is added.
    ASSERT_EQ(qw::ModifyFriend(Named("B", "1")), ModifyOutcome::Saved);
    // The second modify reverses again, so the earlier empty line now comes first, and it adds
    // another empty line at the end.
    EXPECT_EQ(StoreBytes(), Gb("\r\n" + Line("C") + "\r\n" + Line("B", "1") + "\r\n" + Line("A") + "\r\n" + Line("R")
                               + "\r\n\r\n"));
}

TEST_F(FriendEdits, ModifyLeavesLongerNamesAndMalformedLinesAsTheyWere)
{
    // These bytes are written back unchanged.
    const QByteArray odd = "\xD5\xC5 \x81\x20 no labels";  // also no valid character
    WriteStore(Gb(Line("AB", "1") + "\r\n" + Line("A", "1") + "\r\n") + odd + "\r\n"
               + Gb(QStringLiteral("姓名：A 手机：2 电话：1") + "\r\n"));
    // Only the formatted line named exactly A is replaced. The line for AB, the odd bytes and the
    // hand-written line that also names A come back as they were, in reversed order.
    ASSERT_EQ(qw::ModifyFriend(Named("A", "2")), ModifyOutcome::Saved);
    EXPECT_EQ(StoreBytes(), Gb(QStringLiteral("姓名：A 手机：2 电话：1") + "\r\n") + odd + "\r\n"
                                + Gb(Line("A", "2") + "\r\n" + Line("AB", "1") + "\r\n\r\n"));

    // An empty name, as a query by telephone may load, never matches a malformed line.
    WriteStore(odd + "\r\n" + Gb(Line("", "7") + "\r\n"));
    // The formatted line with the empty name is replaced, and the malformed line is kept.
    ASSERT_EQ(qw::ModifyFriend(Named("", "8")), ModifyOutcome::Saved);
    EXPECT_EQ(StoreBytes(), Gb(Line("", "8") + "\r\n") + odd + "\r\n\r\n");
}

TEST_F(FriendEdits, ChineseStoreIsWrittenBackByteForByte)
{
    const QStringList lines = {
        FormatContactRecord({"张三", "010-62345678", "13912345678", "zhang@example.cn", "北京市海淀区", "大学同学"}),
        FormatContactRecord({"李四", "", "", "", "上海市浦东新区", "𠀀字"}),  // beyond the two-byte range
        FormatContactRecord({"王五", "", "", "", "", ""}),
    };
    WriteStoreLines(lines);
    const QByteArray original = StoreBytes();
    // Fields parsed from the stored line, so the modify writes back an identical record.
    const qw::ContactFields sameAsStored = qw::ParseContactRecord(lines[1]).fields;
    ASSERT_EQ(qw::ModifyFriend(sameAsStored), ModifyOutcome::Saved);
    EXPECT_EQ(StoreBytes(), Gb(lines[2] + "\r\n" + lines[1] + "\r\n" + lines[0] + "\r\n\r\n"));
    // A second rewrite restores the file order: every byte is the same as before.
    ASSERT_EQ(qw::ModifyFriend(sameAsStored), ModifyOutcome::Saved);
    // Worked example: the first rewrite gives L2, L1, L0 and an empty line; the second gives an
    // empty line, L0, L1, L2 and another empty line, which is the original bytes with CRLF on each
    // side.
    EXPECT_EQ(StoreBytes(), "\r\n" + original + "\r\n");

    WriteStore(original);
    ASSERT_EQ(qw::AddFriend(Named("赵六")), AddOutcome::Saved);
    EXPECT_EQ(StoreBytes(), Gb(lines[2] + "\r\n" + lines[1] + "\r\n" + lines[0] + "\r\n" + Line("赵六") + "\r\n"));
}

TEST_F(FriendEdits, ForeignLinesSurviveAnAddByteForByte)
{
    // A store edited by another program: a lone LF and a lone CR inside
    // lines, and bytes that are no character of the code page.
    const QByteArray foreign = Gb(Line("张三")) + "\n" + Gb(QStringLiteral("续行")) + "\r\n" +
                               QByteArray("\x81\x20odd\xFF\rx") + "\r\n" + Gb(Line("李四")) + "\r\n";
    WriteStore(foreign);
    ASSERT_EQ(qw::AddFriend(Named("赵六")), AddOutcome::Saved);
    // Lines are split only at CRLF, so the lone LF and the lone CR stay inside their lines and the
    // store reverses as three lines.
    EXPECT_EQ(StoreBytes(), Gb(Line("李四")) + "\r\n" + QByteArray("\x81\x20odd\xFF\rx") + "\r\n" + Gb(Line("张三")) +
                                "\n" + Gb(QStringLiteral("续行")) + "\r\n" + Gb(Line("赵六")) + "\r\n");
}

TEST_F(FriendEdits, StoreProblemsChangeNothing)
{
    // Modify on a missing store reports StoreMissing and does not create the file.
    EXPECT_EQ(qw::ModifyFriend(Named("A")), ModifyOutcome::StoreMissing);
    EXPECT_FALSE(StoreExists());

    WriteStoreLines({Line("A")});
    const QByteArray before = StoreBytes();
    // Each call to InjectWriteFailures arms one failure, so it is armed again before the modify.
    qw::InjectWriteFailures(1);
    EXPECT_EQ(qw::AddFriend(Named("B")), AddOutcome::StoreError);
    qw::InjectWriteFailures(1);
    EXPECT_EQ(qw::ModifyFriend(Named("A", "1")), ModifyOutcome::StoreError);
    EXPECT_EQ(StoreBytes(), before);
}

TEST_F(FriendEdits, UnreadableStoreIsAnError)
{
    MakeStoreUnusable();
    EXPECT_EQ(qw::AddFriend(Named("A")), AddOutcome::StoreError);
    EXPECT_EQ(qw::ModifyFriend(Named("A")), ModifyOutcome::StoreError);
    EXPECT_EQ(qw::QueryFriend(Named("A")).kind, QueryOutcome::StoreError);
}

// The key is the label and value of the last non-empty box. Only the name's label comes without a
// leading space, and a box holding a single blank still counts as filled.
TEST(FriendQueryKey, IsMadeFromTheLastNonEmptyBox)
{
    struct Case {
        ContactFields boxes;
        QString key;
    };
    const Case cases[] = {
        {{}, ""},
        {{"张", "", "", "", "", ""}, "姓名：张"},
        {{"张三", "010", "", "", "", ""}, " 电话：010"},
        {{"", "", "", "a@b", "", ""}, " email：a@b"},
        {{"张三", "", "139", "", "北京", ""}, " 住址：北京"},
        {{"", "", "", "", "", "同学"}, " 备注：同学"},
        {{"", " ", "", "", "", ""}, " 电话： "},  // a blank is not empty
    };
    for (const Case& c : cases)
        EXPECT_EQ(qw::FriendQueryKey(c.boxes), c.key);
}

// The match is a prefix of the chosen field, and the first such line in file order wins.
TEST_F(FriendEdits, QueryFindsTheFirstLineWhoseFieldStartsWithTheValue)
{
    WriteStoreLines({Line("王小明", "111"), Line("张三", "222"), Line("张四", "010")});

    QueryOutcome found = qw::QueryFriend(Named("张"));
    ASSERT_EQ(found.kind, QueryOutcome::Found);
    EXPECT_EQ(found.fields, Named("张三", "222"));

    // Name and telephone typed: only the telephone counts, whatever the name.
    found = qw::QueryFriend(Named("王小明", "010"));
    ASSERT_EQ(found.kind, QueryOutcome::Found);
    EXPECT_EQ(found.fields, Named("张四", "010"));

    // The value must stand at the start of its field.
    EXPECT_EQ(qw::QueryFriend(Named("小明")).kind, QueryOutcome::NotFound);
    EXPECT_EQ(qw::QueryFriend(Named("")).kind, QueryOutcome::EmptyKey);
}

TEST_F(FriendEdits, QueryOnAMissingStoreFindsNothing)
{
    // A missing store is NotFound here, not an error, while an empty key is still EmptyKey.
    EXPECT_EQ(qw::QueryFriend(Named("张")).kind, QueryOutcome::NotFound);
    EXPECT_EQ(qw::QueryFriend(Named("")).kind, QueryOutcome::EmptyKey);
}
