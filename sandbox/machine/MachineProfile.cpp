/*
 * Holds the fixed table of simulated handhelds and the lookups over it. Each row is built at
 * compile time by a helper that takes the display as one group. Lookups by key scan the rows in
 * order. The StrongARM test and the destination rule both go from the profile's processor to its
 * family through the processor facts. The first row is the profile the default machine is made
 * from.
 */
#include "sandbox/machine/MachineProfile.h"

namespace sandbox {

namespace {

constexpr std::uint32_t MiB = 1024 * 1024;

// Groups the four display values so that each table row can give them as one brace list.
struct Display {
    std::int32_t width;
    std::int32_t height;
    std::int32_t depth;
    std::int32_t dpi;
};

/// A profile, its display given as one group.
constexpr MachineProfile handheld(const char* key, const char16_t* name, std::uint32_t machineCode,
                                  Processor processor, std::uint32_t ramSize, Display display,
                                  std::uint32_t codePage) {
    // MachineProfile is aggregate-initialized, so these values must follow its member order;
    // reordering the struct's members would pair values with the wrong fields.
    return {key, name, machineCode, processor, ramSize, display.width, display.height, display.depth, display.dpi, codePage};
}

// Keys should stay distinct, since findProfile returns the first match. The order matters too:
// machine() builds its default from the first row.
constexpr MachineProfile profiles[] = {
    handheld("ws003sh", u"Sharp W-ZERO3 (WS003SH)", 0x01040100, Processor::pxa270, 64 * MiB, {480, 640, 16, 192}, 932),
    handheld("ws004sh", u"Sharp W-ZERO3 (WS004SH)", 0x01040200, Processor::pxa270, 64 * MiB, {480, 640, 16, 192}, 932),
    handheld("ws007sh", u"Sharp W-ZERO3[es] (WS007SH)", 0x01040300, Processor::pxa270, 64 * MiB, {480, 640, 16, 192}, 932),
    handheld("ws011sh", u"Sharp Advanced/W-ZERO3[es] (WS011SH)", 0x01040400, Processor::pxa270, 128 * MiB, {480, 800, 16, 192}, 932),
    handheld("ipaq-h3100", u"Compaq iPAQ H3100", 0x01C40101, Processor::sa1110, 16 * MiB, {240, 320, 4, 96}, 1252),
    handheld("ipaq-h3600", u"Compaq iPAQ H3600", 0x01C40201, Processor::sa1110, 32 * MiB, {240, 320, 16, 96}, 1252),
    handheld("ipaq-h3660", u"Compaq iPAQ H3660", 0x01C40202, Processor::sa1110, 64 * MiB, {240, 320, 16, 96}, 1252),
    handheld("ipaq-h3900", u"Compaq iPAQ H3900", 0x01C40301, Processor::pxa250, 64 * MiB, {240, 320, 16, 96}, 1252),
    handheld("jornada720", u"HP Jornada 720 (US/UK)", 0x02C20201, Processor::sa1110, 32 * MiB, {640, 240, 16, 96}, 1252),
    handheld("jornada720-jp", u"HP Jornada 720 (Japanese)", 0x02C20202, Processor::sa1110, 32 * MiB, {640, 240, 16, 96}, 932),
    handheld("jornada720-eu", u"HP Jornada 720 (European)", 0x02C20203, Processor::sa1110, 32 * MiB, {640, 240, 16, 96}, 1252),
    handheld("jornada720-de", u"HP Jornada 720 (German)", 0x02C20204, Processor::sa1110, 32 * MiB, {640, 240, 16, 96}, 1252),
    handheld("jornada720-fr", u"HP Jornada 720 (French)", 0x02C20205, Processor::sa1110, 32 * MiB, {640, 240, 16, 96}, 1252),
    handheld("jornada720-nordic", u"HP Jornada 720 (Scandinavian)", 0x02C20206, Processor::sa1110, 32 * MiB, {640, 240, 16, 96}, 1252),
    handheld("jornada720-es", u"HP Jornada 720 (Spanish)", 0x02C20207, Processor::sa1110, 32 * MiB, {640, 240, 16, 96}, 1252),
    handheld("jornada820", u"HP Jornada 820", 0x02C20301, Processor::sa1100, 16 * MiB, {640, 480, 8, 96}, 1252),
    handheld("jornada820-jp", u"HP Jornada 820 (Japanese)", 0x02C20302, Processor::sa1100, 16 * MiB, {640, 480, 8, 96}, 932),
};

}  // namespace

// The rows are constexpr statics that live for the whole program, so the span and any pointer
// taken from it stay valid.
std::span<const MachineProfile> machineProfiles() { return profiles; }

const MachineProfile* findProfile(std::string_view key) {
    for (const MachineProfile& profile : profiles) {
        // An exact, case-sensitive comparison: profile.key becomes a string_view, and that view is
        // compared with key.
        if (key == profile.key) return &profile;
    }
    return nullptr;
}

DestinationRule destinationRule(const MachineProfile& profile) {
    // Goes from the processor to its family and returns that family's rule, so all profiles whose
    // processors share a family write ranges by one rule.
    return facts::familyFacts(facts::processorFacts(profile.processor).family).destination;
}

bool isStrongArm(const MachineProfile& profile) {
    // Decided by the processor's family, not by the processor itself.
    return facts::processorFacts(profile.processor).family == facts::Family::sa11x0;
}

}  // namespace sandbox
