#include "boot/AttemptInputs.h"

#include <cstring>
#include <string_view>

#include "arch/Architecture.h"
#include "boot/DisplayDescription.h"
#include "boot/OptionWords.h"
#include "boot/PlatformTable.h"
#include "console/Console.h"
#include "platform/text.h"

namespace {

constexpr std::string_view machineOption = "mtype=";

/// The Linux machine number of the platform the user chose; 0 when it has none.
std::uint32_t tableMachineNumber(const Preferences& p) {
    for (const PlatformEntry& entry : platformTable) {
        if (entry.id.cpuCode == p.cpuCode && entry.id.machineCode == p.machineCode) return entry.linuxMachine;
    }
    return 0;
}

/// The value of a hexadecimal digit; 16 for any other character.
unsigned digitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return 16;
}

/// `text` as a machine number, decimal or 0x-prefixed hexadecimal; false when it is
/// none or does not fit 32 bits.
bool parseNumber(std::string_view text, std::uint32_t& number) {
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        unsigned digit = digitValue(c);
        if (digit >= base) return false;
        value = value * base + digit;
        if (value > 0xFFFFFFFFu) return false;
    }
    number = static_cast<std::uint32_t>(value);
    return true;
}

/// Copies the words of `options` into the command line, one blank apart, except the
/// machine option, which sets the machine number instead (`chosen` then): the kernel
/// does not know it. False, with the reason printed, for a machine option without a
/// number.
bool splitOptions(std::string_view options, LinuxBoot& boot, bool& chosen, Console& console) {
    std::size_t length = 0;
    bool numbered = true;
    forEachOptionWord(options, [&](std::string_view word) {
        if (word.starts_with(machineOption)) {
            if (parseNumber(word.substr(machineOption.size()), boot.machineNumber)) {
                chosen = true;
                return true;
            }
            char shown[64] = {};
            std::memcpy(shown, word.data(), word.size() < sizeof shown - 1 ? word.size() : sizeof shown - 1);
            console.print(u"%S is not a machine number.\n", shown);
            numbered = false;
            return false;
        }
        // The options are at most half the kernel's limit even in a double-byte code page.
        if (length + (length != 0) + word.size() >= LinuxBoot::commandLineBytes) return false;
        if (length != 0) boot.commandLine[length++] = ' ';
        std::memcpy(boot.commandLine + length, word.data(), word.size());
        length += word.size();
        return true;
    });
    boot.commandLine[length] = 0;
    return numbered;
}

void describeFramebuffer(const Preferences& p, LinuxBoot& boot) {
    DisplayDescription display(p.cpuCode, p.machineCode);
    boot.framebuffer = {display.width(), display.height(), display.depth(), display.lineBytes(), display.address()};
}

}  // namespace

const LinuxBoot* AttemptInputs::linuxBoot() {
    if (!linuxAsked) {
        linuxAsked = true;
        LinuxBoot boot;
        if (describeLinuxBoot(boot)) gathered = boot;
    }
    return gathered ? &*gathered : nullptr;
}

bool AttemptInputs::describeLinuxBoot(LinuxBoot& boot) {
    const Preferences& p = preferences;
    Console& out = **console;
    boot.machineNumber = tableMachineNumber(p);
    std::u16string_view options = recordText(p.extraKernelOptions);
    char narrow[LinuxBoot::commandLineBytes] = {};
    std::int32_t n = options.empty() ? 0
                                     : platform::wideToNarrow(options.data(), static_cast<std::int32_t>(options.size()),
                                                              narrow, sizeof narrow - 1);
    // 0 is a machine number like any other when the user gives it; only the table
    // uses it for a platform that has none.
    bool chosen = false;
    if (!splitOptions(std::string_view(narrow, static_cast<std::size_t>(n > 0 ? n : 0)), boot, chosen, out)) {
        return false;
    }
    if (!chosen && boot.machineNumber == 0) {
        out.print(u"this platform has no Linux machine number: give one as mtype=N in the extra kernel options.\n");
        return false;
    }
    describeFramebuffer(p, boot);
    return *architecture != nullptr && (*architecture)->describeRam(boot);
}
