/*
 * Runs the switch routine, the second-stage loader and optionally the kernel on a fresh ArmCore,
 * one Run per call. prepare maps the physical space and the switch code, sends that code's CP15
 * instructions to a copy of the recorded ProcessorState, sets the CPSR and r0-r3, and hooks every
 * instruction, every exception and every unmapped access. execute runs two stages: the first halts
 * at the first instruction outside both the loader page and the switch code once the loader has
 * started, recording the kernel entry; the second starts there and ends cleanly only when a
 * semihosting exit halts the core.
 */
#include "sandbox/processor/ArmExecutor.h"

#include <unicorn/unicorn.h>

#include <cstdio>

namespace sandbox {

namespace {

// Passed as the stop address, so a stage ends only through a hook, a fault or a bound.
constexpr std::uint32_t neverReached = 0xFFFFFFFF;  // no instruction starts there
// The exception number the engine reports for a software interrupt.
constexpr std::uint32_t swiException = 2;

/// One run and what its hooks saw.
class Run {
public:
    Run(Processor processor, const SwitchRecord& record)
        : core(processor), record(record), state(record.processor), loaderPage(pageBase(record.loader())) {}

    bool prepare(const PhysicalSpace& space) {
        if (!core.ok()) return fail(core.error());
        for (const PhysicalSpace::Ram& ram : space.ram) {
            if (!core.mapHost(ram.base, ram.size, ram.host)) return fail(core.error());
        }
        for (const DeviceWindow& device : space.devices) {
            if (!core.mapDevice(device.base, device.size, *device.model)) return fail(core.error());
        }
        const platform::ArmCode& code = record.code;
        if (code.size != 0) {
            if (!core.mapOwn(code.base, code.size) || !core.write(code.base, code.bytes, code.size)) return fail(core.error());
            // The hook's range is inclusive, hence the -1: code at 0x1000 of 0x200 bytes covers
            // 0x1000 to 0x11FF.
            core.emulateCp15(state, code.base, code.base + code.size - 1);
        }
        // Until the kernel entry every instruction is watched; the kernel then runs
        // without the cost of it.
        watch = addHook(UC_HOOK_CODE, reinterpret_cast<void*>(onInstruction), 1, 0);
        // A begin of 1 above an end of 0 tells the engine to cover every address, as for the watch
        // hook above.
        addHook(UC_HOOK_INTR, reinterpret_cast<void*>(onException), 1, 0);
        addHook(UC_HOOK_MEM_UNMAPPED, reinterpret_cast<void*>(onUnmapped), 1, 0);
        core.setCpsr(state.cpsr);
        // r0-r3 come from the record; runLoader puts the loader's address in r3.
        for (unsigned i = 0; i < 4; ++i) core.setReg(i, record.args[i]);
        return true;
    }

    ExecutionReport execute(std::uint32_t start, const ExecutorOptions& options) {
        watchers = &options;
        if (!runStage(start, options.instructionLimit, std::nullopt)) return finish();
        // A semihosting exit before the kernel entry halts the first stage cleanly and lands here.
        if (!report.kernelEntry) return stopped("the core stopped before the kernel entry");
        if (!options.runKernel) {
            report.outcome = ExecutionReport::Outcome::kernelEntered;
            return finish();
        }
        // The kernel's stage ends cleanly only at its semihosting exit.
        if (runStage(report.kernelEntry->entry, options.instructionLimit, options.timeLimit)) {
            report.outcome = ExecutionReport::Outcome::kernelExited;
        } else if (limitHit) {
            // A fault keeps the stopped outcome fail set; only a bound running out becomes
            // limitReached, with detail naming which bound.
            report.outcome = ExecutionReport::Outcome::limitReached;
        }
        return finish();
    }

    ExecutionReport failed() { return finish(); }

private:
    static void onInstruction(uc_engine*, std::uint64_t address, std::uint32_t, void* user) {
        static_cast<Run*>(user)->instruction(static_cast<std::uint32_t>(address));
    }
    static void onException(uc_engine*, std::uint32_t number, void* user) { static_cast<Run*>(user)->exception(number); }
    static bool onUnmapped(uc_engine*, uc_mem_type type, std::uint64_t address, int, std::int64_t, void* user) {
        static_cast<Run*>(user)->unmapped(type, static_cast<std::uint32_t>(address));
        // Returning false leaves the access unhandled, so the engine ends the run with an error.
        return false;
    }

    // Unsigned subtraction wraps below the page, so one comparison checks both ends: with the page
    // at 0xA0008000, address 0xA0007FFC gives 0xFFFFFFFC, which is not below 4096.
    bool inLoader(std::uint32_t address) const { return address - loaderPage < ArmCore::pageBytes; }
    // The same wrap applies; a record with no code has size 0 and matches nothing.
    bool inCode(std::uint32_t address) const { return address - record.code.base < record.code.size; }

    void instruction(std::uint32_t address) {
        if (inLoader(address)) {
            // Only the first instruction in the loader page records the entry state, including the
            // CP15 log the switch left.
            if (!report.loaderEntry) {
                report.loaderEntry = LoaderEntry{core.reg(0), core.reg(1),    core.reg(2),
                                                 core.cpsr(), state.cp15.control, state.cp15Log};
            }
            ++loaderInstructions;
            return;
        }
        // Before the loader starts, after the kernel entry, or inside the switch code, there is
        // nothing to record.
        if (!report.loaderEntry || report.kernelEntry || inCode(address)) return;
        // Stopping in an instruction hook stops before the instruction runs.
        enterKernel(address);
        halt();
    }

    void enterKernel(std::uint32_t address) {
        report.kernelEntry = KernelEntry{address, core.reg(0), core.reg(1), core.reg(2), core.reg(13), loaderInstructions};
        // Dropping the all-address hook here lets the kernel run without a callback per
        // instruction.
        uc_hook_del(core.engine(), watch);
        if (watchers->onKernelEntry) watchers->onKernelEntry(*report.kernelEntry);
    }

    void exception(std::uint32_t number) {
        std::uint32_t pc = core.reg(15);
        std::uint32_t instruction = 0;
        // The pc already points past the SWI here, so its word is read at pc - 4.
        bool svc = number == swiException && core.read(pc - 4, &instruction, 4);
        // The low 24 bits are the SWI's immediate, which selects semihosting.
        if (svc && (instruction & 0x00FFFFFF) == semihostingCall) {
            std::size_t before = report.semihosting.output.size();
            carryOutSemihosting(core, report.semihosting);
            // Only the text this call added goes to onOutput, not the whole output so far.
            std::string_view added = std::string_view(report.semihosting.output).substr(before);
            if (!added.empty() && watchers->onOutput) watchers->onOutput(added);
            // An exit status ends the stage; any other semihosting call lets the run go on after
            // the SWI.
            if (report.semihosting.exitStatus) halt();
            return;
        }
        char text[96];
        std::snprintf(text, sizeof text, "processor exception %u after the instruction before 0x%08x", number, pc);
        // runStage checks this text before the halted flag, so an exception that halts still
        // reports as a fault.
        faultText = text;
        halt();
    }

    void unmapped(uc_mem_type type, std::uint32_t address) {
        // A jump to where no memory is never reaches the instruction hook.
        if (type == UC_MEM_FETCH_UNMAPPED && report.loaderEntry && !report.kernelEntry && !inLoader(address)) {
            // A jump into unmapped memory after the loader started and outside its page counts as
            // the kernel entry, so the report names it although the run faults.
            enterKernel(address);
        }
        const char* access = type == UC_MEM_WRITE_UNMAPPED ? "write to" : type == UC_MEM_FETCH_UNMAPPED ? "fetch from" : "read from";
        char text[96];
        std::snprintf(text, sizeof text, "%s unmapped address 0x%08x at pc 0x%08x", access, address, core.reg(15));
        faultText = text;
    }

    void halt() {
        halted = true;
        core.stop();
    }

    /// Runs until a hook halts the core; false (with the reason kept) when the core
    /// faulted or a bound ran out first.
    bool runStage(std::uint32_t start, std::uint64_t limit, std::optional<std::chrono::milliseconds> time) {
        halted = false;
        bool clean = core.run(start, neverReached, limit, time);
        // Hook faults are checked first, since a processor exception both sets faultText and
        // halts.
        if (!faultText.empty()) return fail(faultText);
        if (!clean) return fail(core.error() + " at 0x" + hex(core.reg(15)));
        if (halted) return true;
        // No fault and no halt means the engine stopped on the instruction count or the time
        // limit.
        limitHit = true;
        return fail(core.timedOut() ? "the time limit ran out" : "the instruction bound ran out");
    }

    static std::string hex(std::uint32_t value) {
        char text[9];
        std::snprintf(text, sizeof text, "%08x", value);
        return text;
    }

    bool fail(const std::string& why) {
        report.outcome = ExecutionReport::Outcome::stopped;
        report.detail = why;
        return false;
    }
    ExecutionReport stopped(const std::string& why) {
        fail(why);
        return finish();
    }
    // The report is moved out; each Run is used for one execution.
    ExecutionReport finish() { return std::move(report); }

    uc_hook addHook(int type, void* callback, std::uint64_t begin, std::uint64_t end) {
        uc_hook hook = 0;
        // Every hook gets this Run as its user data, so the Run must not move while the engine
        // runs.
        uc_hook_add(core.engine(), &hook, type, callback, this, begin, end);
        return hook;
    }

    ArmCore core;
    SwitchRecord record;
    ProcessorState state;
    std::uint32_t loaderPage;
    std::uint64_t loaderInstructions = 0;
    uc_hook watch = 0;
    bool halted = false;
    bool limitHit = false;
    const ExecutorOptions* watchers = nullptr;
    std::string faultText;
    ExecutionReport report;
};

ExecutionReport execute(Processor processor, const PhysicalSpace& space, const SwitchRecord& record,
                        std::uint32_t start, const ExecutorOptions& options) {
    Run run(processor, record);
    if (!run.prepare(space)) return run.failed();
    return run.execute(start, options);
}

}  // namespace

ExecutionReport runAfterSwitch(Processor processor, const PhysicalSpace& space, const SwitchRecord& record,
                               const ExecutorOptions& options) {
    return execute(processor, space, record, record.routine.address, options);
}

ExecutionReport runLoader(Processor processor, const PhysicalSpace& space, std::uint32_t loader,
                          const std::array<std::uint32_t, 3>& registers, const ExecutorOptions& options) {
    // A zeroed record has a code size of 0, so prepare maps no switch code and installs no CP15
    // hook.
    SwitchRecord record{};
    record.args = {registers[0], registers[1], registers[2], loader};
    record.processor.cpsr = systemMode | interruptMask;
    record.processor.cp15.control = 0x2030;
    return execute(processor, space, record, loader, options);
}

std::string describe(const ExecutionReport& report) {
    char text[160];
    switch (report.outcome) {
        case ExecutionReport::Outcome::kernelEntered:
        case ExecutionReport::Outcome::kernelExited: {
            // Both outcomes are set only after a kernel entry was recorded, so the dereference
            // holds.
            const KernelEntry& k = *report.kernelEntry;
            std::snprintf(text, sizeof text,
                          "kernel entry 0x%08x r0=0x%08x r1=0x%08x r2=0x%08x sp=0x%08x after %llu loader instructions", k.entry,
                          k.r0, k.r1, k.r2, k.sp, static_cast<unsigned long long>(k.loaderInstructions));
            std::string line(text);
            if (report.semihosting.exitStatus) line += "; kernel exit status " + std::to_string(*report.semihosting.exitStatus);
            return line;
        }
        case ExecutionReport::Outcome::limitReached:
        case ExecutionReport::Outcome::stopped: break;
    }
    // Stopped and limitReached reports carry their reason in detail.
    return "stopped: " + report.detail;
}

}  // namespace sandbox
