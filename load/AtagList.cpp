#include "load/AtagList.h"

#include <cstring>

namespace atag {

namespace {

constexpr std::uint32_t pageSize = 4096;
/// The root is mounted read-only unless the command line says "rw".
constexpr std::uint32_t readOnlyRoot = 1;

class Writer {
public:
    explicit Writer(std::uint32_t (&words)[capacityWords]) : words(words) {}

    /// Starts a tag of `dataWords` words after its two header words.
    void begin(std::uint32_t tag, std::uint32_t dataWords) {
        put(2 + dataWords);
        put(tag);
    }
    void put(std::uint32_t word) { words[count++] = word; }
    std::uint32_t* next() { return words + count; }
    void skip(std::uint32_t n) { count += n; }
    std::uint32_t written() const { return count; }

private:
    std::uint32_t (&words)[capacityWords];
    std::uint32_t count = 0;
};

void putCommandLine(Writer& out, const char* text) {
    std::size_t length = 0;
    while (length < LinuxBoot::commandLineBytes - 1 && text[length] != 0) ++length;
    if (length == 0) return;
    auto dataWords = static_cast<std::uint32_t>((length + 1 + 3) / 4);
    out.begin(cmdline, dataWords);
    std::memset(out.next(), 0, dataWords * 4);
    std::memcpy(out.next(), text, length);
    out.skip(dataWords);
}

/// The colour fields of the 16-bit frame buffers these machines have (5-6-5); other
/// depths are palette or grey and have none.
void putFramebuffer(Writer& out, const LinuxBoot::Framebuffer& fb) {
    std::uint32_t line = fb.lineBytes != 0 ? fb.lineBytes : fb.width * fb.depth / 8;
    out.begin(videolfb, 6);
    out.put((fb.width & 0xFFFF) | (fb.height & 0xFFFF) << 16);
    out.put((fb.depth & 0xFFFF) | (line & 0xFFFF) << 16);
    out.put(fb.address);
    out.put(line * fb.height);
    bool rgb565 = fb.depth == 16;
    // red size, red position, green size, green position; blue, then reserved.
    out.put(rgb565 ? 5u | 11u << 8 | 6u << 16 | 5u << 24 : 0u);
    out.put(rgb565 ? 5u : 0u);
}

}  // namespace

std::uint32_t build(const LinuxBoot& boot, const Initrd* initrd, std::uint32_t (&words)[capacityWords]) {
    Writer out(words);
    out.begin(core, 3);
    out.put(readOnlyRoot);
    out.put(pageSize);
    out.put(0);
    for (std::uint32_t i = 0; i < boot.ramBanks && i < boot.ram.size(); ++i) {
        out.begin(mem, 2);
        out.put(boot.ram[i].size);
        out.put(boot.ram[i].start);
    }
    putCommandLine(out, boot.commandLine);
    if (initrd != nullptr) {
        out.begin(initrd2, 2);
        out.put(initrd->start);
        out.put(initrd->size);
    }
    putFramebuffer(out, boot.framebuffer);
    out.put(0);
    out.put(none);
    return out.written();
}

}  // namespace atag
