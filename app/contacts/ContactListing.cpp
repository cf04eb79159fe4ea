#include "app/contacts/ContactListing.h"

#include "app/contacts/ContactStore.h"
#include "platform/AvailableMemory.h"

#include <QList>

namespace qw {

namespace {
// A count as the listing writes it: a leading blank where a sign would stand.
QString SignedNumber(qsizetype n) { return QStringLiteral(" ") + QString::number(n); }
}  // namespace

QString ListingProgressLabel(qsizetype n)
{
    return QStringLiteral(" QW正处理第") + QString::number(n) + QStringLiteral("条记录，请稍候……");
}

namespace {

// The decoded store, the listing and the box that shows it; and for each line
// listed, its entry and the box's two blocks.
constexpr qint64 kListingMemoryPerByte = 32;
constexpr qint64 kListingMemoryPerLine = 384;

// The listing of the non-blank lines of `store`; refused, it lists no friend,
// as for a store that cannot be read.
ListingResult listLines(const ContactText& store, const ListingProgress& progress)
{
    ListingResult result;
    result.status = store.status;

    QList<QStringView> records;
    qsizetype chars = 0;
    ForEachCrLfLine(QStringView(store.text), [&](QStringView line) {
        if (!IsBlankContactLine(line)) {
            records.append(line);
            chars += line.size();
        }
    });
    if (!MemoryHoldsShownLines(store, kListingMemoryPerByte, records.size(), kListingMemoryPerLine))
        return listLines(ContactText{ReadStatus::Failed, {}, 0}, {});
    if (progress.counted && store.status == ReadStatus::Ok)
        progress.counted(records.size());

    QString& text = result.text;
    text.reserve(chars + records.size() * 4 + 200);
    for (const QStringView line : records) {
        text += line;
        text += QStringLiteral("\r\n\r\n");
        ++result.count;
        if (progress.listed)
            progress.listed(result.count);
    }
    text += QString(78, u'-') + QStringLiteral("\r\n\r\n");
    text += QStringLiteral("当前，Quenwick共记录了您") + SignedNumber(result.count) + QStringLiteral("位朋友的联系方式。");
    result.caption = kListingCaption + QStringLiteral("——当前共有") + SignedNumber(result.count)
        + QStringLiteral("位朋友的联系方式");
    return result;
}

}  // namespace

ListingResult BuildContactListing(const ListingProgress& progress)
{
    return UnlessMemoryRunsOut([&] { return listLines(ReadContactText(kListingMemoryPerByte), progress); },
                               [] { return listLines(ContactText{ReadStatus::Failed, {}, 0}, {}); });
}

}  // namespace qw
