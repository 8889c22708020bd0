// The staging map as an SVG drawing: the whole DRAM above, the staged area below with
// a row per kind of page and per run of ranges, conflicts in red.
#pragma once

#include <string>

#include "cli/StagingMap.h"

/// The drawing as SVG text.
std::string drawStagingMap(const StagingMap& map);

/// Writes the drawing to `path`; false, with `error` set, when it cannot.
bool writeStagingMap(const StagingMap& map, const std::string& path, std::string& error);
