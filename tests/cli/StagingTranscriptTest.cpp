// The staging map tells ranges apart by the loader's own lines, whatever source the
// kernel and the image came from.
#include <gtest/gtest.h>

#include "cli/StagingTranscript.h"

namespace {

// Joins the kind of each staged area, each followed by ";", so the order and the count are both
// compared.
std::string kinds(const std::string& transcript) {
    std::string text;
    for (const StagedArea& area : stagedAreas(transcript)) text += area.kind + ";";
    return text;
}

TEST(StagingTranscript, TheImageIsKnownByTheLoadersAnnouncementFromEverySource) {
    const std::string segment = "seg[0] vaddr 0xc0008000 file size 0x1000 mem size 0x2000\n"
                                "\t->load 0xa0008000+0x00001000=0xa0009000 ofs=0x00001000+0x0\n"
                                "\t->zero 0xa0009000+0x00001000=0xa000a000\n";
    const std::string image = "[file system image]\n\t->load 0xa0100000+0x00020000=0xa0120000\n";
    struct Case {
        const char* source;
        const char* imageOpen;
    } cases[] = {
        {"card", "open file \"\\Storage Card\\miniroot.fs\"(131072 byte).\n"},
        {"ufs", "open file \"/miniroot.fs\" (131072 byte).\n"},
        {"http", "open http://127.0.0.1:8080/miniroot.fs - header 120 byte contents 131072 byte\n"},
    };
    // The three open lines differ in form, so the image has to be recognised from the "[file
    // system image]" line that follows, whatever the source.
    for (const Case& c : cases) {
        EXPECT_EQ(kinds(segment + c.imageOpen + image), "segment;zero-fill;image;") << c.source;
    }
    // A load after a ksyms line is a symbol block; a segment's load and zero lines give segment
    // and zero-fill.
    EXPECT_EQ(kinds(segment + "ksyms\n\t->load 0xa000a000+0x00000400=0xa000a400\n"),
              "segment;zero-fill;symbol block;");
}

}  // namespace
