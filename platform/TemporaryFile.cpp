/*
 * Creates a temporary file beside a target. The target's encoded path is split into folder and
 * name, and the name is cut to the folder's name limit. mkostemp then fills the six X's of the
 * suffix and creates the file exclusively.
 */
#include "platform/TemporaryFile.h"

#include "platform/TemporaryName.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>

namespace qw {

TemporaryFile CreateTemporaryBeside(const QString& target)
{
    const QByteArray native = QFile::encodeName(target);
    const qsizetype slash = native.lastIndexOf('/');
    // A path without a slash means the current folder, and "/a" gives "/".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    const QByteArray name = native.mid(slash + 1);
    const std::string_view stem =
        TemporaryStem({name.constData(), size_t(name.size())}, FileNameMaxOf(folder.constData()));

    TemporaryFile file;
    file.path = native.left(slash + 1) + QByteArray(stem.data(), qsizetype(stem.size()))
                + QByteArray(kTemporarySuffix.data(), qsizetype(kTemporarySuffix.size()));
    file.fd = FileDescriptor(::mkostemp(file.path.data(), O_CLOEXEC));
    if (!file.fd.isOpen())
        file.error = errno;
    return file;
}

}  // namespace qw
