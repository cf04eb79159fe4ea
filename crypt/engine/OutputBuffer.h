#pragma once

#include <QByteArray>

namespace qw {

// Makes `output` a buffer of `size` bytes that the caller may overwrite
// whole, without copying or clearing it: a buffer that nobody shares is
// kept (and resized in place), anything else is replaced by fresh memory.
void PrepareOutputBuffer(QByteArray& output, qsizetype size);

}  // namespace qw
