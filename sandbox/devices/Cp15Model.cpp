/*
 * Decodes p15 MRC and MCR instruction words and carries them out on the cp15 registers of a
 * ProcessorState. decodeCp15 splits a word into its fields, registerOf maps those fields to the
 * one register the model holds for them, and readCp15 and writeCp15 add every access to cp15Log,
 * including accesses that reach no held register.
 */
#include "sandbox/devices/Cp15Model.h"

namespace sandbox {

// Example: 0xEE010F10 passes the mask check, since 0xEE is cond plus 1110, 0xF is coprocessor 15
// and bit 4 is set. It decodes as a write (L clear) with CRn 1, CRm 0, opc1 0, opc2 0 and Rd 0.
std::optional<Cp15Transfer> decodeCp15(std::uint32_t instruction) {
    // cond 1110 opc1:3 L CRn Rd 1111 opc2:3 1 CRm, with cond = always.
    if ((instruction & 0xFF000F10) != 0xEE000F10) return std::nullopt;
    // The fields are listed in Cp15Transfer's declaration order: read, crn, crm, opcode1, opcode2,
    // rd.
    return Cp15Transfer{
        (instruction & 0x00100000) != 0,  (instruction >> 16) & 0xF, instruction & 0xF,
        (instruction >> 21) & 0x7,        (instruction >> 5) & 0x7,  (instruction >> 12) & 0xF,
    };
}

namespace {

std::uint32_t* registerOf(Cp15Registers& r, const Cp15Transfer& t) {
    // Only the form with opc1, opc2 and CRm all zero names a held register, so c7 and c8
    // operations and any nonzero CRm get null.
    if (t.crm != 0 || t.opcode1 != 0 || t.opcode2 != 0) return nullptr;
    switch (t.crn) {
        case 0: return &r.mainId;
        case 1: return &r.control;
        case 2: return &r.translationBase;
        case 3: return &r.domainAccess;
        case 5: return &r.faultStatus;
        case 6: return &r.faultAddress;
        case 13: return &r.processId;
        case 14: return &r.register14;
        default: return nullptr;
    }
}

}  // namespace

std::uint32_t readCp15(ProcessorState& state, const Cp15Transfer& transfer) {
    const std::uint32_t* held = registerOf(state.cp15, transfer);
    std::uint32_t value = held != nullptr ? *held : 0;
    state.cp15Log.push_back({false, transfer.crn, transfer.crm, transfer.opcode2, value});
    return value;
}

void writeCp15(ProcessorState& state, const Cp15Transfer& transfer, std::uint32_t value) {
    // The write is logged before the register is looked up, so writes the model drops still appear
    // in the log.
    state.cp15Log.push_back({true, transfer.crn, transfer.crm, transfer.opcode2, value});
    // c7 and c8 are cache and TLB operations with nothing to keep; the ID register is
    // fixed.
    std::uint32_t* held = registerOf(state.cp15, transfer);
    // registerOf does return mainId for CRn 0, so this check is what keeps the ID register fixed.
    if (held != nullptr && transfer.crn != 0) *held = value;
}

}  // namespace sandbox
