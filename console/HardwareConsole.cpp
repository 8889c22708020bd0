#include "console/HardwareConsole.h"

#include <iterator>
#include <new>

#include "boot/BootController.h"
#include "boot/BootMenu.h"
#include "console/Pxa2x0HardwareConsole.h"
#include "console/Sa11x0HardwareConsole.h"
#include "memory/MemoryManager.h"
#include "platform/devices.h"
#include "platform/memory.h"

namespace {

enum class Variant { none, sa11x0, pxa2x0 };

Variant variantFor(std::uint32_t cpuCode) {
    if (cpuCode == BootController::sa11x0) return Variant::sa11x0;
    if (cpuCode == BootController::pxa250 || cpuCode == BootController::pxa270) return Variant::pxa2x0;
    return Variant::none;
}

HardwareConsole* current = nullptr;
Variant currentVariant = Variant::none;

}  // namespace

HardwareConsole* HardwareConsole::instance(MemoryManager** memoryManager, std::uint32_t cpuCode) {
    Variant wanted = variantFor(cpuCode);
    // Kept while it serves the family asked for: a platform corrected between two
    // attempts, or a creation that failed, gets a console of its own.
    if (current != nullptr && currentVariant == wanted) return current;
    destroyInstance();
    if (wanted == Variant::sa11x0) current = new (std::nothrow) Sa11x0HardwareConsole(memoryManager);
    if (wanted == Variant::pxa2x0) current = new (std::nothrow) Pxa2x0HardwareConsole(memoryManager);
    currentVariant = wanted;
    return current;
}

void HardwareConsole::destroyInstance() {
    // An earlier attempt may have left it the process-wide console.
    if (current != nullptr && Console::instance() == current) Console::setInstance(Console::window());
    delete current;
    current = nullptr;
    currentVariant = Variant::none;
}

HardwareConsole::~HardwareConsole() { releaseRegisters(); }

void HardwareConsole::emit() {
    if (!sending) {
        Console::emit();
        return;
    }
    if (!toNarrow()) return;
    for (std::uint32_t i = 0; i < narrowUnits && narrowBuffer[i] != 0; ++i) {
        if ((narrowBuffer[i] == '\n' && !putChar('\r')) || !putChar(narrowBuffer[i])) {
            // The UART stopped taking characters: this message and the attempt's later
            // ones go to the window, not nowhere.
            sending = false;
            sayNotReady(true);
            Console::emit();
            return;
        }
    }
}

bool HardwareConsole::mapRegisters() {
    releaseRegisters();
    if (*memoryManager == nullptr) return false;
    registers = (*memoryManager)->mapPhysical(registerBase, registerLength, platform::pageReadWrite);
    return registers != nullptr;
}

bool HardwareConsole::startSending(std::uint32_t offset, std::uint8_t mask, std::uint8_t wanted) {
    sending = waitFor(offset, mask, wanted);
    if (!sending) sayNotReady(false);
    return sending;
}

bool HardwareConsole::waitFor(std::uint32_t offset, std::uint8_t mask, std::uint8_t wanted) const {
    for (std::uint32_t poll = 0; poll < pollLimit; ++poll) {
        if ((readRegister(offset) & mask) == wanted) return true;
    }
    return false;
}

void HardwareConsole::releaseRegisters() {
    sending = false;
    if (registers != nullptr && *memoryManager != nullptr) (*memoryManager)->unmap(registers);
    registers = nullptr;
}

void HardwareConsole::sayNotReady(bool fallingBack) const {
    char16_t line[48];
    console::format(line, std::size(line), u"UART 0x%08x not ready.\n", registerBase);
    BootMenu::instance()->print(line);
    if (fallingBack) BootMenu::instance()->print(u"use LCD console instead.\n");
}

std::uint8_t HardwareConsole::readRegister(std::uint32_t offset) const {
    return platform::readRegister8(static_cast<const std::uint8_t*>(registers) + offset);
}

void HardwareConsole::writeRegister(std::uint32_t offset, std::uint8_t value) {
    platform::writeRegister8(static_cast<std::uint8_t*>(registers) + offset, value);
}
