// The machine's first serial line: what COM1 and the UART models send ends up here.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace sandbox {

class SerialLine {
public:
    SerialLine() = default;
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    /// Also copies every byte to `path` (a host file, replaced) or, for "-", to standard
    /// error. False when the file cannot be created.
    bool copyTo(const std::string& path);

    void send(std::string_view bytes);
    /// Told of the bytes as they are sent, for a front end that shows the line live.
    std::function<void(std::string_view)> onSend;
    /// Everything sent so far.
    const std::string& transcript() const { return transcript_; }

    /// True once the copy failed to take bytes (a full disk, a closed pipe); the copy
    /// stops there, the transcript goes on.
    bool copyLost() const { return copyLost_; }
    /// Told once, with a line that says why, when the copy fails; unset, the line goes
    /// to standard error.
    std::function<void(const std::string&)> onCopyLost;

private:
    void loseCopy(int error);

    std::string transcript_;
    std::FILE* copy_ = nullptr;
    bool ownsCopy_ = false;
    std::string copyName_;
    bool copyLost_ = false;
};

}  // namespace sandbox
