/*
 * Runs HideInBitmap and ExtractFromBitmap end to end on bitmaps written to disk, with no window
 * involved. Each test fills the shared MIHS module, runs the engine, and then reads back the
 * result and password files in module.WorkFolder. RecordingInteraction plays the user: it logs
 * every progress range and value, and it answers the 8-bit question from a flag. Hiding and
 * extraction use the same module and the same result path, so an extraction reads the picture that
 * a hide has just written. Tests that expect a refusal first put kOldResult at that path, to show
 * that nothing was overwritten.
 */
#include "hiding/engine/HidingRun.h"

#include "BitmapFixtures.h"
#include "TestHome.h"
#include "hiding/engine/EmbedHeader.h"
#include "hiding/engine/MIHS.h"
#include "hiding/engine/WorkingFiles.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace qw {
namespace {

// Stands in for the user during a run: it keeps every progress call in order and counts how often
// the deeper-carrier question is asked.
struct RecordingInteraction : HideInteraction {
    // The answer given to every deeper-carrier question; false lets an 8-bit run go on, true ends
    // it with DeeperWanted.
    bool wantsDeeper = false;
    int questions = 0;
    std::vector<double> ranges;
    std::vector<std::int64_t> values;

    void SetProgressRange(double maximum) override { ranges.push_back(maximum); }
    void SetProgressValue(std::int64_t chunksDone) override { values.push_back(chunksDone); }
    bool WantsDeeperCarrier() override
    {
        ++questions;
        return wantsDeeper;
    }
};

// Planted at the result path before runs that must write nothing, so a later comparison shows the
// file was left alone.
const QByteArray kOldResult = QByteArrayLiteral("an earlier result");

class HidingRunTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The folder is created here because every run writes its working files into it; a folder
        // that does not exist makes a run end with WriteFailed.
        module.WorkFolder = home.file(QStringLiteral("program folder"));
        QDir().mkpath(module.WorkFolder);
    }

    QString put(const QString& name, const QByteArray& bytes)
    {
        const QString path = home.file(name);
        WriteAll(path, bytes);
        return path;
    }
    QString resultPath() const { return WorkingResultPath(module.WorkFolder); }
    QString passwordPath() const { return WorkingPasswordPath(module.WorkFolder); }
    QByteArray result() const { return ReadAll(resultPath()); }

    // Writes both inputs under fixed names on each call, so a second call replaces the files of
    // the first. The extension "txt " has four characters, the width of the header's extension
    // field. HideDone is cleared first so that a refused run cannot be mistaken for an earlier
    // success.
    HideOutcome hide(const QByteArray& carrier, const QByteArray& secret, const QString& password = QStringLiteral("secret"))
    {
        module.HidingPicture = OpenChosenFile(put(QStringLiteral("carrier.bmp"), carrier));
        module.SecretFile = OpenChosenFile(put(QStringLiteral("report.txt"), secret));
        module.HidingFileExt = QStringLiteral("txt ");
        module.PassText = password;
        module.HideDone = false;
        return HideInBitmap(module, ui);
    }

    void openPicture(const QByteArray& picture)
    {
        module.ExtractionPicture = OpenChosenFile(put(QStringLiteral("picture.bmp"), picture));
    }
    // Clears MarkFound and PassMatched so that the flags checked afterwards come from this call
    // only. It works on whatever picture openPicture last opened, which stays open after a
    // refusal.
    ExtractOutcome extract(const QString& password = QStringLiteral("secret"))
    {
        module.PassText = password;
        module.MarkFound = false;
        module.PassMatched = false;
        return ExtractFromBitmap(module, ui);
    }

    TestHome home;
    MIHS module;
    RecordingInteraction ui;
};

// Only the low bits of the pixel bytes may differ between carrier and result.
void expectOnlyLowBitsChanged(const QByteArray& carrier, const QByteArray& result, int pixelOffset, int bitsPerByte)
{
    ASSERT_EQ(result.size(), carrier.size());
    EXPECT_EQ(result.left(pixelOffset), carrier.left(pixelOffset));
    // Mask of the bits that must not change. At 4 bits per byte, (1 << 4) - 1 is 0x0F, and its
    // complement within a byte is 0xF0. At 8 bits every bit may change, so the mask is 0.
    const unsigned keep = bitsPerByte == 8 ? 0u : (0xFFu & ~((1u << bitsPerByte) - 1u));
    for (qsizetype i = pixelOffset; i < carrier.size(); ++i) {
        // XOR marks the bits that differ; any of them inside the keep mask means more than the low
        // bits were touched.
        if (((static_cast<unsigned>(carrier[i]) ^ static_cast<unsigned>(result[i])) & keep) != 0) {
            ADD_FAILURE() << "high bits changed at byte " << i;
            return;
        }
    }
}

// Reads only the low 16 bits of the little-endian four-byte pixel-offset field, which starts at
// byte 10. The fixtures' offset 54 is stored as 0x36 0x00.
int pixelOffsetOf(const QByteArray& bitmap)
{
    return static_cast<std::uint8_t>(bitmap[10]) | static_cast<std::uint8_t>(bitmap[11]) << 8;
}

// Expected behaviour of one carrier. largestSecret is payload times the number of data chunks, one
// chunk being taken by the header: for 24 bpp, width 102 and height 10, that is 153 × 9.
struct Carrier {
    const char* label;
    std::function<QByteArray()> bytes;
    int bitsPerByte;       // after widening
    int payload;           // P
    int largestSecret;     // the largest secret it holds
};

QByteArray fixture(const char* name) { return ReadAll(FixturePath(QString::fromLatin1(name))); }

// For 8 bpp at width 100, a chunk of 26 bytes at 2 bits per byte spans 104 pixel bytes, longer
// than a 100-byte row. The 2000 pixel bytes then hold 19 chunks, so the largest secret is 18 × 26
// and not 19 × 26.
const Carrier kCarriers[] = {
    {"ImageMagick 8 bpp 64x48", [] { return fixture("im-8bpp.bmp"); }, 4, 32, 32 * 47},
    {"ImageMagick 16 bpp 64x48, 124-byte header", [] { return fixture("im-16bpp.bmp"); }, 2, 32, 32 * 47},
    {"ImageMagick 24 bpp 64x48", [] { return fixture("im-24bpp.bmp"); }, 4, 96, 96 * 47},
    {"ImageMagick 32 bpp 64x48", [] { return fixture("im-32bpp.bmp"); }, 4, 128, 128 * 47},
    {"8 bpp width 1024", [] { return MakeBitmap({8, 1024, 3}); }, 1, 128, 256},
    {"8 bpp width 100", [] { return MakeBitmap({8, 100, 20}); }, 2, 26, 18 * 26},  // chunks longer than rows
    {"16 bpp width 10", [] { return MakeBitmap({16, 10, 30}); }, 8, 20, 20 * 29},
    {"24 bpp width 11", [] { return MakeBitmap({24, 11, 40}); }, 4, 17, 17 * 39},
    {"24 bpp width 102", [] { return MakeBitmap({24, 102, 10}); }, 4, 153, 153 * 9},
    {"32 bpp width 5", [] { return MakeBitmap({32, 5, 30}); }, 8, 20, 20 * 29},
    // Chunks larger than the blocks that a run streams through.
    {"24 bpp width 100000", [] { return MakeBitmap({24, 100000, 3}); }, 4, 150000, 150000 * 2},
};

TEST_F(HidingRunTest, RoundTripsEveryDepthUpToItsCapacity)
{
    for (const Carrier& c : kCarriers) {
        SCOPED_TRACE(c.label);
        const QByteArray carrier = c.bytes();
        ASSERT_FALSE(carrier.isEmpty());
        // The sizes are empty, one byte, exactly one chunk, a chunk plus 3 (spilling into a second
        // chunk) and the full capacity.
        for (const int size : {0, 1, c.payload, c.payload + 3, c.largestSecret}) {
            SCOPED_TRACE(size);
            const QByteArray secret = PatternBytes(size, size + 5);
            ASSERT_EQ(hide(carrier, secret), HideOutcome::Done);
            EXPECT_EQ(module.BitsPerByte, c.bitsPerByte);
            EXPECT_TRUE(module.HideDone);
            // After a successful hide both inputs are closed, so the same module can hide again
            // without leaving them open.
            EXPECT_FALSE(module.HidingPicture || module.SecretFile) << "files 1 and 2 are closed";
            const QByteArray picture = result();
            // The carrier's own offset works for the result as well, because the bytes before the
            // pixels must come out unchanged.
            expectOnlyLowBitsChanged(carrier, picture, pixelOffsetOf(carrier), c.bitsPerByte);

            openPicture(picture);
            ASSERT_EQ(extract(), ExtractOutcome::Extracted);
            EXPECT_TRUE(module.MarkFound && module.PassMatched);
            EXPECT_EQ(result(), secret);
            EXPECT_EQ(module.ExtractionFileExt, QStringLiteral("txt "));
            EXPECT_FALSE(module.ExtractionPicture) << "file 1 is closed";
        }
        // One byte beyond largestSecret must be refused, which pins the capacity exactly.
        EXPECT_EQ(hide(carrier, PatternBytes(c.largestSecret + 1)), HideOutcome::TooSmall);
    }
}

TEST_F(HidingRunTest, ResultMatchesTheFormatByteForByte)
{
    // 32 bits per pixel, width 5: the chunk is widened to 8 bits per byte, so
    // chunk 1 begins with the header itself and chunk 2 holds the secret.
    const QByteArray carrier = MakeBitmap({32, 5, 3});
    // At 8 bits per byte the 17 header bytes sit at the pixel offset 54 as they are: a
    // little-endian four-byte length (5), the marker "KVt", the extension "txt " and the first six
    // password bytes. A row is 5 × 4 = 20 bytes, so chunk 2 starts at 54 + 20, and bytes 71 to 73
    // keep the carrier's values.
    ASSERT_EQ(hide(carrier, QByteArrayLiteral("HELLO"), QStringLiteral("abcdef")), HideOutcome::Done);
    QByteArray expected = carrier;
    expected.replace(54, 17, QByteArray("\x05\0\0\0" "KVt" "txt " "abcdef", 17));
    expected.replace(54 + 20, 5, QByteArrayLiteral("HELLO"));
    EXPECT_EQ(result(), expected);
    // After a successful hide the password working file holds only a CR LF pair.
    EXPECT_EQ(ReadAll(passwordPath()), QByteArrayLiteral("\r\n"));

    // 24 bits per pixel: 4 bits per byte, low nibble first.
    const QByteArray deep = MakeBitmap({24, 100, 4});
    ASSERT_EQ(hide(deep, QByteArray(1, '\xB4')), HideOutcome::Done);
    const QByteArray picture = result();
    // At 4 bits per byte each header byte takes two pixel bytes, low nibble first. The length 1
    // gives nibbles 1 and 0, and the marker 'K' at header offset 4 lands on pixel bytes 8 and 9.
    EXPECT_EQ(picture[54] & 0x0F, 0x1);  // length 1, low nibble
    EXPECT_EQ(picture[55] & 0x0F, 0x0);
    EXPECT_EQ(picture[54 + 8] & 0x0F, 'K' & 0x0F);
    EXPECT_EQ(picture[54 + 9] & 0x0F, 'K' >> 4);
    // A row of 100 × 3 = 300 bytes carries one 150-byte chunk, so the secret byte 0xB4 starts at
    // 54 + 300 as the nibbles 0x4 and then 0xB.
    EXPECT_EQ(picture[54 + 300] & 0x0F, 0x4);  // the secret begins in chunk 2
    EXPECT_EQ(picture[54 + 301] & 0x0F, 0xB);
}

TEST_F(HidingRunTest, CapacityOf24BitHundredByEighty)
{
    const QByteArray carrier = MakeBitmap({24, 100, 80});
    WriteAll(resultPath(), kOldResult);
    // The capacity is 150 × 79 = 11850: there are 80 rows, and the first carries the header, so
    // one more byte is refused.
    EXPECT_EQ(hide(carrier, PatternBytes(11851)), HideOutcome::TooSmall);
    EXPECT_EQ(result(), kOldResult);
    EXPECT_FALSE(QFileInfo::exists(passwordPath())) << "a refused run writes no working file";
    // A refusal leaves both inputs open, so the user can retry without choosing them again.
    EXPECT_TRUE(module.HidingPicture && module.SecretFile) << "files 1 and 2 stay open";
    EXPECT_FALSE(module.HideDone);

    EXPECT_EQ(hide(carrier, PatternBytes(11850)), HideOutcome::Done);
    EXPECT_EQ(result().size(), carrier.size());
}

TEST_F(HidingRunTest, HeightOneHoldsOnlyTheEmptySecretAndHeightZeroNothing)
{
    // A single row holds only the header chunk, so only the empty secret fits. Heights 0 and -3
    // give no room at all.
    EXPECT_EQ(hide(MakeBitmap({24, 100, 1}), {}), HideOutcome::Done);
    EXPECT_EQ(hide(MakeBitmap({24, 100, 1}), "x"), HideOutcome::TooSmall);
    EXPECT_EQ(hide(MakeBitmap({24, 100, 0}), {}), HideOutcome::TooSmall);
    EXPECT_EQ(hide(MakeBitmap({24, 100, -3}), {}), HideOutcome::TooSmall);
}

TEST_F(HidingRunTest, RefusesShallowAndUnlistedDepths)
{
    EXPECT_EQ(hide(fixture("im-1bpp.bmp"), "x"), HideOutcome::DepthRefused);
    EXPECT_EQ(hide(fixture("im-4bpp.bmp"), "x"), HideOutcome::DepthRefused);
    EXPECT_EQ(hide(MakeBitmap({15, 40, 10}), "x"), HideOutcome::DepthRefused);
    // The depth is refused before the 8-bit question could be asked, and before any result file
    // exists.
    EXPECT_EQ(ui.questions, 0);
    EXPECT_FALSE(QFileInfo::exists(resultPath()));
}

TEST_F(HidingRunTest, EightBitQuestionEndsTheRunOrGoesOnWithOneBit)
{
    ui.wantsDeeper = true;
    // Answering that a deeper carrier is wanted ends the run before the result file is created.
    EXPECT_EQ(hide(MakeBitmap({8, 1024, 3}), "x"), HideOutcome::DeeperWanted);
    EXPECT_EQ(ui.questions, 1);
    EXPECT_FALSE(QFileInfo::exists(resultPath()));

    ui.wantsDeeper = false;
    EXPECT_EQ(hide(MakeBitmap({8, 1024, 3}), "x"), HideOutcome::Done);
    EXPECT_EQ(ui.questions, 2);
    // At width 1024, one bit per byte gives 1024 / 8 = 128 payload bytes per row.
    EXPECT_EQ(module.BitsPerByte, 1);
}

TEST_F(HidingRunTest, ReportsProgressPerFullChunk)
{
    // P = 26: 100 bytes are 3 full chunks and 22 bytes in a fourth.
    ASSERT_EQ(hide(MakeBitmap({8, 100, 20}), PatternBytes(100)), HideOutcome::Done);
    // The range is the secret length over the payload, 100 / 26 ≈ 3.85. A value is reported only
    // after each full chunk, so the 22 bytes in the fourth chunk report nothing.
    EXPECT_EQ(ui.ranges, std::vector<double>{100.0 / 26.0});
    EXPECT_EQ(ui.values, (std::vector<std::int64_t>{1, 2, 3}));

    // The interaction is reset so that only the extraction's reports are compared; extraction
    // reports the same range and values.
    ui = {};
    openPicture(result());
    ASSERT_EQ(extract(), ExtractOutcome::Extracted);
    EXPECT_EQ(result().size(), 100);
    EXPECT_EQ(ui.ranges, std::vector<double>{100.0 / 26.0});
    EXPECT_EQ(ui.values, (std::vector<std::int64_t>{1, 2, 3}));
}

TEST_F(HidingRunTest, CountsMoreThan32766FullChunks)
{
    // 24 bits per pixel, width 11: P = 17, so this secret needs 32 768 full chunks.
    const QByteArray secret = PatternBytes(17 * 32768 + 5);
    // 17 × 32768 + 5 bytes need 32769 data chunks plus the header, 32770 rows, and 32800 rows are
    // enough. 32768 full chunks go past 32767, the largest value a signed 16-bit integer holds.
    ASSERT_EQ(hide(MakeBitmap({24, 11, 32800}), secret), HideOutcome::Done);
    openPicture(result());
    ASSERT_EQ(extract(), ExtractOutcome::Extracted);
    EXPECT_EQ(result(), secret);
}

TEST_F(HidingRunTest, WrongPasswordKeepsThePictureOpenForTheRightOne)
{
    ASSERT_EQ(hide(MakeBitmap({24, 64, 16}), "the secret", QStringLiteral("rightp")), HideOutcome::Done);
    const QByteArray picture = result();
    openPicture(picture);
    // The old result is planted after the hidden picture has been copied out, so that a refused
    // extraction visibly leaves it in place.
    WriteAll(resultPath(), kOldResult);

    EXPECT_EQ(extract(QStringLiteral("wrongp")), ExtractOutcome::WrongPassword);
    EXPECT_TRUE(module.MarkFound);
    EXPECT_FALSE(module.PassMatched);
    EXPECT_TRUE(module.ExtractionPicture);
    EXPECT_EQ(result(), kOldResult);

    // The picture is still open from the failed try, so the right password works without calling
    // openPicture again.
    EXPECT_EQ(extract(QStringLiteral("rightp")), ExtractOutcome::Extracted);
    EXPECT_EQ(result(), QByteArrayLiteral("the secret"));
}

TEST_F(HidingRunTest, ChinesePasswordComparesItsFirstSixAnsiBytes)
{
    // The password field holds six bytes, and each of these characters takes two of them, so only
    // the first three characters are stored.
    ASSERT_EQ(hide(MakeBitmap({24, 64, 16}), "x", QStringLiteral("密码保护安全")), HideOutcome::Done);
    openPicture(result());
    // The third character becomes the one-byte "X", so the bytes already differ within the first
    // six.
    EXPECT_EQ(extract(QStringLiteral("密码X护安全")), ExtractOutcome::WrongPassword);
    // Three two-byte characters fill the field; what follows does not count.
    EXPECT_EQ(extract(QStringLiteral("密码保卫家园")), ExtractOutcome::Extracted);
}

// A picture whose chunk 1 carries the given header bytes, hand-made.
QByteArray pictureWithHeader(const EmbedHeaderBytes& header)
{
    // At 8 bits per byte the header bytes appear as they are at offset 54. Eight rows hold the
    // header and 7 data chunks of 20 bytes, 140 bytes in all.
    QByteArray picture = MakeBitmap({32, 5, 8});  // 8 bits per byte: chunk 1 is the header
    picture.replace(54, kEmbedHeaderSize, QByteArray(reinterpret_cast<const char*>(header.data()), kEmbedHeaderSize));
    return picture;
}

TEST_F(HidingRunTest, NoHiddenDataWhenTheHeaderIsNotOurs)
{
    const EmbedHeaderBytes good = BuildEmbedHeader(3, QStringLiteral("txt "), QStringLiteral("secret"));
    EmbedHeaderBytes lowerCase = good;
    // lowerCase changes the first marker letter and upperCase the third; the marker is compared
    // with its case.
    lowerCase[4] = 'k';
    EmbedHeaderBytes upperCase = good;
    upperCase[6] = 'T';
    EmbedHeaderBytes negativeLength = good;
    // Byte 3 is the high byte of the little-endian length, and 0x80 sets its sign bit.
    negativeLength[3] = 0x80;
    // A length of 8 × 20 = 160 bytes is more than the 140 that the 7 data chunks hold.
    EmbedHeaderBytes beyondThePicture = BuildEmbedHeader(8 * 20, QStringLiteral("txt "), QStringLiteral("secret"));

    const struct {
        const char* label;
        QByteArray picture;
    } cases[] = {
        {"plain carrier", MakeBitmap({24, 64, 16})},
        {"marker kVt", pictureWithHeader(lowerCase)},
        {"marker KVT", pictureWithHeader(upperCase)},
        {"length byte 4 is 128", pictureWithHeader(negativeLength)},
        {"more chunks than the picture holds", pictureWithHeader(beyondThePicture)},
        {"depth outside the table", [] {
             QByteArray p = pictureWithHeader(BuildEmbedHeader(3, QStringLiteral("txt "), QStringLiteral("secret")));
             // The two-byte bit-count field at offset 28 is set to 15, a depth that the hiding
             // side refuses as well.
             PutField(p, 28, 2, 15);
             return p;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        openPicture(c.picture);
        WriteAll(resultPath(), kOldResult);
        EXPECT_EQ(extract(), ExtractOutcome::NoHiddenData);
        EXPECT_FALSE(module.MarkFound);
        EXPECT_EQ(result(), kOldResult);
        // A picture that holds no hidden data stays open, as it does after a wrong password.
        EXPECT_TRUE(module.ExtractionPicture);
    }

    openPicture(pictureWithHeader(good));
    EXPECT_EQ(extract(), ExtractOutcome::Extracted);
    // The good header's length of 3 is taken from the header alone; the secret bytes are whatever
    // the carrier holds.
    EXPECT_EQ(result().size(), 3);
}

TEST_F(HidingRunTest, ChunksBeyondTheCarrierAreRefusedBeforeAnythingIsWritten)
{
    // Width 100 at 8 bits: chunks of 104 bytes over rows of 100, so 20 rows
    // hold 19 chunks: the header and 18 data chunks, not the 19 of the height.
    const QByteArray carrier = MakeBitmap({8, 100, 20});
    WriteAll(resultPath(), kOldResult);
    // 18 × 26 + 1 is one byte more than the 19 chunks can take; the check happens before the
    // result file is touched.
    EXPECT_EQ(hide(carrier, PatternBytes(18 * 26 + 1)), HideOutcome::TooSmall);
    EXPECT_EQ(result(), kOldResult);

    // A carrier file shorter than its headers say.
    const QByteArray shortCarrier = MakeBitmap({24, 100, 80}).left(54 + 300 * 3);  // header and 2 data chunks
    // Three rows of 300 bytes hold the header and two 150-byte chunks, so 300 bytes fit and 301 do
    // not.
    EXPECT_EQ(hide(shortCarrier, PatternBytes(301)), HideOutcome::TooSmall);
    EXPECT_EQ(result(), kOldResult);
    EXPECT_EQ(hide(shortCarrier, PatternBytes(300)), HideOutcome::Done);
    // The result keeps the shortened file's length rather than the length its headers claim.
    EXPECT_EQ(result().size(), shortCarrier.size());
}

TEST_F(HidingRunTest, HeaderValuesNoRealPictureHasAreRefused)
{
    // Patches one little-endian header field of an otherwise valid 24 bpp, 64 × 16 picture.
    const auto with = [](int offset, int width, std::int64_t value) {
        QByteArray p = MakeBitmap({24, 64, 16});
        PutField(p, offset, width, value);
        return p;
    };
    const struct {
        const char* label;
        QByteArray picture;
    } cases[] = {
        {"shorter than the headers", MakeBitmap({24, 64, 16}).left(40)},
        {"width 0", with(18, 4, 0)},
        {"negative width", with(18, 4, -64)},
        {"pixel offset 0", with(10, 4, 0)},
        {"pixel offset beyond the file", with(10, 4, 1 << 30)},
        {"12-byte information header", with(14, 4, 12)},
        {"a chunk longer than the whole file", [] {
             QByteArray p = MakeBitmap({8, 64, 16});
             // A width of 2^27 at 8 bits per pixel makes a single row 128 MiB, far beyond the
             // file.
             PutField(p, 18, 4, std::int64_t{1} << 27);
             return p;
         }()},
        {"row bits beyond 32 bits", [] {
             QByteArray p = MakeBitmap({32, 64, 16});
             // A width of 2^26 at 32 bits per pixel makes a row 2^31 bits long.
             PutField(p, 18, 4, std::int64_t{1} << 26);
             return p;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case is refused on both sides; hiding reports it as TooSmall.
        EXPECT_EQ(hide(c.picture, "x"), HideOutcome::TooSmall);
        openPicture(c.picture);
        EXPECT_EQ(extract(), ExtractOutcome::NoHiddenData);
    }
    // No case got far enough to create the result file.
    EXPECT_FALSE(QFileInfo::exists(resultPath()));
}

TEST_F(HidingRunTest, WorkingFilesAreOwnerOnly)
{
    WriteAll(resultPath(), kOldResult);
    // Others are given read access on the existing file, so the test shows that a run restricts
    // even a file that is already there.
    QFile::setPermissions(resultPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    ASSERT_EQ(hide(MakeBitmap({24, 64, 16}), "x"), HideOutcome::Done);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The user bits are masked out because Qt reports them from the current user's view, which can
    // repeat the owner bits; what is left must be exactly owner read and write.
    EXPECT_EQ(QFile::permissions(resultPath()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);
    EXPECT_EQ(QFile::permissions(passwordPath()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), ownerOnly);
}

TEST_F(HidingRunTest, AWorkingFileThatCannotBeWrittenChangesNothing)
{
    WriteAll(resultPath(), kOldResult);
    // A folder of the same name stops the password file from being written, so the run fails after
    // its checks pass.
    QDir().mkpath(passwordPath());  // a folder where KvtPa.tmp should be
    EXPECT_EQ(hide(MakeBitmap({24, 64, 16}), "x"), HideOutcome::WriteFailed);
    EXPECT_EQ(result(), kOldResult);
    EXPECT_FALSE(module.HideDone);
    EXPECT_TRUE(module.HidingPicture && module.SecretFile);
    openPicture(MakeBitmap({24, 64, 16}));
    EXPECT_EQ(extract(), ExtractOutcome::WriteFailed);
    EXPECT_EQ(result(), kOldResult);
    QDir().rmdir(passwordPath());
    // After the folder is removed, the only file left is the planted one, so neither failed run
    // left a temporary file behind.
    EXPECT_EQ(QDir(module.WorkFolder).entryList(QDir::Files), QStringList{"KvtTemp.tmp"}) << "no temporary file is left";

    // A work folder that does not exist fails the same way.
    module.WorkFolder = home.file(QStringLiteral("no such folder"));
    EXPECT_EQ(hide(MakeBitmap({24, 64, 16}), "x"), HideOutcome::WriteFailed);
}

}  // namespace
}  // namespace qw
