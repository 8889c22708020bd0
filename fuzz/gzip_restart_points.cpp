// The same bytes read through two GzipFileManagers, one keeping restart points close
// together and content decoded, and one keeping neither, with the same reads, seeks and
// size queries and the check to the end: every answer, every byte delivered and every
// failure must be the same, whether a read is served from the kept content (the head,
// the pieces a seek ahead passed over, the decoder's window) or decoded.
//
// An operation may have the spare heap give way by one piece, as a page pool that does
// not fit makes it: the kept pieces go from the far end, then the points.
//
// Points are made at block ends and, in a block that runs on past a point's due place,
// inside it. With bit 5 of the second byte set the heap runs out half-way through the
// script: no point can be made then, nor a decoder started from the copy a point
// inside a block keeps, and the answers must still be the same.
//
// Input: one byte choosing the source's largest read and what is kept, one byte choosing the spacing
// and number of points (and the heap's running out), one byte of operation count,
// three bytes per operation, then the file.
#include <cstdint>
#include <memory>
#include <string>

#include "file/GzipFileManager.h"
#include "memory/SpareHeap.h"
#include "fuzz/check.h"
#include "fuzz/memory_source.h"
#include "sandbox/machine/Machine.h"
#include "tests/support/QuietConsole.h"

namespace {

struct Pair {
    GzipFileManager& indexed;
    GzipFileManager& plain;

    void read(std::int32_t offset, std::uint32_t length) {
        std::string a(length, '\0');
        std::string b(length, '\0');
        std::int32_t gotA = indexed.read(a.data(), length, offset);
        std::int32_t gotB = plain.read(b.data(), length, offset);
        check(gotA == gotB);
        if (gotA > 0) check(a.compare(0, static_cast<std::size_t>(gotA), b, 0, static_cast<std::size_t>(gotA)) == 0);
        check(indexed.failed() == plain.failed());
    }

    void seek(std::uint32_t offset) {
        check(indexed.seek(offset) == plain.seek(offset));
        check(indexed.failed() == plain.failed());
    }

    void realSize() { check(indexed.realSize() == plain.realSize()); }

    void giveWay() {
        (void)SpareHeap::giveWay();
        check(indexed.failed() == plain.failed());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::uint32_t pieces[] = {1, 7, 300, 1024, 4096};
    const std::uint32_t spacings[] = {1, 64, 1000, 4096};
    std::uint32_t piece = pieces[data[0] % 5];
    GzipRestartIndex::Limits limits{spacings[data[1] % 4], 1u + static_cast<std::uint32_t>(data[1] >> 2) % 8};
    std::size_t operations = std::min<std::size_t>(data[2] % 33, (size - 3) / 3);
    const std::uint8_t* script = data + 3;
    const std::uint8_t* bytes = script + 3 * operations;
    std::size_t fileSize = size - 3 - 3 * operations;

    static QuietConsole quiet;
    Console* console = &quiet;
    GzipFileManager indexed(&console, std::make_unique<MemorySource>(&console, bytes, fileSize, piece));
    GzipFileManager plain(&console, std::make_unique<MemorySource>(&console, bytes, fileSize, piece));
    indexed.setRestartLimits(limits);
    // Small heads and pieces, so that small files have pieces too.
    const std::uint32_t heads[] = {0, 100, 4096};
    const std::uint32_t pieceSizes[] = {64, 1000, GzipKeptPieces::defaultPieceBytes};
    indexed.setKeeping({(data[0] & 0x80) == 0, heads[(data[0] >> 3) % 3], pieceSizes[(data[0] >> 5) % 3]});
    plain.setRestartLimits({limits.spacing, 0});
    plain.setKeeping(GzipFileManager::keepingNothing);
    check(indexed.open(u"f", 3) && plain.open(u"f", 3));
    Pair pair{indexed, plain};
    // Offsets reach a little past the end of what the file could hold.
    std::uint32_t span = static_cast<std::uint32_t>(fileSize) * 8 + 300;
    bool heapRunsOut = (data[1] & 0x20) != 0;
    for (std::size_t i = 0; i < operations; ++i) {
        if (heapRunsOut && i == operations / 2) sandbox::machine().faults.heapExhausted = true;
        const std::uint8_t* op = script + 3 * i;
        std::uint32_t argument = op[1] | op[2] << 8;
        std::uint32_t offset = (argument * 2654435761u) % span;
        switch (op[0] % 5) {
            case 0: pair.read(-1, 1 + argument % 5000); break;
            case 1: pair.read(static_cast<std::int32_t>(offset), 1 + op[0] * 17); break;
            case 2: pair.seek(offset); break;
            case 3: pair.realSize(); break;
            default: pair.giveWay(); break;
        }
    }
    pair.read(-1, 0x10000);
    // The check before a boot goes on from the furthest point: it must answer the same.
    check(indexed.checkToEnd() == plain.checkToEnd());
    indexed.close();
    plain.close();
    sandbox::machine().faults.heapExhausted = false;
    return 0;
}
