/*
 * Mirrors the boot menu's pages for a headless run. The constructor fills the page controls from
 * the menu's saved preferences, edit applies FIELD=VALUE assignments to those controls, and
 * collect writes the controls back into the preferences. The controls hold text as the pages' edit
 * boxes would, so the serial speed and the auto-boot seconds stay text until collect reads them as
 * numbers. Edits change only the controls; the preferences change only when collect runs.
 */
#include "cli/HeadlessPages.h"

#include <charconv>
#include <cstring>

#include "host/CodePage.h"
#include "sandbox/machine/MachineProfile.h"

namespace {

// Widens the ASCII text of std::to_string into UTF-16 one unit at a time, so -5 gives u"-5".
std::u16string decimal(std::int64_t value) {
    std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

/// The value of decimal text, as the pages read their edits; 0 when it is no number.
std::int32_t readDecimal(const std::u16string& text, std::size_t limit) {
    // Only the first `limit` units count. Units outside ASCII become '?', which ends the number,
    // so u"12x" reads as 12. from_chars leaves the value at 0 when the text does not start with a
    // digit or a minus sign, and also when the number overflows int32, so "99999999999" reads as
    // 0.
    std::string narrow;
    for (char16_t c : text.substr(0, limit)) narrow += c < 128 ? static_cast<char>(c) : '?';
    std::int32_t value = 0;
    std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
    return value;
}

/// The serial speed entry shown for a saved speed: the first equal one, else the first.
std::u16string speedEntry(std::uint32_t speed) {
    // A saved 19200 shows as u"19200". A speed outside the three entries, such as 38400, shows as
    // u"9600".
    for (std::uint32_t entry : {9600u, 19200u, 115200u}) {
        if (entry == speed) return decimal(entry);
    }
    return u"9600";
}

// Accepts these eight spellings in lower case only. Any other value returns false and leaves
// `flag` as it was, so a refused edit keeps the control's old state.
bool parseFlag(const std::string& value, std::uint32_t& flag) {
    if (value == "1" || value == "on" || value == "yes" || value == "true") {
        flag = 1;
    } else if (value == "0" || value == "off" || value == "no" || value == "false") {
        flag = 0;
    } else {
        return false;
    }
    return true;
}

// A name's position in the list is its device number, so "md" and "2" both give 2. Anything else,
// "4" included, returns false and leaves `device` untouched.
bool parseRootDevice(const std::string& value, std::uint32_t& device) {
    const char* names[] = {"wd", "sd", "md", "nfs"};
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (value == names[i] || value == std::to_string(i)) {
            device = i;
            return true;
        }
    }
    return false;
}

/// A platform name, or the short name of the simulated machine that has it.
bool parsePlatform(const BootMenu& menu, const std::string& value, std::int32_t& index) {
    // A machine's short name is first turned into that machine's platform name. Any other value is
    // compared as the platform name itself.
    const sandbox::MachineProfile* machine = sandbox::findProfile(value);
    std::u16string wanted = machine != nullptr ? std::u16string(machine->name) : host::fromUtf8(value);
    // Walks the menu's platform names by index until platformName returns null, and takes the
    // first exact match.
    for (std::int32_t i = 0; const char16_t* name = menu.platformName(i); ++i) {
        if (wanted == name) {
            index = i;
            return true;
        }
    }
    return false;
}

}  // namespace

// Copies each saved preference into its control. A flag becomes 0 or 1, whatever nonzero value was
// stored.
HeadlessPages::HeadlessPages(BootMenu& menu) : menu_(menu) {
    const Preferences& p = menu.preferences;
    char16_t directory[Preferences::textUnits] = {};
    // Without an entry the field stays empty, as the page's would.
    (void)menu.directoryEntry(menu.currentDirectoryIndex(), directory);
    controls.directory = directory;
    // An unsaved kernel name shows as korvel.gz, so collect saves that name unless an edit changes
    // it.
    controls.kernelName = p.kernelNameSaved != 0 ? std::u16string(recordText(p.kernelName)) : u"korvel.gz";
    controls.platform = menu.currentPlatformIndex();
    // A saved device outside the four that parseRootDevice knows falls back to 0.
    controls.rootDevice = p.rootDevice < 4 ? p.rootDevice : 0;
    controls.askName = p.askName != 0;
    controls.kernelDebugger = p.kernelDebugger != 0;
    controls.verbose = p.verbose != 0;
    controls.singleUser = p.singleUser != 0;
    controls.serialConsole = p.serialConsole != 0;
    controls.rootImageName = recordText(p.rootImageName);
    controls.serialSpeed = speedEntry(p.serialSpeed);
    controls.autoBoot = p.autoBootSeconds != 0;
    // Zero seconds means no auto boot. The seconds text is then left as it was rather than set to
    // "0".
    if (controls.autoBoot) controls.autoBootSeconds = decimal(p.autoBootSeconds);
    controls.reverseVideo = p.reverseVideo != 0;
    controls.pauseBeforeBoot = p.pauseBeforeBoot != 0;
    controls.loadDebugInfo = p.loadDebugInfo != 0;
    controls.safetyMessage = p.safetyMessage != 0;
    controls.extraKernelOptions = recordText(p.extraKernelOptions);
}

bool HeadlessPages::edit(const std::string& assignment, std::string& error) {
    // Splits at the first '=', so the value may itself hold '=': "extraKernelOptions=a=b" sets
    // that field to "a=b". Field names must match exactly, case included.
    std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
        error = "expected FIELD=VALUE, got \"" + assignment + "\"";
        return false;
    }
    std::string field = assignment.substr(0, equals);
    std::string value = assignment.substr(equals + 1);
    std::u16string text = host::fromUtf8(value);
    PageControls& c = controls;

    struct Text {
        const char* name;
        std::u16string PageControls::*control;
        std::size_t units;
    };
    // Limits count UTF-16 units of the converted value, not bytes of the UTF-8 argument. A longer
    // value is refused whole, not cut.
    const Text texts[] = {{"kernelDirectory", &PageControls::directory, 259},
                          {"kernelName", &PageControls::kernelName, 259},
                          {"rootImageName", &PageControls::rootImageName, 259},
                          {"extraKernelOptions", &PageControls::extraKernelOptions, 255}};
    for (const Text& t : texts) {
        if (field != t.name) continue;
        if (text.size() > t.units) {
            error = field + " holds at most " + std::to_string(t.units) + " characters";
            return false;
        }
        c.*t.control = text;
        return true;
    }

    struct Flag {
        const char* name;
        std::uint32_t PageControls::*control;
    };
    const Flag flags[] = {{"serialConsole", &PageControls::serialConsole}, {"verbose", &PageControls::verbose},
                          {"singleUser", &PageControls::singleUser},       {"askName", &PageControls::askName},
                          {"kernelDebugger", &PageControls::kernelDebugger}, {"reverseVideo", &PageControls::reverseVideo},
                          {"pauseBeforeBoot", &PageControls::pauseBeforeBoot}, {"loadDebugInfo", &PageControls::loadDebugInfo},
                          {"safetyMessage", &PageControls::safetyMessage}};
    for (const Flag& f : flags) {
        if (field != f.name) continue;
        if (parseFlag(value, c.*f.control)) return true;
        error = field + " takes 0 or 1, not \"" + value + "\"";
        return false;
    }

    if (field == "rootDevice") {
        if (parseRootDevice(value, c.rootDevice)) return true;
        error = "rootDevice takes wd, sd, md, nfs or 0 to 3, not \"" + value + "\"";
        return false;
    }
    if (field == "platform") {
        if (parsePlatform(menu_, value, c.platform)) return true;
        error = "no platform or machine is named \"" + value + "\" (see: tembrel machines)";
        return false;
    }
    if (field == "serialSpeed") {
        // The speed is kept as text, cut to eight units and not checked here. collect reads it as
        // a number, so a non-number saves speed 0.
        c.serialSpeed = text.substr(0, 8);
        return true;
    }
    if (field == "autoBootSeconds") {
        // The auto-boot flag follows the number in the first 32 units, so "0" or a non-number
        // turns auto boot off. The text itself is still kept whole.
        c.autoBoot = readDecimal(text, 32) != 0;
        c.autoBootSeconds = text;
        return true;
    }
    error = "unknown field \"" + field + "\"";
    return false;
}

// Writes the controls back into the preferences and marks the directory and the kernel name as
// saved. For the kernel name, this makes a later constructor read the saved text instead of
// korvel.gz.
void HeadlessPages::collect() {
    Preferences& p = menu_.preferences;
    const PageControls& c = controls;
    setRecordText(p.kernelDirectory, c.directory);
    p.directorySaved = 1;
    setRecordText(p.kernelName, c.kernelName);
    p.kernelNameSaved = 1;
    menu_.selectPlatform(c.platform);
    p.rootDevice = c.rootDevice;
    p.askName = c.askName;
    p.kernelDebugger = c.kernelDebugger;
    p.verbose = c.verbose;
    p.singleUser = c.singleUser;
    p.serialConsole = c.serialConsole;
    setRecordText(p.rootImageName, c.rootImageName);
    // The speed text becomes a number here: u"19200" saves 19200, and u"fast" saves 0.
    p.serialSpeed = static_cast<std::uint32_t>(readDecimal(c.serialSpeed, 8));
    // With auto boot off, the seconds are saved as 0 whatever the text holds. The constructor
    // reads that back as auto boot off.
    p.autoBootSeconds = c.autoBoot ? readDecimal(c.autoBootSeconds, 32) : 0;
    p.reverseVideo = c.reverseVideo;
    p.pauseBeforeBoot = c.pauseBeforeBoot;
    p.loadDebugInfo = c.loadDebugInfo;
    p.safetyMessage = c.safetyMessage;
    setRecordText(p.extraKernelOptions, c.extraKernelOptions);
}
