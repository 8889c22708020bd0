// coredll.dll's queries of the system, and the end of the thread.
#include <vector>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/queries.h"
#include "sandbox/wince/ImportHandlers.h"
#include "sandbox/wince/ProgramProcess.h"

namespace sandbox::wince::handlers {

namespace {

// The lowest and highest address a process's code may use.
constexpr std::uint32_t lowestAddress = 0x00010000;
// These bound the application address range that getSystemInfo writes into the guest's record,
// between the page size and the processor mask.
constexpr std::uint32_t highestAddress = 0x7FFFFFFF;

/// Little-endian words and halves laid out as the system's records are.
class Record {
public:
    // Appends the low four bytes of value, lowest first.
    void word(std::uint32_t value) { put(value, 4); }
    // Appends two bytes, lowest first.
    void half(std::uint16_t value) { put(value, 2); }
    // Copies every byte gathered so far to the guest in one write and returns whether the core
    // accepted it; the record must already be complete when this is called.
    bool writeTo(ImportCall& call, std::uint32_t address) {
        return call.process.core().write(address, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }

private:
    // Little-endian: put(0x11223344, 4) appends 44 33 22 11.
    void put(std::uint32_t value, unsigned length) {
        for (unsigned i = 0; i < length; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    std::vector<std::uint8_t> bytes;
};

}  // namespace

// When the platform query fails the handler returns at once, so result keeps its default of 0 and
// the guest buffer is left untouched. Otherwise it writes five words and a half, 22 bytes, and the
// result is 1 only if that write succeeds.
void getVersionEx(ImportCall& call) {
    platform::VersionRecord version{};
    if (!platform::getVersion(&version)) return;
    Record record;
    record.word(version.size);
    record.word(version.majorVersion);
    record.word(version.minorVersion);
    record.word(version.buildNumber);
    record.word(version.platformId);
    record.half(0);  // no service pack
    call.result = record.writeTo(call, call.argument(0));
}

// The record is 36 bytes: two halves, seven words and two halves. Result stays 0 whether or not
// the write reaches the guest.
void getSystemInfo(ImportCall& call) {
    platform::SystemInfo info{};
    platform::getSystemInfo(&info);
    Record record;
    record.half(info.processorArchitecture);
    // The half that follows the architecture is written as zero.
    record.half(0);
    record.word(info.pageSize);
    record.word(lowestAddress);
    record.word(highestAddress);
    record.word(1);  // the active processors' mask
    record.word(1);  // one processor
    record.word(info.processorType);
    record.word(info.allocationGranularity);
    record.half(info.processorLevel);
    record.half(info.processorRevision);
    record.writeTo(call, call.argument(0));
}

void getLastError(ImportCall& call) { call.result = platform::getLastError(); }

void getTickCount(ImportCall& call) { call.result = platform::tickCount(); }

void outputDebugString(ImportCall& call) {
    // An address whose text cannot be read sends nothing to the debug output.
    if (auto text = call.process.wideText(call.argument(0))) platform::debugOutput(text->c_str());
}

// The thread does not stop here; it ends once this call has returned.
void exitThread(ImportCall& call) { call.process.exitThread(call.argument(0)); }

}  // namespace sandbox::wince::handlers
