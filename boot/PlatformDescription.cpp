// The platform as the kernel's BootInfo block describes it.
#include "arch/BootInfo.h"
#include "boot/BootMenu.h"
#include "boot/DisplayDescription.h"

void BootMenu::describePlatform(BootInfo& info) const {
    DisplayDescription display(preferences.cpuCode, preferences.machineCode);
    info.framebufferAddress = display.address();
    // The 16-bit fields keep the low 16 bits of the 32-bit values.
    info.framebufferType = static_cast<std::int16_t>(framebufferType(display, preferences.reverseVideo != 0));
    info.lineBytes = static_cast<std::int16_t>(display.lineBytes());
    info.width = static_cast<std::int16_t>(display.width());
    info.height = static_cast<std::int16_t>(display.height());
    info.cpuCode = preferences.cpuCode;
    info.machineCode = preferences.machineCode;
}
