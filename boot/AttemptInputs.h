// What the boot core gathers for the kernel formats of one attempt: from the
// Preferences the user chose and from the back end that reads the hardware.
#pragma once

#include <optional>

#include "boot/Preferences.h"
#include "load/KernelFormat.h"
#include "load/LinuxBoot.h"

class Architecture;

class AttemptInputs final : public KernelInputs {
public:
    /// `architecture` and `console` are the boot controller's slots.
    AttemptInputs(const Preferences& preferences, Architecture* const* architecture, Console* const* console)
        : preferences(preferences), architecture(architecture), console(console) {}

    /// The machine number (the platform's, or the extra kernel options' mtype=N), the
    /// command line without it, the frame buffer and the RAM, gathered on the first
    /// request. Null, with the reason printed, when the platform has no number and none
    /// is given, or the RAM cannot be learned.
    [[nodiscard]] const LinuxBoot* linuxBoot() override;

private:
    [[nodiscard]] bool describeLinuxBoot(LinuxBoot& boot);

    const Preferences& preferences;
    Architecture* const* architecture;
    Console* const* console;
    std::optional<LinuxBoot> gathered;
    bool linuxAsked = false;
};
