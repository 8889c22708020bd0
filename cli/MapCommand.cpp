#include "cli/MapCommand.h"

#include "cli/MapDrawing.h"
#include "cli/StagingMap.h"
#include "cli/StagingTranscript.h"

bool drawMapOfJump(const std::string& path, const std::optional<sandbox::SwitchRecord>& left, std::uint32_t tagChain,
                   const std::string& transcript, std::string& message) {
    sandbox::Machine& machine = sandbox::machine();
    StagingMap map;
    if (left) {
        FixedPages pages{left->handoverBlock(), left->loader(), left->stackPointer()};
        map = buildStagingMap(machine, left->tagChain(), pages, transcript, false);
    } else if (loaderStack(transcript)) {
        map = buildStagingMap(machine, tagChain, fixedPagesOfRefusal(machine, transcript), transcript, true);
    } else {
        message = "no map: the boot ended before the jump\n";
        return false;
    }
    std::string error;
    bool written = writeStagingMap(map, path, error);
    message = written ? "staging map written to " + path + "\n" : error + "\n";
    return written;
}
