// What runs between the entry point and the program: the record of the instance and
// the static constructors. At the end the thread, and so the program, ends; the system
// takes back its memory and handles, so the static destructors are not run.

#include "host/wince/ProgramInstance.h"

extern "C" {
using Constructor = void (*)();
extern const Constructor __init_array_start[];
extern const Constructor __init_array_end[];
}

int tembrelMain(wince::Handle instance);

namespace wince {
namespace {

Handle instance_ = nullptr;

}  // namespace

Handle programInstance() { return instance_; }

void setProgramInstance(Handle instance) { instance_ = instance; }

}  // namespace wince

extern "C" [[noreturn]] void tembrelStart(wince::Handle instance, wince::Handle, const char16_t*, std::int32_t) {
    wince::setProgramInstance(instance);
    for (const Constructor* c = __init_array_start; c != __init_array_end; ++c) (*c)();
    for (;;) ExitThread(static_cast<wince::Word>(tembrelMain(instance)));
}
