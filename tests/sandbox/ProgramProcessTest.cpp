// The handheld's program file on the Windows CE personality: what the loader refuses,
// and how far the real program runs on each processor family.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sandbox/machine/Machine.h"
#include "sandbox/wince/ProgramProcess.h"

namespace {

using sandbox::wince::ProgramProcess;
using sandbox::wince::ProgramStop;
using Bytes = std::vector<std::uint8_t>;

// How far the program gets with a card that holds its settings: it reads them, then
// stops at the first call of its window, which the personality does not play yet.
const std::vector<std::string> startUp = {
    "coredll.dll!LocalAlloc",  "coredll.dll!FindFirstFileW", "coredll.dll!FindClose",
    "coredll.dll!CreateFileW", "coredll.dll!ReadFile",       "coredll.dll!SetFilePointer",
    "coredll.dll!ReadFile",    "coredll.dll!CloseHandle",    "commctrl.dll!InitCommonControlsEx",
};

/// build/wince/tembrel.exe, or empty when the wince preset has not been built here.
Bytes programFile() {
    // TEMBREL_WINCE_BUILD names the build folder directly. Otherwise the folder is
    // TEMBREL_SOURCE_DIR, or the current folder, followed by build/wince. A missing file reads as
    // no bytes, which SetUp turns into a skip.
    const char* build = std::getenv("TEMBREL_WINCE_BUILD");
    const char* source = std::getenv("TEMBREL_SOURCE_DIR");
    std::filesystem::path folder = build ? build : std::filesystem::path(source ? source : ".") / "build/wince";
    std::ifstream in(folder / "tembrel.exe", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Reads a little-endian 32-bit word. The top byte is widened to 32 bits before its shift by 24, so
// bit 31 is set on an unsigned value.
std::uint32_t word(const Bytes& file, std::size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | std::uint32_t{file[at + 3]} << 24;
}
void setHalf(Bytes& file, std::size_t at, std::uint16_t value) {
    file[at] = static_cast<std::uint8_t>(value);
    file[at + 1] = static_cast<std::uint8_t>(value >> 8);
}
// Writes a little-endian word as two halves, low half first.
void setWord(Bytes& file, std::size_t at, std::uint32_t value) {
    setHalf(file, at, static_cast<std::uint16_t>(value));
    setHalf(file, at + 2, static_cast<std::uint16_t>(value >> 16));
}

class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = programFile();
        if (file.empty()) GTEST_SKIP() << "build/wince/tembrel.exe is not built (cmake --preset wince)";
        // The word at 0x3C is the offset of the PE signature. The optional header starts 24 bytes
        // later, past the 4-byte signature and the 20-byte COFF header. The section table follows
        // the optional header, whose size is the 16-bit field at pe + 20.
        pe = word(file, 0x3C);
        optional = pe + 24;
        sections = optional + (file[pe + 20] | file[pe + 21] << 8);
    }

    /// The file offset of the image address `rva`.
    std::size_t fileOffset(std::uint32_t rva) const {
        // The section count is at pe + 6. Each 40-byte section header holds its address at +12,
        // its raw size at +16 and its file offset at +20. For example, rva 0x1234 in a section at
        // 0x1000 whose bytes start at 0x400 gives 0x634. Returns 0 when no section holds the
        // address.
        unsigned count = file[pe + 6] | file[pe + 7] << 8;
        for (unsigned i = 0; i < count; ++i) {
            std::size_t header = sections + 40 * i;
            std::uint32_t address = word(file, header + 12), size = word(file, header + 16);
            if (rva >= address && rva - address < size) return word(file, header + 20) + (rva - address);
        }
        return 0;
    }

    Bytes file;
    std::size_t pe = 0, optional = 0, sections = 0;
};

// One way to spoil the program file, together with the exact refusal line the loader must give for
// it.
struct Damage {
    const char* what;
    void (*apply)(Bytes& file, std::size_t pe, std::size_t sections);
    const char* refusal;
};

// Offsets are counted from the optional header at pe + 24: 48 and 50 hold the subsystem version,
// 56 the image size and 72 the stack reserve. `s` is the first section header, presumably .text as
// the refusals name it: +12 is its address and +20 its file offset.
const Damage damages[] = {
    {"an x86 program", [](Bytes& f, std::size_t pe, std::size_t) { setHalf(f, pe + 4, 0x014C); },
     "the program is not for an ARM processor"},
    {"a program for a later system",
     [](Bytes& f, std::size_t pe, std::size_t) {
         // Subsystem version 5.00, newer than the handheld's 4.20.
         setHalf(f, pe + 24 + 48, 5);
         setHalf(f, pe + 24 + 50, 0);
     },
     "the program needs Windows CE 5.00; this handheld has 4.20"},
    {"a section past the image's end",
     [](Bytes& f, std::size_t pe, std::size_t s) { setWord(f, s + 12, word(f, pe + 24 + 56)); },
     "section .text lies outside the image"},
    {"a section whose bytes are past the file's end",
     [](Bytes& f, std::size_t, std::size_t s) { setWord(f, s + 20, static_cast<std::uint32_t>(f.size())); },
     "section .text runs past the end of the file"},
    {"an import the handheld lacks",
     [](Bytes& f, std::size_t, std::size_t) {
         const char name[] = "GetTickCount";
         // The search includes the terminating NUL, so it matches only the whole name. sizeof name
         // - 2 is the index of the last letter, so "GetTickCount" becomes "GetTickCounX". The name
         // must be present in the file.
         auto at = std::search(f.begin(), f.end(), name, name + sizeof name);
         at[sizeof name - 2] = 'X';
     },
     "the program imports coredll.dll!GetTickCounX, which the handheld lacks"},
    {"an image size beyond the process's heap",
     [](Bytes& f, std::size_t pe, std::size_t) { setWord(f, pe + 24 + 56, 0x01000000); },
     "the image does not fit the process at its base"},
    {"a stack larger than the process",
     [](Bytes& f, std::size_t pe, std::size_t) { setWord(f, pe + 24 + 72, 16u << 20); },
     "the program asks for a stack of 16777216 bytes, more than its process can hold"},
    {"the headers alone", [](Bytes& f, std::size_t, std::size_t) { f.resize(0x200); },
     "section .text runs past the end of the file"},
    {"no PE header", [](Bytes& f, std::size_t pe, std::size_t) { f[pe] = 'X'; }, "not a program: no PE header"},
};

TEST_F(ProgramProcessTest, RefusesWhatAHandheldRefusesWithALineNamingIt) {
    for (const Damage& damage : damages) {
        // Each damage is applied to a fresh copy and loaded on a freshly reset jornada720, so one
        // damage never carries over into the next. value_or turns a load that succeeds into the
        // line "loaded", which then fails the comparison.
        Bytes damaged = file;
        damage.apply(damaged, pe, sections);
        sandbox::Machine& machine = sandbox::resetMachine(*sandbox::findProfile("jornada720"));
        ProgramProcess process(machine);
        std::optional<std::string> refused = process.load(damaged, u"");
        EXPECT_EQ(refused.value_or("loaded"), damage.refusal) << damage.what;
    }
}

TEST_F(ProgramProcessTest, TheRealProgramReadsItsSettingsThenStopsAtItsWindowOnBothFamilies) {
    for (const char* profile : {"jornada720", "ws003sh"}) {
        sandbox::Machine& machine = sandbox::resetMachine(*sandbox::findProfile(profile));
        // The storage root is demo/storage under the source folder, with "Storage Card" as the
        // only card, so the program finds its settings there.
        machine.storageRoot = std::filesystem::path(std::getenv("TEMBREL_SOURCE_DIR")) / "demo/storage";
        machine.storageCards = {"Storage Card"};
        ProgramProcess process(machine);
        ASSERT_EQ(process.load(file, u""), std::nullopt) << profile;
        // The run is capped at 30 seconds. Both the stop line and the exact sequence of calls must
        // match on each profile.
        ProgramStop stop = process.run(std::chrono::seconds(30));
        EXPECT_EQ(stop.line(),
                  "the program called commctrl.dll!InitCommonControlsEx, which the sandbox does not play yet")
            << profile;
        EXPECT_EQ(process.calls(), startUp) << profile;
    }
}

// Instruction words to plant at the entry point, and the stop line expected once they run.
struct EntryProgram {
    const char* what;
    std::vector<std::uint32_t> code;
    const char* stop;
};

// Stands for the address of ExitThread's import slot in a planted program.
constexpr std::uint32_t exitThreadSlot = 0xFFFFFFFF;

// Instructions planted at the entry point show what the program starts with.
const EntryProgram entryPrograms[] = {
    {"r0 is the instance, the image's base", {0xE1A0F00E}, "the program ended with code 65536"},
    {"r1 is 0", {0xE1A00001, 0xE1A0F00E}, "the program ended with code 0"},
    {"r2 is the command line in UTF-16", {0xE1D200B0, 0xE1A0F00E}, "the program ended with code 81"},
    {"r3 is the show state", {0xE1A00003, 0xE1A0F00E}, "the program ended with code 1"},
    {"user mode in ARM state", {0xE10F0000, 0xE200003F, 0xE1A0F00E}, "the program ended with code 16"},
    {"a stack of 64 KiB", {0xE24D0801, 0xE5900000, 0xE1A0F00E}, "the program ended with code 0"},
    {"nothing below the stack", {0xE24D0801, 0xE5100004, 0xE1A0F00E},
     "the program stopped near {entry}: the emulated core stopped: Invalid memory read (UC_ERR_READ_UNMAPPED)"},
    {"a call of ExitThread through its slot", {0xE3A0002A, 0xE59FC000, 0xE59CF000, exitThreadSlot},
     "the program ended with code 42"},
    {"an undefined instruction", {0xE7F000F0},
     "the program stopped near {entry}: the emulated core stopped: Invalid instruction (UC_ERR_INSN_INVALID)"},
};

TEST_F(ProgramProcessTest, EntersAtTheEntryPointWithWinMainsArguments) {
    // optional + 16 holds the entry point's image address and optional + 28 the image base.
    // entryText is their sum as "0x" plus eight hex digits, 11 bytes with the NUL. For example,
    // base 0x00010000 and entry 0x1000 give "0x00011000".
    std::size_t entry = fileOffset(word(file, optional + 16));
    ASSERT_NE(entry, 0u);
    auto image = std::get<sandbox::wince::PeImage>(sandbox::wince::readPeImage(file));
    auto exitThread = std::find_if(image.imports.begin(), image.imports.end(),
                                   [](const sandbox::wince::PeImport& i) { return i.name == "ExitThread"; });
    ASSERT_NE(exitThread, image.imports.end());
    char entryText[11];
    std::snprintf(entryText, sizeof entryText, "0x%08X", word(file, optional + 28) + word(file, optional + 16));
    for (const EntryProgram& program : entryPrograms) {
        Bytes planted = file;
        for (std::size_t i = 0; i < program.code.size(); ++i) {
            std::uint32_t code = program.code[i];
            // The exitThreadSlot placeholder becomes imageBase + slot, the absolute address of
            // ExitThread's import slot in the loaded image.
            setWord(planted, entry + 4 * i, code == exitThreadSlot ? image.imageBase + exitThread->slot : code);
        }
        ProgramProcess process(sandbox::resetMachine(*sandbox::findProfile("jornada720")));
        // The command line "Q -v" starts with 'Q', 0x51 = 81: the exit code the UTF-16 case
        // expects.
        ASSERT_EQ(process.load(planted, u"Q -v"), std::nullopt);
        std::string stop = process.run(std::chrono::seconds(5)).line();
        std::string expected = program.stop;
        // Seven is the length of "{entry}". The placeholder is replaced by the entry address, so
        // the stop line names the exact spot.
        if (auto at = expected.find("{entry}"); at != std::string::npos) expected.replace(at, 7, entryText);
        EXPECT_EQ(stop, expected) << program.what;
    }
}

}  // namespace
