// Hides a 64 MiB secret in a 24-bit carrier and extracts it again, and
// compares each with `cp` of the carrier in the same run. Prints the ratios
// and the peak memory; the goal is a ratio of at most 2 for both.

#include "hiding/engine/HidingRun.h"
#include "hiding/engine/MIHS.h"
#include "hiding/engine/WorkingFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr qint64 kSecretBytes = 64ll << 20;
constexpr qint32 kWidth = 4096;   // 24 bpp: chunks of 12 288 bytes carrying 6 144
constexpr qint32 kHeight = 11000;  // room for 10 923 data chunks and the header

struct Silent : qw::HideInteraction {
    void SetProgressRange(double) override {}
    void SetProgressValue(std::int64_t) override {}
    bool WantsDeeperCarrier() override { return false; }
};

void putField(QByteArray& bytes, int offset, int width, qint64 value)
{
    for (int i = 0; i < width; ++i)
        bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Writes the file in pieces so that the benchmark's own memory stays small.
bool writePattern(const QString& path, const QByteArray& head, qint64 count, quint32 seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size())
        return false;
    QByteArray piece(1 << 20, Qt::Uninitialized);
    quint32 state = seed;
    while (count > 0) {
        const qint64 size = std::min<qint64>(count, piece.size());
        for (qint64 i = 0; i < size; ++i) {
            state = state * 1664525u + 1013904223u;
            piece[i] = static_cast<char>(state >> 24);
        }
        if (file.write(piece.constData(), size) != size)
            return false;
        count -= size;
    }
    return true;
}

QByteArray bitmapHeaders()
{
    const qint64 pixelBytes = qint64(kWidth) * 3 * kHeight;
    QByteArray head(54, '\0');
    head[0] = 'B';
    head[1] = 'M';
    putField(head, 2, 4, 54 + pixelBytes);
    putField(head, 10, 4, 54);
    putField(head, 14, 4, 40);
    putField(head, 18, 4, kWidth);
    putField(head, 22, 4, kHeight);
    putField(head, 26, 2, 1);
    putField(head, 28, 2, 24);
    putField(head, 34, 4, pixelBytes);
    return head;
}

// Seconds of one run of `body`; a failed run ends the benchmark.
double timed(const std::function<bool()>& body)
{
    QElapsedTimer timer;
    timer.start();
    if (!body()) {
        std::fprintf(stderr, "run failed\n");
        std::exit(1);
    }
    return timer.nsecsElapsed() / 1e9;
}

long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString carrier = dir.filePath(QStringLiteral("carrier.bmp"));
    const QString secret = dir.filePath(QStringLiteral("secret.bin"));
    const QString copy = dir.filePath(QStringLiteral("copy.bmp"));
    const QString picture = dir.filePath(QStringLiteral("picture.bmp"));
    if (!writePattern(carrier, bitmapHeaders(), qint64(kWidth) * 3 * kHeight, 7) ||
        !writePattern(secret, {}, kSecretBytes, 11)) {
        std::fprintf(stderr, "cannot write the test files in %s\n", qPrintable(dir.path()));
        return 1;
    }
    const long peakBefore = peakKiB();
    qw::MIHS module;
    module.WorkFolder = dir.path();
    module.HidingFileExt = QStringLiteral("bin ");
    module.PassText = QStringLiteral("secret");
    Silent ui;
    const auto runCp = [&] { return QProcess::execute(QStringLiteral("cp"), {carrier, copy}) == 0; };
    const auto runHide = [&] {
        module.HidingPicture = qw::OpenChosenFile(carrier);
        module.SecretFile = qw::OpenChosenFile(secret);
        return qw::HideInBitmap(module, ui) == qw::HideOutcome::Done;
    };
    const auto runExtract = [&] {
        module.ExtractionPicture = qw::OpenChosenFile(picture);
        return qw::ExtractFromBitmap(module, ui) == qw::ExtractOutcome::Extracted;
    };

    // The three alternate, so that each meets the machine in the same mood;
    // the fastest run of each counts. Like a run, which replaces the previous
    // result, cp replaces its earlier copy.
    constexpr int kRuns = 7;
    double cp = 1e9, hide = 1e9, extract = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        cp = std::min(cp, timed(runCp));
        hide = std::min(hide, timed(runHide));
        if (run == 0 && !qw::CopyFileExactly(qw::WorkingResultPath(dir.path()), picture))
            return 1;
        extract = std::min(extract, timed(runExtract));
    }
    const long peakAfter = peakKiB();

    const qint64 carrierBytes = QFile(carrier).size();
    std::printf("carrier %lld bytes (24 bpp %dx%d), secret %lld bytes, fastest of %d runs\n",
                static_cast<long long>(carrierBytes), kWidth, kHeight, static_cast<long long>(kSecretBytes), kRuns);
    std::printf("cp carrier      %8.3f s\n", cp);
    std::printf("hide            %8.3f s   ratio %.2f (goal <= 2)\n", hide, hide / cp);
    std::printf("extract         %8.3f s   ratio %.2f (goal <= 2)\n", extract, extract / cp);
    std::printf("peak memory     %ld KiB before the runs, %ld KiB after (grew %ld KiB)\n", peakBefore, peakAfter,
                peakAfter - peakBefore);
    return 0;
}
