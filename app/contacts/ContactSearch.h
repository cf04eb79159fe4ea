#pragma once

#include "platform/TextFile.h"

#include <QString>
#include <functional>

namespace qw {

// The substring search over whole record lines, labels included.
struct SearchResult {
    ReadStatus status = ReadStatus::Missing;
    qsizetype matches = 0;
    QString text;     // the whole result text, header and entries or the no-match text
    QString caption;  // the result frame's caption after the search
};

// `term` is the box's text; leading and trailing ASCII blanks are dropped.
// `onMatch(k)` is called for each match k = 1..N as the result is built.
SearchResult SearchContacts(const QString& term, const std::function<void(qsizetype)>& onMatch = {});

// The result frame's caption while the k-th match is written.
QString SearchCaption(qsizetype k);
// "1:   " up to "99:  ", then the number and colon alone.
QString SearchNumberField(qsizetype k);

inline const QString kSearchFrameCaption = QStringLiteral("结果栏");

}  // namespace qw
