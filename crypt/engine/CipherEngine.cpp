/*
 * Runs the block cipher over whole buffers. Data_Initializing must come first: it sets the
 * standard tables and, when they qualify, a bitslice plan. Each transform converts the text key,
 * zero-pads the input in place to whole 8-byte blocks, and runs either the table path one block at
 * a time or the bitsliced kernel across threads. Both paths report progress to an optional target.
 */
#include "crypt/engine/CipherEngine.h"

#include "crypt/engine/LargeBuffer.h"
#include "crypt/engine/ParallelBlocks.h"
#include "crypt/engine/TableCipher.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace qw {
void CipherEngine::Data_Initializing()
{
    tables_ = StandardCipherTables();
    plan_ = MakeBitslicePlan(tables_);
}

void CipherEngine::Data_Encrypting(QByteArray& InputTxt, const QString& MyKey, QByteArray& OutputTxt)
{
    Transform(InputTxt, KeyFromText(MyKey), OutputTxt, CipherDirection::Encrypt);
}

void CipherEngine::Data_DeEncrypting(QByteArray& InputTxt, const QString& MyKey, QByteArray& OutputTxt)
{
    Transform(InputTxt, KeyFromText(MyKey), OutputTxt, CipherDirection::Decrypt);
}

CipherKey CipherEngine::KeyFromText(const QString& text)
{
    // Key bytes past the converted text stay zero, and text longer than the key is cut off.
    const QByteArray ansi = ToAnsi(text);
    CipherKey key{};
    std::memcpy(key.data(), ansi.constData(), std::min<std::size_t>(key.size(), ansi.size()));
    return key;
}

void CipherEngine::Transform(QByteArray& input, const CipherKey& key, QByteArray& output, CipherDirection direction)
{
    // An empty input raises an exception instead of giving an empty output.
    if (input.isEmpty())
        throw std::out_of_range("the input holds no byte");
    const CipherSubkeys subkeys = ScheduleKeyByTables(tables_, key);

    const qsizetype length = input.size();
    // A 13-byte input gives 16: the caller's input buffer itself grows by three zero bytes.
    const qsizetype padded = (length + 7) / 8 * 8;
    if (padded != length) {
        input.resize(padded);
        std::memset(input.data() + length, 0, padded - length);
    }
    // When output and input are one buffer, the work runs in place and reads go through the same
    // pointer as writes.
    if (&output != &input)
        PrepareOutputBuffer(output, padded);
    auto* out = reinterpret_cast<std::uint8_t*>(output.data());
    const auto* in = &output == &input ? out : reinterpret_cast<const std::uint8_t*>(input.constData());

    const std::size_t blocks = static_cast<std::size_t>(padded / 8);
    if (progress_) {
        progress_->SetMin(0);
        // The maximum is the offset of the last block: 16 bytes give 8.
        progress_->SetMax(int(std::min<qsizetype>(padded - 8, INT_MAX)));
    }
    // Offsets past what an int holds (buffers over 2 GiB) are reported as
    // its largest value.
    auto reportUpTo = [this, reported = std::size_t{0}](std::size_t doneBlocks) mutable {
        if (!progress_ || doneBlocks <= reported)
            return;
        // INT_MAX / 8 + 1 blocks is the most whose offsets, reported * 8, still fit an int. Blocks
        // after that are each reported as INT_MAX.
        const std::size_t exact = std::min<std::size_t>(doneBlocks, INT_MAX / 8 + 1);
        if (reported < exact) {
            progress_->SetValueRun(int(reported * 8), 8, int(exact - reported));
            reported = exact;
        }
        for (; reported < doneBlocks; ++reported)
            progress_->SetValue(INT_MAX);
    };

    // Without a plan each block goes through a local copy, so the table path also works in place.
    if (!plan_) {
        for (std::size_t b = 0; b < blocks; ++b) {
            std::uint8_t working[8];
            std::memcpy(working, in + b * 8, 8);
            TransformBlockByTables(tables_, subkeys, direction, working, working);
            std::memcpy(out + b * 8, working, 8);
            reportUpTo(b + 1);
        }
        return;
    }

    // The subkeys are expanded to masks once per call and shared by all threads.
    const BitsliceKeys keys = MakeBitsliceKeys(subkeys);
    const BitsliceKernel kernel = FastestBitsliceKernel();
    // The per-range lambda writes only its own blocks. reportUpTo ignores any count that does not
    // pass what it has already reported.
    RunBlocksInParallel(blocks, threads_,
                        [&](std::size_t first, std::size_t count) {
                            BitsliceTransform(kernel, *plan_, keys, direction, in + first * 8, out + first * 8,
                                              count);
                        },
                        reportUpTo);
}

void CipherEngine::SetProgressTarget(ProgressTarget* target)
{
    // A null target turns progress reporting off.
    progress_ = target;
}

void CipherEngine::SetThreadCount(int threads)
{
    threads_ = threads;
}

}  // namespace qw
