#include "host/wince/runtime/Fatal.h"

#include "host/wince/Coredll.h"

namespace wince {
namespace {

constexpr Word stopIcon = 0x10;  // MB_ICONSTOP
constexpr Word failureCode = 3;

}  // namespace

void fatal(const char16_t* text) {
    MessageBoxW(nullptr, text, u"Tembrel", stopIcon);
    for (;;) ExitThread(failureCode);
}

}  // namespace wince
