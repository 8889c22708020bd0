#include "boot/BootCommand.h"

#include "boot/BootMenu.h"
#include "platform/ui.h"

namespace {

/// The safety question; true when the boot goes on.
bool confirmed(BootMenu& menu, void (*repaint)(BootMenu&)) {
    const Preferences& p = menu.preferences;
    if (p.safetyMessage == 0) return true;
    std::uint32_t icon = p.pauseBeforeBoot != 0 ? platform::boxIconQuestion : platform::boxIconExclamation;
    if (menu.messageBox(u"Data in memory will be lost.\nAre you sure?", u"WARNING", platform::boxYesNo | icon) !=
        platform::answerYes) {
        return false;
    }
    if (repaint != nullptr) {
        repaint(menu);
    } else {
        menu.redraw();
    }
    return true;
}

}  // namespace

bool runBootCommand(BootMenu& menu, bool askFirst, void (*repaint)(BootMenu& menu)) {
    if (askFirst) {
        menu.collect();
        if (!confirmed(menu, repaint)) return false;
    }
    menu.progressReset();
    menu.print(u"BOOT START\n");
    menu.collect();
    // As on the handheld, settings the card cannot take do not hold the boot back.
    if (menu.savesPreferences) (void)menu.savePreferences();
    menu.boot();
    return true;
}
