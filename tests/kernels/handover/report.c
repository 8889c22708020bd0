/* Text over the UART, for the test kernels' reports. */
#include "report.h"

#include "serial.h"

void put(const char* text) {
    while (*text != 0) {
        if (*text == '\n') serialPut('\r');
        serialPut(*text++);
    }
}

void putHex(unsigned int value) {
    put("0x");
    /* Always eight hex digits, high nibble first, so 0xAB prints as 0x000000ab. */
    for (int shift = 28; shift >= 0; shift -= 4) serialPut("0123456789abcdef"[(value >> shift) & 0xF]);
}

/* Decimal without division, which the processors lack. */
void putDecimal(int value) {
    static const unsigned int powers[] = {1000000000, 100000000, 10000000, 1000000, 100000, 10000, 1000, 100, 10, 1};
    unsigned int n = (unsigned int)value;
    if (value < 0) {
        serialPut('-');
        /* The negation is done unsigned, so -2147483648 becomes 2147483648 with no signed
           overflow. */
        n = 0u - n;
    }
    int started = 0;
    for (unsigned int i = 0; i < sizeof powers / sizeof powers[0]; ++i) {
        char digit = '0';
        /* Repeated subtraction finds each digit: 305 at the hundreds place subtracts 100 three
           times, leaving 5. */
        while (n >= powers[i]) {
            n -= powers[i];
            ++digit;
        }
        /* Leading zeros are dropped, but the units place always prints, so 0 gives "0". */
        if (digit != '0' || started || powers[i] == 1) {
            serialPut(digit);
            started = 1;
        }
    }
}
