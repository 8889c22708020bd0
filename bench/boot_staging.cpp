// A whole boot up to the switch (tembrel boot --executor none) of a 16 MiB gzip -6
// kernel on a simulated iPAQ H3660, from each source a handheld reads it from: a
// storage card, a UFS partition on a card, and nginx on loopback; against gzip -dc
// of the same file. The boots and gzip -dc take turns, so that both meet the same
// load of a shared machine, and each figure is the ratio of their best times.
// Prints "boot-staging-SOURCE RATIO" for each source. The HTTP source holds the
// packed file (8 MB) in program memory besides the pool and the content kept decoded,
// which the 32 MiB that the H3660 gives programs by default does not hold: its
// boot-staging-http is on an H3660 set to give programs 48 MiB, and
// boot-staging-http-default-memory is the same boot with the default setting.
// Usage: boot_staging_bench TEMBREL
#include <algorithm>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/Spawn.h"
#include "tests/file/DiskImages.h"
#include "tests/file/HttpServers.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr int runs = 11;
constexpr std::uint32_t partitionStart = 2048;  // sectors, on a 1 MiB boundary as fdisk puts it

struct Source {
    const char* name;
    /// What the boot is given beyond the machine and the platform.
    std::vector<std::string> settings;
};

/// The best times of the runs of one side.
struct Best {
    RunTimes times{1e30, 1e30};
    void add(const RunTimes& run) {
        times.wall = std::min(times.wall, run.wall);
        times.processor = std::min(times.processor, run.processor);
    }
};

std::vector<std::string> bootCommand(const std::string& tembrel, const Source& source) {
    std::vector<std::string> command{tembrel,     "boot",         "--machine", "ipaq-h3660", "--yes",
                                     "--executor", "none",         "--set",     "platform=Compaq iPAQ H3660"};
    command.insert(command.end(), source.settings.begin(), source.settings.end());
    return command;
}

/// Makes the card image that holds the kernel in a UFS partition.
void makeUfsCard(const std::filesystem::path& kernel, const std::filesystem::path& work) {
    std::filesystem::create_directories(work / "tree");
    std::filesystem::copy_file(kernel, work / "tree" / "korvel.gz");
    makeUfs(work / "tree", work / "fs.img");
    makeLabelledCard(work / "card.img", work / "fs.img", partitionStart);
    // fdisk and dd wrote the card in small pieces; written again in one piece it is
    // cached as the card's kernel file is.
    writeFile(work / "card.img", readFile(work / "card.img"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: boot_staging_bench TEMBREL\n");
        return 2;
    }
    std::string tembrel = std::filesystem::absolute(argv[1]).string();
    TempFolder folder;
    const std::filesystem::path work = folder.path();
    std::filesystem::path storage = work / "storage";
    std::filesystem::path kernel = storage / "Storage Card" / "korvel.gz";
    std::filesystem::create_directories(kernel.parent_path());
    std::filesystem::path raw = work / "korvel";
    runQuiet("python3 '" TEMBREL_BENCH_DIR "/make_kernel.py' 16777216 > '" + raw.string() + "' && gzip -6 -n '" +
             raw.string() + "'");
    std::filesystem::rename(raw.string() + ".gz", kernel);
    makeUfsCard(kernel, work / "ufs");
    std::filesystem::create_directories(work / "www");
    std::filesystem::copy_file(kernel, work / "www" / "korvel.gz");
    auto nginx = startNginxServer(work / "www", work);
    if (!nginx) {
        std::fprintf(stderr, "boot_staging: nginx did not start\n");
        return 1;
    }
    const std::string store = storage.string();
    const Source sources[] = {
        {"card", {"--storage", store, "--set", "kernelDirectory=\\Storage Card\\"}},
        {"ufs",
         {"--storage", store, "--disk", "2=" + (work / "ufs" / "card.img").string(), "--set", "kernelDirectory=2:/"}},
        {"http",
         {"--storage", store, "--program-memory", "48", "--set",
          "kernelDirectory=http://127.0.0.1:" + std::to_string(nginx->port()) + "/", "--set", "kernelName=/korvel.gz"}},
        {"http-default-memory",
         {"--storage", store, "--set", "kernelDirectory=http://127.0.0.1:" + std::to_string(nginx->port()) + "/",
          "--set", "kernelName=/korvel.gz"}},
    };
    for (const Source& source : sources) {
        std::vector<std::string> boot = bootCommand(tembrel, source);
        Best booted;
        Best unpacked;
        for (int run = 0; run < runs; ++run) {
            std::optional<RunTimes> b = runQuietly(boot);
            std::optional<RunTimes> u = runQuietly({"gzip", "-dc"}, kernel);
            if (!b || !u) {
                std::fprintf(stderr, "boot_staging: the %s %s failed\n", source.name, b ? "gzip -dc" : "boot");
                return 1;
            }
            booted.add(*b);
            unpacked.add(*u);
        }
        const RunTimes& ours = booted.times;
        const RunTimes& peer = unpacked.times;
        std::fprintf(stderr, "%s, best of %d: boot %.3f s (processor %.3f s), gzip -dc %.3f s (processor %.3f s); "
                     "wall ratio %.2f\n", source.name, runs, ours.wall, ours.processor, peer.wall, peer.processor,
                     ours.wall / peer.wall);
        std::printf("boot-staging-%s %.2f\n", source.name, ours.processor / peer.processor);
        std::fflush(stdout);
    }
    return 0;
}
