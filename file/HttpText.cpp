#include "file/HttpText.h"

#include <algorithm>

void copyPrintable(char* destination, std::size_t capacity, std::string_view text) {
    std::size_t count = std::min(text.size(), capacity - 1);
    for (std::size_t i = 0; i < count; ++i) destination[i] = isControlByte(text[i]) ? '?' : text[i];
    destination[count] = 0;
}
