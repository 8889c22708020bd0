// Text role over coredll.dll, in the system's default code page.
#include "host/wince/Coredll.h"
#include "platform/text.h"

namespace platform {

std::uint32_t defaultCodePage() { return GetACP(); }

std::int32_t wideToNarrow(const char16_t* text, std::int32_t length, char* output, std::int32_t capacity) {
    return WideCharToMultiByte(GetACP(), 0, text, length, output, capacity, nullptr, nullptr);
}

std::int32_t narrowToWide(const char* text, std::int32_t length, char16_t* output, std::int32_t capacity) {
    return MultiByteToWideChar(GetACP(), 0, text, length, output, capacity);
}

}  // namespace platform
