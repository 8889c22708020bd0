/*
 * Gives the executor one contiguous host copy of the machine's RAM, built frame by frame from the
 * frame pool, runs the core over it with the bus's device windows, and copies changed frames back.
 * A RamImage is built before the run and written back after it. Frames absent from the pool start
 * as the fill byte, and writeBack only commits such a frame when its bytes no longer all equal
 * that fill.
 */
#include "sandbox/processor/MachineExecution.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace sandbox {

namespace {

constexpr std::uint32_t frameSize = FramePool::frameSize;

/// The machine's RAM in one block of host memory, as a core needs it. Frames the
/// boot loader never touched hold the fill pattern, so a range the loader should
/// have cleared shows up.
class RamImage {
public:
    explicit RamImage(FramePool& memory)
        : memory(memory), bytes(static_cast<std::uint8_t*>(std::aligned_alloc(frameSize, memory.ramSize()))) {
        if (!bytes) return;
        for (std::uint32_t offset = 0; offset < memory.ramSize(); offset += frameSize) {
            const std::uint8_t* frame = memory.existingFrame(memory.ramStart() + offset);
            if (frame != nullptr) {
                std::memcpy(bytes.get() + offset, frame, frameSize);
            } else {
                // An uncommitted frame reads as the fill byte, the same value writeBack tests for,
                // so a frame the core never writes stays uncommitted.
                std::memset(bytes.get() + offset, FramePool::fillByte, frameSize);
            }
        }
    }
    RamImage(const RamImage&) = delete;
    RamImage& operator=(const RamImage&) = delete;

    bool ok() const { return bytes != nullptr; }
    PhysicalSpace::Ram ram() { return {memory.ramStart(), memory.ramSize(), bytes.get()}; }

    /// Copies the frames the core changed back into the machine.
    void writeBack() {
        for (std::uint32_t offset = 0; offset < memory.ramSize(); offset += frameSize) {
            const std::uint8_t* page = bytes.get() + offset;
            const std::uint8_t* frame = memory.existingFrame(memory.ramStart() + offset);
            // A committed frame is written when any byte differs; an uncommitted one only when it
            // no longer holds all fill, so reads by the core never commit frames.
            bool changed = frame != nullptr ? std::memcmp(frame, page, frameSize) != 0 : !holdsFill(page);
            if (changed) memory.write(memory.ramStart() + offset, page, frameSize);
        }
    }

private:
    static bool holdsFill(const std::uint8_t* page) {
        for (std::uint32_t i = 0; i < frameSize; ++i) {
            if (page[i] != FramePool::fillByte) return false;
        }
        return true;
    }

    struct FreeDeleter {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    FramePool& memory;
    std::unique_ptr<std::uint8_t, FreeDeleter> bytes;
};

}  // namespace

ExecutionReport runAfterSwitch(Machine& machine, const SwitchRecord& record, const ExecutorOptions& options) {
    RamImage image(machine.frames);
    // Without host memory the core is not run at all and the report carries only this detail.
    if (!image.ok()) {
        ExecutionReport report;
        report.detail = "no host memory for the machine's RAM";
        return report;
    }
    PhysicalSpace space;
    space.ram.push_back(image.ram());
    space.devices = machine.bus.windows();
    ExecutionReport report = runAfterSwitch(machine.profile.processor, space, record, options);
    // Written back after the run whatever the report says, so the machine holds what the core left
    // in RAM.
    image.writeBack();
    return report;
}

}  // namespace sandbox
