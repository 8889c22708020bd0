#pragma once

#include "console/Console.h"

/// A Console that formats as any other and prints nothing: for fuzz targets and
/// benchmarks, whose messages would drown their own output and cost time.
class QuietConsole : public Console {
protected:
    void emit() override {}
};
