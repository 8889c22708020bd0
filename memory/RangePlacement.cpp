/*
 * Checks, before the jump, where each range of a chain will be written. check turns the ranges
 * into extents, adds the kernel's stack page after the last range, and sorts the extents by start.
 * Each extent holds the destination after the rule, the end of the range's own bytes and the end
 * of the whole words a copy stores. The tests then run in a fixed order and stop at the first
 * failure: word alignment, no shared bytes, one 16 MiB window under the first-bank rule, then
 * inside one bank. A failure prints one line through refuseChain naming the ranges involved.
 */
#include "memory/RangePlacement.h"

#include <algorithm>
#include <limits>

#include "console/format.h"
#include "memory/ChainRefusal.h"
#include "memory/HeapList.h"

namespace {

// One page below the top that kernelStackTop gives is the kernel's stack page.
constexpr std::uint32_t stackPageBytes = 0x1000;
// Capacity, in UTF-16 units, of each text buffer that describe and describeBanks fill.
constexpr std::size_t textUnits = 112;

/// The bytes one range (or the kernel's stack page) occupies where the walk writes it.
struct Extent {
    std::uint64_t start;
    std::uint64_t end;       // past the range's own bytes
    std::uint64_t writeEnd;  // past the whole words a copy stores
    std::int64_t order;      // walk order; the stack page comes after every range
    std::uint32_t linked;    // the destination as the chain holds it
    bool stack;
};

/// The ranges among one or two extents: the kernel's stack page is none.
class NamedRanges {
public:
    explicit NamedRanges(const Extent& e) { add(e); }
    NamedRanges(const Extent& a, const Extent& b) {
        add(a);
        add(b);
    }
    std::span<const std::size_t> ranges() const { return {indexes, count}; }

private:
    // A range's order is its index in the walk, so it names the range; the stack page is left out,
    // which leaves zero, one or two indexes.
    void add(const Extent& e) {
        if (!e.stack) indexes[count++] = static_cast<std::size_t>(e.order);
    }
    std::size_t indexes[2] = {};
    std::size_t count = 0;
};

class PlacementChecker {
public:
    PlacementChecker(Console* const* console, std::span<const MemoryManager::Bank> banks, DestinationRule rule)
        : console(console), banks(banks), rule(rule) {}

    bool check(std::span<const PageTag> ranges) {
        // An empty chain writes nothing, so it passes without building extents; a failed push
        // leaves nothing to judge, and the chain is refused rather than let through.
        if (ranges.empty()) return true;
        if (!collect(ranges)) {
            refuseChain(console, {}, {}, u"can't allocate memory to check the tag chain.\n");
            return false;
        }
        return wordAligned(ranges) && apart() && oneWindow() && inBanks();
    }

private:
    bool collect(std::span<const PageTag> ranges) {
        std::int64_t order = 0;
        std::uint32_t lastEnd = 0;
        firstLinked = ranges.front().dst;
        for (const PageTag& tag : ranges) {
            std::uint64_t start = walkDestination(rule, tag.dst);
            std::uint64_t end = start + tag.len;
            // For a copy to 0x1000 of 5 bytes, end is 0x1005 and writeEnd is 0x1008; a copy of 0
            // bytes still stores one word, so its writeEnd is 0x1004. A zero-fill writes exactly
            // its bytes.
            std::uint64_t writeEnd = end;
            // A copy stores whole words and always at least one.
            if (tag.src != PageTag::zeroFill) writeEnd = std::max((end + 3) & ~std::uint64_t{3}, start + 4);
            if (!extents.push({start, end, writeEnd, order++, tag.dst, false})) return false;
            // The stack's place comes from where the last range in walk order ends, which need not
            // be the highest end of all ranges.
            lastEnd = static_cast<std::uint32_t>(end);
        }
        std::uint64_t top = kernelStackTop(lastEnd);
        // The page lies below the top; a top under one page is clamped so the bottom does not wrap
        // below 0.
        std::uint64_t bottom = top >= stackPageBytes ? top - stackPageBytes : 0;
        // The largest order puts the stack page after every range, so it is never the
        // earlier-walked side of a last-word clash.
        if (!extents.push({bottom, top, top, std::numeric_limits<std::int64_t>::max(), 0, true})) return false;
        // Sorted by start, then end, so apart can sweep once and inBanks reports the lowest
        // offender first.
        std::sort(extents.begin(), extents.end(), [](const Extent& a, const Extent& b) {
            return a.start != b.start ? a.start < b.start : a.end < b.end;
        });
        return true;
    }

    /// The walker's word stores land on word boundaries: a copy that starts between
    /// them would be written shifted.
    bool wordAligned(std::span<const PageTag> ranges) {
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            const PageTag& tag = ranges[i];
            // Zero-fills are exempt because they clear exactly their bytes; the test uses the
            // destination after the rule, since that is where the stores land.
            if (tag.src == PageTag::zeroFill || (walkDestination(rule, tag.dst) & 3) == 0) continue;
            const std::size_t named[] = {i};
            refuseChain(console, named, {},
                        u"range %d (0x%08x+0x%x) starts off a word boundary; the 2nd bootloader copies whole words.\n", i,
                        tag.dst, tag.len);
            return false;
        }
        return true;
    }

    /// No two ranges share a byte, and no copy's last word reaches into a range the
    /// walk has already written.
    bool apart() {
        // reach is the extent seen so far whose end lies farthest. With starts sorted, any later
        // extent that starts before that end shares a byte with it. Example: 0x1000-0x1800 and
        // then 0x1400-0x1600 is reported as an overlap of those two, even when another extent lies
        // between them.
        const Extent* reach = nullptr;
        for (const Extent& e : extents) {
            // Empty ranges share no byte and are skipped; the stack page is kept even when it is
            // empty.
            if (e.end == e.start && !e.stack) continue;
            if (reach != nullptr && e.start < reach->end) return overlap(*reach, e);
            if (reach == nullptr || e.end > reach->end) reach = &e;
        }
        // The sweep has proved the ranges' own bytes apart, so an f found here lies in e's padding
        // between end and writeEnd. That harms f only when f was written before e; an f written
        // later simply replaces the padding.
        for (const Extent* e = extents.begin(); e != extents.end(); ++e) {
            for (const Extent* f = e + 1; f != extents.end() && f->start < e->writeEnd; ++f) {
                if (f->end > f->start && f->order < e->order) return lastWordOver(*e, *f);
            }
        }
        return true;
    }

    /// The first-bank rule keeps 24 bits of each destination: ranges linked in
    /// different 16 MiB windows land folded over each other or torn apart.
    bool oneWindow() {
        if (rule != DestinationRule::firstSdramBank) return true;
        // Range 0 fixes the window. Example: with range 0 linked at 0x00200000 (window 0), a copy
        // linked at 0x00FFFFFC of 8 bytes has its last byte at 0x01000003, in window 1, and is
        // refused.
        std::uint64_t window = firstLinked / firstBankWindow;
        for (const Extent& e : extents) {
            if (e.stack) continue;
            // The last byte includes the padding words; a range that writes nothing still counts
            // its first byte, so its link must lie in the window too.
            std::uint64_t last = e.linked + std::max<std::uint64_t>(e.writeEnd - e.start, 1) - 1;
            if (e.linked / firstBankWindow == window && last / firstBankWindow == window) continue;
            std::uint64_t base = window * firstBankWindow;
            const std::size_t named[] = {static_cast<std::size_t>(e.order)};
            refuseChain(console, named, {},
                        u"range %d (0x%08x+0x%x) leaves the 16 MiB window 0x%08x-0x%08x of range 0; "
                        u"the first bank holds only one.\n",
                        e.order, e.linked, static_cast<std::uint32_t>(e.end - e.start),
                        static_cast<std::uint32_t>(base), static_cast<std::uint32_t>(base + firstBankWindow - 1));
            return false;
        }
        return true;
    }

    bool inBanks() {
        for (const Extent& e : extents) {
            // A range that writes nothing needs no memory. The whole written span must fit inside
            // a single bank, so a span running across two adjacent banks is refused as well.
            if (e.writeEnd == e.start || inOneBank(e)) continue;
            char16_t what[textUnits];
            char16_t list[textUnits];
            describe(e, what);
            describeBanks(list);
            NamedRanges named(e);
            refuseChain(console, named.ranges(), {}, u"%s lies in no DRAM bank (%s).\n", static_cast<const char16_t*>(what),
                        static_cast<const char16_t*>(list));
            return false;
        }
        return true;
    }

    bool inOneBank(const Extent& e) const {
        return std::any_of(banks.begin(), banks.end(), [&](const MemoryManager::Bank& b) {
            // The bank's end is widened to 64 bits so a bank that reaches the top of the 32-bit
            // space does not wrap to a small end.
            return b.start <= e.start && e.writeEnd <= std::uint64_t{b.start} + b.size;
        });
    }

    bool overlap(const Extent& a, const Extent& b) {
        char16_t first[textUnits];
        char16_t second[textUnits];
        // The range walked first is named first, whichever of the two the sweep met first.
        describe(a.order < b.order ? a : b, first);
        describe(a.order < b.order ? b : a, second);
        NamedRanges named(a, b);
        refuseChain(console, named.ranges(), {}, u"%s overlaps %s.\n", static_cast<const char16_t*>(first),
                    static_cast<const char16_t*>(second));
        return false;
    }

    bool lastWordOver(const Extent& copy, const Extent& earlier) {
        char16_t writer[textUnits];
        char16_t written[textUnits];
        describe(copy, writer);
        describe(earlier, written);
        NamedRanges named(copy, earlier);
        refuseChain(console, named.ranges(), {}, u"%s overwrites %s with its last word.\n",
                    static_cast<const char16_t*>(writer), static_cast<const char16_t*>(written));
        return false;
    }

    void describe(const Extent& e, char16_t (&out)[textUnits]) const {
        // Addresses are shown as 32-bit values; the rule's destination is shown beside the link
        // only when it differs from it.
        auto start = static_cast<std::uint32_t>(e.start);
        auto bytes = static_cast<std::uint32_t>(e.end - e.start);
        if (e.stack) {
            console::format(out, textUnits, u"the kernel's stack page 0x%08x", start);
        } else if (start != e.linked) {
            console::format(out, textUnits, u"range %d (0x%08x+0x%x, written to 0x%08x)", e.order, e.linked, bytes,
                            start);
        } else {
            console::format(out, textUnits, u"range %d (0x%08x+0x%x)", e.order, start, bytes);
        }
    }

    void describeBanks(char16_t (&out)[textUnits]) const {
        // The list starts empty, so no banks gives an empty text; each later bank is preceded by a
        // comma, and used holds the next free unit.
        std::size_t used = 0;
        out[0] = 0;
        for (const MemoryManager::Bank& b : banks) {
            if (used != 0) used += console::format(out + used, textUnits - used, u", ");
            used += console::format(out + used, textUnits - used, u"0x%08x+0x%08x", b.start, b.size);
        }
    }

    Console* const* console;
    std::span<const MemoryManager::Bank> banks;
    DestinationRule rule;
    HeapList<Extent> extents;
    /// Range 0's destination, whose window the others must share.
    std::uint32_t firstLinked = 0;
};

}  // namespace

bool checkPlacement(Console* const* console, std::span<const PageTag> ranges, std::span<const MemoryManager::Bank> banks,
                    DestinationRule rule) {
    PlacementChecker checker(console, banks, rule);
    return checker.check(ranges);
}
