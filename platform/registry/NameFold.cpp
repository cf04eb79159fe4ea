/*
 * Folds a name to upper-cased UTF-8 when its bytes survive a round trip through the code page, and
 * otherwise keeps the raw bytes behind 0xFF.
 */
#include "platform/registry/NameFold.h"

#include "platform/CodePage.h"

namespace qw::registry {

bool IsAnsiText(const QByteArray& ansi) { return ToAnsi(FromAnsi(ansi)) == ansi; }

QByteArray FoldName(const QByteArray& ansiName)
{
    if (IsAnsiText(ansiName))
        return FromAnsi(ansiName).toUpper().toUtf8();
    return QByteArray(1, '\xff') + ansiName;
}

}  // namespace qw::registry
