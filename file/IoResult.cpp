/*
 * Appends text to an IoResult's reason, cutting it to fit the fixed buffer.
 */
#include "file/IoResult.h"

void IoResult::addReason(const char16_t* text) {
    std::size_t end = 0;
    while (reason_[end] != 0) ++end;
    // Stops at reasonUnits - 1 so the terminator always fits; null text adds nothing.
    for (std::size_t i = 0; text != nullptr && text[i] != 0 && end + 1 < io::reasonUnits; ++i) reason_[end++] = text[i];
    reason_[end] = 0;
}
