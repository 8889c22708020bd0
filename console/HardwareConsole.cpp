/*
 * Keeps at most one owned hardware console per process and sends Console messages through its UART
 * by polling. A subclass's open() maps the registers with mapRegisters and ends with startSending.
 * From then on emit narrows buffer and hands each byte to the subclass's putChar. The first
 * character the UART refuses clears sending, so that message and every later one go to the window
 * console instead.
 */
#include "console/HardwareConsole.h"

#include "platform/devices.h"
#include "platform/memory.h"

namespace {
HardwareConsole* current = nullptr;
}  // namespace

HardwareConsole* HardwareConsole::instance() { return current; }

void HardwareConsole::install(HardwareConsole* console) {
    // Installing the current console again must not reach destroyInstance, which would delete the
    // very console being installed.
    if (console == current) return;
    destroyInstance();
    current = console;
}

void HardwareConsole::destroyInstance() {
    // An earlier attempt may have left it the process-wide console.
    if (current != nullptr && Console::instance() == current) Console::setInstance(Console::window());
    delete current;
    current = nullptr;
}

HardwareConsole::~HardwareConsole() = default;

void HardwareConsole::emit() {
    if (!sending) {
        Console::emit();
        return;
    }
    // A message whose narrowed form does not fit narrowBuffer is dropped whole, neither sent in
    // part nor passed to the window.
    if (!toNarrow()) return;
    for (std::uint32_t i = 0; i < narrowUnits && narrowBuffer[i] != 0; ++i) {
        // The carriage return goes out before the line feed; if either byte is refused, the rest
        // of the message goes to the window.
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
    // Releasing first also clears sending, so a remapped console stays silent until startSending
    // finds the UART ready.
    releaseRegisters();
    registers = mapper.mapWindow(registerBase, registerLength, platform::pageReadWrite);
    return static_cast<bool>(registers);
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
    registers = {};
}

void HardwareConsole::sayNotReady(bool fallingBack) const {
    Console* window = Console::window();
    window->print(u"UART 0x%08x not ready.\n", registerBase);
    if (fallingBack) window->print(u"use LCD console instead.\n");
}

std::uint8_t HardwareConsole::readRegister(std::uint32_t offset) const {
    return platform::readRegister8(registers.at(offset));
}

void HardwareConsole::writeRegister(std::uint32_t offset, std::uint8_t value) {
    platform::writeRegister8(registers.at(offset), value);
}
