#pragma once

#include <QByteArray>

namespace qw::registry {

// The form under which key and value names compare: the name decoded in the
// configured code page and upper-cased, as UTF-8. Comparing decoded text keeps
// the trail bytes of double-byte characters (which may look like ASCII
// letters) apart. Bytes that are no valid text in the code page compare
// exactly, behind a 0xFF byte that no UTF-8 text holds.
QByteArray FoldName(const QByteArray& ansiName);

// True when the bytes are text in the code page and come back unchanged
// through it.
bool IsAnsiText(const QByteArray& ansi);

}  // namespace qw::registry
