#include "sandbox/processor/RoutineRunner.h"

#include <unicorn/unicorn.h>

#include <memory>
#include <string>
#include <vector>

#include "sandbox/processor/ArmCore.h"

namespace sandbox {

namespace {

/// No primitive runs this long; a routine that does has lost its way.
constexpr std::uint64_t instructionLimit = 1000000;

void recordRead(uc_engine*, uc_mem_type, std::uint64_t address, int, std::int64_t, void* user) {
    static_cast<RoutineRun*>(user)->dataReads.push_back(static_cast<std::uint32_t>(address));
}

/// A core with a routine block mapped, kept from one routine to the next: starting an
/// emulated core costs far more than any routine does, and a boot runs a dozen of
/// them. Each run starts from the registers the core had when it was new, and maps
/// only the data windows it is given, so that it finds what a new core would.
class RoutineCore {
public:
    RoutineCore(Processor processor, const platform::ArmCode& code)
        : processor(processor), code(code), returnAddress(code.base + pagesSpan(code.base, code.size)), core(processor) {
        // The routine returns to a page of its own just behind the code.
        ready = core.ok() && core.mapOwn(code.base, code.size) && core.write(code.base, code.bytes, code.size) &&
                core.mapOwn(returnAddress, ArmCore::pageBytes) && core.recordRegisters();
    }

    bool ok() const { return ready; }
    const std::string& error() const { return core.error(); }
    bool runs(Processor p, const platform::ArmCode& c) const {
        return p == processor && c.bytes == code.bytes && c.base == code.base && c.size == code.size;
    }

    std::uint32_t run(ProcessorState& state, platform::ArmRoutine routine, const std::array<std::uint32_t, 4>& args,
                      std::span<const platform::ArmData> data, RoutineRun& run) {
        std::size_t mapped = 0;
        bool returned = core.restoreRegisters() && mapData(data, run, mapped) && execute(state, routine, args);
        if (!returned) {
            run.error = core.error().empty() ? "the routine did not return" : core.error();
        } else if (!copyDataBack(data)) {
            run.error = core.error();
        }
        std::uint32_t result = returned ? core.reg(0) : 0;
        unmapData(data.first(mapped));
        // A core that failed keeps its error and may keep what the run left in it: the
        // next routine gets a new one.
        if (!run.error.empty()) ready = false;
        return result;
    }

private:
    bool mapData(std::span<const platform::ArmData> data, RoutineRun& run, std::size_t& mapped) {
        for (const platform::ArmData& window : data) {
            if (!core.mapOwn(window.address, window.size)) return false;
            ++mapped;
            if (!core.write(window.address, window.host, window.size)) return false;
            uc_hook hook;
            uc_hook_add(core.engine(), &hook, UC_HOOK_MEM_READ, reinterpret_cast<void*>(recordRead), &run,
                        window.address, window.address + window.size - 1);
            readHooks.push_back(hook);
        }
        return true;
    }

    bool execute(ProcessorState& state, platform::ArmRoutine routine, const std::array<std::uint32_t, 4>& args) {
        core.emulateCp15(state, code.base, code.base + code.size - 1);
        // The mode first: it selects the banked registers that the others go to.
        core.setCpsr(state.cpsr);
        for (unsigned i = 0; i < args.size(); ++i) core.setReg(i, args[i]);
        core.setReg(14, returnAddress);
        bool returned = core.run(routine.address, returnAddress, instructionLimit) && core.reg(15) == returnAddress;
        state.cpsr = core.cpsr();
        return returned;
    }

    bool copyDataBack(std::span<const platform::ArmData> data) {
        for (const platform::ArmData& window : data) {
            if (!core.read(window.address, window.host, window.size)) return false;
        }
        return true;
    }

    /// Leaves the core as the next run expects it: without this run's windows and
    /// the hooks that recorded reads into this run's record.
    void unmapData(std::span<const platform::ArmData> data) {
        for (uc_hook hook : readHooks) uc_hook_del(core.engine(), hook);
        readHooks.clear();
        for (const platform::ArmData& window : data) ready = core.unmap(window.address, window.size) && ready;
    }

    Processor processor;
    platform::ArmCode code;
    std::uint32_t returnAddress;
    ArmCore core;
    bool ready = false;
    std::vector<uc_hook> readHooks;
};

/// The calling thread's core, made anew for another processor or routine block, or
/// when the last one could not be left as a run expects it.
RoutineCore& routineCore(Processor processor, const platform::ArmCode& code) {
    thread_local std::unique_ptr<RoutineCore> kept;
    if (!kept || !kept->ok() || !kept->runs(processor, code)) kept = std::make_unique<RoutineCore>(processor, code);
    return *kept;
}

}  // namespace

std::uint32_t runRoutine(Processor processor, ProcessorState& state, const platform::ArmCode& code,
                         platform::ArmRoutine routine, const std::array<std::uint32_t, 4>& args,
                         std::span<const platform::ArmData> data, RoutineRun& run) {
    run = RoutineRun{routine.address, {}, {}};
    RoutineCore& core = routineCore(processor, code);
    if (!core.ok()) {
        run.error = core.error();
        return 0;
    }
    return core.run(state, routine, args, data, run);
}

}  // namespace sandbox
