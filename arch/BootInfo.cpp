// Filling the hand-over page.
#include "arch/BootInfo.h"

#include <cstring>

#include "arch/Architecture.h"
#include "arch/HandoverSource.h"
#include "console/Console.h"
#include "load/Loader.h"
#include "memory/MemoryManager.h"
#include "memory/StagingObserver.h"
#include "platform/queries.h"

namespace {

/// The bias in effect now. A failed query gives universal time: its record holds
/// nothing to trust.
std::int32_t currentTimeZone() {
    platform::TimeZoneInfo zone{};
    std::uint32_t state = platform::getTimeZoneInformation(&zone);
    if (state == platform::timeZoneInvalid) return 0;
    // In standard time the standard bias is not added, as the kernel expects.
    return state == platform::timeZoneDaylight ? zone.bias + zone.daylightBias : zone.bias;
}

BootInfo describePlatform(const HandoverSource& handover) {
    BootInfo info{};
    info.length = sizeof(BootInfo);
    info.magic = BootInfo::magicValue;
    handover.describePlatform(info);
    info.timeZone = currentTimeZone();
    info.console = Console::instance()->consoleType();
    return info;
}

}  // namespace

std::uint32_t Architecture::setupBootInfo(Loader& loader) {
    // A chain whose last steps failed (the tagged list found no page) is never handed
    // over; the loader has said why.
    if (!loader.succeeded()) return noAddress;
    MemoryManager& memory = **memoryManager;
    void* page = nullptr;
    std::uint32_t physical = 0;
    if (!memory.takeLastPage(page, physical)) {
        (*console)->print(u"can't get page for boot information.\n");
        return noAddress;
    }
    handoverBlock = page;
    reportStaging([&](StagingObserver& o) { o.pageUsed(StagingObserver::Page::handover, physical); });
    auto* bytes = static_cast<std::uint8_t*>(page);

    Loader::EntryRegisters registers{};
    if (loader.entryRegisters(registers)) return handOverRegisters(bytes, physical, loader.jumpAddress(), registers);

    HandoverBlock block{};
    block.argc = static_cast<std::uint32_t>(handover.buildKernelArguments(
        bytes + argumentAreaOffset, physical + argumentAreaOffset, memory.payloadPerPage() - argumentAreaOffset));
    block.argv = physical + argumentAreaOffset;
    block.info = describePlatform(handover);
    block.bootInfo = physical + offsetof(HandoverBlock, info);
    block.entry = loader.jumpAddress();
    std::memcpy(bytes, &block, sizeof block);
    reportStaging([&](StagingObserver& o) { o.entryPrepared({block.entry, block.argc, block.argv, block.bootInfo}); });

    const BootInfo& info = block.info;
    (*console)->print(u"framebuffer: %dx%d type=%d linebytes=%d addr=0x%08x\n", info.width, info.height,
                      info.framebufferType, info.lineBytes, info.framebufferAddress);
    (*console)->print(u"console = %d\n", info.console);
    return physical;
}

// The second-stage loader enters the kernel at word 0 with words 1 to 3 in r0 to r2,
// so a format with fixed entry registers gets them there and nothing else.
std::uint32_t Architecture::handOverRegisters(std::uint8_t* page, std::uint32_t physical, std::uint32_t entry,
                                              const Loader::EntryRegisters& registers) {
    const std::uint32_t words[4] = {entry, registers.r0, registers.r1, registers.r2};
    std::memcpy(page, words, sizeof words);
    reportStaging([&](StagingObserver& o) { o.entryPrepared({entry, registers.r0, registers.r1, registers.r2}); });
    (*console)->print(u"kernel entry 0x%08x, r0=0x%x r1=%u r2=0x%08x\n", entry, registers.r0, registers.r1,
                      registers.r2);
    return physical;
}
