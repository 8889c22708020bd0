/*
 * Finds a profile by a user-given name, and finds the storage folders named like cards.
 */
#include "sandbox/machine/MachineSetup.h"

#include "host/CodePage.h"
#include "host/HostDirectory.h"

namespace sandbox {

const MachineProfile* profileNamed(const std::string& name) {
    // Keys are tried first. Only when no key matches is the name converted from UTF-8 and compared
    // exactly with each platform name.
    if (const MachineProfile* profile = findProfile(name)) return profile;
    std::u16string wide = host::fromUtf8(name);
    for (const MachineProfile& profile : machineProfiles()) {
        if (wide == profile.name) return &profile;
    }
    return nullptr;
}

std::vector<std::string> cardLikeFolders(const std::filesystem::path& root) {
    std::vector<std::string> cards;
    for (const host::DirectoryEntry& entry : host::listDirectory(root)) {
        const std::string& n = entry.name;
        // A byte-wise, case-sensitive substring test, so a folder named "card" in lower case is
        // not found.
        bool cardName = n.find("Card") != std::string::npos || n.find("ｶｰﾄﾞ") != std::string::npos ||
                        n.find("カード") != std::string::npos;
        // Entries with such names that are not directories are skipped.
        if (entry.isDirectory && cardName) cards.push_back(n);
    }
    return cards;
}

}  // namespace sandbox
