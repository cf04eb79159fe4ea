// The bitsliced path against the bit-by-bit table path on random data.
#include "RecordingProgress.h"
#include "crypt/engine/Bitslice.h"
#include "crypt/engine/CipherEngine.h"
#include "crypt/engine/TableCipher.h"

#include "MemoryLimit.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cstdlib>

#include <unistd.h>

namespace {

using qw::CipherDirection;

// The uninitialized storage is overwritten byte by byte from the seeded generator, so each run
// draws the same data.
QByteArray RandomBytes(QRandomGenerator& random, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

qw::CipherKey RandomKey(QRandomGenerator& random)
{
    qw::CipherKey key{};
    for (auto& b : key)
        b = std::uint8_t(random.bounded(256));
    return key;
}

// Reference result from the bit-by-bit table path over the standard tables, one 8-byte block per
// pass; the input size is expected to be a multiple of 8.
QByteArray ByTables(const QByteArray& input, const qw::CipherKey& key, CipherDirection direction)
{
    const qw::CipherTables& tables = qw::StandardCipherTables();
    const qw::CipherSubkeys subkeys = qw::ScheduleKeyByTables(tables, key);
    QByteArray output(input.size(), '\0');
    for (qsizetype p = 0; p < input.size(); p += 8)
        qw::TransformBlockByTables(tables, subkeys, direction, reinterpret_cast<const std::uint8_t*>(input.constData() + p),
                                   reinterpret_cast<std::uint8_t*>(output.data() + p));
    return output;
}

TEST(FastPath, EveryKernelMatchesTheTablesOnRandomBlocks)
{
    // A fixed seed makes the random blocks and keys repeat from run to run.
    QRandomGenerator random(20261214);
    const auto plan = qw::MakeBitslicePlan(qw::StandardCipherTables());
    ASSERT_TRUE(plan.has_value());
    // Kernels the CPU cannot run are skipped, so on some machines only Portable is compared.
    for (const auto kernel : {qw::BitsliceKernel::Portable, qw::BitsliceKernel::Avx2, qw::BitsliceKernel::Avx512}) {
        if (!qw::BitsliceKernelAvailable(kernel))
            continue;
        // Around the 128-, 256- and 512-block batches, and one block.
        for (const qsizetype blocks : {1, 127, 128, 129, 255, 256, 257, 511, 512, 513, 1100}) {
            // Each direction gets a new key and new data, drawn in a fixed order.
            for (const auto direction : {CipherDirection::Encrypt, CipherDirection::Decrypt}) {
                SCOPED_TRACE(testing::Message() << int(kernel) << " " << blocks << " " << int(direction));
                const qw::CipherKey key = RandomKey(random);
                const QByteArray input = RandomBytes(random, blocks * 8);
                // Both sides take their subkeys from the same table schedule, so only the block
                // transform is compared.
                const qw::BitsliceKeys keys = qw::MakeBitsliceKeys(qw::ScheduleKeyByTables(qw::StandardCipherTables(), key));
                QByteArray output(input.size(), '\0');
                qw::BitsliceTransform(kernel, *plan, keys, direction,
                                      reinterpret_cast<const std::uint8_t*>(input.constData()),
                                      reinterpret_cast<std::uint8_t*>(output.data()), std::size_t(blocks));
                // Stops at the first mismatch; the trace names the kernel, block count and
                // direction.
                ASSERT_EQ(output, ByTables(input, key, direction));
            }
        }
    }
}

TEST(FastPath, UnusualTablesFallBackToTheTablePath)
{
    qw::CipherTables tables = qw::StandardCipherTables();
    EXPECT_TRUE(qw::MakeBitslicePlan(tables).has_value());
    // Flipping one bit of one S-box entry is enough for the plan to be refused, and all-zero
    // tables are refused too.
    tables.sboxes[2][1][5] ^= 1;
    EXPECT_FALSE(qw::MakeBitslicePlan(tables).has_value());
    EXPECT_FALSE(qw::MakeBitslicePlan(qw::CipherTables{}).has_value());
}

// Checks that runs join up into 0, 8, 16, ...
struct RunRecorder final : qw::ProgressTarget {
    void SetMin(int) override {}
    void SetMax(int) override {}
    // A single SetValue call means the engine sent values one at a time, which this recorder
    // counts as out of order.
    void SetValue(int) override { inOrder = false; }
    void SetValueRun(int first, int step, int count) override
    {
        // Each run must start where the last one ended, step by 8 and hold at least one value.
        // Example: runs (0,8,100) and (800,8,50) join up and end at 1200.
        inOrder = inOrder && first == nextValue && step == 8 && count > 0;
        nextValue = first + step * count;
        ++calls;
    }
    int nextValue = 0;
    int calls = 0;
    bool inOrder = true;
};

TEST(FastPath, ThreadsSplitLargeBuffersAndProgressStaysInOrderOnTheCaller)
{
    QRandomGenerator random(42);
    // Several 64 KiB chunks and a ragged end.
    const QByteArray plain = RandomBytes(random, 5 * 65536 + 8 * 77 + 3);
    const qw::CipherKey key = RandomKey(random);
    QByteArray padded = plain + QByteArray(5, '\0');
    const QByteArray expected = ByTables(padded, key, CipherDirection::Encrypt);

    for (const int threads : {1, 3, 8}) {
        SCOPED_TRACE(threads);
        qw::CipherEngine engine;
        engine.Data_Initializing();
        // With 6 chunks, a count of 8 asks for more threads than there are chunks.
        engine.SetThreadCount(threads);
        RecordingProgress progress;
        engine.SetProgressTarget(&progress);
        QByteArray input = plain;
        QByteArray output;
        engine.Transform(input, key, output, CipherDirection::Encrypt);
        ASSERT_EQ(output, expected);

        const qsizetype blocks = padded.size() / 8;
        // min, max, then one value per block.
        ASSERT_EQ(progress.writes.size(), std::size_t(blocks + 2));
        EXPECT_EQ(progress.writes[0], "min 0");
        // The maximum is the offset of the last block, (41038 - 1) * 8.
        EXPECT_EQ(progress.writes[1], QStringLiteral("max %1").arg((blocks - 1) * 8));
        for (qsizetype b = 0; b < blocks; ++b)
            ASSERT_EQ(progress.writes[2 + b], QStringLiteral("value %1").arg(b * 8));
        EXPECT_TRUE(progress.allOnOwnerThread);

        // A target taking runs gets the same offsets, in order, in few calls.
        RunRecorder runs;
        engine.SetProgressTarget(&runs);
        // input is reset because the previous Transform padded it.
        input = plain;
        engine.Transform(input, key, output, CipherDirection::Encrypt);
        EXPECT_EQ(runs.nextValue, blocks * 8);
        EXPECT_TRUE(runs.inOrder);
        // 41038 blocks make 6 chunks of at most 8192 blocks, hence at most 6 runs.
        EXPECT_LE(runs.calls, 6);  // one per 64 KiB chunk at most

        QByteArray back;
        engine.SetProgressTarget(nullptr);
        // Decrypting the ciphertext must give back the padded plaintext, fill bytes included.
        engine.Transform(output, key, back, CipherDirection::Decrypt);
        ASSERT_EQ(back, padded);
    }
}

// Under a memory limit that leaves no room for another thread's stack, no
// helper thread starts (and the pool says nothing of it): the caller then
// does every chunk itself. A child process of its own, which an alarm ends
// should the transform wait for a helper that never comes.
TEST(FastPathDeathTest, HelpersThatCannotStartLeaveTheWorkToTheCaller)
{
    if (!kMemoryCanBeLimited)
        GTEST_SKIP() << "memory limits cannot be tried under AddressSanitizer";
    // The threadsafe style re-runs the test binary for the child instead of forking a process that
    // already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the child, the data and the output buffer are allocated before the 2 MiB address-space
    // limit, so only the thread stacks lack room. alarm(60) ends a child that waits for good. Exit
    // code 2 means the limit could not be set, 1 a wrong result, 0 success.
    EXPECT_EXIT(
        {
            QRandomGenerator random(7);
            const QByteArray plain = RandomBytes(random, 16 * 65536);
            const qw::CipherKey key = RandomKey(random);
            const QByteArray expected = ByTables(plain, key, CipherDirection::Encrypt);
            qw::CipherEngine engine;
            engine.Data_Initializing();
            engine.SetThreadCount(8);
            QByteArray input = plain;
            QByteArray output(plain.size(), '\0');  // only the threads lack room
            alarm(60);
            if (!LimitMemory(MemoryLimit::AddressSpace, 2 << 20))
                std::_Exit(2);
            engine.Transform(input, key, output, CipherDirection::Encrypt);
            std::_Exit(output == expected ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
