#include "file/InflateSnapshot.h"

#include "memory/HeapRecord.h"

namespace {

voidpf spareAlloc(voidpf, uInt items, uInt size) {
    return heapAllocFor(HeapUse::spare, static_cast<std::size_t>(items) * size);
}

void spareFree(voidpf, voidpf block) { platform::heapFree(block); }

}  // namespace

bool InflateSnapshot::take(z_stream& running) {
    clear();
    // zlib allocates a copy with the allocator of the stream it copies; the running
    // decoder keeps its own.
    alloc_func allocate = running.zalloc;
    free_func release = running.zfree;
    voidpf opaque = running.opaque;
    running.zalloc = spareAlloc;
    running.zfree = spareFree;
    running.opaque = nullptr;
    held = inflateCopy(&copy, &running) == Z_OK;
    running.zalloc = allocate;
    running.zfree = release;
    running.opaque = opaque;
    return held;
}

void InflateSnapshot::clear() {
    if (held) inflateEnd(&copy);
    held = false;
}
