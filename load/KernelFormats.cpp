// The table of kernel formats. A new format adds its file and one line here.
#include "load/KernelFormat.h"

#include "file/FileManager.h"

extern const KernelFormat elfKernelFormat;
extern const KernelFormat zImageKernelFormat;

namespace {

constexpr const KernelFormat* table[] = {
    &elfKernelFormat,
    &zImageKernelFormat,
};

}  // namespace

KernelFormatTable kernelFormats() { return table; }

const KernelFormat* probeKernelFormat(FileManager& file, KernelFormatTable formats) {
    std::uint8_t head[KernelFormat::probeBytes] = {};
    if (file.read(head, sizeof head, 0) != static_cast<std::int32_t>(sizeof head)) return nullptr;
    const KernelFormat::Head shown(head);
    for (const KernelFormat* format : formats) {
        if (format->probe(shown)) return format;
    }
    return nullptr;
}
