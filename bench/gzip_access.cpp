// The bytes a real boot inflates of a gzip kernel, to the kernel's content: every read
// the boot loader makes up to the switch (the headers, the section-name table, the
// segments, the symbol tables, the check to the last trailer) through the real boot
// controller and Parts on a sandbox machine. For the sample kernel, a 3 MiB and a
// 16 MiB kernel on handhelds whose memory holds the content kept decoded, and for the
// 3 MiB kernel on a 16 MiB handheld where it does not: there the kept pieces give way
// to the page pool. The 16 MiB kernel also from nginx on loopback, on the 64 MiB
// handheld as it comes and set to give programs 48 MiB. Each boot is made twice more:
// with the head and the window alone (no pieces: the heap is short from the start), and
// with every read decoded, as a reader that keeps nothing would.
//
// Usage: bench_gzip_access MAKE_KERNEL_PY SAMPLE_ELF. Prints "gzip-bytes-inflated-NAME
// RATIO" for each boot, the 16 MiB kernel's as "gzip-bytes-inflated", and
// "gzip-wall RATIO": that boot's wall time to gzip -dc of the kernel.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BootOfOneRun.h"
#include "boot/BootMenu.h"
#include "console/Console.h"
#include "console/SerialConsole.h"
#include "host/CodePage.h"
#include "sandbox/machine/Machine.h"
#include "sandbox/processor/BootHarness.h"
#include "tests/file/HttpServers.h"
#include "tests/support/ReaderController.h"

namespace {

constexpr int rounds = 3;

struct Boot {
    const char* name;
    const char* machine;
    const char16_t* kernel;
    /// 0: the machine's own.
    std::uint32_t programMemory;
    /// The kernel comes from the HTTP server rather than the card.
    bool http = false;
};

/// What the kernel's reader did in a boot up to the switch.
struct Reading {
    /// Bytes inflated; 0 when the boot did not get there.
    std::uint64_t inflated = 0;
    /// Kept pieces given way to the page pool or the heap.
    std::uint32_t givenWay = 0;
};

/// The kernel directory of the boots from the HTTP server.
std::u16string serverRoot;

Reading inflatedBy(const Boot& boot, const std::filesystem::path& storage, GzipFileManager::Keeping keeping) {
    forgetBoot();
    const sandbox::MachineProfile& profile = *sandbox::findProfile(boot.machine);
    sandbox::Machine& machine = sandbox::resetMachine(profile);
    machine.storageRoot = storage;
    machine.storageCards = {"Storage Card"};
    if (boot.programMemory != 0) machine.frames.setProgramMemory(boot.programMemory);

    GzipFileManager* reader = nullptr;
    BootController::install(std::make_unique<ReaderController>(keeping, reader));
    BootMenu& menu = *BootMenu::instance();
    TranscriptPage page;
    menu.consoleTab = &page;
    for (std::int32_t i = 0; menu.platformName(i) != nullptr; ++i) {
        if (std::u16string_view(menu.platformName(i)) == profile.name) menu.selectPlatform(i);
    }
    setRecordText(menu.preferences.kernelDirectory, boot.http ? serverRoot.c_str() : u"\\Storage Card\\");
    setRecordText(menu.preferences.kernelName, boot.http ? u"/" + std::u16string(boot.kernel) : boot.kernel);
    Console::instance();
    bool left = sandbox::runUntilSwitch([&menu] { menu.boot(); }).has_value();
    menu.consoleTab = nullptr;
    Reading reading;
    if (left && reader != nullptr) reading = {reader->decodedBytes(), reader->keptPiecesGivenWay()};
    forgetBoot();
    if (reading.inflated == 0) {
        std::fprintf(stderr, "bench_gzip_access: the %s boot did not reach the switch:\n%s", boot.name,
                     host::toUtf8(page.transcript).c_str());
    }
    return reading;
}

double seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

template <class Work>
double bestTime(Work work) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, seconds(std::chrono::steady_clock::now() - start));
    }
    return best;
}

std::uintmax_t contentBytes(const std::filesystem::path& packed) {
    std::string size = "gzip -dc < '" + packed.string() + "' | wc -c";
    FILE* pipe = ::popen(size.c_str(), "r");
    unsigned long long bytes = 0;
    if (pipe == nullptr) return 0;
    if (std::fscanf(pipe, "%llu", &bytes) != 1) bytes = 0;
    ::pclose(pipe);
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_gzip_access MAKE_KERNEL_PY SAMPLE_ELF\n");
        return 2;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "tembrel-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return 1;
    std::filesystem::path storage = pattern;
    std::filesystem::path card = storage / "Storage Card";
    std::filesystem::create_directories(card);
    std::string quotedCard = "'" + card.string() + "'";
    std::string made = "python3 '" + std::string(argv[1]) + "' 16777216 | gzip -6 -n > " + quotedCard +
                       "/korvel16.gz && python3 '" + argv[1] + "' 3145728 | gzip -6 -n > " + quotedCard +
                       "/korvel3.gz && gzip -9 -n -c '" + argv[2] + "' > " + quotedCard + "/sample.gz";
    if (std::system(made.c_str()) != 0) return 1;
    // The server's root: nginx takes no space in a path.
    std::filesystem::create_directories(storage / "www");
    std::filesystem::create_hard_link(card / "korvel16.gz", storage / "www" / "korvel16.gz");
    std::unique_ptr<ServerProcess> nginx = startNginxServer(storage / "www", storage);
    if (nginx == nullptr) {
        std::fprintf(stderr, "bench_gzip_access: nginx did not start\n");
        return 1;
    }
    serverRoot = u"http://127.0.0.1:" + host::fromUtf8(std::to_string(nginx->port())) + u"/";

    // The 16 MiB handheld with more of its RAM given to storage, as a user short of
    // room sets it: the kernel's pool and its content do not both fit. From HTTP the
    // source holds the packed file (8 MB) as well: the 64 MiB handheld as it comes
    // gives programs 32 MiB, which do not hold it, the pool and the content; set to
    // give them 48 MiB, it does.
    const Boot boots[] = {
        {"sample", "jornada720", u"sample.gz", 0},
        {"3mib", "ipaq-h3660", u"korvel3.gz", 0},
        {"16mib", "ipaq-h3660", u"korvel16.gz", 0},
        {"3mib-16mib-handheld", "ipaq-h3100", u"korvel3.gz", 5u << 20},
        {"16mib-http", "ipaq-h3660", u"korvel16.gz", 0, true},
        {"16mib-http-48mib-programs", "ipaq-h3660", u"korvel16.gz", 48u << 20, true},
    };
    int failures = 0;
    for (const Boot& boot : boots) {
        std::string kernel = host::toUtf8(boot.kernel);
        double content = static_cast<double>(contentBytes(card / kernel));
        Reading reading = inflatedBy(boot, storage, GzipFileManager::keepingDefault);
        std::uint64_t kept = reading.inflated;
        GzipFileManager::Keeping noPieces = GzipFileManager::keepingDefault;
        noPieces.pieceBytes = 0;
        std::uint64_t unpieced = inflatedBy(boot, storage, noPieces).inflated;
        std::uint64_t decoded = inflatedBy(boot, storage, GzipFileManager::keepingNothing).inflated;
        if (kept == 0 || unpieced == 0 || decoded == 0 || content == 0) {
            ++failures;
            continue;
        }
        std::fprintf(stderr, "%s on %s: %.0f bytes of content; inflated %ju bytes (%.2f), with the head and the window "
                     "alone %ju (%.2f), every read decoded %ju (%.2f); kept pieces given way %u\n", kernel.c_str(),
                     boot.machine, content, static_cast<std::uintmax_t>(kept), kept / content,
                     static_cast<std::uintmax_t>(unpieced), unpieced / content, static_cast<std::uintmax_t>(decoded),
                     decoded / content, static_cast<unsigned>(reading.givenWay));
        std::printf("gzip-bytes-inflated-%s %.2f\n", boot.name, kept / content);
        if (std::string(boot.name) == "16mib") std::printf("gzip-bytes-inflated %.2f\n", kept / content);
    }

    const Boot& large = boots[2];
    std::string packed = quotedCard + "/korvel16.gz";
    double gzipTime = bestTime([&] { (void)std::system(("gzip -dc < " + packed + " > /dev/null").c_str()); });
    double bootTime = bestTime([&] { (void)inflatedBy(large, storage, GzipFileManager::keepingDefault); });
    nginx.reset();
    std::filesystem::remove_all(storage);
    if (failures != 0) return 1;
    std::fprintf(stderr, "16 MiB kernel: boot to the switch %.3f s, gzip -dc %.3f s (best of %d)\n", bootTime, gzipTime,
                 rounds);
    std::printf("gzip-wall %.2f\n", bootTime / gzipTime);
    return 0;
}
