/*
 * Writes the same bytes to both the event store and the contact store under a chosen code page,
 * then checks that each reader yields the same decoded lines: the planned-events list, the day
 * display, the contact search, the listing, the exact query and the export. The cases include
 * lines that end in part of a multibyte character.
 */
#include "CodePageEnv.h"
#include "RawFiles.h"
#include "TestHome.h"
#include "app/contacts/ContactListing.h"
#include "app/contacts/ContactSearch.h"
#include "app/contacts/ContactStore.h"
#include "app/contacts/ContactTransfer.h"
#include "app/planner/EventStore.h"
#include "platform/CodePage.h"
#include "platform/TextFile.h"

#include <QDate>
#include <algorithm>
#include <gtest/gtest.h>

namespace qw {
namespace {

// Stores whose lines end in part of a character, and the lines every reader
// must make of them.
struct StoreCase {
    const char* codePage;
    QByteArray bytes;
    QStringList lines;
};

TEST(StoreReaders, EveryReaderMakesTheSameLinesOfTheSameBytes)
{
    const QByteArray kDay = "(2011-1-23 8:05)";
    const QString day = QString::fromLatin1(kDay);
    // Each case gives the bytes and the lines expected; an incomplete character becomes the
    // replacement character, and empty lines are dropped.
    const StoreCase cases[] = {
        {"GB18030", "\xa3\r\n\xba", {u"\uFFFD"_qs, u"\uFFFD"_qs}},
        {"GB18030", kDay + "\xd6\xd0\xd6", {day + u"中\uFFFD"_qs}},
        {"GB18030", kDay + "a\x81\x30\r\n" + kDay + "b\x81\x30\x81", {day + u"a\uFFFD0"_qs, day + u"b\uFFFD0\uFFFD"_qs}},
        {"GB18030", kDay + "\xd6\xd0\r\n\r\n", {day + u"中"_qs}},
        {"GBK", kDay + "\x81\x30\r\n" + kDay + "\xba", {day + u"\uFFFD0"_qs, day + u"\uFFFD"_qs}},
        {"windows-1252", "\xa3\r\n\xba", {u"£"_qs, u"º"_qs}},
    };
    for (const StoreCase& f : cases) {
        SCOPED_TRACE(std::string(f.codePage) + " " + f.bytes.toHex(' ').toStdString());
        CodePageEnv codePage(f.codePage);
        TestHome home;
        rawfile::writeRaw(EventStorePath(), f.bytes);
        rawfile::writeRaw(ContactStorePath(), f.bytes);
        const qsizetype n = f.lines.size();

        // The expected lines are first checked against FromAnsi applied to each non-empty CRLF
        // line, so each case agrees with the plain decoding.
        QList<QByteArray> stored = SplitCrLfLines(f.bytes);
        stored.removeAll(QByteArray());
        ASSERT_EQ(stored.size(), n);
        for (qsizetype i = 0; i < n; ++i)
            EXPECT_EQ(FromAnsi(stored[i]), f.lines[i]) << i;

        EXPECT_EQ(ReadEventStore().lines, f.lines) << "the planned-events list";
        QString dayText;
        for (const QString& line : f.lines) {
            if (line.startsWith(day))
                dayText += line + "\r\n\r\n";
        }
        EXPECT_EQ(LoadDayEventsText(QDate(2011, 1, 23)).text, dayText) << "the day display";

        const SearchResult search = SearchContacts(QString());
        EXPECT_EQ(search.matches, n) << "the search";
        // Each match appears after its number field, numbered from 1 in store order.
        for (qsizetype k = 1; k <= n; ++k) {
            const QString entry = SearchNumberField(k) + ' ' + f.lines[k - 1] + "\r\n";
            EXPECT_TRUE(search.text.contains(entry)) << entry.toStdString();
        }
        const ListingResult listing = BuildContactListing();
        EXPECT_EQ(listing.count, n) << "the listing";
        EXPECT_TRUE(listing.text.startsWith(f.lines.join("\r\n\r\n") + "\r\n\r\n" + QString(78, u'-')));
        // The exact query looks up the last line's text and must return the first line that
        // contains it.
        const QString key = f.lines.last();
        const QString found = *std::find_if(f.lines.cbegin(), f.lines.cend(),
                                            [&key](const QString& line) { return line.contains(key); });
        EXPECT_EQ(FindContactLine(key).line, found) << "the exact query";
        // The export gives back the stored bytes unchanged, without empty lines, joined by CRLF
        // and ending in one.
        EXPECT_EQ(BuildExportText().bytes, stored.join("\r\n") + "\r\n") << "the export";
    }
}

}  // namespace
}  // namespace qw
