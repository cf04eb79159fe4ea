#pragma once

#include <QByteArray>

namespace qw {

// An uninitialized buffer; a large one asks for large pages, since faulting
// in fresh pages costs more than the cipher costs to fill them.
QByteArray NewLargeBuffer(qsizetype size);

// Makes `output` a buffer of `size` bytes that the caller may overwrite
// whole, without copying or clearing it: a buffer that nobody shares is
// kept (and resized in place), anything else is replaced by a new one.
void PrepareOutputBuffer(QByteArray& output, qsizetype size);

}  // namespace qw
