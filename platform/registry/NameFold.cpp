#include "platform/registry/NameFold.h"

#include "platform/CodePage.h"

namespace qw::registry {

QByteArray FoldName(const QByteArray& ansiName)
{
    const QString text = FromAnsi(ansiName);
    if (ToAnsi(text) == ansiName)
        return text.toUpper().toUtf8();
    return QByteArray(1, '\xff') + ansiName;
}

}  // namespace qw::registry
