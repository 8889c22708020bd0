/*
 * Connects the --map option to the drawing: it checks that a requested map path has a drawable
 * extension, and it writes the current machine's staging map, reporting the outcome as a message
 * line.
 */
#include "cli/MapCommand.h"

#include "cli/MapDrawing.h"
#include "cli/MapFile.h"
#include "cli/StagingMap.h"

bool drawMapOfJump(const std::string& path, std::string& message) {
    sandbox::Machine& machine = sandbox::machine();
    // The stack page is the last the jump takes before its check.
    if (!machine.traces.staging.page(StagingObserver::Page::stack)) {
        message = "no map: the boot ended before the jump\n";
        return false;
    }
    std::string error;
    bool written = writeStagingMap(buildStagingMap(machine), path, error);
    message = written ? "staging map written to " + path + "\n" : error + "\n";
    return written;
}

std::string mapPathProblem(const std::string& path) {
    return mapFormatOf(path) ? "" : "the map's file name must end in .svg or .png: " + path;
}
