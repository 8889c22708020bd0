/* The tagged-list test kernel: a zImage that checks what a boot loader hands a Linux
 * kernel (r0 = 0, the machine number in r1, the tagged list in r2 and the initrd it
 * names), prints every tag over the UART for the test to compare, and ends the
 * emulator with the number of the first failed check. */
#include "../handover/report.h"
#include "../handover/serial.h"

enum Status {
    ok = 0,
    badR0 = 1,
    badMachine = 2,
    badListAddress = 3,
    badChecksum = 4,
    badList = 5,
    unknownTag = 6,
    noMemory = 7,
    badInitrd = 8,
};

enum Tag {
    tagNone = 0x00000000,
    tagCore = 0x54410001,
    tagMem = 0x54410002,
    tagInitrd2 = 0x54420005,
    tagVideoLfb = 0x54410008,
    tagCmdline = 0x54410009,
};

/* The list must lie in the first 16 KiB of RAM, below the kernel's page tables. */
#define LIST_LIMIT_WORDS 4096u

extern const unsigned int __zimage_start[];
extern const unsigned int __zimage_end[];
extern void exitKernel(int status);
int kernelMain(unsigned int r0, unsigned int machine, const unsigned int* list);

static enum Status firstFailure = ok;

static void fail(enum Status status) {
    if (firstFailure == ok) firstFailure = status;
}

static void verdict(const char* what, int good, enum Status status) {
    put(what);
    put(good ? ": ok\n" : ": FAILED\n");
    if (!good) fail(status);
}

struct Bank {
    unsigned int start, size;
};
static struct Bank banks[4];
static unsigned int bankCount;

static int inRam(unsigned int start, unsigned int size) {
    for (unsigned int i = 0; i < bankCount; ++i) {
        if (start >= banks[i].start && size <= banks[i].size && start - banks[i].start <= banks[i].size - size) return 1;
    }
    return 0;
}

static void putCore(const unsigned int* t) {
    put("atag core");
    if (t[0] == 2) {
        put(" empty\n");
        return;
    }
    put(" flags=");
    putDecimal((int)(t[2]));
    put(" pagesize=");
    putDecimal((int)(t[3]));
    put(" rootdev=");
    putDecimal((int)(t[4]));
    put("\n");
}

static void putMem(const unsigned int* t) {
    put("atag mem ");
    putHex(t[3]);
    put("+");
    putHex(t[2]);
    put("\n");
    if (bankCount < 4) banks[bankCount++] = (struct Bank){t[3], t[2]};
}

static void putCmdline(const unsigned int* t) {
    const char* text = (const char*)(t + 2);
    const char* end = (const char*)(t + t[0]);
    const char* c = text;
    while (c < end && *c != 0) ++c;
    if (c == end) fail(badList); /* not terminated inside its tag */
    put("atag cmdline ");
    while (text < c) serialPut(*text++);
    put("\n");
}

static void putVideo(const unsigned int* t) {
    put("atag videolfb ");
    putDecimal((int)(t[2] & 0xFFFF));
    put("x");
    putDecimal((int)(t[2] >> 16));
    put("x");
    putDecimal((int)(t[3] & 0xFFFF));
    put(" line=");
    putDecimal((int)(t[3] >> 16));
    put(" base=");
    putHex(t[4]);
    put(" size=");
    putHex(t[5]);
    put(" colours=");
    putHex(t[6]);
    put("/");
    putHex(t[7]);
    put("\n");
}

static unsigned int word(const unsigned char* at) {
    return at[0] | at[1] << 8 | at[2] << 16 | (unsigned int)at[3] << 24;
}

/* The initrd: "TMBRDISK", its payload length and the sum of its payload words. */
static void checkInitrd(unsigned int start, unsigned int size) {
    put("atag initrd2 ");
    putHex(start);
    put("+");
    putHex(size);
    put("\n");
    const unsigned char* image = (const unsigned char*)start;
    unsigned int imageEnd = (unsigned int)__zimage_end;
    int good = inRam(start, size) && size >= 16 && (start >= imageEnd || start + size <= (unsigned int)__zimage_start);
    static const char magic[8] = {'T', 'M', 'B', 'R', 'D', 'I', 'S', 'K'};
    for (int i = 0; good && i < 8; ++i) good = image[i] == (unsigned char)magic[i];
    unsigned int length = good ? word(image + 8) : 0, sum = 0;
    good = good && length + 16 == size;
    for (unsigned int i = 0; good && i < length; i += 4) sum += word(image + 16 + i);
    good = good && sum == word(image + 12);
    put("initrd: ");
    put(good ? "ok" : "FAILED");
    put(" bytes=");
    putDecimal((int)(length));
    put("\n");
    if (!good) fail(badInitrd);
}

/* Walks the list from ATAG_CORE to ATAG_NONE, printing each tag. The initrd is
 * checked after the walk, once the banks are known. */
static void walkList(const unsigned int* list) {
    const unsigned int* t = list;
    unsigned int initrdStart = 0, initrdSize = 0, seenInitrd = 0;
    if (t[1] != tagCore || (t[0] != 2 && t[0] != 5)) {
        put("atag list does not start with ATAG_CORE\n");
        fail(badList);
        return;
    }
    while ((unsigned int)(t - list) < LIST_LIMIT_WORDS) {
        if (t[0] == 0) {
            put(t[1] == tagNone ? "atag none\n" : "atag end without ATAG_NONE\n");
            if (t[1] != tagNone) fail(badList);
            break;
        }
        if (t[0] < 2) {
            fail(badList);
            return;
        }
        switch (t[1]) {
            case tagCore: putCore(t); break;
            case tagMem: putMem(t); break;
            case tagCmdline: putCmdline(t); break;
            case tagVideoLfb: putVideo(t); break;
            case tagInitrd2:
                initrdStart = t[2];
                initrdSize = t[3];
                seenInitrd = 1;
                break;
            default:
                put("atag unknown ");
                putHex(t[1]);
                put("\n");
                fail(unknownTag);
        }
        t += t[0];
    }
    if ((unsigned int)(t - list) >= LIST_LIMIT_WORDS) fail(badList);
    if (bankCount == 0) fail(noMemory);
    if (seenInitrd) checkInitrd(initrdStart, initrdSize);
}

int kernelMain(unsigned int r0, unsigned int machine, const unsigned int* list) {
    serialInit();
    put("zimage kernel " FAMILY_NAME "\n");
    put("r0=");
    putHex(r0);
    put(" r1=");
    putDecimal((int)(machine));
    put(" r2=");
    putHex((unsigned int)list);
    put("\n");
    if (r0 != 0) fail(badR0);
    if (machine == 0) fail(badMachine);
    /* The tagged list at the bank base + 0x100, the image at the bank base + 0x8000. */
    if ((unsigned int)list != (unsigned int)__zimage_start - 0x8000 + 0x100) fail(badListAddress);
    unsigned int sum = 0;
    for (const unsigned int* w = __zimage_start; w < __zimage_end; ++w) sum += *w;
    verdict("checksum", sum == 0, badChecksum);
    if (firstFailure != badListAddress) walkList(list);
    put(firstFailure == ok ? "result: ok\n" : "result: FAILED\n");
    return firstFailure;
}
