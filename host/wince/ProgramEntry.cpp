// The program's main function on the handheld. The window (menu/) does not build for
// Windows CE yet, so the program says so and ends: the Parts, the platform roles and
// the runtime are linked and checked, but nothing here boots a kernel.
#include "host/wince/Coredll.h"

int tembrelMain(wince::Handle) {
    constexpr wince::Word informationIcon = 0x40;
    MessageBoxW(nullptr, u"This build of Tembrel has no window yet, so it cannot boot a kernel.", u"Tembrel",
                informationIcon);
    return 0;
}
