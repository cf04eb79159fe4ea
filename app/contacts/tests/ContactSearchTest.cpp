/*
 * Checks SearchContacts, which numbers each store line holding the term under a header and returns
 * the text, the match count and a caption. The constants rebuild the expected layout: a header
 * rule, a rule after each entry, and a fixed text and caption for when nothing matches.
 */
#include "StoreFixture.h"

#include "app/contacts/ContactSearch.h"

using qw::ReadStatus;
using qw::SearchContacts;

namespace {

const QString kHeaderRule = QString(85, u'=') + QString(6, u'＝') + "\r\n";
const QString kEntryRule = QString(95, u'-') + "\r\n";
const QString kNoMatchText = QStringLiteral(
    "\r\n\r\n\r\n\r\n\r\n\r\n     　　           在当前数据库中，Quenwick尚未查到满足您查询要求的记录！");
const QString kNoMatchCaption = QStringLiteral("结果栏——当前数据库中尚没有记录满足您的查询要求！");

QString Header(int k)
{
    return QStringLiteral("     当前，Quenwick共查到满足您查询要求的记录%1条。详细情况如下：\r\n").arg(k) + kHeaderRule;
}

}  // namespace

using ContactSearch = StoreTest;

TEST(SearchNumberField, FillsFourCharactersUpTo99)
{
    // The number and colon are padded to four characters. From 1000 up, the field grows instead of
    // being cut, so 1000 gives five characters.
    const std::pair<int, const char*> cases[] = {
        {1, "1:  "}, {9, "9:  "}, {10, "10: "}, {99, "99: "}, {100, "100:"}, {999, "999:"}, {1000, "1000:"},
    };
    for (const auto& [k, field] : cases)
        EXPECT_EQ(qw::SearchNumberField(k), QString::fromLatin1(field));
}

TEST_F(ContactSearch, ListsNumberedMatchesUnderAHeader)
{
    WriteStoreLines({"姓名：张三 电话：1", "姓名：李四 电话：2", "  姓名：张五 电话：3"});
    // The blanks around the term are ignored, so 张 finds two lines. The second line keeps its two
    // leading blanks after the number field.
    const qw::SearchResult result = SearchContacts(QStringLiteral(" 张 "));
    EXPECT_EQ(result.status, ReadStatus::Ok);
    EXPECT_EQ(result.matches, 2);
    EXPECT_EQ(result.text, Header(2) + "1:   姓名：张三 电话：1\r\n" + kEntryRule
                               + "2:     姓名：张五 电话：3\r\n" + kEntryRule);
    EXPECT_EQ(result.caption, QStringLiteral("结果栏——当前共有 2 满足您的查询要求"));
}

TEST_F(ContactSearch, NumbersClimbWithTheCaption)
{
    QStringList lines;
    for (int i = 1; i <= 1000; ++i)
        lines << QStringLiteral("姓名：友%1").arg(i);
    WriteStoreLines(lines);
    QList<qsizetype> seen;
    // The callback receives the running match number once per match, from 1 up to 1000.
    const qw::SearchResult result = SearchContacts("", [&](qsizetype k) { seen << k; });
    ASSERT_EQ(seen.size(), 1000);
    EXPECT_EQ(seen.front(), 1);
    EXPECT_EQ(seen.back(), 1000);
    // Each entry starts its own line; these show the field widths at 1, 10, 100 and 1000.
    for (const char* entry : {"\r\n1:   姓名：友1\r\n", "\r\n10:  姓名：友10\r\n", "\r\n100: 姓名：友100\r\n",
                                 "\r\n1000: 姓名：友1000\r\n"})
        EXPECT_TRUE(result.text.contains(QString::fromUtf8(entry))) << entry;
    EXPECT_EQ(result.caption, qw::SearchCaption(1000));
}

TEST_F(ContactSearch, RulesPartUpTo400MatchesAndEmptyLinesBeyond)
{
    // 400 and 401 straddle the limit. Up to 400 matches, a rule follows each entry; above that,
    // each entry is followed by an empty line and no rule appears at all.
    for (const int count : {400, 401}) {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines << QStringLiteral("x%1").arg(i);
        WriteStoreLines(lines);
        const qw::SearchResult result = SearchContacts("x");
        ASSERT_EQ(result.matches, count);
        const QString separator = count <= 400 ? kEntryRule : QStringLiteral("\r\n");
        EXPECT_TRUE(result.text.endsWith(QStringLiteral("%1: x%1\r\n").arg(count) + separator));
        EXPECT_TRUE(result.text.contains("\r\n1:   x1\r\n" + separator + "2:   x2\r\n"));
        EXPECT_EQ(result.text.count(kEntryRule), count <= 400 ? count : 0);
    }
}

TEST_F(ContactSearch, EmptyAndBlankTermsMatchEveryNonBlankLine)
{
    // The empty line and the line of ASCII blanks are skipped, and a blank term behaves like an
    // empty one.
    WriteStoreLines({"A", "", "   ", "　", "  B"});
    for (const QString& term : {QString(), QStringLiteral("   ")}) {
        const qw::SearchResult result = SearchContacts(term);
        EXPECT_EQ(result.matches, 3);  // the ideographic space is no blank
        EXPECT_EQ(result.text, Header(3) + "1:   A\r\n" + kEntryRule + "2:   　\r\n" + kEntryRule + "3:     B\r\n"
                                   + kEntryRule);
    }
}

TEST_F(ContactSearch, ComparesCharactersExactly)
{
    WriteStoreLines({"姓名：Li email：li@x", "姓名：张三 电话：1"});
    struct Case {
        QString term;
        qsizetype matches;
    };
    // Matching is exact and by character, so case differs and a term whose bytes occur across a
    // character boundary finds nothing.
    const Case cases[] = {
        {"EMAIL", 0}, {"email", 1}, {"LI", 0}, {"电话", 1}, {"　电话", 0}, {"湃", 0}, {"张三 电", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchContacts(c.term).matches, c.matches) << c.term.toStdString();
}

TEST_F(ContactSearch, NoMatchAndMissingStoreShowTheNoMatchText)
{
    WriteStoreLines({"A"});
    qw::SearchResult result = SearchContacts("B");
    EXPECT_EQ(result.status, ReadStatus::Ok);
    EXPECT_EQ(result.text, kNoMatchText);
    EXPECT_EQ(result.caption, kNoMatchCaption);

    QFile::remove(qw::ContactStorePath());
    // A missing store differs from a search with no match only in its status.
    result = SearchContacts("");
    EXPECT_EQ(result.status, ReadStatus::Missing);
    EXPECT_EQ(result.matches, 0);
    EXPECT_EQ(result.text, kNoMatchText);
    EXPECT_EQ(result.caption, kNoMatchCaption);
}
