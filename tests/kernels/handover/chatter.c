/* A kernel that talks for a while: numbered ticks on the UART with a pause between
 * them, then the emulator's end through semihosting. Words of its command line:
 *   ticks=N   print N ticks (default 3); ticks=0: print them for ever
 *   exit=N    end with status N, a signed decimal (default 0)
 *   hello=1   also say hello on the emulator's console through semihosting */
#include "report.h"
#include "serial.h"

struct BootInfo;
extern void semihostingWrite(const char* text);
extern int kernelMain(int argc, const char* const* argv, const struct BootInfo* info, unsigned int difference);

/* The value of `word` when it is `name` followed by a decimal; `fallback` else. */
static int option(const char* word, const char* name, int fallback) {
    for (; *name != 0; ++name, ++word) {
        if (*word != *name) return fallback;
    }
    int sign = *word == '-' ? -1 : 1;
    if (sign < 0) ++word;
    unsigned int value = 0;
    for (; *word >= '0' && *word <= '9'; ++word) value = value * 10u + (unsigned int)(*word - '0');
    return sign * (int)value;
}

/* Long enough for a reader to see each tick arrive, short enough for a test. */
static void pause(void) {
    for (volatile unsigned int i = 0; i < 200000u; ++i) {
    }
}

int kernelMain(int argc, const char* const* argv, const struct BootInfo* info, unsigned int difference) {
    (void)info;
    (void)difference;
    serialInit();
    int ticks = 3;
    int status = 0;
    int hello = 0;
    for (int i = 1; i < argc; ++i) {
        ticks = option(argv[i], "ticks=", ticks);
        status = option(argv[i], "exit=", status);
        hello = option(argv[i], "hello=", hello);
    }
    put("chatter: talking\n");
    if (hello) semihostingWrite("hello from kernel\n");
    for (int tick = 1; ticks == 0 || tick <= ticks; ++tick) {
        pause();
        put("tick ");
        putDecimal(tick);
        put("\n");
    }
    put("chatter: done\n");
    return status;
}
