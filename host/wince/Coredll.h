// The functions the handheld program imports from coredll.dll, Windows CE's core library.
#pragma once

#include <cstdint>

#include "host/wince/Import.h"

namespace wince {

using Word = std::uint32_t;
using Bool = std::int32_t;  // nonzero for true, as Windows CE returns it
using Handle = void*;

struct CommSettings;
struct FindRecord;
struct VersionInfo;
struct SystemRecord;
struct TimeZoneRecord;

}  // namespace wince

#define TEMBREL_IMPORT TEMBREL_DECLARE_IMPORT
#include "host/wince/coredll.inc"
#undef TEMBREL_IMPORT
