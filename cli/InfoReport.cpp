/*
 * Turns kernel facts into what tembrel info prints. factsText writes entry, span and fit lines for
 * a person. factsJson writes one object holding the same facts as decimal numbers, plus the kernel
 * file, the machine, and the outcome's map and refusal, or null where either is absent.
 */
#include "cli/InfoReport.h"

#include "cli/HexText.h"
#include "cli/Json.h"
#include "host/CodePage.h"

namespace {

std::string spanText(const KernelFacts::Span& span) { return hexAddress(span.start) + "-" + hexAddress(span.end); }

std::string spanJson(const KernelFacts::Span& span) {
    return "{\"start\": " + std::to_string(span.start) + ", \"end\": " + std::to_string(span.end) +
           ", \"size\": " + std::to_string(span.size()) + "}";
}

std::string optionalJson(const std::optional<std::string>& text) { return text ? jsonString(*text) : "null"; }

}  // namespace

std::string factsText(const KernelFacts& facts, const sandbox::MachineProfile& profile) {
    // The kernel counts as moved when its written span starts elsewhere than its linked span. Only
    // then are the entered-at and written addresses shown.
    bool moved = facts.linked.start != facts.written.start;
    std::string text = "entry point: " + hexAddress(facts.entry);
    if (moved) text += ", entered at " + hexAddress(facts.enteredAt);
    text += "\nspan: " + spanText(facts.linked);
    if (moved) text += " as linked, written to " + spanText(facts.written);
    text += " (" + hexNumber(facts.linked.size()) + " bytes)\n";
    // Shifting by 20 gives whole MiB, rounded down: 0x2000000 bytes print as 32 MiB.
    std::string ram = std::to_string(facts.installed.size() >> 20) + " MiB of RAM at " + hexAddress(facts.installed.start) +
                      " of the " + host::toUtf8(profile.name);
    if (facts.fits()) return text + "fits: yes, in the " + ram + "\n";
    return text + "fits: no, " + spanText(facts.written) + " reaches beyond the " + ram + "\n";
}

std::string factsJson(const std::string& kernel, const KernelFacts& facts, const sandbox::MachineProfile& profile,
                      const InfoOutcome& outcome) {
    return "{\"kernel\": " + jsonString(kernel) + ", \"machine\": " + jsonString(profile.key) +
           ", \"platform\": " + jsonString(host::toUtf8(profile.name)) + ",\n \"entry\": " +
           std::to_string(facts.entry) + ", \"enteredAt\": " + std::to_string(facts.enteredAt) +
           ",\n \"linked\": " + spanJson(facts.linked) + ",\n \"written\": " + spanJson(facts.written) +
           ",\n \"installedRam\": " + spanJson(facts.installed) + ",\n \"fits\": " +
           (facts.fits() ? "true" : "false") + ", \"map\": " + optionalJson(outcome.map) +
           ", \"refused\": " + optionalJson(outcome.refusal) + "}\n";
}
