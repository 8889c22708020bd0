// The raw-inflate decoder's stream, owned: the decoder is ended when the stream is
// reset, started again or goes, on every path out of the reader.
#pragma once

#include <zlib.h>

/// The fields are the reader's to use while no decoder runs too: a plain file passes
/// through the same input and output pointers.
class InflateStream {
public:
    InflateStream() = default;
    ~InflateStream() { end(); }
    // zlib's state points back at the stream, so it stays where it was made.
    InflateStream(const InflateStream&) = delete;
    InflateStream& operator=(const InflateStream&) = delete;

    /// Starts a decoder of `windowBits`, ending one that runs. False when zlib cannot.
    [[nodiscard]] bool start(int windowBits) {
        end();
        // zlib's own allocator, whatever a decoder started from a copy used.
        stream.zalloc = Z_NULL;
        stream.zfree = Z_NULL;
        stream.opaque = Z_NULL;
        running = inflateInit2(&stream, windowBits) == Z_OK;
        return running;
    }
    /// Starts a decoder as a copy of `snapshot`, which stays as it is; the decoder
    /// lives on the copy's heap. False when there is no room for it.
    [[nodiscard]] bool startFrom(z_stream& snapshot) {
        end();
        running = inflateCopy(&stream, &snapshot) == Z_OK;
        return running;
    }
    /// Ends the decoder, if one runs; the fields stay as they are.
    void end() {
        if (running) inflateEnd(&stream);
        running = false;
    }
    /// Ends the decoder and clears every field.
    void reset() {
        end();
        stream = z_stream{};
    }

    z_stream* get() { return &stream; }
    z_stream* operator->() { return &stream; }
    const z_stream* operator->() const { return &stream; }

private:
    z_stream stream{};
    bool running = false;
};
