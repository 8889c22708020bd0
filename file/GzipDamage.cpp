/*
 * Turns a damage kind into the words used in messages; none, like any value outside the listed
 * kinds, gives an empty string.
 */
#include "file/GzipDamage.h"

const char16_t* GzipDamage::text() const {
    switch (kind) {
        case Kind::badHeader: return u"bad gzip header";
        case Kind::badDeflateData: return u"bad deflate data";
        case Kind::crcMismatch: return u"CRC-32 mismatch";
        case Kind::lengthMismatch: return u"length mismatch";
        case Kind::truncated: return u"truncated gzip stream";
        case Kind::none: break;
    }
    return u"";
}
