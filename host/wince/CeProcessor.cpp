// Processor role on the handheld: the kernel-mode switch. The privileged routines
// themselves are linked into the program and called directly.
#include "host/wince/Coredll.h"
#include "platform/processor.h"

namespace platform {
namespace {

using SetKernelModeProcedure = wince::Bool (*)(wince::Bool privileged);

/// SetKernelMode is exported by coredll.dll without being in its published lists, so
/// it is looked up by name, as LockPages is; null when this system lacks it.
SetKernelModeProcedure kernelModeSwitch() {
    static const SetKernelModeProcedure procedure = [] {
        wince::Handle core = LoadLibraryW(u"coredll.dll");
        return core == nullptr ? nullptr
                               : reinterpret_cast<SetKernelModeProcedure>(GetProcAddressW(core, u"SetKernelMode"));
    }();
    return procedure;
}

}  // namespace

bool setKernelMode(bool privileged) {
    SetKernelModeProcedure procedure = kernelModeSwitch();
    return procedure != nullptr && procedure(privileged ? 1 : 0) != 0;
}

}  // namespace platform
