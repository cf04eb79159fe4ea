#pragma once

#include "app/planner/EventStore.h"
#include "platform/CodePage.h"

#include <QStringList>

namespace qw {

// The rewrite from the list for entries given as text, as the main window
// gives the lines it did not read from the store.
[[nodiscard]] inline bool RewriteEventStoreText(const QStringList& entries)
{
    QList<QByteArray> bytes;
    for (const QString& entry : entries)
        bytes.append(ToAnsi(entry));
    return RewriteEventStoreBytes(bytes);
}

}  // namespace qw
