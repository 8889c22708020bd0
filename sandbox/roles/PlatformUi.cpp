// The user-interface role: message boxes answered by the machine's policy.
#include <string>

#include "platform/ui.h"
#include "sandbox/machine/Machine.h"
#include "sandbox/roles/StringResources.h"

namespace platform {

std::int32_t messageBox(WindowHandle owner, const char16_t* text, const char16_t* caption, std::uint32_t style) {
    sandbox::Machine& m = sandbox::machine();
    // Yes/no boxes default to the machine's yes/no answer and every other style to OK; the style's
    // low four bits are what is compared with the yes/no kind.
    sandbox::MessageBoxRecord box{owner, text != nullptr ? text : u"", caption != nullptr ? caption : u"", style,
                                  (style & 0x0F) == boxYesNo ? m.defaultYesNoAnswer : answerOk};
    // Queued answers are used first, oldest first; the policy callback answers only when the queue
    // is empty, and each box is recorded with its answer.
    if (!m.boxAnswers.empty()) {
        box.answer = m.boxAnswers.front();
        m.boxAnswers.pop_front();
    } else if (m.callbacks.boxPolicy) {
        box.answer = m.callbacks.boxPolicy(box);
    }
    m.traces.boxes.push_back(box);
    return box.answer;
}

void updateWindow(WindowHandle) { ++sandbox::machine().traces.windowUpdates; }

std::int32_t loadString(std::uint32_t id, char16_t* buffer, std::int32_t capacity) {
    const char16_t* text = sandbox::stringResource(id);
    if (text == nullptr || buffer == nullptr || capacity <= 0) return 0;
    std::u16string_view view(text);
    // Text that doesn't fit is cut to capacity minus one units: an 8-unit string in a 5-unit
    // buffer copies 4 and returns 4.
    std::size_t length = view.size() < static_cast<std::size_t>(capacity) ? view.size() : static_cast<std::size_t>(capacity) - 1;
    view.copy(buffer, length);
    buffer[length] = 0;
    return static_cast<std::int32_t>(length);
}

}  // namespace platform
