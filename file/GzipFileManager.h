// The file manager the boot controller holds: reads gzip files through their
// decompressed content and plain files as they are, over one owned source.
#pragma once

#include <cstdint>
#include <memory>

#include "file/FileManager.h"
#include "file/GzipDamage.h"
#include "file/GzipKeptPieces.h"
#include "file/GzipRestartIndex.h"
#include "file/InflateStream.h"

/// Forwards root, open, size, close and write to its source, and serves reads
/// either straight from the source (pass-through) or by inflating the gzip members
/// the source delivers. Positions count bytes of content from the start of the file,
/// across members and the plain bytes that may follow the last one.
///
/// Damage (a bad header, corrupt deflate data, a wrong CRC-32 or length in a
/// trailer, a stream cut short) makes the read that meets it return -1, and every
/// later read too, until a seek backwards decodes the file again from its start.
/// The first damage met in an opened file is named in one Console line.
/// A source that reports a failure (failed()) fails every read and size query the
/// same way, whatever its own read returned.
///
/// While it decodes, the reader keeps restart points (GzipRestartIndex): a seek, back
/// or ahead, resumes decoding at the nearest point at or below its target rather
/// than at the start of the file or at the position. Results are the same either way.
///
/// It also keeps content decoded, so that reading it again costs a copy: the first
/// 4 KiB (where a kernel's headers lie), the content a seek ahead passes over
/// (GzipKeptPieces, spare heap: what a loader skips to reach the tables at the end it
/// reads next), and the decoder's own window, the last 32 KiB it produced. A read there
/// does not move the decoder. It gives what decoding would give, failures included:
/// only content whose decoding succeeded is kept, and a damaged stream is decoded again.
class GzipFileManager : public FileManager {
public:
    /// Creates the source of `sourceKind` (see createFileSource). Without one, every
    /// operation fails.
    GzipFileManager(Console** console, std::uint32_t sourceKind);
    /// Reads through `source`, which it then owns.
    GzipFileManager(Console** console, std::unique_ptr<FileManager> source);

    [[nodiscard]] bool setRoot(const char16_t* root) override;
    /// Opens `name` on the source and reads the gzip header, if there is one. A
    /// damaged header is not reported here: the reads fail. A source that fails
    /// already on that first read fails the open (and is closed).
    [[nodiscard]] bool open(const char16_t* name, std::uint32_t flags) override;
    /// The size as the source stores it: for a gzip file, the compressed size.
    /// 0xFFFFFFFF when the source failed.
    [[nodiscard]] std::uint32_t size() override;
    /// A plain file's size; for a gzip file the bytes of content from the current
    /// position to the end, the position being kept. 0xFFFFFFFF on a damaged stream.
    [[nodiscard]] std::uint32_t realSize() override;
    std::int32_t close() override;
    /// Bytes delivered; fewer than `length` only at the end of the content; -1 when
    /// the stream is damaged or the source fails.
    [[nodiscard]] std::int32_t read(void* buffer, std::uint32_t length, std::int32_t offset) override;
    [[nodiscard]] std::int32_t write(const void* buffer, std::uint32_t length, std::int32_t offset) override;
    /// To kept content, moves nothing but where the next read starts. Otherwise
    /// backwards decodes again from the nearest restart point (or the start); forwards
    /// decodes and drops the bytes between (keeping them), from a restart point when one
    /// lies between. False when the offset cannot be reached.
    [[nodiscard]] bool seek(std::uint32_t offset) override;
    /// The stream is damaged or the source failed.
    [[nodiscard]] bool failed() const override;
    /// Decodes the rest of the stream, from the furthest restart point when that lies
    /// ahead, so that every member's CRC-32 and length have been compared.
    [[nodiscard]] bool checkToEnd() override;
    /// The damage met since the file was opened, if any.
    const GzipDamage& damage() const { return found; }

    /// Bytes the decoder has produced since the file was opened, every rewind's
    /// decoding again included: what the access pattern costs.
    std::uint64_t decodedBytes() const { return decoded; }

    /// The most of the file's first bytes kept in the reader itself.
    static constexpr std::uint32_t headCapacity = 4096;
    /// What is kept decoded to serve reads again: the decoder's window, the first
    /// `headBytes` (at most headCapacity), the content a seek ahead passes over in
    /// pieces of `pieceBytes` (0: none).
    struct Keeping {
        bool window;
        std::uint32_t headBytes;
        std::uint32_t pieceBytes;
    };
    static constexpr Keeping keepingDefault{true, headCapacity, GzipKeptPieces::defaultPieceBytes};
    /// Every read decoded: a reference, or where memory must not be spent even as spare heap.
    static constexpr Keeping keepingNothing{false, 0, 0};
    /// For the files opened from now on.
    void setKeeping(Keeping wanted);
    /// Bytes of content kept decoded as spare heap.
    std::uint64_t keptBytes() const { return pieces.heldBytes(); }
    /// Kept pieces given way to the page pool or the heap since the file was opened.
    std::uint32_t keptPiecesGivenWay() const { return pieces.givenWay(); }

    /// Spacing and number of restart points for the files opened from now on.
    void setRestartLimits(GzipRestartIndex::Limits limits) { index.setLimits(limits); }
    const GzipRestartIndex& restartIndex() const { return index; }

private:
    static constexpr std::uint32_t inputCapacity = 1024;
    // zlib decodes in its fast loop only while 258 bytes of output room are left, so a
    // skip in small pieces would decode a whole first pass symbol by symbol.
    static constexpr std::uint32_t skipPiece = 4096;

    // Framing (GzipFraming.cpp).
    [[nodiscard]] bool refill();
    /// The next input byte (0 to 255), or -1 at the end of the input.
    [[nodiscard]] int nextByte();
    /// A 32-bit little-endian value; marks the stream damaged when cut short.
    [[nodiscard]] std::uint32_t nextLong();
    /// Puts consumed bytes back in front of the input, first byte first.
    void giveBack(int first, int second);
    /// Reads a member header, or finds that the bytes are not one and switches to
    /// pass-through with those bytes given back.
    void checkHeader();
    /// Checks the trailer of the member just decoded and looks for a following one.
    void finishMember();
    /// Fails the stream with `kind` of damage, named once per opened file.
    void markDamaged(GzipDamage::Kind kind);

    // Decoding (GzipFileManager.cpp).
    /// Keeps `name` for messages and forgets the damage of the file before.
    void rememberName(const char16_t* name);
    void resetStream();
    [[nodiscard]] bool startDecoder();
    [[nodiscard]] bool rewind();
    /// Decodes from `position`, where the reader then stands; -1 on damage.
    [[nodiscard]] std::int32_t readDecoded(std::uint8_t* buffer, std::uint32_t length);
    /// Brings the decoder to `offset`, keeping the content it passes over; false when
    /// the offset cannot be reached.
    [[nodiscard]] bool moveDecoderTo(std::uint32_t offset);
    /// Goes to where decoding toward `offset` is cheapest to start: a restart point, the
    /// start of the file, or where the decoder stands.
    [[nodiscard]] bool restartNear(std::uint32_t offset);
    [[nodiscard]] bool resume(const GzipRestartPoint& point);
    /// Records a restart point at content offset `here`, a block end or a place inside
    /// a block; none without memory.
    void notePoint(std::uint32_t here, bool blockEnd);
    /// Keeps the window and the held bits in `point`, at a block end; false without memory.
    [[nodiscard]] bool keepWindow(GzipRestartPoint& point);
    [[nodiscard]] bool seekPlain(std::uint32_t offset);
    void passThrough();
    void inflateInto();
    /// One step of the decoder, making a restart point on the way when one is due.
    /// Returns the decoder's status, as one call without the point would have.
    int inflateStep(const std::uint8_t* start, std::uint8_t*& crcStart);
    void addCrc(std::uint8_t*& from);
    bool damaged() const { return status != Z_OK && status != Z_STREAM_END; }
    bool sourceFailed() const { return source != nullptr && source->failed(); }
    /// Reads and drops up to `count` bytes, from content kept where `fromKept`; the count
    /// dropped, or -1.
    [[nodiscard]] std::int64_t skipBytes(std::uint64_t count, bool fromKept);

    // Content kept decoded (GzipKeptContent.cpp).
    /// Copies kept content from `cursor` on into `out`, moving the cursor; the count.
    [[nodiscard]] std::uint32_t serveKept(std::uint8_t* out, std::uint32_t length);
    /// Kept bytes that follow at `at` in one place (the head, a piece or the window);
    /// copies up to `length` of them into `out` when that is not null.
    [[nodiscard]] std::uint32_t kept(std::uint32_t at, std::uint8_t* out, std::uint32_t length);
    [[nodiscard]] std::uint32_t keptInWindow(std::uint32_t at, std::uint8_t* out, std::uint32_t length);
    /// Keeps what was decoded without fault at content offset `from`.
    void keepDecoded(std::uint32_t from, const std::uint8_t* bytes, std::uint32_t length);
    void forgetKept();

    InflateStream stream;
    const int magic[2] = {0x1f, 0x8b};
    int status = Z_OK;
    bool endOfInput = false;
    // One byte in front of the input, so that a header byte consumed from an earlier
    // fill can be given back after a refill, and so that the last byte of the earlier
    // fill is at hand for a restart point.
    std::uint8_t input[1 + inputCapacity] = {};
    std::uint32_t crc = 0;
    bool compressed = false;
    std::unique_ptr<FileManager> source;
    // Not a gzip file at all: positions are the source's own.
    bool plain = true;
    /// Where the decoder stands in the content.
    std::uint32_t position = 0;
    /// Where the next read goes on from: the decoder's position, or in content kept.
    std::uint32_t cursor = 0;
    std::uint64_t decoded = 0;
    /// Source offset just past the input that has been read into the buffer.
    std::uint32_t inputEnd = 0;
    GzipRestartIndex index;
    Keeping keeping = keepingDefault;
    /// Set while a seek ahead decodes: the content passed over is kept.
    bool keepingSkipped = false;
    std::uint8_t head[headCapacity] = {};
    std::uint32_t headLength = 0;
    GzipKeptPieces pieces;
    /// The damage met since the file was opened; its line was printed when first met.
    GzipDamage found;
    /// The name the file was opened by, for the line that names its damage.
    char16_t openedName[nameCapacity] = {};
};
