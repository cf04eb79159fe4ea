#include "hiding/engine/MIHS.h"

#include <QFileInfo>

namespace qw {

std::unique_ptr<QFile> OpenChosenFile(const QString& path)
{
    // A FIFO or device would block or never end; only regular files are read.
    if (!QFileInfo(path).isFile())
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

}  // namespace qw
