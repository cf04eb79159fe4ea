/*
 * Checks BuildContactListing: which store lines it lists, the rule and summary it ends with, the
 * caption, and the order of its progress callbacks.
 */
#include "StoreFixture.h"

#include "app/contacts/ContactListing.h"

using qw::BuildContactListing;
using qw::ReadStatus;

namespace {
// This rule closes every listing and is followed by the summary. With no friends, the text is just
// these two.
const QString kRule = QString(78, u'-') + "\r\n\r\n";
QString Summary(int n) { return QStringLiteral("当前，Quenwick共记录了您 %1位朋友的联系方式。").arg(n); }
QString Caption(int n) { return QStringLiteral("通讯薄——当前共有 %1位朋友的联系方式").arg(n); }
}  // namespace

using ContactListing = StoreTest;

TEST_F(ContactListing, ListsEachFriendWithAnEmptyLineThenTheCount)
{
    // Empty and all-blank lines are dropped, while a kept line keeps its leading blanks. These
    // five lines give 3 friends.
    WriteStoreLines({"姓名：甲", "", "   ", "  姓名：乙", "姓名：丙"});
    const qw::ListingResult listing = BuildContactListing();
    EXPECT_EQ(listing.status, ReadStatus::Ok);
    EXPECT_EQ(listing.count, 3);
    EXPECT_EQ(listing.text, "姓名：甲\r\n\r\n  姓名：乙\r\n\r\n姓名：丙\r\n\r\n" + kRule + Summary(3));
    EXPECT_EQ(listing.caption, Caption(3));
}

TEST_F(ContactListing, EmptyAndMissingStoresListNoFriend)
{
    WriteStoreLines({"", "  "});
    qw::ListingResult listing = BuildContactListing();
    EXPECT_EQ(listing.status, ReadStatus::Ok);
    EXPECT_EQ(listing.text, kRule + Summary(0));
    EXPECT_EQ(listing.caption, Caption(0));

    QFile::remove(qw::ContactStorePath());
    // A missing store gives the same empty listing but its own status, which the listing dialog
    // turns into a message.
    listing = BuildContactListing();
    EXPECT_EQ(listing.status, ReadStatus::Missing);
    EXPECT_EQ(listing.text, kRule + Summary(0));
    EXPECT_EQ(listing.caption, Caption(0));
}

TEST_F(ContactListing, ReportsTheCountBeforeListingAndEachRecordAfter)
{
    QStringList lines;
    // Each record is followed by an empty line, so the 500 lines hold 250 friends, and listed
    // counts records only.
    for (int i = 0; i < 250; ++i)
        lines << QStringLiteral("姓名：友%1").arg(i) << "";
    WriteStoreLines(lines);
    qsizetype total = -1;
    QList<qsizetype> listed;
    qw::ListingProgress progress;
    progress.counted = [&](qsizetype n) {
        total = n;
        // counted must fire before any listed call, so a progress bar gets its maximum before its
        // first value.
        EXPECT_TRUE(listed.isEmpty());
    };
    progress.listed = [&](qsizetype n) { listed << n; };
    EXPECT_EQ(BuildContactListing(progress).count, 250);
    EXPECT_EQ(total, 250);
    ASSERT_EQ(listed.size(), 250);
    EXPECT_EQ(listed.front(), 1);
    EXPECT_EQ(listed.back(), 250);
    EXPECT_EQ(qw::ListingProgressLabel(250), QStringLiteral(" QW正处理第250条记录，请稍候……"));
}
