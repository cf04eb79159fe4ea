// Cipher throughput beside OpenSSL's DES on the same machine, and the
// read-encrypt-save path beside `openssl enc` on the same file, all in one run.
// Usage: crypt_bench [--quick]   (--quick skips the OpenSSL runs)
#include "crypt/engine/Bitslice.h"
#include "crypt/engine/CipherEngine.h"
#include "crypt/engine/LargeFile.h"
#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The 64 MiB buffer is used for the in-memory runs, and the 256 MiB file for the end-to-end runs.
constexpr qsizetype kBufferBytes = 64 << 20;
constexpr qsizetype kFileBytes = 256 << 20;
const QString kKey = QStringLiteral("bench pw");

// A bar that shows only the latest value, as the dialog's does.
class LatestValue final : public qw::ProgressTarget {
public:
    void SetMin(int) override {}
    void SetMax(int) override {}
    void SetValue(int value) override { last = value; }
    // A run of count values starting at first ends at first + step * (count - 1). For example,
    // first 10, step 5 and count 3 record 20.
    void SetValueRun(int first, int step, int count) override { last = first + step * (count - 1); }
    // volatile, so that the stores into it are not dropped as unused.
    volatile int last = 0;
};

// One virtual call per block: the least a target that takes no runs costs.
class EveryValue final : public qw::ProgressTarget {
public:
    void SetMin(int) override {}
    void SetMax(int) override {}
    void SetValue(int value) override { last = value; }
    volatile int last = 0;
};

QByteArray RandomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed of 7 gives every run and every buffer the same bytes.
    QRandomGenerator random(7);
    // Fills size / 4 words of 32 bits. With size a multiple of 4, as both sizes here are, every
    // byte is written.
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Best of a few runs, in MB/s (10^6 bytes, as OpenSSL counts).
double Throughput(qsizetype bytes, int passes, const std::function<void()>& run)
{
    // The first call is not timed; after it, the fastest of five timed calls is kept.
    run();  // warms the output buffer
    qint64 best = INT64_MAX;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, timer.nsecsElapsed());
    }
    // Bytes times passes over the best time. For example, 67,108,864 bytes in 0.5 s gives about
    // 134.2 MB/s.
    return double(bytes) * passes / 1e6 / (double(best) / 1e9);
}

// OpenSSL's figure for its largest block size, in MB/s; 0 if unavailable.
double OpensslSpeed(const QString& cipher)
{
    QProcess process;
    // Runs speed through the EVP interface with the legacy and default providers loaded; -elapsed
    // makes it measure wall time.
    process.start(QStringLiteral("openssl"), {QStringLiteral("speed"), QStringLiteral("-elapsed"),
                                              QStringLiteral("-provider"), QStringLiteral("legacy"),
                                              QStringLiteral("-provider"), QStringLiteral("default"),
                                              QStringLiteral("-evp"), cipher});
    // Waits up to three minutes. A timeout or a non-zero exit gives 0, which Row treats as having
    // no reference.
    if (!process.waitForFinished(180000) || process.exitCode() != 0)
        return 0;
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Matches the output line that starts with the cipher's name, ignoring case, and captures the
    // rest of that line.
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(cipher.toUpper())
                                      + QStringLiteral("\\s+(.*)$"),
                                  QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = line.match(out);
    if (!match.hasMatch())
        return 0;
    const QStringList columns = match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The last column belongs to the largest block size, and its value ends in k. For example,
    // 45000.00k gives 45000 * 1000 / 1e6 = 45 MB/s.
    QString last = columns.isEmpty() ? QString() : columns.last();
    last.remove(QLatin1Char('k'));
    return last.toDouble() * 1000 / 1e6;  // OpenSSL prints 1000s of bytes per second
}

// Times one call of run and stores its result in *ok; the seconds are returned whether or not the
// call succeeded.
double Seconds(const std::function<bool()>& run, bool* ok)
{
    QElapsedTimer timer;
    timer.start();
    *ok = run();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The ratio column is printed only when reference is positive, so a skipped or failed OpenSSL run
// prints the throughput alone.
void Row(const char* what, double mbps, double reference, const char* against)
{
    if (reference > 0)
        std::printf("%-42s %9.1f MB/s   %5.1fx %s\n", what, mbps, mbps / reference, against);
    else
        std::printf("%-42s %9.1f MB/s\n", what, mbps);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));

    const double sslDes = quick ? 0 : OpensslSpeed(QStringLiteral("des-ecb"));
    const double sslEde = quick ? 0 : OpensslSpeed(QStringLiteral("des-ede-ecb"));
    if (!quick)
        std::printf("%-42s %9.1f MB/s\n%-42s %9.1f MB/s\n", "openssl des-ecb (one core)", sslDes,
                    "openssl des-ede-ecb (one core)", sslEde);

    qw::CipherEngine engine;
    engine.Data_Initializing();
    LatestValue progress;
    engine.SetProgressTarget(&progress);
    QByteArray input = RandomBytes(kBufferBytes);
    QByteArray output;
    QByteArray scratch;

    double oneCore = 0;
    // Thread count 1 comes first, then 0, whose rows are labelled all cores. The one-core encrypt
    // figure is kept so the all-cores figure can be compared with it.
    for (const int threads : {1, 0}) {
        engine.SetThreadCount(threads);
        const char* cores = threads == 1 ? "one core" : "all cores";
        const double enc = Throughput(kBufferBytes, 1, [&] { engine.Data_Encrypting(input, kKey, output); });
        const double dec = Throughput(kBufferBytes, 1, [&] { engine.Data_DeEncrypting(output, kKey, scratch); });
        // Encrypt, decrypt, then encrypt again, with two different keys: three passes over the
        // buffer, compared against des-ede-ecb. Throughput is given 1 pass, so the figure counts
        // input bytes per second for all three passes together.
        const double triple = Throughput(kBufferBytes, 1, [&] {
            engine.Data_Encrypting(input, QStringLiteral("12345678"), output);
            engine.Data_DeEncrypting(output, QStringLiteral("abcdefgh"), scratch);
            engine.Data_Encrypting(scratch, QStringLiteral("12345678"), output);
        });
        if (threads == 1)
            oneCore = enc;
        Row(qPrintable(QStringLiteral("encrypt 64 MiB, %1").arg(QLatin1String(cores))), enc, sslDes, "des-ecb");
        Row(qPrintable(QStringLiteral("decrypt 64 MiB, %1").arg(QLatin1String(cores))), dec, sslDes, "des-ecb");
        Row(qPrintable(QStringLiteral("128-bit, 3 passes, %1").arg(QLatin1String(cores))), triple, sslEde,
            "des-ede-ecb");
        if (threads == 0) {
            // The all-cores encrypt rate divided by the one-core rate kept from the first pass.
            std::printf("%-42s %9.1fx over one core (%d threads)\n", "all cores", enc / oneCore,
                        QThread::idealThreadCount());
            EveryValue everyValue;
            // Swaps in a target that takes every value by a separate call, then restores the
            // run-taking target for the rest of the program.
            engine.SetProgressTarget(&everyValue);
            const double perValue = Throughput(kBufferBytes, 1, [&] { engine.Data_Encrypting(input, kKey, output); });
            Row("encrypt, all cores, a call per block", perValue, sslDes, "des-ecb");
            engine.SetProgressTarget(&progress);
        }
    }

    // Each kernel on its own, one core, without progress.
    const auto plan = qw::MakeBitslicePlan(qw::StandardCipherTables());
    // The key is scheduled from the same text key the engine uses and converted into the bitslice
    // layout once, outside the timed calls.
    const qw::BitsliceKeys keys =
        qw::MakeBitsliceKeys(qw::ScheduleKeyByTables(qw::StandardCipherTables(), qw::CipherEngine::KeyFromText(kKey)));
    const std::pair<qw::BitsliceKernel, const char*> kernels[] = {{qw::BitsliceKernel::Portable, "kernel portable (128-bit words)"},
                                                                 {qw::BitsliceKernel::Avx2, "kernel AVX2"},
                                                                 {qw::BitsliceKernel::Avx512, "kernel AVX-512"}};
    for (const auto& entry : kernels) {
        // A named copy, not a structured binding: lambdas capture it with every compiler.
        const qw::BitsliceKernel kernel = entry.first;
        const char* const name = entry.second;
        // Kernels this machine cannot run are left out of the table.
        if (!qw::BitsliceKernelAvailable(kernel))
            continue;
        const double mbps = Throughput(kBufferBytes, 1, [&] {
            qw::BitsliceTransform(kernel, *plan, keys, qw::CipherDirection::Encrypt,
                                  reinterpret_cast<const std::uint8_t*>(input.constData()),
                                  reinterpret_cast<std::uint8_t*>(output.data()), std::size_t(kBufferBytes / 8));
        });
        Row(name, mbps, sslDes, "des-ecb");
    }

    // Brings back all threads, removes the progress target and clears the buffers, which frees
    // their memory before the 256 MiB file is made.
    engine.SetThreadCount(0);
    engine.SetProgressTarget(nullptr);
    input.clear();
    output.clear();
    scratch.clear();

    QTemporaryDir dir;
    const QString plainPath = dir.filePath(QStringLiteral("plain.bin"));
    // The sample file is written atomically; if that fails, the run ends with exit code 1.
    if (!qw::RewriteFileAtomically(plainPath, RandomBytes(kFileBytes))) {
        std::printf("cannot write the 256 MiB sample file\n");
        return 1;
    }
    // The dialog's path: read the file whole, encrypt on all cores with a
    // progress target, save atomically.
    const auto endToEnd = [&](const char* what, const std::function<qw::FileBytes(const QString&)>& read) {
        bool ok = false;
        const double seconds = Seconds(
            [&] {
                qw::CipherEngine fresh;
                fresh.Data_Initializing();
                LatestValue bar;
                fresh.SetProgressTarget(&bar);
                QByteArray bytes = read(plainPath).bytes;
                QByteArray encrypted;
                fresh.Data_Encrypting(bytes, kKey, encrypted);
                return bytes.size() == kFileBytes
                       && qw::RewriteFileAtomically(dir.filePath(QStringLiteral("ours.des")), encrypted);
            },
            &ok);
        std::printf("%-42s %9.2f s%s\n", what, seconds, ok ? "" : " (failed)");
        return seconds;
    };
    // The same path is timed with each reader, the large-file reader first.
    const double ours = endToEnd("read (large-file reader), encrypt, save", qw::ReadLargeFile);
    const double plainRead = endToEnd("read (ReadFileBytes), encrypt, save", qw::ReadFileBytes);
    bool ok = false;
    if (!quick) {
        const double theirs = Seconds(
            [&] {
                // openssl enc in ECB mode with no padding, given a raw hex key, over the same
                // file; exit status 0 counts as success.
                return QProcess::execute(QStringLiteral("openssl"),
                                         {QStringLiteral("enc"), QStringLiteral("-provider"), QStringLiteral("legacy"),
                                          QStringLiteral("-provider"), QStringLiteral("default"),
                                          QStringLiteral("-des-ecb"), QStringLiteral("-nopad"), QStringLiteral("-K"),
                                          QStringLiteral("62656e6368207077"), QStringLiteral("-in"), plainPath,
                                          QStringLiteral("-out"), dir.filePath(QStringLiteral("openssl.des"))})
                       == 0;
            },
            &ok);
        std::printf("%-42s %9.2f s%s\n", "openssl enc -des-ecb 256 MiB", theirs, ok ? "" : " (failed)");
        // Each time as a percentage of OpenSSL's, so 2.0 s against 4.0 s prints 50%.
        std::printf("end to end: %.0f%% of OpenSSL's time (large-file reader), %.0f%% (ReadFileBytes)\n",
                    100 * ours / theirs, 100 * plainRead / theirs);
    }
    return 0;
}
