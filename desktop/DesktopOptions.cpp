/*
 * Parses tembrel.exe's command line through the frontend's window-options parser, which fills the
 * machine choice, and gives the usage text.
 */
#include "desktop/DesktopOptions.h"

bool parseDesktopOptions(const std::vector<std::string>& arguments, DesktopOptions& options, std::string& error) {
    return frontend::parseWindowOptions(arguments, options.machine, error);
}

const char* desktopUsage() {
    return "usage: tembrel.exe [--machine KEY|NAME] [--storage DIR] [--disk N=IMAGE]... [--serial FILE|-]\n"
           "                   [--snapshot FILE]\n";
}
