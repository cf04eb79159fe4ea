#pragma once

#include "crypt/engine/Bitslice.h"
#include "crypt/engine/CipherTables.h"
#include "crypt/engine/ProgressTarget.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace qw {

// The block-cipher engine behind the encryption dialog: DES rounds without
// the final exchange of halves, electronic codebook, zero fill to 8 bytes.
class CipherEngine {
public:
    // Writes the fifteen tables; until then they are zero and every output
    // block is all 0xFF or all zero.
    void Data_Initializing();

    // Both transforms lengthen InputTxt in place with zero bytes up to a
    // multiple of 8, replace OutputTxt with the transform (same length) and
    // key on the first 8 bytes of MyKey's ANSI form. An empty InputTxt
    // throws std::out_of_range and transforms nothing.
    void Data_Encrypting(QByteArray& InputTxt, const QString& MyKey, QByteArray& OutputTxt);
    void Data_DeEncrypting(QByteArray& InputTxt, const QString& MyKey, QByteArray& OutputTxt);

    // The same transform under 8 key bytes given directly.
    void Transform(QByteArray& input, const CipherKey& key, QByteArray& output, CipherDirection direction);

    // The first 8 bytes of the text's ANSI form, zero-filled.
    static CipherKey KeyFromText(const QString& text);

    // Receives Min 0, Max (offset of the last block), then every block's
    // offset in increasing order, all on the calling thread. Null: none.
    void SetProgressTarget(ProgressTarget* target);

    // Worker threads for large buffers; 0 (the default) uses every core.
    void SetThreadCount(int threads);

    const CipherTables& Tables() const { return tables_; }

private:
    CipherTables tables_{};
    std::optional<BitslicePlan> plan_;  // the fast path, once the tables allow it
    ProgressTarget* progress_ = nullptr;
    int threads_ = 0;
};

}  // namespace qw
