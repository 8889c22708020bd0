/*
 * Works out the kernel entry registers from a switch record without running ARM code: walks the
 * tag chain with payloads only checked, takes the end of the last range as the base for the stack,
 * and reads four words of the hand-over block.
 */
#include "sandbox/processor/SwitchModel.h"

#include "sandbox/processor/ChainWalk.h"

namespace sandbox {

bool modelKernelEntry(Machine& machine, const SwitchRecord& record, ModelledEntry& entry, std::string& error) {
    DestinationRule rule = destinationRule(machine.profile);
    ChainWalk walk = walkChain(machine.frames, record.tagChain(), Payloads::checked);
    if (!walk.sound) {
        error = "the tag chain leaves the staged pages or does not end";
        return false;
    }
    // With no range the end is the loader's own address, still in r3.
    std::uint32_t lastEnd = record.loader();
    // Only the last range's end counts, after its destination is mapped by the family's rule.
    for (const StagedRange& range : walk.ranges) lastEnd = walkDestination(rule, range.tag.dst) + range.tag.len;
    std::uint32_t words[4];
    if (!machine.frames.read(record.handoverBlock(), words, sizeof words)) {
        error = "the hand-over block is not in RAM";
        return false;
    }
    entry = {walkDestination(rule, words[0]), words[1], words[2], words[3], kernelStackTop(lastEnd)};
    return true;
}

}  // namespace sandbox
