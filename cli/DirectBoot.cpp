#include "cli/DirectBoot.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

#include "host/CodePage.h"
#include "host/HostDirectory.h"
#include "host/HostFile.h"
#include "sandbox/machine/Machine.h"

namespace {

std::string leafName(const std::string& name) { return host::utf8Path(name).filename().string(); }

/// Holds the bytes of the host file `name` at "\<its leaf name>", where a kernel
/// directory of "\" finds them. False, with `error` set, when they cannot all be read
/// or could never fit the machine's RAM (held in memory, they must not exhaust the
/// host's). A host file name (255 bytes at most) always fits the pages' fields.
bool hold(const std::string& name, std::string& error) {
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(host::utf8Path(name), ignored)) {
        error = "no file \"" + name + "\"";
        return false;
    }
    host::File file = host::File::open(host::utf8Path(name), host::File::Mode::readExisting);
    std::int64_t size = file.isOpen() ? file.size() : -1;
    std::uint32_t ram = sandbox::machine().profile.ramSize;
    if (size > static_cast<std::int64_t>(ram)) {
        error = "\"" + name + "\" is larger than the " + std::to_string(ram >> 20) + " MiB of RAM of the machine";
        return false;
    }
    std::vector<std::uint8_t> bytes(size > 0 ? static_cast<std::size_t>(size) : 0);
    if (size < 0 || file.readAt(0, bytes.data(), bytes.size()) != size) {
        error = "can't read \"" + name + "\": " + std::strerror(file.error() != 0 ? file.error() : EIO);
        return false;
    }
    sandbox::machine().memoryFiles[u"\\" + host::fromUtf8(leafName(name))] =
        std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    return true;
}

}  // namespace

bool holdDirectFiles(const DirectFiles& files, std::vector<std::string>& edits, std::string& error) {
    std::string kernel = leafName(files.kernel);
    std::string image = files.image.empty() ? "" : leafName(files.image);
    if (image == kernel) {
        error = "the kernel and the image are both named \"" + kernel + "\"; copy one to another name";
        return false;
    }
    if (!hold(files.kernel, error) || (!image.empty() && !hold(files.image, error))) return false;
    edits.push_back("kernelDirectory=\\");
    edits.push_back("kernelName=" + kernel);
    if (image.empty()) return true;
    edits.push_back("rootDevice=md");
    edits.push_back("rootImageName=" + image);
    return true;
}
