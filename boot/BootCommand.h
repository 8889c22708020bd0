// The Boot command, the same from the window's button, its countdown and the
// headless front end.
#pragma once

class BootMenu;

/// Collects the pages and, when `askFirst` and the Preferences want it, asks the
/// safety question, after which `repaint` (null: the BootMenu's redraw) has the
/// window drawn again. Then resets the progress, prints "BOOT START\n", collects
/// again, saves the Preferences (when the BootMenu `savesPreferences`) and boots.
/// False when the user declined the question; otherwise true once the boot has
/// returned.
bool runBootCommand(BootMenu& menu, bool askFirst, void (*repaint)(BootMenu& menu) = nullptr);
