/*
 * Holds every string resource in a constant table built from the included list and finds one by
 * scanning for its id; unknown ids give null.
 */
#include "sandbox/roles/StringResources.h"

namespace sandbox {

namespace {

struct StringResource {
    std::uint32_t id;
    const char16_t* text;
};

#define TEMBREL_STRING(id, text) {id, u"" text},
constexpr StringResource strings[] = {
#include "boot/StringTable.inc"
};
#undef TEMBREL_STRING

}  // namespace

const char16_t* stringResource(std::uint32_t id) {
    for (const StringResource& s : strings) {
        if (s.id == id) return s.text;
    }
    return nullptr;
}

}  // namespace sandbox
