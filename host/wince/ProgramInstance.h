// The program's module instance, which Windows CE hands to the entry point and which
// names the program's own resources.
#pragma once

#include "host/wince/Coredll.h"

namespace wince {

/// The instance the start-up code recorded; null before it ran.
Handle programInstance();
void setProgramInstance(Handle instance);

}  // namespace wince
