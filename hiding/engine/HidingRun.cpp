#include "hiding/engine/HidingRun.h"

#include "hiding/engine/BitEmbedding.h"
#include "hiding/engine/BitmapFields.h"
#include "hiding/engine/ChunkGeometry.h"
#include "hiding/engine/EmbedHeader.h"
#include "hiding/engine/MIHS.h"
#include "hiding/engine/WorkingFiles.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <limits>
#include <span>
#include <vector>

namespace qw {

namespace {

// Runs stream through buffers of about these sizes, whatever the file sizes:
// small enough to stay in the processor's cache between the read, the
// embedding and the write (measured with bench/hiding).
constexpr std::int64_t kBlockBytes = 1 << 20;
constexpr std::int64_t kHidingBlockBytes = 1 << 18;

using Bytes = std::vector<std::uint8_t>;

bool readExactly(QIODevice& file, std::uint8_t* into, std::int64_t count)
{
    return file.read(reinterpret_cast<char*>(into), count) == count;
}

bool writeAll(QIODevice& out, const std::uint8_t* bytes, std::int64_t count)
{
    return out.write(reinterpret_cast<const char*>(bytes), count) == count;
}

enum class StreamResult { Ok, ReadFailed, WriteFailed };

// Copies `count` bytes from the current position of `from` to `out`.
StreamResult copyBytes(QIODevice& from, QIODevice& out, std::int64_t count)
{
    Bytes buffer(static_cast<std::size_t>(std::min(count, kBlockBytes)));
    while (count > 0) {
        const std::int64_t piece = std::min<std::int64_t>(count, static_cast<std::int64_t>(buffer.size()));
        if (!readExactly(from, buffer.data(), piece))
            return StreamResult::ReadFailed;
        if (!writeAll(out, buffer.data(), piece))
            return StreamResult::WriteFailed;
        count -= piece;
    }
    return StreamResult::Ok;
}

// A carrier that ends before its headers say holds too little; a working
// file that cannot take the bytes is a failed write.
HideOutcome hideOutcomeOf(StreamResult result)
{
    return result == StreamResult::ReadFailed ? HideOutcome::TooSmall : HideOutcome::WriteFailed;
}

// Where a secret of `length` bytes lies in a picture: chunk 1 holds the
// header, then `fullChunks` chunks of P bytes and one of `remainder` bytes.
struct Layout {
    std::int64_t pixelOffset = 0;
    ChunkGeometry geometry;
    std::int64_t fullChunks = 0;
    std::int64_t remainder = 0;

    int u() const { return 8 / geometry.bitsPerByte; }
    std::int64_t dataStart() const { return pixelOffset + geometry.chunkBytes; }
    std::int64_t end() const
    {
        return dataStart() + geometry.chunkBytes * (fullChunks + (remainder > 0 ? 1 : 0));
    }
};

// The carrier bytes at the start of chunk 1 that carry the header.
std::int64_t headerCarrierBytes(const ChunkGeometry& geometry)
{
    return std::int64_t{kEmbedHeaderSize} * (8 / geometry.bitsPerByte);
}

Layout layoutFor(std::int64_t pixelOffset, const ChunkGeometry& geometry, std::int64_t length)
{
    return Layout{pixelOffset, geometry, length / geometry.payloadBytes, length % geometry.payloadBytes};
}


// The data chunks follow each other without a gap, and each carries P data
// bytes in exactly its C = P * u carrier bytes: the secret's L bytes lie in
// one run of L * u carrier bytes from the data start on. The run is streamed
// in blocks whatever the chunk size, which a picture's width field sets.
// After each block the count of full data chunks done is reported.
class DataRun {
public:
    DataRun(const Layout& layout, std::int64_t blockBytes)
        : layout_(layout),
          blockData_(std::max<std::int64_t>(1, blockBytes / layout.u())),
          length_(layout.fullChunks * layout.geometry.payloadBytes + layout.remainder),
          carrier_(static_cast<std::size_t>(std::min(length_, blockData_) * layout.u())),
          data_(static_cast<std::size_t>(std::min(length_, blockData_)))
    {
    }

    // The next block: how many data bytes it carries (0 at the end).
    std::int64_t Next() const { return std::min(blockData_, length_ - done_); }
    std::span<std::uint8_t> Carrier(std::int64_t count) { return {carrier_.data(), std::size_t(count * layout_.u())}; }
    std::span<std::uint8_t> Data(std::int64_t count) { return {data_.data(), std::size_t(count)}; }

    void Done(std::int64_t count, RunProgress& ui)
    {
        done_ += count;
        const std::int64_t fullChunks = std::min(layout_.fullChunks, done_ / layout_.geometry.payloadBytes);
        while (reported_ < fullChunks)
            ui.SetProgressValue(++reported_);
    }

    // Carrier bytes of a last, partial chunk that carry no data.
    std::int64_t UnusedTail() const
    {
        return layout_.remainder > 0 ? layout_.geometry.chunkBytes - layout_.remainder * layout_.u() : 0;
    }

private:
    const Layout& layout_;
    const std::int64_t blockData_;
    const std::int64_t length_;
    Bytes carrier_;
    Bytes data_;
    std::int64_t done_ = 0;
    std::int64_t reported_ = 0;
};

StreamResult embedData(QIODevice& carrier, QIODevice& secret, QIODevice& out, const Layout& layout,
                       RunProgress& ui)
{
    DataRun run(layout, kHidingBlockBytes);
    for (std::int64_t count; (count = run.Next()) > 0;) {
        const auto chunks = run.Carrier(count);
        const auto data = run.Data(count);
        if (!readExactly(carrier, chunks.data(), std::int64_t(chunks.size())) ||
            !readExactly(secret, data.data(), count))
            return StreamResult::ReadFailed;
        EmbedBytes(chunks, data, layout.geometry.bitsPerByte);
        if (!writeAll(out, chunks.data(), std::int64_t(chunks.size())))
            return StreamResult::WriteFailed;
        run.Done(count, ui);
    }
    return copyBytes(carrier, out, run.UnusedTail());
}

StreamResult extractData(QIODevice& picture, QIODevice& out, const Layout& layout, RunProgress& ui)
{
    DataRun run(layout, kBlockBytes);
    for (std::int64_t count; (count = run.Next()) > 0;) {
        const auto chunks = run.Carrier(count);
        const auto data = run.Data(count);
        if (!readExactly(picture, chunks.data(), std::int64_t(chunks.size())))
            return StreamResult::ReadFailed;
        ExtractBytes(chunks, data, layout.geometry.bitsPerByte);
        if (!writeAll(out, data.data(), count))
            return StreamResult::WriteFailed;
        run.Done(count, ui);
    }
    return StreamResult::Ok;
}

std::optional<int> hidingBitsPerByte(int bitsPerPixel, HideInteraction& ui, HideOutcome* refusal)
{
    switch (bitsPerPixel) {
    case 8:
        if (ui.WantsDeeperCarrier()) {
            *refusal = HideOutcome::DeeperWanted;
            return std::nullopt;
        }
        return 1;
    case 16: return 2;
    case 24:
    case 32: return 4;
    default: *refusal = HideOutcome::DepthRefused; return std::nullopt;
    }
}

}  // namespace

HideOutcome HideInBitmap(MIHS& module, HideInteraction& ui)
{
    QFile* carrier = module.HidingPicture.get();
    QFile* secret = module.SecretFile.get();
    if (!carrier || !secret)
        return HideOutcome::TooSmall;
    const std::int64_t length = secret->size();
    const auto fields = ReadBitmapFields(*carrier);
    if (!fields)
        return HideOutcome::TooSmall;
    HideOutcome refusal = HideOutcome::DepthRefused;
    const auto bitsPerByte = hidingBitsPerByte(fields->bitsPerPixel, ui, &refusal);
    if (!bitsPerByte)
        return refusal;
    module.BitsPerByte = static_cast<std::int16_t>(*bitsPerByte);
    const auto geometry = ComputeChunkGeometry(fields->bitsPerPixel, fields->width, *bitsPerByte);
    if (!geometry)
        return HideOutcome::TooSmall;
    module.BitsPerByte = static_cast<std::int16_t>(geometry->bitsPerByte);

    // The length field is read back as a signed 32-bit number, and every
    // chunk must lie inside the carrier, so that the result has its length.
    const std::int64_t capacity = geometry->payloadBytes * (static_cast<std::int64_t>(fields->height) - 1);
    const Layout layout = layoutFor(fields->pixelOffset, *geometry, length);
    if (length > capacity || length > std::numeric_limits<std::int32_t>::max() || layout.end() > carrier->size())
        return HideOutcome::TooSmall;

    if (!RewriteAsLineBreak(WorkingPasswordPath(module.WorkFolder)))
        return HideOutcome::WriteFailed;
    WorkingFileWriter writer(WorkingResultPath(module.WorkFolder));
    QFileDevice* out = writer.device();
    if (!out)
        return HideOutcome::WriteFailed;
    if (!carrier->seek(0) || !secret->seek(0))
        return HideOutcome::TooSmall;
    if (const StreamResult copied = copyBytes(*carrier, *out, fields->pixelOffset); copied != StreamResult::Ok)
        return hideOutcomeOf(copied);

    // Chunk 1: the header in its first bytes, the rest unchanged.
    Bytes head(static_cast<std::size_t>(headerCarrierBytes(*geometry)));
    if (!readExactly(*carrier, head.data(), std::int64_t(head.size())))
        return HideOutcome::TooSmall;
    const EmbedHeaderBytes header =
        BuildEmbedHeader(static_cast<std::uint32_t>(length), module.HidingFileExt, module.PassText);
    EmbedBytes(head, header, geometry->bitsPerByte);
    if (!writeAll(*out, head.data(), std::int64_t(head.size())))
        return HideOutcome::WriteFailed;
    if (const StreamResult copied = copyBytes(*carrier, *out, geometry->chunkBytes - std::int64_t(head.size()));
        copied != StreamResult::Ok)
        return hideOutcomeOf(copied);

    ui.SetProgressRange(static_cast<double>(length) / static_cast<double>(geometry->payloadBytes));
    if (const StreamResult embedded = embedData(*carrier, *secret, *out, layout, ui); embedded != StreamResult::Ok)
        return hideOutcomeOf(embedded);
    if (const StreamResult copied = copyBytes(*carrier, *out, carrier->size() - layout.end());
        copied != StreamResult::Ok)
        return hideOutcomeOf(copied);
    if (!writer.Commit())
        return HideOutcome::WriteFailed;

    module.HidingPicture.reset();
    module.SecretFile.reset();
    module.HideDone = true;
    return HideOutcome::Done;
}

ExtractOutcome ExtractFromBitmap(MIHS& module, RunProgress& ui)
{
    QFile* picture = module.ExtractionPicture.get();
    if (!picture)
        return ExtractOutcome::NoHiddenData;
    const auto fields = ReadBitmapFields(*picture);
    if (!fields)
        return ExtractOutcome::NoHiddenData;
    const auto bitsPerByte = ExtractionBitsPerByte(fields->bitsPerPixel);
    if (!bitsPerByte)
        return ExtractOutcome::NoHiddenData;
    module.BitsPerByte = static_cast<std::int16_t>(*bitsPerByte);
    const auto geometry = ComputeChunkGeometry(fields->bitsPerPixel, fields->width, *bitsPerByte);
    if (!geometry)
        return ExtractOutcome::NoHiddenData;
    module.BitsPerByte = static_cast<std::int16_t>(geometry->bitsPerByte);
    if (fields->pixelOffset + geometry->chunkBytes > picture->size())
        return ExtractOutcome::NoHiddenData;

    Bytes head(static_cast<std::size_t>(headerCarrierBytes(*geometry)));
    if (!picture->seek(fields->pixelOffset) || !readExactly(*picture, head.data(), std::int64_t(head.size())))
        return ExtractOutcome::NoHiddenData;
    EmbedHeaderBytes headerBytes{};
    ExtractBytes(head, headerBytes, geometry->bitsPerByte);
    if (!RewriteAsLineBreak(WorkingPasswordPath(module.WorkFolder)))
        return ExtractOutcome::WriteFailed;

    const EmbedHeaderFields header = ParseEmbedHeader(headerBytes);
    if (header.length < 0 || header.marker != kEmbedMarker)
        return ExtractOutcome::NoHiddenData;
    // A length that asks for more chunks than the picture holds is damage,
    // not a short secret.
    const Layout layout = layoutFor(fields->pixelOffset, *geometry, header.length);
    if (layout.end() > picture->size())
        return ExtractOutcome::NoHiddenData;
    module.MarkFound = true;
    if (header.password != PasswordField(module.PassText))
        return ExtractOutcome::WrongPassword;

    WorkingFileWriter writer(WorkingResultPath(module.WorkFolder));
    QFileDevice* out = writer.device();
    if (!out)
        return ExtractOutcome::WriteFailed;
    ui.SetProgressRange(static_cast<double>(header.length) / static_cast<double>(geometry->payloadBytes));
    if (!picture->seek(layout.dataStart()))
        return ExtractOutcome::NoHiddenData;
    switch (extractData(*picture, *out, layout, ui)) {
    case StreamResult::ReadFailed: module.MarkFound = false; return ExtractOutcome::NoHiddenData;
    case StreamResult::WriteFailed: return ExtractOutcome::WriteFailed;
    case StreamResult::Ok: break;
    }
    if (!writer.Commit())
        return ExtractOutcome::WriteFailed;

    module.PassMatched = true;
    module.ExtractionFileExt = FromAnsi(header.extension);
    module.ExtractionPicture.reset();
    return ExtractOutcome::Extracted;
}

}  // namespace qw
