// The hand-over test kernel, built by the cross toolchain and then damaged in one
// header field, booted through the real Parts on a sandbox machine. Section names the
// loader cannot trust cost the kernel its symbol block, not its boot: it is staged,
// entered and runs. Segments or an entry the loader cannot stage soundly refuse the
// boot when the headers are read, before anything is staged.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>

#include "boot/BootMenu.h"
#include "load/Elf.h"
#include "sandbox/processor/MachineExecution.h"
#include "tests/arch/StagedBoot.h"
#include "tests/load/ElfBuilder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each call reads a fresh copy of the header, so helpers see patches made earlier to the same
// bytes.
elf::FileHeader headerOf(const Bytes& kernel) { return elf::recordAt<elf::FileHeader>(kernel.data()); }

// The index is widened to size_t before the multiply, so the byte offset is computed in size_t.
std::size_t sectionAt(const Bytes& kernel, std::uint32_t index) {
    return headerOf(kernel).shoff + std::size_t{index} * headerOf(kernel).shentsize;
}

elf::SectionHeader section(const Bytes& kernel, std::uint32_t index) {
    return elf::recordAt<elf::SectionHeader>(kernel.data() + sectionAt(kernel, index));
}

// Names are looked up in the section given by shstrndx: its file offset plus each section's name
// offset. On a miss it records a test failure and returns index 0 so the caller can go on.
std::uint32_t sectionNamed(const Bytes& kernel, const char* name) {
    elf::FileHeader header = headerOf(kernel);
    std::uint32_t names = section(kernel, header.shstrndx).offset;
    for (std::uint32_t i = 0; i < header.shnum; ++i) {
        const auto* text = reinterpret_cast<const char*>(kernel.data() + names + section(kernel, i).name);
        if (std::strcmp(text, name) == 0) return i;
    }
    ADD_FAILURE() << "no section " << name;
    return 0;
}

// Assumes at least one program header; the last one sits at phoff + (phnum - 1) * phentsize.
std::size_t lastSegmentAt(const Bytes& kernel) {
    elf::FileHeader header = headerOf(kernel);
    return header.phoff + std::size_t{header.phnum - 1u} * header.phentsize;
}

elf::ProgramHeader lastSegment(const Bytes& kernel) {
    return elf::recordAt<elf::ProgramHeader>(kernel.data() + lastSegmentAt(kernel));
}

// Extra arguments beyond those the format uses are ignored, so one helper serves formats with one,
// two or three values.
std::string text(const char* format, std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0) {
    char line[160];
    std::snprintf(line, sizeof line, format, a, b, c);
    return line;
}

/// One way to damage the kernel; the Console line the loader gives for it.
struct Damage {
    const char* name;
    // Damages the kernel bytes in place and returns the exact Console line expected for that
    // damage.
    std::function<std::string(Bytes&)> apply;
    friend void PrintTo(const Damage& d, std::ostream* out) { *out << d.name; }
};

class MalformedKernelBoot : public StagedBoot, public ::testing::WithParamInterface<Damage> {
protected:
    // The damage is applied in the constructor, before any test body calls boot(), so the boot
    // reads the damaged file.
    MalformedKernelBoot() : StagedBoot("jornada720") {
        BootMenu::instance()->preferences.safetyMessage = 1;
        line = GetParam().apply(files[u"korvel"]);
    }

    // Matches the whole box text exactly, against every box shown during the run.
    bool boxShown(const char16_t* text) const {
        for (const auto& box : machine.traces.boxes) {
            if (box.text == text) return true;
        }
        return false;
    }

    std::string line;
};

using MalformedKernelWithoutSymbols = MalformedKernelBoot;
using MalformedKernelRefused = MalformedKernelBoot;

// The damaged names cost only the symbol block. The boot must still hand over, give no ksyms line,
// and show the non-fatal box. The kernel must then exit with status 0 and report its own checks on
// the serial line.
TEST_P(MalformedKernelWithoutSymbols, TheKernelIsEnteredAndRunsWithoutItsSymbolBlock) {
    std::optional<sandbox::SwitchRecord> left = boot();
    ASSERT_TRUE(left) << transcript();
    EXPECT_NE(transcript().find(line), std::string::npos) << transcript();
    EXPECT_EQ(transcript().find("ksyms"), std::string::npos) << transcript();
    EXPECT_TRUE(boxShown(u"No symbol and/or string table in binary.\n(not fatal)"));

    sandbox::ExecutorOptions options;
    options.runKernel = true;
    sandbox::ExecutionReport report = sandbox::runAfterSwitch(machine, *left, options);
    const std::string& uart = machine.peripherals.serialOutput;
    ASSERT_EQ(report.outcome, sandbox::ExecutionReport::Outcome::kernelExited) << sandbox::describe(report);
    EXPECT_EQ(*report.semihosting.exitStatus, 0) << uart;
    // The image lies where it lies behind a kernel without symbols.
    for (const char* check : {"ksyms: none", "image: ok", "result: ok"}) {
        EXPECT_NE(uart.find(check), std::string::npos) << check << "\n" << uart;
    }
}

INSTANTIATE_TEST_SUITE_P(
    SectionNames, MalformedKernelWithoutSymbols,
    ::testing::Values(
        Damage{"NameTableIndexZero",
               [](Bytes& k) {
                   // A two-byte write sets the name-table index to 0.
                   patch(k, offsetof(elf::FileHeader, shstrndx), 0, 2);
                   return std::string("no section name table (index 0): no symbol block.\n");
               }},
        Damage{"SymbolTableNameBeyondTheNameTable",
               [](Bytes& k) {
                   std::uint32_t symtab = sectionNamed(k, ".symtab");
                   // Points the .symtab name 0x10 bytes past the end of the name table, so the
                   // name cannot be read from inside the table.
                   std::uint32_t beyond = section(k, headerOf(k).shstrndx).size + 0x10;
                   patch(k, sectionAt(k, symtab) + offsetof(elf::SectionHeader, name), beyond, 4);
                   return text("section %d name offset 0x%x beyond the section name table: no symbol block.\n", symtab,
                               beyond);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

// No "seg[0] vaddr" line shows the refusal came before any segment was listed. The last box and an
// unleft platform show the boot stopped at loader setup.
TEST_P(MalformedKernelRefused, WhenItsHeadersAreRead) {
    EXPECT_FALSE(boot());
    EXPECT_NE(transcript().find(line), std::string::npos) << transcript();
    EXPECT_EQ(transcript().find("seg[0] vaddr"), std::string::npos) << "staged:\n" << transcript();
    ASSERT_FALSE(machine.traces.boxes.empty());
    EXPECT_EQ(machine.traces.boxes.back().text, u"Can't initialize loader.\n");
    EXPECT_EQ(machine.traces.boxes.back().caption, u"BOOT FAILED");
    EXPECT_FALSE(machine.traces.platformLeft);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, MalformedKernelRefused,
    ::testing::Values(
        // Staged whole, it would run into the symbol block behind the segment.
        Damage{"FileSizeBeyondMemorySize",
               [](Bytes& k) {
                   elf::ProgramHeader data = lastSegment(k);
                   // Only the last segment's file size is raised, to its memory size plus 0x10.
                   patch(k, lastSegmentAt(k) + offsetof(elf::ProgramHeader, filesz), data.memsz + 0x10, 4);
                   return text("seg[%d] file size 0x%x exceeds its mem size 0x%x.\n", headerOf(k).phnum - 1u,
                               data.memsz + 0x10, data.memsz);
               }},
        Damage{"EntryBelowTheKernel",
               [](Bytes& k) {
                   // Places the entry at 0xC0100000, outside every loadable segment.
                   patch(k, offsetof(elf::FileHeader, entry), 0xC0100000, 4);
                   return std::string("kernel entry address 0xc0100000 lies in no loadable segment.\n");
               }},
        Damage{"EntryJustPastTheLastSegment",
               [](Bytes& k) {
                   elf::ProgramHeader data = lastSegment(k);
                   // vaddr + memsz is the first byte after the segment, so segment ends count as
                   // exclusive and this entry is refused.
                   patch(k, offsetof(elf::FileHeader, entry), data.vaddr + data.memsz, 4);
                   return text("kernel entry address 0x%08x lies in no loadable segment.\n", data.vaddr + data.memsz);
               }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
