// The file a staging map goes to: an SVG drawing as it is, or a PNG picture of it.
#pragma once

#include <optional>
#include <string>

enum class MapFormat { svg, png };

/// The format the name of `path` asks for: its extension, .svg or .png in any case;
/// nothing for any other name.
std::optional<MapFormat> mapFormatOf(const std::string& path);

/// Writes the SVG text `svg` to `path` in the format its name asks for; a PNG is
/// rendered by rsvg-convert. False, with `error` set, when it cannot be written.
bool writeMapFile(const std::string& svg, const std::string& path, std::string& error);
