/*
 * Searches the decoded store for each non-blank line that contains the trimmed term, and builds a
 * numbered result text with a header, a separator after each entry and a caption giving the count.
 * Matches are first collected as views into the store text, so the memory needed for the shown
 * lines can be checked once their number is known. Only then is the text built, with the progress
 * callback called after each entry. An empty search, a missing store and a memory refusal all end
 * in the same no-match text.
 */
#include "app/contacts/ContactSearch.h"

#include "app/contacts/ContactStore.h"
#include "platform/AvailableMemory.h"

#include <QList>

namespace qw {

namespace {

// Above this many matches the entries are parted by empty lines instead of rules.
constexpr qsizetype kMaxRuledMatches = 400;

// Only U+0020 is dropped, not tabs or full-width blanks, so "  ab " gives "ab". An all-blank term
// gives an empty view, which every line contains.
QStringView TrimBlanks(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text[start] == u' ')
        ++start;
    while (end > start && text[end - 1] == u' ')
        --end;
    return text.mid(start, end - start);
}

// The decoded store, the matches, the result and the box that shows it; and
// for each line matched, its entry and the box's two blocks.
constexpr qint64 kSearchMemoryPerByte = 32;
constexpr qint64 kSearchMemoryPerLine = 384;

// Used for an empty search, a missing store and a memory refusal alike; matches stays 0.
SearchResult NoMatch(ReadStatus status)
{
    return {status, 0,
            QStringLiteral("\r\n\r\n\r\n\r\n\r\n\r\n"
                           "     　　           在当前数据库中，Quenwick尚未查到满足您查询要求的记录！"),
            kSearchFrameCaption + QStringLiteral("——当前数据库中尚没有记录满足您的查询要求！")};
}

}  // namespace

QString SearchCaption(qsizetype k)
{
    return kSearchFrameCaption + QStringLiteral("——当前共有 ") + QString::number(k) + QStringLiteral(" 满足您的查询要求");
}

// Pads the field so that, with the blank the caller adds, it is four characters up to 99: 7 gives
// "7:" plus two blanks, 42 gives "42:" plus one, and 100 gives "100:" with no padding.
QString SearchNumberField(qsizetype k)
{
    QString field = QString::number(k) + u':';
    if (field.size() == 2)
        field += QStringLiteral("  ");
    else if (field.size() == 3)
        field += u' ';
    return field;
}

namespace {

SearchResult search(const QString& term, const std::function<void(qsizetype)>& onMatch)
{
    const QStringView needle = TrimBlanks(term);
    const ContactText store = ReadContactText(kSearchMemoryPerByte);
    SearchResult result;
    result.status = store.status;

    QList<QStringView> matches;
    qsizetype matchedChars = 0;
    ForEachCrLfLine(QStringView(store.text), [&](QStringView line) {
        if (!IsBlankContactLine(line) && line.contains(needle)) {
            matches.append(line);
            matchedChars += line.size();
        }
    });
    result.matches = matches.size();
    if (matches.isEmpty())
        return NoMatch(store.status);
    // Checked after counting, once the number of shown lines is known; a refusal is reported as
    // Failed.
    if (!MemoryHoldsShownLines(store, kSearchMemoryPerByte, matches.size(), kSearchMemoryPerLine))
        return NoMatch(ReadStatus::Failed);

    const bool ruled = matches.size() <= kMaxRuledMatches;
    const QString separator = ruled ? QString(95, u'-') + QStringLiteral("\r\n") : QStringLiteral("\r\n");
    QString& text = result.text;
    text.reserve(matchedChars + matches.size() * (10 + separator.size()) + 200);
    text += QStringLiteral("     当前，Quenwick共查到满足您查询要求的记录") + QString::number(matches.size())
        + QStringLiteral("条。详细情况如下：\r\n") + QString(85, u'=') + QString(6, u'＝') + QStringLiteral("\r\n");
    qsizetype k = 0;
    for (const QStringView line : matches) {
        ++k;
        text += SearchNumberField(k);
        text += u' ';
        text += line;
        text += QStringLiteral("\r\n");
        text += separator;
        if (onMatch)
            onMatch(k);
    }
    result.caption = SearchCaption(k);
    return result;
}

}  // namespace

SearchResult SearchContacts(const QString& term, const std::function<void(qsizetype)>& onMatch)
{
    return UnlessMemoryRunsOut([&] { return search(term, onMatch); }, [] { return NoMatch(ReadStatus::Failed); });
}

}  // namespace qw
