// The RAM a Linux kernel is told of, read from the memory controller.
#include "arch/ArmArchitecture.h"
#include "console/Console.h"
#include "load/LinuxBoot.h"
#include "platform/devices.h"
#include "platform/memory.h"

namespace {

constexpr std::uint32_t windowBytes = 4096;
/// The second-stage loader keeps only the low 24 bits of a destination under this rule.
constexpr std::uint32_t destinationWindow = 16 * 1024 * 1024;

}  // namespace

bool Architecture::describeRam(LinuxBoot& boot) {
    (void)boot;
    (*console)->print(u"this processor can't tell its RAM.\n");
    return false;
}

bool ArmArchitecture::describeRamFrom(const facts::FamilyFacts& family, std::uint32_t address, BankDecoder decode,
                                      LinuxBoot& boot) {
    PhysicalWindow window = (**memoryManager).mapWindow(address, windowBytes, platform::pageReadWrite);
    // The memory manager has said why the window could not be mapped.
    if (!window) return false;
    std::uint32_t config = platform::readRegister32(window.at());
    boot.ramBanks = 0;
    for (unsigned n = 0; n < family.banks.size(); ++n) {
        std::uint64_t bytes = decode(config, n);
        if (bytes == 0) continue;
        // A geometry larger than the bank's span is cut to it: nothing lies beyond.
        if (bytes > family.banks[n].size) bytes = family.banks[n].size;
        boot.ram[boot.ramBanks++] = {family.banks[n].start, static_cast<std::uint32_t>(bytes)};
        (*console)->print(u"RAM: 0x%08x+0x%08x\n", family.banks[n].start, static_cast<std::uint32_t>(bytes));
    }
    if (boot.ramBanks == 0 || boot.ram[0].start != family.banks[0].start) {
        (*console)->print(u"MDCNFG 0x%08x enables no RAM in the first bank.\n", config);
        return false;
    }
    boot.rangeLimit = boot.ram[0].start + boot.ram[0].size;
    if (family.destination == DestinationRule::firstSdramBank && boot.ram[0].size > destinationWindow) {
        boot.rangeLimit = boot.ram[0].start + destinationWindow;
    }
    return true;
}
