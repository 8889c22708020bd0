#include "file/GzipFileManager.h"

#include <algorithm>
#include <cstring>

#include "console/Console.h"
#include "file/FileSource.h"
#include "memory/NoAddress.h"

namespace {

constexpr int rawDeflateWindowBits = -15;
constexpr std::uint32_t unknownSize = noAddress;
constexpr std::uint32_t largestRead = 0x7FFFFFFF;

// The decoder's report (data_type) after a call: the bits it holds, whether it is in
// the last block, whether it stands between two blocks.
constexpr int heldBitsMask = 7;
constexpr int inLastBlock = 64;
constexpr int betweenBlocks = 128;


}  // namespace

GzipFileManager::GzipFileManager(Console** console, std::uint32_t sourceKind)
    : GzipFileManager(console, createFileSource(console, sourceKind)) {}

GzipFileManager::GzipFileManager(Console** console, std::unique_ptr<FileManager> source)
    : FileManager(console), source(std::move(source)) {
    resetStream();
}

bool GzipFileManager::setRoot(const char16_t* root) {
    if (source == nullptr) {
        (*console)->print(u"no file source.\n");
        return false;
    }
    return source->setRoot(root);
}

bool GzipFileManager::open(const char16_t* name, std::uint32_t flags) {
    if (source == nullptr) {
        (*console)->print(u"no file source.\n");
        return false;
    }
    if (!source->open(name, flags)) return false;
    rememberName(name);
    resetStream();
    if (!startDecoder()) {
        (*console)->print(u"can't initialize inflater.\n");
        source->close();
        return false;
    }
    checkHeader();
    // Nothing of the file could be read: as good as not opened.
    if (source->failed()) {
        source->close();
        return false;
    }
    plain = !compressed;
    decoded = 0;
    pieces.countAnew();
    cursor = 0;
    index.clear();
    forgetKept();
    return true;
}

void GzipFileManager::rememberName(const char16_t* name) {
    std::uint32_t length = 0;
    for (; name[length] != 0 && length + 1 < nameCapacity; ++length) openedName[length] = name[length];
    openedName[length] = 0;
    found = {};
}

std::uint32_t GzipFileManager::size() {
    if (source == nullptr) return unknownSize;
    std::uint32_t stored = source->size();
    return source->failed() ? unknownSize : stored;
}

bool GzipFileManager::failed() const { return damaged() || sourceFailed(); }

std::uint32_t GzipFileManager::realSize() {
    if (source == nullptr) return unknownSize;
    if (plain) return size();
    // Decoding again to find the size would clear the error the caller was told of.
    if (failed()) return unknownSize;
    std::uint32_t here = cursor;
    std::int64_t remaining = skipBytes(unknownSize, true);
    bool restored = seek(here);
    if (remaining < 0 || remaining >= unknownSize || !restored) return unknownSize;
    return static_cast<std::uint32_t>(remaining);
}

bool GzipFileManager::checkToEnd() {
    if (source == nullptr || failed()) return false;
    if (plain) return true;
    // Reads usually end before the content does (padding behind the kernel, sections
    // it does not stage), so the trailers would go unchecked. From the furthest
    // restart point the rest costs at most one spacing more than the content ahead.
    // What lies behind the decoder was decoded without fault: it goes on from where it
    // stands, whatever the reads since were served from.
    const GzipRestartPoint* furthest = index.nearest(unknownSize);
    if (furthest != nullptr && furthest->position > position && !resume(*furthest)) return false;
    cursor = position;
    std::uint32_t room = unknownSize - position;
    std::int64_t skipped = skipBytes(room, false);
    if (skipped < 0 || failed()) return false;
    if (static_cast<std::uint64_t>(skipped) < room) return true;
    std::uint8_t beyond = 0;
    std::int32_t more = readDecoded(&beyond, 1);
    if (more == 1) (*console)->print(u"%s: content runs past 4 GiB.\n", static_cast<const char16_t*>(openedName));
    return more == 0;
}

std::int32_t GzipFileManager::close() {
    stream.end();
    index.clear();
    forgetKept();
    return source != nullptr ? source->close() : 0;
}

std::int32_t GzipFileManager::read(void* buffer, std::uint32_t length, std::int32_t offset) {
    if (source == nullptr) return -1;
    // A seek past the end leaves the position at the end, where the read gives 0 bytes;
    // any other failed seek leaves the reader failed, which the next line reports.
    if (offset != -1) (void)seek(static_cast<std::uint32_t>(offset));
    if (failed()) return -1;
    length = std::min(length, largestRead);
    auto* out = static_cast<std::uint8_t*>(buffer);
    if (plain) return readDecoded(out, length);
    std::uint32_t served = serveKept(out, length);
    // An empty read at kept content meets no damage, as decoding there would not.
    if (served == length && (length != 0 || kept(cursor, nullptr, 0) != 0)) return static_cast<std::int32_t>(served);
    if (cursor != position && !moveDecoderTo(cursor)) return failed() ? -1 : static_cast<std::int32_t>(served);
    std::int32_t got = readDecoded(out + served, length - served);
    return got < 0 ? -1 : static_cast<std::int32_t>(served) + got;
}

std::int32_t GzipFileManager::readDecoded(std::uint8_t* buffer, std::uint32_t length) {
    if (failed()) return -1;
    if (status == Z_STREAM_END) return 0;
    stream->next_out = buffer;
    stream->avail_out = length;
    if (compressed) inflateInto();
    if (!compressed && !damaged()) passThrough();

    std::uint32_t produced = length - stream->avail_out;
    std::uint32_t from = position;
    position += produced;
    cursor = position;
    decoded += produced;
    // Bytes decoded on the way to damage are not handed back as good ones.
    if (failed()) return -1;
    keepDecoded(from, buffer, produced);
    return static_cast<std::int32_t>(produced);
}

void GzipFileManager::inflateInto() {
    std::uint8_t* start = stream->next_out;
    std::uint8_t* crcStart = start;
    // With the output full the decoder still reads on to where it next needs room: the
    // next symbol or block header, or the member's end and trailer. It is given input
    // until it gets there, so that damage just past a read is met in that read whatever
    // piece of the source the input happened to hold.
    while (compressed && (stream->avail_out != 0 || (stream->avail_in == 0 && !endOfInput))) {
        // A dry source sets endOfInput, which the inflate below turns into its result.
        if (stream->avail_in == 0 && !endOfInput) (void)refill();
        bool room = stream->avail_out != 0;
        status = inflateStep(start, crcStart);
        if (status == Z_DATA_ERROR) markDamaged(GzipDamage::Kind::badDeflateData);
        // No progress with the output full: the decoder waits for room.
        if (status == Z_BUF_ERROR && !room) status = Z_OK;
        // No progress with the source dry: the member was cut short.
        if (status == Z_BUF_ERROR && endOfInput) markDamaged(GzipDamage::Kind::truncated);
        if (status == Z_STREAM_END) {
            addCrc(crcStart);
            finishMember();
        }
        if (status != Z_OK) break;
    }
    if (compressed) addCrc(crcStart);
    // A seek must not land on a point where decoding up to it meets damage at once.
    std::uint32_t here = position + static_cast<std::uint32_t>(stream->next_out - start);
    if (damaged() && index.count() != 0 && index.point(index.count() - 1).position == here) index.dropLatest();
}

int GzipFileManager::inflateStep(const std::uint8_t* start, std::uint8_t*& crcStart) {
    auto here = [&] { return position + static_cast<std::uint32_t>(stream->next_out - start); };
    if (!index.due(here())) return inflate(stream.get(), Z_NO_FLUSH);
    // A small point can only be made where a block ends: ask the decoder to stop there.
    uLong inBefore = stream->total_in;
    uLong outBefore = stream->total_out;
    int result = inflate(stream.get(), Z_BLOCK);
    if (result != Z_OK && result != Z_BUF_ERROR) return result;
    bool blockEnd = (stream->data_type & betweenBlocks) != 0;
    // After the last block no header follows for a small point to decode on from.
    if (blockEnd ? (stream->data_type & inLastBlock) == 0 : index.overdue(here())) {
        addCrc(crcStart);
        notePoint(here(), blockEnd);
    }
    if (!blockEnd) return result;
    // Then decode on as one call without the stop would have.
    result = inflate(stream.get(), Z_NO_FLUSH);
    bool progress = stream->total_in != inBefore || stream->total_out != outBefore;
    return result == Z_BUF_ERROR && progress ? Z_OK : result;
}

void GzipFileManager::passThrough() {
    std::uint32_t buffered = std::min(stream->avail_in, stream->avail_out);
    if (buffered != 0) std::memcpy(stream->next_out, stream->next_in, buffered);
    stream->next_in += buffered;
    stream->avail_in -= buffered;
    stream->next_out += buffered;
    stream->avail_out -= buffered;
    while (stream->avail_out != 0) {
        std::int32_t count = source->read(stream->next_out, stream->avail_out, -1);
        // A failed source is not asked again: it would only fail again.
        if (count < 0 || source->failed()) status = Z_ERRNO;
        if (count <= 0 || damaged()) return;
        std::uint32_t got = std::min<std::uint32_t>(static_cast<std::uint32_t>(count), stream->avail_out);
        stream->next_out += got;
        stream->avail_out -= got;
    }
}

void GzipFileManager::addCrc(std::uint8_t*& from) {
    crc = static_cast<std::uint32_t>(crc32(crc, from, static_cast<uInt>(stream->next_out - from)));
    from = stream->next_out;
}

bool GzipFileManager::seek(std::uint32_t offset) {
    if (source == nullptr) return false;
    if (plain) return seekPlain(offset);
    // Kept content is read from memory: the decoder stays where it is. A damaged
    // stream is decoded again, as it would be without kept content.
    if (!failed() && kept(offset, nullptr, 0) != 0) {
        cursor = offset;
        return true;
    }
    return moveDecoderTo(offset);
}

bool GzipFileManager::moveDecoderTo(std::uint32_t offset) {
    bool reached = restartNear(offset);
    if (reached && offset > position) {
        std::uint32_t gap = offset - position;
        keepingSkipped = true;
        reached = skipBytes(gap, false) == gap;
        keepingSkipped = false;
    }
    cursor = position;
    return reached;
}

bool GzipFileManager::seekPlain(std::uint32_t offset) {
    bool moved = source->seek(offset);
    stream->next_in = input + 1;
    stream->avail_in = 0;
    // Reading on from where the source stayed would deliver the wrong bytes.
    status = moved ? Z_OK : Z_ERRNO;
    return moved;
}

bool GzipFileManager::rewind() {
    bool moved = source->seek(0);
    resetStream();
    if (!moved || !startDecoder()) {
        status = Z_ERRNO;
        return false;
    }
    checkHeader();
    return true;
}

bool GzipFileManager::restartNear(std::uint32_t offset) {
    const GzipRestartPoint* point = index.nearest(offset);
    if (offset < position) return point != nullptr ? resume(*point) : rewind();
    // Decoding on from a damaged stream fails at once; jumping ahead would hide that.
    if (point != nullptr && point->position > position && !failed()) return resume(*point);
    return true;
}

bool GzipFileManager::resume(const GzipRestartPoint& point) {
    resetStream();
    if (!point.decoder.empty()) {
        // Without heap for the decoder, decoding again from the start gives the same bytes.
        if (!stream.startFrom(point.decoder.decoder())) return rewind();
        stream->next_in = input + 1;
        stream->avail_in = 0;
    } else if (startDecoder()) {
        if (point.bitCount != 0) inflatePrime(stream.get(), point.bitCount, point.bitValue);
        inflateSetDictionary(stream.get(), point.window.get(), point.windowLength);
        // The trailer checks the member's length and CRC-32 from its first byte on.
        stream->total_out = point.memberOutput;
    } else {
        status = Z_ERRNO;
        return false;
    }
    crc = point.crc;
    inputEnd = point.input;
    compressed = true;
    position = point.position;
    // The source last: what it does may take heap, for which the points give way.
    if (!source->seek(inputEnd)) {
        status = Z_ERRNO;
        return false;
    }
    return true;
}

void GzipFileManager::notePoint(std::uint32_t here, bool blockEnd) {
    GzipRestartPoint* point = index.add(here);
    if (point == nullptr) return;
    point->memberOutput = static_cast<std::uint32_t>(stream->total_out);
    point->crc = crc;
    point->input = inputEnd - stream->avail_in;
    if (!(blockEnd ? keepWindow(*point) : point->decoder.take(*stream.get()))) index.dropLatest();
}

bool GzipFileManager::keepWindow(GzipRestartPoint& point) {
    // The bits still held are the high ones of the last byte the decoder took.
    point.bitCount = static_cast<std::uint8_t>(stream->data_type & heldBitsMask);
    point.bitValue = point.bitCount != 0 ? static_cast<std::uint8_t>(stream->next_in[-1] >> (8 - point.bitCount)) : 0;
    uInt length = 0;
    inflateGetDictionary(stream.get(), Z_NULL, &length);
    point.window = makeHeapArray<std::uint8_t>(std::max<uInt>(length, 1), HeapUse::spare);
    if (point.window == nullptr) return false;
    inflateGetDictionary(stream.get(), point.window.get(), &length);
    point.windowLength = length;
    return true;
}

void GzipFileManager::resetStream() {
    stream.reset();
    status = Z_OK;
    endOfInput = false;
    crc = 0;
    compressed = false;
    position = 0;
    inputEnd = 0;
}

bool GzipFileManager::startDecoder() {
    if (!stream.start(rawDeflateWindowBits)) return false;
    stream->next_in = input + 1;
    stream->avail_in = 0;
    return true;
}

std::int64_t GzipFileManager::skipBytes(std::uint64_t count, bool fromKept) {
    std::uint8_t scratch[skipPiece];
    std::int64_t total = 0;
    while (static_cast<std::uint64_t>(total) < count) {
        auto piece = static_cast<std::uint32_t>(std::min<std::uint64_t>(skipPiece, count - total));
        std::int32_t got = fromKept ? read(scratch, piece, -1) : readDecoded(scratch, piece);
        if (got < 0) return got;
        total += got;
        if (static_cast<std::uint32_t>(got) < piece) break;
    }
    return total;
}

std::int32_t GzipFileManager::write(const void* buffer, std::uint32_t length, std::int32_t offset) {
    return source != nullptr ? source->write(buffer, length, offset) : 0;
}
