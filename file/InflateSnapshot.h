// A copy of a running raw-inflate decoder, window included: enough to decode on from
// anywhere inside a deflate block, where no smaller record of the state will do.
#pragma once

#include <zlib.h>

class InflateSnapshot {
public:
    InflateSnapshot() = default;
    ~InflateSnapshot() { clear(); }
    // zlib's copy points back at its stream, so it stays where it was made.
    InflateSnapshot(const InflateSnapshot&) = delete;
    InflateSnapshot& operator=(const InflateSnapshot&) = delete;

    /// Copies the decoder of `running` onto the platform heap as spare heap (about
    /// 7 KiB of state and the 32 KiB window). False, holding nothing, without room.
    [[nodiscard]] bool take(z_stream& running);
    void clear();
    bool empty() const { return !held; }
    /// The copy, for a decoder to be started from it (see InflateStream::startFrom).
    z_stream& decoder() const { return copy; }

private:
    mutable z_stream copy{};
    bool held = false;
};
