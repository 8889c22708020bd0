// Fetches a 32 MiB file through HttpFileManager and through curl from the same nginx
// on loopback, and prints the ratio of the best times of each.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/Spawn.h"
#include "file/HttpFileManager.h"
#include "host/CodePage.h"
#include "sandbox/machine/Machine.h"
#include "tests/file/HttpServers.h"
#include "tests/support/QuietConsole.h"

namespace {

constexpr std::uint32_t fileBytes = 32u << 20;
constexpr int runs = 15;

// Runs the fetch `runs` times and keeps the fastest; a single failed fetch returns -1 at once, and
// main treats that as failure.
double bestMilliseconds(const std::function<bool()>& fetch) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (!fetch()) return -1;
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/tembrel-http-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 1;
    std::filesystem::path work(pattern);
    std::filesystem::create_directories(work / "www");
    {
        std::vector<char> bytes(fileBytes);
        // Each byte is the top 8 bits of i times the multiplier modulo 2^32, so the bytes vary.
        // For example, i = 1 gives 158 and i = 2 gives 60.
        for (std::uint32_t i = 0; i < fileBytes; ++i) bytes[i] = static_cast<char>(i * 2654435761u >> 24);
        std::ofstream(work / "www" / "big.bin", std::ios::binary).write(bytes.data(), fileBytes);
    }
    auto server = startNginxServer(work / "www", work);
    if (!server) {
        std::fprintf(stderr, "nginx did not start\n");
        return 1;
    }
    std::string url = "http://127.0.0.1:" + std::to_string(server->port()) + "/";
    // A model with room for the file in one heap block.
    sandbox::resetMachine(*sandbox::findProfile("ws011sh"));
    QuietConsole quiet;
    // The manager takes a pointer to this pointer, so quiet and console must outlive it.
    Console* console = &quiet;
    HttpFileManager manager(&console);
    if (!manager.setRoot(host::fromUtf8(url).c_str())) return 1;
    std::vector<char> buffer(fileBytes);
    double ours = bestMilliseconds([&] {
        // A fetch counts only when one read from offset 0 returns the whole file.
        return manager.open(u"/big.bin", 3) &&
               manager.read(buffer.data(), fileBytes, 0) == static_cast<std::int32_t>(fileBytes);
    });
    double curl = bestMilliseconds([&] {
        // With -f, curl exits nonzero on an HTTP error, and runQuietly turns that into nothing.
        return runQuietly({"curl", "-s", "-f", "-o", "/dev/null", url + "big.bin"}).has_value();
    });
    // The server is stopped before its root folder is removed.
    server.reset();
    std::filesystem::remove_all(work);
    if (ours < 0 || curl < 0) {
        std::fprintf(stderr, "a fetch failed\n");
        return 1;
    }
    std::printf("fetch of 32 MiB from nginx on loopback, best of %d\n", runs);
    std::printf("  HttpFileManager  %8.1f ms\n  curl             %8.1f ms\n", ours, curl);
    // A ratio above 1 means HttpFileManager was slower than curl.
    std::printf("http-wall %.2f\n", ours / curl);
    return 0;
}
