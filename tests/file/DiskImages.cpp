/*
 * Builds disk images for the tests by running makefs, sfdisk, fdisk and dd through the shell.
 * runQuiet is the one way these helpers reach the shell: it sends a command's output to a log file
 * for this process and throws with that output when the status is not zero. A failing tool
 * therefore fails the test with its own message. makeLabelledCard runs makeMbrDisk, placeAt and
 * labelPartition in that order, since the partition must exist before the image is copied into it
 * and labelled.
 */
#include "tests/file/DiskImages.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace {

// Single quotes keep spaces and other shell characters in the path from being read by the shell.
std::string quoted(const std::filesystem::path& path) {
    std::string text(1, '\'');
    text += path.string();
    text += '\'';
    return text;
}

}  // namespace

void runQuiet(const std::string& command) {
    // The process id in the name keeps test processes that run at the same time from sharing one
    // log.
    std::filesystem::path log = std::filesystem::temp_directory_path() / ("tembrel-tool-" + std::to_string(::getpid()) + ".log");
    int status = std::system((command + " >" + quoted(log) + " 2>&1").c_str());
    // The log is read and removed before the status is checked, so a failure's output goes into
    // the exception and no log is left either way.
    std::string output = readFile(log);
    std::filesystem::remove(log);
    if (status != 0) throw std::runtime_error(command + " failed:\n" + output);
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failure to open the file or to write it throws.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string patternBytes(std::size_t count, std::uint32_t seed) {
    std::string bytes(count, '\0');
    // The seed is mixed in, then each byte takes the low 8 bits of a 13/17/5 xorshift step; for
    // seed 0 the state starts at 1, not at the 0 that xorshift would never leave.
    std::uint32_t state = seed * 2654435761u + 1;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state);
    }
    return bytes;
}

void makeUfs(const std::filesystem::path& tree, const std::filesystem::path& image, const std::string& format) {
    runQuiet("makefs -t ffs " + format + " -o bsize=4096,fsize=512 -M 256k " + quoted(image) + " " + quoted(tree));
}

void makeMbrDisk(const std::filesystem::path& disk, std::uint32_t sectors, const std::vector<MbrEntry>& entries) {
    { std::ofstream create(disk, std::ios::binary | std::ios::trunc); }
    // Widened before the multiply so that large disks do not overflow 32 bits: 8388608 sectors
    // times 512 is 4 GiB.
    std::filesystem::resize_file(disk, std::uintmax_t{sectors} * 512);
    std::string script = "label: dos\nunit: sectors\n";
    for (const MbrEntry& e : entries) {
        char line[160];
        // Each sfdisk line names the partition as the disk path followed by its slot (card.img1
        // for slot 1), with the type written in hex.
        std::snprintf(line, sizeof line, "%s%d : start=%u, size=%u, type=%x\n", disk.c_str(), e.slot, e.start, e.size,
                      e.type);
        script += line;
    }
    std::filesystem::path input = disk.string() + ".sfdisk";
    writeFile(input, script);
    runQuiet("sfdisk -q " + quoted(disk) + " <" + quoted(input));
    std::filesystem::remove(input);
}

void placeAt(const std::filesystem::path& disk, const std::filesystem::path& image, std::uint32_t sector) {
    // bs=512 makes seek count sectors, and conv=notrunc keeps the rest of the disk, including the
    // MBR.
    runQuiet("dd if=" + quoted(image) + " of=" + quoted(disk) + " bs=512 seek=" + std::to_string(sector) +
             " conv=notrunc status=none");
}

void labelPartition(const std::filesystem::path& disk) {
    // b: edit the nested label (y: create it); n, a and two defaults: partition a over
    // the whole partition; w: write. The geometry is the sandbox's, so that a small disk
    // still has a whole cylinder.
    runQuiet("printf 'b\\ny\\nn\\na\\n\\n\\nw\\nq\\n' | fdisk -H 16 -S 63 " + quoted(disk));
}

void labelWithoutPartitions(const std::filesystem::path& disk) {
    // Only b, y and w: the label is created and written with no partition added to it.
    runQuiet("printf 'b\\ny\\nw\\nq\\n' | fdisk -H 16 -S 63 " + quoted(disk));
}

void makeLabelledCard(const std::filesystem::path& card, const std::filesystem::path& image, std::uint32_t start) {
    // Rounded down to whole sectors; the partition covers only those, although dd still copies any
    // trailing part.
    auto sectors = static_cast<std::uint32_t>(std::filesystem::file_size(image) / 512);
    // The disk is one sector longer than the partition's end; slot 1, of type 0xA5, starts at
    // `start` (63 by default).
    makeMbrDisk(card, start + sectors + 1, {{1, start, sectors, 0xA5}});
    placeAt(card, image, start);
    labelPartition(card);
}
