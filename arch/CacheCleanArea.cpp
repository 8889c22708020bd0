// The data of the processor primitives.
#include "arch/ArmPrimitives.h"
#include "arch/MachineFacts.h"

extern "C" {

std::uint32_t dataCacheSize = facts::sa11x0Facts.dataCacheSize;
// Line-aligned, so that every read of the clean touches a line of its own.
alignas(32) std::uint32_t cacheCleanArea[facts::largestDataCache / 4];

}  // extern "C"
