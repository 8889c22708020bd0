/*
 * Wraps a unicorn engine as one ARM core. The constructor opens it in ARM mode with the chosen CPU
 * model, and each later call goes to the engine, turning a failure into a message in error_.
 * Memory is host-backed, engine-owned, or a device window whose accesses reach a DeviceModel
 * through deviceRead and deviceWrite. CP15 instructions in one chosen range are caught by a code
 * hook, decoded and carried out against a ProcessorState instead of the emulated coprocessor.
 * Other code hooks keep their callbacks in heap cells the core holds for its lifetime, since the
 * engine keeps only their addresses.
 */
#include "sandbox/processor/ArmCore.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <utility>

#include "sandbox/devices/Cp15Model.h"

namespace sandbox {

namespace {

int modelOf(Processor processor) {
    switch (processor) {
        case Processor::sa1100: return UC_CPU_ARM_SA1100;
        case Processor::sa1110: return UC_CPU_ARM_SA1110;
        case Processor::pxa250: return UC_CPU_ARM_PXA250;
        case Processor::pxa270: return UC_CPU_ARM_PXA270C5;
    }
    // Reached only for a value outside the enumerators; it falls back to the SA-1110 model.
    return UC_CPU_ARM_SA1110;
}

int registerId(unsigned number) {
    // r0..r12 are consecutive in unicorn's numbering; sp, lr and pc are not.
    if (number <= 12) return UC_ARM_REG_R0 + static_cast<int>(number);
    if (number == 13) return UC_ARM_REG_SP;
    if (number == 14) return UC_ARM_REG_LR;
    // Any number above 14 addresses the pc.
    return UC_ARM_REG_PC;
}

std::uint64_t deviceRead(uc_engine*, std::uint64_t offset, unsigned size, void* model) {
    // The engine passes the offset inside the mapped window, so the model sees register offsets
    // rather than physical addresses.
    return static_cast<DeviceModel*>(model)->readRegister(static_cast<std::uint32_t>(offset), size);
}

void deviceWrite(uc_engine*, std::uint64_t offset, unsigned size, std::uint64_t value, void* model) {
    // Values are cut to 32 bits, the width of the models' registers.
    static_cast<DeviceModel*>(model)->writeRegister(static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(value),
                                                    size);
}

void onCp15Instruction(uc_engine* uc, std::uint64_t address, std::uint32_t, void* user) {
    auto* core = static_cast<ArmCore*>(user);
    std::uint32_t instruction = 0;
    // An instruction that can't be read or isn't a CP15 transfer is left to the engine and runs as
    // it would.
    if (uc_mem_read(uc, address, &instruction, 4) != UC_ERR_OK) return;
    std::optional<Cp15Transfer> transfer = decodeCp15(instruction);
    if (!transfer) return;
    // carryOutCp15 moves the pc past the instruction, so the emulated coprocessor never sees it.
    core->carryOutCp15(*transfer, static_cast<std::uint32_t>(address));
}

void onHookedInstruction(uc_engine*, std::uint64_t address, std::uint32_t, void* user) {
    (*static_cast<std::function<void(std::uint32_t)>*>(user))(static_cast<std::uint32_t>(address));
}

}  // namespace

ArmCore::ArmCore(Processor processor) {
    uc_engine* uc = nullptr;
    // On failure engine_ stays null, so ok() turns false and error() holds the reason.
    uc_err result = uc_open(UC_ARCH_ARM, UC_MODE_ARM, &uc);
    if (result != UC_ERR_OK) {
        error_ = std::string("can't start the ARM emulator: ") + uc_strerror(result);
        return;
    }
    result = uc_ctl_set_cpu_model(uc, modelOf(processor));
    if (result != UC_ERR_OK) {
        error_ = std::string("the ARM emulator lacks the processor model: ") + uc_strerror(result);
        // The half-opened engine is closed so engine_ stays null and the destructor has nothing to
        // close.
        uc_close(uc);
        return;
    }
    engine_ = uc;
}

ArmCore::~ArmCore() {
    // The recorded context is freed before the engine it was allocated from.
    if (recorded != nullptr) uc_context_free(recorded);
    if (engine_ != nullptr) uc_close(engine_);
}

bool ArmCore::checked(int result, const char* what) {
    if (result == UC_ERR_OK) return true;
    // error_ holds only the latest failure; each failing call overwrites it.
    error_ = std::string(what) + ": " + uc_strerror(static_cast<uc_err>(result));
    return false;
}

bool ArmCore::mapHost(std::uint32_t base, std::uint32_t size, std::uint8_t* host) {
    return checked(uc_mem_map_ptr(engine_, base, size, UC_PROT_ALL, host), "can't map memory");
}

bool ArmCore::mapOwn(std::uint32_t base, std::uint32_t size) {
    // Rounds out to whole pages so any byte range maps: base 0x1234 with size 0x10 maps one page
    // at 0x1000, as pagesSpan gives 0x2000 - 0x1000.
    return checked(uc_mem_map(engine_, pageBase(base), pagesSpan(base, size), UC_PROT_ALL), "can't map memory");
}

bool ArmCore::mapDevice(std::uint32_t base, std::uint32_t size, DeviceModel& model) {
    return checked(uc_mmio_map(engine_, base, size, deviceRead, &model, deviceWrite, &model), "can't map a device");
}

bool ArmCore::unmap(std::uint32_t base, std::uint32_t size) {
    return checked(uc_mem_unmap(engine_, pageBase(base), pagesSpan(base, size)), "can't unmap memory");
}

bool ArmCore::write(std::uint32_t address, const void* data, std::uint32_t length) {
    return checked(uc_mem_write(engine_, address, data, length), "can't write memory");
}

bool ArmCore::read(std::uint32_t address, void* out, std::uint32_t length) {
    return checked(uc_mem_read(engine_, address, out, length), "can't read memory");
}

std::uint32_t ArmCore::reg(unsigned number) {
    std::uint32_t value = 0;
    uc_reg_read(engine_, registerId(number), &value);
    return value;
}

void ArmCore::setReg(unsigned number, std::uint32_t value) { uc_reg_write(engine_, registerId(number), &value); }

std::uint32_t ArmCore::cpsr() {
    std::uint32_t value = 0;
    uc_reg_read(engine_, UC_ARM_REG_CPSR, &value);
    return value;
}

void ArmCore::setCpsr(std::uint32_t value) { uc_reg_write(engine_, UC_ARM_REG_CPSR, &value); }

bool ArmCore::recordRegisters() {
    // The context is allocated on the first call and reused; each later call overwrites what the
    // previous one recorded.
    if (recorded == nullptr && !checked(uc_context_alloc(engine_, &recorded), "can't record the registers")) return false;
    return checked(uc_context_save(engine_, recorded), "can't record the registers");
}

bool ArmCore::restoreRegisters() {
    // Without a recording this fails with UC_ERR_ARG's message behind the given text.
    if (recorded == nullptr) return checked(UC_ERR_ARG, "no registers were recorded");
    return checked(uc_context_restore(engine_, recorded), "can't restore the registers");
}

void ArmCore::emulateCp15(ProcessorState& state, std::uint32_t begin, std::uint32_t end) {
    cp15State = &state;
    // The same range only switches the state pointer; the installed hook reads cp15State on each
    // instruction.
    if (cp15Hook && begin == cp15Begin && end == cp15End) return;
    // The old hook is removed first, so the core carries at most one CP15 hook.
    if (cp15Hook) uc_hook_del(engine_, *cp15Hook);
    uc_hook hook;
    uc_hook_add(engine_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(onCp15Instruction), this, begin, end);
    cp15Hook = hook;
    cp15Begin = begin;
    cp15End = end;
}

void ArmCore::hookCode(std::uint32_t begin, std::uint32_t end, std::function<void(std::uint32_t)> onInstruction) {
    // The callback sits in its own heap cell whose address the engine keeps; growing the vector
    // moves only the unique_ptrs, never the function.
    codeHooks.push_back(std::make_unique<std::function<void(std::uint32_t)>>(std::move(onInstruction)));
    uc_hook hook;
    uc_hook_add(engine_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(onHookedInstruction), codeHooks.back().get(), begin,
                end);
}

void ArmCore::carryOutCp15(const Cp15Transfer& transfer, std::uint32_t address) {
    ProcessorState& state = *cp15State;
    // In user mode the address is recorded as a fault and the instruction has no effect.
    if ((cpsr() & modeMask) == userMode) {
        state.faultAddresses.push_back(address);
    } else if (transfer.read) {
        std::uint32_t value = readCp15(state, transfer);
        // A read naming r15 writes no register, so the pc set below stands.
        if (transfer.rd != 15) setReg(transfer.rd, value);
    } else {
        writeCp15(state, transfer, reg(transfer.rd));
    }
    // Writing the pc inside a code hook makes the engine resume there, skipping the four-byte
    // instruction.
    setReg(15, address + 4);
}

bool ArmCore::run(std::uint32_t start, std::uint32_t until, std::uint64_t limit,
                  std::optional<std::chrono::milliseconds> time) {
    // The emulator takes microseconds, 0 for none; a bound of 0 ms still ends the run.
    std::uint64_t microseconds = time ? std::max<std::uint64_t>(1, std::uint64_t(time->count()) * 1000) : 0;
    return checked(uc_emu_start(engine_, start, until, microseconds, limit), "the emulated core stopped");
}

bool ArmCore::timedOut() {
    std::size_t result = 0;
    // Only a successful query reporting a nonzero flag counts as timed out.
    return uc_query(engine_, UC_QUERY_TIMEOUT, &result) == UC_ERR_OK && result != 0;
}

void ArmCore::stop() { uc_emu_stop(engine_); }

}  // namespace sandbox
