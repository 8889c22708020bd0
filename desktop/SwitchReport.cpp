/*
 * Reports the jump out of the platform and ends the process: prints the switch record's addresses,
 * warns on standard error of installed RAM, writes the snapshot when a file was named, then models
 * how the second-stage loader reaches the kernel and prints its entry registers. Every path ends
 * in finish, with status 1 on the first failure.
 */
#include "desktop/SwitchReport.h"

#include <windows.h>

#include <cstdio>

#include "host/CodePage.h"
#include "host/HostDirectory.h"
#include "sandbox/export/Snapshot.h"
#include "sandbox/machine/Machine.h"
#include "sandbox/machine/Preflight.h"
#include "sandbox/processor/SwitchModel.h"

namespace {

[[noreturn]] void finish(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    // Flushed first so that the whole report is out before ExitProcess ends the process.
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace

void endAtSwitch(const sandbox::SwitchRecord& record, const std::string& snapshot) {
    sandbox::Machine& machine = sandbox::machine();
    std::printf("left the platform: hand-over 0x%08x, tag chain 0x%08x, stack 0x%08x, loader 0x%08x\n",
                record.handoverBlock(), record.tagChain(), record.stackPointer(), record.loader());
    std::fputs(sandbox::installedRamWarning(machine, record).c_str(), stderr);
    // The snapshot goes where the user asked, or nowhere.
    if (!snapshot.empty()) {
        std::filesystem::path path(host::fromUtf8(snapshot));
        sandbox::SnapshotInfo info{};
        std::string error;
        if (!sandbox::writeSnapshot(machine, record, path, info, error)) {
            std::printf("can't write the snapshot: %s\n", error.c_str());
            finish(1);
        }
        std::printf("snapshot written to %s\n", host::utf8Name(path).c_str());
    }
    std::string error;
    sandbox::ModelledEntry entry{};
    // Tried even without a snapshot; the switch line is already printed when this fails.
    if (!sandbox::modelKernelEntry(machine, record, entry, error)) {
        std::printf("the second-stage loader would not reach the kernel: %s\n", error.c_str());
        finish(1);
    }
    std::printf("kernel entered at 0x%08x: r0 0x%08x, r1 0x%08x, r2 0x%08x, sp 0x%08x\n", entry.entry, entry.r0,
                entry.r1, entry.r2, entry.sp);
    finish(0);
}
