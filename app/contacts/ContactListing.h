#pragma once

#include "platform/TextFile.h"

#include <QString>
#include <functional>

namespace qw {

// The full listing: every non-blank line, each followed by an empty line,
// then a rule and the number of friends.
struct ListingResult {
    ReadStatus status = ReadStatus::Missing;
    qsizetype count = 0;
    QString text;
    QString caption;
};

struct ListingProgress {
    std::function<void(qsizetype total)> counted;  // after the counting pass
    std::function<void(qsizetype n)> listed;       // after the n-th record
};

ListingResult BuildContactListing(const ListingProgress& progress = {});

// The wait label's text while the n-th record is loaded.
QString ListingProgressLabel(qsizetype n);

inline const QString kListingCaption = QStringLiteral("通讯薄");

}  // namespace qw
