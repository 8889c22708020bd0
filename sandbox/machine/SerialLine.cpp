/*
 * Keeps every byte sent in a transcript, tells onSend, and mirrors the bytes to a file or standard
 * error once copyTo has named one. The first failed write drops the mirror and reports why, once,
 * while the transcript goes on.
 */
#include "sandbox/machine/SerialLine.h"

#include <cerrno>
#include <cstring>

namespace sandbox {

SerialLine::~SerialLine() {
    if (ownsCopy_) std::fclose(copy_);
}

bool SerialLine::copyTo(const std::string& path) {
    if (ownsCopy_) std::fclose(copy_);
    ownsCopy_ = path != "-";
    copy_ = ownsCopy_ ? std::fopen(path.c_str(), "wb") : stderr;
    // A failed fopen also clears ownership, so later fclose calls skip the null file.
    if (copy_ == nullptr) ownsCopy_ = false;
    copyName_ = ownsCopy_ ? "\"" + path + "\"" : "standard error";
    copyLost_ = false;
    return copy_ != nullptr;
}

void SerialLine::send(std::string_view bytes) {
    transcript_.append(bytes);
    if (onSend) onSend(bytes);
    if (copy_ == nullptr) return;
    errno = 0;
    // errno is cleared first so loseCopy can tell a reported error from none.
    if (std::fwrite(bytes.data(), 1, bytes.size(), copy_) != bytes.size() || std::fflush(copy_) != 0) loseCopy(errno);
}

void SerialLine::loseCopy(int error) {
    if (ownsCopy_) std::fclose(copy_);
    copy_ = nullptr;
    ownsCopy_ = false;
    copyLost_ = true;
    std::string line = "can't write the serial line to " + copyName_ + ": " +
                       (error != 0 ? std::strerror(error) : "write failed") + "\n";
    if (onCopyLost) {
        onCopyLost(line);
    } else {
        std::fputs(line.c_str(), stderr);
    }
}

}  // namespace sandbox
