// Resources as the resource compiler leaves them in a .res file, and the resource
// section of an executable built from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Bytes.h"

namespace pe {

/// A resource's type or name: a number, or a (wide) name when `name` is not empty.
struct ResourceId {
    std::uint16_t number = 0;
    std::u16string name;
};

struct Resource {
    ResourceId type;
    ResourceId name;
    std::uint16_t language = 0;
    Bytes data;
};

/// Parses a .res file. Refuses, with a line in `error`, an entry that runs past the file.
bool parseResFile(const Bytes& file, std::vector<Resource>& resources, std::string& error);

/// The resource section for `resources` placed at `rva`: the directory tree of types,
/// names and languages, then the data. Entries are sorted as the format asks: names
/// before numbers, each in ascending order.
Bytes buildResourceSection(std::vector<Resource> resources, std::uint32_t rva);

}  // namespace pe
