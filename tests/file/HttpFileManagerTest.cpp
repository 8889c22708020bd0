// HttpFileManager against a scripted server: the requests it sends, how it frames the
// replies, and how each misbehaviour ends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "file/GzipFileManager.h"
#include "tests/file/HttpTest.h"
#include "tests/file/ScriptedHttpServer.h"

namespace {

// Drives HttpFileManager against ScriptedHttpServer, whose script turns each request's text into a
// ScriptedReply of parts to send, and checks the exact requests, how replies are framed and the
// one console message each failure ends with. The tests rely on this order of calls: connect
// (setRoot) only proves the connection, open only takes the name, size sends one HEAD, and the
// first read sends one GET whose body then serves every later read. A failure marks the file
// failed, and nothing is asked again until the next open. agentLine is the User-Agent line that
// each expected request carries.
const std::string agentLine = "User-Agent: TEMBREL/ZERO(1st impact; Windows CE; ARM)\r\n";

/// The bytes 0, 1, ... 255, 0, 1, ... of a file of `size` bytes.
std::string pattern(std::size_t size) {
    std::string bytes(size, '\0');
    // Byte i is the low 8 bits of i*7 + i/256, so byte 1 is 7 and byte 256 is (1792 + 1) mod 256 =
    // 1. Bytes 256 apart differ, so a read from the wrong offset shows up.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 256);
    return bytes;
}

/// A server that serves `body` as a well-behaved HTTP/1.0 server would.
ScriptedHttpServer::Script serving(const std::string& body) {
    // A HEAD gets the same Content-Length as a GET but no body, so its header has the same length
    // as the GET's.
    return [body](const std::string& request) {
        std::string fields = "Content-Length: " + std::to_string(body.size()) + "\r\n";
        bool head = request.starts_with("HEAD ");
        return ScriptedReply{{httpReply("200 OK", fields, head ? "" : body)}};
    };
}

class HttpFileManagerTest : public HttpTest {};

TEST_F(HttpFileManagerTest, AnnouncesItselfAndIsReadOnly) {
    // A second manager announces itself on the shared console. Writes are refused with 0, and
    // close returns 1 even when called twice.
    HttpFileManager other(&console);
    EXPECT_EQ(output(), "FileManager: HTTP\n");
    EXPECT_EQ(other.write("x", 1, 0), 0);
    EXPECT_EQ(other.close(), 1);
    EXPECT_EQ(other.close(), 1);
}

TEST_F(HttpFileManagerTest, SetRootProvesTheConnection) {
    // An empty body is enough: setRoot only connects, and no request reaches the script.
    ScriptedHttpServer server(serving(""));
    connect(server.port());
    EXPECT_EQ(output(), "127.0.0.1 (127.0.0.1) connected.\n");
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpFileManagerTest, SendsTheRequestsByteForByte) {
    ScriptedHttpServer server(serving(pattern(300)));
    connect(server.port());
    ASSERT_TRUE(manager.open(u"/korvel.gz", 3));
    EXPECT_TRUE(server.requests().empty()) << "open sends nothing";
    char buffer[10];
    ASSERT_EQ(manager.read(buffer, sizeof buffer, 0), 10);
    // Every request is the method and path, then this same tail of version, HOST and User-Agent
    // lines and a blank line.
    const std::string tail = " HTTP/1.0\r\nHOST: 127.0.0.1\r\n" + agentLine + "\r\n";
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_EQ(server.requests()[0], "HEAD /korvel.gz" + tail);
    EXPECT_EQ(server.requests()[1], "GET /korvel.gz" + tail);
    // 40 is the 17 bytes of "HTTP/1.0 200 OK" with its line end, the 21 of "Content-Length: 300"
    // with its line end, and the 2 of the blank line.
    EXPECT_NE(output().find("open http://127.0.0.1/korvel.gz - header 40 byte contents 300 byte\n"), std::string::npos)
        << output();
}

// A name is a file's path on the server: what may not stand in a request path as it
// is goes as %XX, and a name written with %XX already is sent as it is.
TEST_F(HttpFileManagerTest, NamesArePercentEncodedInTheRequestPath) {
    // Space, the listed punctuation and a bare '%' ("%." and "%2x") are encoded. é (U+00E9) goes
    // as the single byte %E9. An existing "%20" and the characters ~ ; ? & = - _ are left as they
    // are.
    const struct {
        const char16_t* name;
        const char* path;
    } cases[] = {
        {u"/my kernel.gz", "/my%20kernel.gz"},
        {u"/a\"#<>[\\]^`{|}.gz", "/a%22%23%3C%3E%5B%5C%5D%5E%60%7B%7C%7D.gz"},
        {u"/\u00e9t\u00e9.gz", "/%E9t%E9.gz"},
        {u"/100%.gz", "/100%25.gz"},
        {u"/50%2x", "/50%252x"},
        {u"/already%20encoded.gz", "/already%20encoded.gz"},
        {u"/~user/k-1_2.gz;v=1?size=small&x=y", "/~user/k-1_2.gz;v=1?size=small&x=y"},
    };
    for (const auto& c : cases) {
        ScriptedHttpServer server(serving("abc"));
        connect(server.port());
        ASSERT_TRUE(manager.open(c.name, 3));
        EXPECT_EQ(manager.size(), 3u) << c.path;
        ASSERT_EQ(server.requests().size(), 1u);
        // Only the request line up to " HTTP/" is compared, so the path is checked on its own.
        EXPECT_EQ(server.requests()[0].substr(0, server.requests()[0].find(" HTTP/")), std::string("HEAD ") + c.path);
    }
}

TEST_F(HttpFileManagerTest, SizeTakesContentLengthInAnyLetterCase) {
    for (const char* name : {"Content-Length", "content-length", "CONTENT-LENGTH", "cOnTeNt-LeNgTh"}) {
        ScriptedHttpServer server([name](const std::string&) {
            return ScriptedReply{{httpReply("200 OK", std::string("Server: scripted\r\n") + name + ": 1234\r\n")}};
        });
        connect(server.port());
        ASSERT_TRUE(manager.open(u"/korvel.gz", 3));
        EXPECT_EQ(manager.size(), 1234u) << name;
        EXPECT_EQ(manager.realSize(), 1234u) << name;
        // size and realSize each ask again rather than reuse the first answer. The count is per
        // server, because each iteration makes a new one.
        EXPECT_EQ(server.count("HEAD"), 2) << "each size costs one HEAD request";
    }
}

// The header is read in chunks of 255 bytes: wherever the field falls across the
// chunk boundary, it is found.
TEST_F(HttpFileManagerTest, ContentLengthSplitAcrossReceiveChunks) {
    const std::string field = "Content-Length: 1234\r\n";
    for (std::size_t split = 1; split < field.size(); ++split) {
        std::string before = "HTTP/1.0 200 OK\r\nX-Padding: ";
        // The prefix is 28 bytes, so the padding is 225 - split bytes and before ends at 255 -
        // split. With split 1, the first 255-byte chunk ends after the 'C' of the field.
        before += std::string(255 - before.size() - split - 2, 'p') + "\r\n";
        ASSERT_EQ(before.size() + split, 255u);
        std::string reply = before + field + "\r\n";
        ScriptedHttpServer server([reply](const std::string&) { return ScriptedReply{{reply}}; });
        connect(server.port());
        ASSERT_TRUE(manager.open(u"/korvel.gz", 3));
        EXPECT_EQ(manager.size(), 1234u) << "split after " << split << " bytes of the field";
    }
}

// Without a length the file cannot be told from an empty one: it fails, until the
// next open asks again.
TEST_F(HttpFileManagerTest, ReplyWithoutContentLengthFails) {
    ScriptedHttpServer server([](const std::string& request) {
        return ScriptedReply{{httpReply("200 OK", "Server: scripted\r\n", request.starts_with("GET") ? "data" : "")}};
    });
    connect(server.port());
    ASSERT_TRUE(manager.open(u"/korvel.gz", 3));
    clearOutput();
    // The HEAD reply has no length, so size gives 0 and marks the file failed.
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_EQ(output(), "No Content-Length.\n");
    EXPECT_TRUE(manager.failed());
    char buffer[4];
    // A failed file reads 0 without a new request.
    EXPECT_EQ(manager.read(buffer, sizeof buffer, 0), 0);
    EXPECT_EQ(server.count("HEAD"), 1) << "a failed file is not asked for again";
    ASSERT_TRUE(manager.open(u"/korvel.gz", 3));
    // open clears the failure, and the read then repeats the HEAD, fails again and never reaches a
    // GET.
    EXPECT_FALSE(manager.failed());
    EXPECT_EQ(manager.read(buffer, sizeof buffer, 0), 0);
    EXPECT_TRUE(manager.failed());
    EXPECT_EQ(server.count("HEAD"), 2);
    EXPECT_EQ(server.count("GET"), 0);
}

TEST_F(HttpFileManagerTest, ReadsFollowThePositionFromOneGet) {
    const std::string file = pattern(250);
    ScriptedHttpServer server(serving(file));
    connect(server.port());
    ASSERT_TRUE(manager.open(u"/korvel.gz", 3));
    char buffer[100];
    // An offset of -1 reads from the current position and moves it on, here 0 to 100 to 200.
    ASSERT_EQ(manager.read(buffer, 100, -1), 100);
    EXPECT_EQ(std::string(buffer, 100), file.substr(0, 100));
    ASSERT_EQ(manager.read(buffer, 100, -1), 100);
    EXPECT_EQ(std::string(buffer, 100), file.substr(100, 100));
    // Only 50 of the 250 bytes are left. Reads at or beyond the content length give 0 rather than
    // an error.
    EXPECT_EQ(manager.read(buffer, 100, -1), 50) << "the rest of the file";
    EXPECT_EQ(std::string(buffer, 50), file.substr(200));
    EXPECT_EQ(manager.read(buffer, 100, -1), 0) << "at the end";
    EXPECT_EQ(manager.read(buffer, 100, 250), 0) << "at the content length";
    EXPECT_EQ(manager.read(buffer, 100, 251), 0) << "beyond it";
    EXPECT_TRUE(manager.seek(20));
    ASSERT_EQ(manager.read(buffer, 10, -1), 10);
    EXPECT_EQ(std::string(buffer, 10), file.substr(20, 10));
    // The position stays at 30 after seek(20) and a 10-byte read, so the next -1 read returns
    // bytes 30 to 39.
    ASSERT_EQ(manager.read(buffer, 10, 5), 10) << "an explicit offset leaves the position";
    ASSERT_EQ(manager.read(buffer, 10, -1), 10);
    EXPECT_EQ(std::string(buffer, 10), file.substr(30, 10));
    // All these reads are served from the one fetched body: one HEAD and one GET.
    EXPECT_EQ(server.count("HEAD"), 1);
    EXPECT_EQ(server.count("GET"), 1);
}

TEST_F(HttpFileManagerTest, OpenStartsAFreshFetch) {
    ScriptedHttpServer server([](const std::string& request) {
        // The trailing space matches only the request line for "/a", since the one for "/b" has
        // "/b ".
        std::string body = request.find("/a ") != std::string::npos ? "first" : "second file";
        std::string fields = "Content-Length: " + std::to_string(body.size()) + "\r\n";
        return ScriptedReply{{httpReply("200 OK", fields, request.starts_with("GET") ? body : "")}};
    });
    connect(server.port());
    EXPECT_EQ(fetch(u"/a", 100), "first");
    EXPECT_EQ(fetch(u"/b", 100), "second file");
    EXPECT_EQ(server.count("GET"), 2);
}

// A GET reply is framed by its own header, however long the HEAD reply's was.
TEST_F(HttpFileManagerTest, GetHeaderOfAnotherLengthThanHeads) {
    const std::string file = pattern(1000);
    for (const char* extra : {"", "Date: Thu, 01 Jan 2037 00:00:00 GMT\r\nContent-Type: application/gzip\r\n"}) {
        ScriptedHttpServer server([&](const std::string& request) {
            std::string fields = "Content-Length: 1000\r\n";
            // The HEAD header is about 300 bytes longer than the GET's, so a body found at the
            // HEAD header's end would lose its first bytes.
            if (request.starts_with("HEAD")) return ScriptedReply{{httpReply("200 OK", fields + "X-Head-Only: " + std::string(300, 'h') + "\r\n")}};
            return ScriptedReply{{httpReply("200 OK", extra + fields, file)}};
        });
        connect(server.port());
        EXPECT_EQ(fetch(u"/korvel.gz", 1000), file);
    }
}

TEST_F(HttpFileManagerTest, BodyArrivingInPiecesIsJoined) {
    const std::string file = pattern(5000);
    ScriptedHttpServer server([&](const std::string& request) {
        if (request.starts_with("HEAD")) return serving(file)(request);
        std::string reply = httpReply("200 OK", "Content-Length: 5000\r\n", file);
        // The cuts fall inside the status line (7), inside the header (37) and inside the body
        // (1037). Headers and body must be joined across receives.
        return ScriptedReply{{reply.substr(0, 7), reply.substr(7, 30), reply.substr(37, 1000), reply.substr(1037)}};
    });
    connect(server.port());
    EXPECT_EQ(fetch(u"/korvel.gz", 5000), file);
}

TEST_F(HttpFileManagerTest, TracesByDebugLevel) {
    ScriptedHttpServer server(serving("abc"));
    connect(server.port());
    ASSERT_TRUE(manager.open(u"/k", 3));
    manager.debugLevel = 3;
    clearOutput();
    EXPECT_EQ(manager.size(), 3u);
    // At level 3 each receive is traced: a 255-byte receive returned the whole 38-byte reply (17 +
    // 19 + 2).
    EXPECT_NE(output().find("size 255 readed 38 byte(+38)\ntotal read 38 byte\n"),
              std::string::npos)
        << output();
    // Each token is traced with '+'. The Content-Length name is traced again with '*' when it
    // matches, then the value it parsed.
    EXPECT_NE(output().find("+token: HTTP/1.0\n+token: 200\n+token: OK\n"
                            "+token: Content-Length\n*token: Content-Length\n*content-length=3\n+token: 3\n"),
              std::string::npos)
        << output();
    // Level 2 keeps only the totals, and level 1 keeps only the summary line of header and content
    // bytes.
    manager.debugLevel = 2;
    clearOutput();
    EXPECT_EQ(manager.size(), 3u);
    EXPECT_NE(output().find("total read 38 byte\n"), std::string::npos);
    EXPECT_EQ(output().find("token"), std::string::npos);
    EXPECT_EQ(output().find("readed"), std::string::npos);
    manager.debugLevel = 1;
    clearOutput();
    EXPECT_EQ(manager.size(), 3u);
    EXPECT_EQ(output(), "open http://127.0.0.1/k - header 38 byte contents 3 byte\n");
}

/// A misbehaving server and how the read of its file must end.
struct FaultCase {
    const char* name;
    ScriptedHttpServer::Script script;
    // The text that must appear exactly once in the console output of the failed read.
    const char* message;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class HttpFaultTest : public HttpTest, public ::testing::WithParamInterface<FaultCase> {};

// Each ends within the time-out, says why once, and leaves the file failed: a later
// read neither asks the server again nor waits again. The pace is cut to 1 KiB in
// 1 s, so that a server that drips is given up on within the test's time.
TEST_P(HttpFaultTest, FailsTheReadWithItsReason) {
    // A 400 ms receive time-out and a pace of 1024 bytes per 1 s keep every case well inside the 3
    // s bound below.
    machine.network.timeoutMilliseconds = 400;
    manager.setPace({1024, 1});
    ScriptedHttpServer server(GetParam().script);
    connect(server.port());
    ASSERT_TRUE(manager.open(u"/korvel.gz", 3));
    clearOutput();
    char buffer[64];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(manager.read(buffer, sizeof buffer, 0), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(manager.failed());
    std::size_t requests = server.requests().size();
    std::string said = output();
    // The second read must neither send a request nor print anything: the failure is remembered.
    EXPECT_EQ(manager.read(buffer, sizeof buffer, 0), 0);
    EXPECT_EQ(server.requests().size(), requests);
    EXPECT_EQ(output(), said);
    const std::string message = GetParam().message;
    ASSERT_NE(said.find(message), std::string::npos) << said;
    // Searching again from one past the first match checks that the reason is not repeated.
    EXPECT_EQ(said.find(message, said.find(message) + 1), std::string::npos) << said;
}

ScriptedHttpServer::Script onGet(ScriptedReply get, std::string headFields = "Content-Length: 100\r\n") {
    return [get, headFields](const std::string& request) {
        // The HEAD always succeeds with headFields, so these cases fail on the GET. A GET with no
        // length is held to the HEAD's 100 bytes.
        return request.starts_with("HEAD") ? ScriptedReply{{httpReply("200 OK", headFields)}} : get;
    };
}

ScriptedHttpServer::Script always(ScriptedReply reply) {
    return [reply](const std::string&) { return reply; };
}

/// `reply` a byte at a time, 100 ms apart: 10 byte/s, each receive well inside the
/// time-out.
ScriptedReply dripping(const std::string& reply) {
    ScriptedReply dripped;
    // Each byte is its own part, with 100 ms between parts: 10 byte/s, far under 1024 byte/s, but
    // each gap under the 400 ms time-out.
    for (char byte : reply) dripped.parts.emplace_back(1, byte);
    dripped.pause = std::chrono::milliseconds(100);
    return dripped;
}

/// `header`, then `body` in pieces 300 ms apart, each receive well inside the
/// time-out: three single bytes and then the rest of a KiB, 1 KiB in every 1.2 s. Each
/// 1 s window gets too little, and the bulk of what it lacks comes just after it ends.
ScriptedReply behindEachWindow(const std::string& header, const std::string& body) {
    ScriptedReply reply{{header}};
    for (std::size_t at = 0; at < body.size(); at += 1024) {
        // Per KiB, three 1-byte parts and one 1021-byte part, each 300 ms apart, make 1.2 s per
        // KiB. The body must be a whole number of KiB, as 4096 is.
        for (std::size_t i = 0; i < 3; ++i) reply.parts.push_back(body.substr(at + i, 1));
        reply.parts.push_back(body.substr(at + 3, 1021));
    }
    reply.pause = std::chrono::milliseconds(300);
    return reply;
}

// A GET body with no length that passes the HEAD's 100 bytes is too long, even if the excess comes
// in a later part. ClosedInTheHeader ends the header without a length. The control-byte reply
// gives its length 10 so the embedded zero byte is kept, and each of the six bytes before the line
// end prints as '?'. 4000000000 still parses as a length, so it fails only when the contents are
// allocated.
const FaultCase faultCases[] = {
    {"NotFound", always({{httpReply("404 Not Found", "Content-Length: 9\r\n", "not found")}}),
     "server replied \"HTTP/1.0 404 Not Found\".\n"},
    {"Redirect", always({{httpReply("301 Moved Permanently", "Location: http://127.0.0.1/elsewhere\r\n")}}),
     "server replied \"HTTP/1.0 301 Moved Permanently\".\n"},
    {"ErrorOnGetOnly", onGet({{httpReply("500 Internal Server Error", "")}}),
     "server replied \"HTTP/1.0 500 Internal Server Error\".\n"},
    {"BodyShorterThanContentLength", onGet({{httpReply("200 OK", "Content-Length: 100\r\n", std::string(60, 'x'))}}),
     "short reply: 60 of 100 content byte.\n"},
    {"UnframedBodyLongerThanHeadSaid", onGet({{httpReply("200 OK", "", std::string(150, 'x'))}}),
     "long reply: more than 100 content byte.\n"},
    {"UnframedBodyGoesOnLater", onGet({{httpReply("200 OK", "", std::string(100, 'x')), std::string(5000, 'y')}}),
     "long reply: more than 100 content byte.\n"},
    {"UnframedBodyHeldOpen", onGet({{httpReply("200 OK", "", std::string(100, 'x'))}, true}), "receive timed out.\n"},
    {"ResetMidBody", onGet({{httpReply("200 OK", "Content-Length: 100\r\n", std::string(60, 'x'))}, false, true}),
     "receive failed. cause=10054 (connection reset by peer)\n"},
    {"SilentOnHead", always({{}, true}), "receive timed out.\n"},
    {"DripInTheHeader", always(dripping(httpReply("200 OK", "Content-Length: 100\r\n"))),
     "receive too slow: less than 1024 byte in 1 s.\n"},
    {"DripInTheBody", onGet(dripping(httpReply("200 OK", "Content-Length: 100\r\n", std::string(100, 'x')))),
     "receive too slow: less than 1024 byte in 1 s.\n"},
    {"DripBehindEachWindow",
     onGet(behindEachWindow(httpReply("200 OK", "Content-Length: 4096\r\n"), std::string(4096, 'x')),
           "Content-Length: 4096\r\n"),
     "receive too slow: less than 1024 byte in 1 s.\n"},
    {"StallInTheHeader", always({{"HTTP/1.0 200 OK\r\nContent-Le"}, true}), "receive timed out.\n"},
    {"ClosedInTheHeader", always({{"HTTP/1.0 200 OK\r\nContent-Le"}}), "No Content-Length.\n"},
    {"SilentMidBody", onGet({{httpReply("200 OK", "Content-Length: 100\r\n", std::string(60, 'x'))}, true}),
     "receive timed out.\n"},
    {"ClosesAtOnce", always({}), "empty reply.\n"},
    {"NotHttp", always({{"SSH-2.0-OpenSSH\r\n\r\n"}}), "bad reply \"SSH-2.0-OpenSSH\".\n"},
    {"NoStatusCode", always({{"HTTP/1.0 OK\r\nContent-Length: 5\r\n\r\n"}}), "bad reply \"HTTP/1.0 OK\".\n"},
    {"ControlBytesForAStatusLine", always({{std::string("\x16\x03\x01\x00\x05\x01\r\n\r\n", 10)}}),
     "bad reply \"??????\".\n"},
    {"BadContentLength", always({{httpReply("200 OK", "Content-Length: 0x100\r\n")}}),
     "bad Content-Length \"0x100\".\n"},
    {"EndlessHeader", always({{"HTTP/1.0 200 OK\r\nX-Long: " + std::string(9000, 'a')}}), "reply header too long.\n"},
    {"LargerThanMemory", always({{httpReply("200 OK", "Content-Length: 4000000000\r\n")}}),
     "can't allocate 4000000000 byte for the contents.\n"},
};

// Names each instance after its case, for example
// Faults/HttpFaultTest.FailsTheReadWithItsReason/NotFound.
INSTANTIATE_TEST_SUITE_P(Faults, HttpFaultTest, ::testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A reply that names its length is complete there: a server that then holds the
// connection open, or sends more, neither holds up the read nor spoils it.
TEST_F(HttpFileManagerTest, ReplyEndsAtItsContentLength) {
    const std::string file = pattern(100);
    const std::string head = httpReply("200 OK", "Content-Length: 100\r\n");
    const std::string get = httpReply("200 OK", "Content-Length: 100\r\n", file);
    struct Case {
        const char* name;
        ScriptedReply head;
        ScriptedReply get;
    };
    // In each case the GET's 100-byte body must end the read at its Content-Length, whatever the
    // server does next.
    const Case cases[] = {
        {"held open after the body", {{head}}, {{get}, true}},
        {"held open after each reply", {{head}, true}, {{get}, true}},
        {"more in the same send", {{head + "stray"}}, {{get + "trailing bytes"}}},
        {"more later, then held open", {{head}}, {{get, std::string(5000, 'y')}, true}},
    };
    for (const Case& c : cases) {
        ScriptedHttpServer server(
            [&c](const std::string& request) { return request.starts_with("HEAD") ? c.head : c.get; });
        connect(server.port());
        clearOutput();
        // fetch asks for 200 bytes and must get exactly the 100 the length names.
        EXPECT_EQ(fetch(u"/korvel.gz", 200), file) << c.name << "\n" << output();
        EXPECT_FALSE(manager.failed()) << c.name;
    }
}

// Five times the pace's least, read to the end across several of its windows.
TEST_F(HttpFileManagerTest, SlowButSteadyReplyIsRead) {
    manager.setPace({1024, 1});
    const std::string file = pattern(12800);
    ScriptedHttpServer server([&file](const std::string& request) {
        if (request.starts_with("HEAD")) return serving(file)(request);
        ScriptedReply reply{{httpReply("200 OK", "Content-Length: 12800\r\n")}};
        // 512 bytes each 100 ms is 5120 byte/s. The 25 parts take about 2.5 s, so the pace is
        // checked across several 1 s windows and must never trip.
        for (std::size_t at = 0; at < file.size(); at += 512) reply.parts.push_back(file.substr(at, 512));
        reply.pause = std::chrono::milliseconds(100);
        return reply;
    });
    connect(server.port());
    EXPECT_EQ(fetch(u"/korvel.gz", 12800), file) << output();
}

TEST_F(HttpFileManagerTest, BootsGiveUpOnLessThanOneKibIn30Seconds) {
    // With no setPace call, a manager gives up below 1024 bytes in a 30 s window.
    EXPECT_EQ(manager.pace(), (HttpPace{1024, 30}));
}

// The names go into the request as they stand: one with a control character could
// end its line and add header lines of its own, so it is refused before anything is
// sent, and so is every later request for it.
TEST_F(HttpFileManagerTest, NameWithControlCharacterIsRefused) {
    ScriptedHttpServer server(serving("abc"));
    connect(server.port());
    const struct {
        const char16_t* name;
        const char* message;
    } cases[] = {
        {u"/korvel.gz\r\nX-Injected: 1", "control character 0x0d in name \"/korvel.gz??X-Injected: 1\".\n"},
        {u"/korvel.gz\nX-Injected: 1", "control character 0x0a in name \"/korvel.gz?X-Injected: 1\".\n"},
        {u"/kor\tvel.gz", "control character 0x09 in name \"/kor?vel.gz\".\n"},
        {u"\x01/korvel.gz", "control character 0x01 in name \"?/korvel.gz\".\n"},
        {u"/korvel.gz\x7f", "control character 0x7f in name \"/korvel.gz?\".\n"},
    };
    char buffer[4];
    for (const auto& c : cases) {
        clearOutput();
        // A name with a control character is refused by open itself. The character's code is
        // printed, and the character is shown as '?'; CR LF gives two.
        EXPECT_FALSE(manager.open(c.name, 3));
        EXPECT_EQ(output(), c.message);
        // A refused open leaves nothing to read.
        EXPECT_EQ(manager.read(buffer, sizeof buffer, 0), 0);
    }
    // A name service that answers any name puts the host's into the Host line.
    const std::string host = "srv\r\nX-Injected";
    machine.network.hostNames = {{{host, {0x0100007F}}}};
    ASSERT_TRUE(manager.setRoot(rootFor(server.port(), host).c_str())) << output();
    clearOutput();
    EXPECT_FALSE(manager.open(u"/korvel.gz", 3));
    EXPECT_EQ(output(), "control character 0x0d in name \"srv??X-Injected\".\n");
    // size after the refused open also sends nothing, as the empty request list shows.
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpFileManagerTest, ServerGoneAfterSetRoot) {
    std::uint16_t port;
    {
        ScriptedHttpServer server(serving("abc"));
        port = server.port();
        // The server is destroyed at the end of the block, so later requests find its port closed.
        connect(port);
    }
    ASSERT_TRUE(manager.open(u"/korvel.gz", 3));
    clearOutput();
    EXPECT_EQ(manager.size(), 0u);
    // Each request opens its own connection, so the loss shows only when size asks.
    EXPECT_EQ(output(), "connect failed. cause=10061 (connection refused)\n");
}

// Through the gzip reader that a boot holds, a fetch that fails fails the open, and a
// size that cannot be learned is unknown, not 0: an image of 0 bytes would boot.
TEST_F(HttpFileManagerTest, GzipReaderOverFailingRequests) {
    // The gzip reader owns the HTTP manager, and its calls go through it.
    GzipFileManager reader(&console, std::make_unique<HttpFileManager>(&console));
    {
        ScriptedHttpServer server(always({{httpReply("404 Not Found", "Content-Length: 9\r\n", "not found")}}));
        ASSERT_TRUE(reader.setRoot(rootFor(server.port()).c_str())) << output();
        // A 404 on the fetch makes the gzip reader's open fail, not just a later read.
        EXPECT_FALSE(reader.open(u"/miniroot.fs", 3));
        EXPECT_TRUE(reader.failed());
    }
    std::uint16_t port;
    {
        ScriptedHttpServer server(serving("plain image"));
        port = server.port();
        ASSERT_TRUE(reader.setRoot(rootFor(port).c_str())) << output();
        ASSERT_TRUE(reader.open(u"/miniroot.fs", 3));
        EXPECT_EQ(reader.realSize(), 11u);
        EXPECT_FALSE(reader.failed());
    }
    clearOutput();
    // With the server gone, the size is 0xFFFFFFFF (unknown) rather than 0, which would pass as an
    // empty image.
    EXPECT_EQ(reader.realSize(), 0xFFFFFFFFu) << "the server is gone";
    EXPECT_EQ(output(), "connect failed. cause=10061 (connection refused)\n");
    EXPECT_TRUE(reader.failed());
    char buffer[4];
    // The gzip reader reports a failed read as -1, where the HTTP manager alone gives 0.
    EXPECT_EQ(reader.read(buffer, sizeof buffer, 0), -1);
}

TEST_F(HttpFileManagerTest, RequestMustFitItsBuffer) {
    ScriptedHttpServer server(serving("abc"));
    connect(server.port());
    // 81 bytes of fixed text with "HEAD ", the 9 of the host and the terminator.
    std::u16string fits = u"/" + std::u16string(259 - 81 - 9 - 1, u'a');
    // The name is 169 characters, so the request is 81 + 9 + 169 = 259 bytes plus the terminator:
    // exactly 260.
    EXPECT_TRUE(manager.open(fits.c_str(), 3)) << output();
    EXPECT_EQ(manager.size(), 3u);
    clearOutput();
    std::u16string tooLong = fits + u"a";
    EXPECT_FALSE(manager.open(tooLong.c_str(), 3));
    // One more character makes 261 bytes.
    EXPECT_EQ(output(), "request too long: 261 > 260 byte.\n");
    clearOutput();
    EXPECT_FALSE(manager.open(std::u16string(300, u'a').c_str(), 3));
    // 300 characters fail earlier, in the name's conversion: 300 plus the terminator is 301.
    EXPECT_EQ(output(), "buffer insufficeint. 301 > 260\n");
    clearOutput();
    // Each space costs three bytes of the request.
    EXPECT_FALSE(manager.open((u"/" + std::u16string(fits.size() / 2, u' ')).c_str(), 3));
    EXPECT_NE(output().find("request too long"), std::string::npos) << output();
}

TEST_F(HttpFileManagerTest, LongHostNameShortensTheNames) {
    ScriptedHttpServer server(serving("abc"));
    const std::string host(150, 'h');
    machine.network.hostNames = {{{host, {0x0100007F}}}};
    ASSERT_TRUE(manager.setRoot(rootFor(server.port(), host).c_str())) << output();
    clearOutput();
    // A 150-byte host leaves 259 - 81 - 150 = 28 bytes for the name: "/" and 27 letters fit, and
    // one more makes 261.
    EXPECT_TRUE(manager.open((u"/" + std::u16string(259 - 81 - 150 - 1, u'a')).c_str(), 3));
    EXPECT_FALSE(manager.open((u"/" + std::u16string(259 - 81 - 150, u'a')).c_str(), 3));
    EXPECT_EQ(output(), "request too long: 261 > 260 byte.\n");
}

TEST_F(HttpFileManagerTest, HeapExhaustedForTheReceiveBuffer) {
    ScriptedHttpServer server(serving("abc"));
    connect(server.port());
    ASSERT_TRUE(manager.open(u"/korvel.gz", 3));
    clearOutput();
    // With the heap marked exhausted, the receive buffer for the HEAD reply cannot be had, and
    // size gives 0.
    machine.faults.heapExhausted = true;
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_EQ(output(), "can't allocate receive buffer.\n");
}

TEST_F(HttpFileManagerTest, SocketsUsedUp) {
    ScriptedHttpServer server(serving("abc"));
    machine.faults.network.socketsExhausted = true;
    EXPECT_FALSE(manager.setRoot(rootFor(server.port()).c_str()));
    // setRoot's message carries the socket error's cause. The one from a later request does not.
    EXPECT_EQ(output(), "can't open socket. cause=10024 (too many open sockets)\n");
    machine.faults.network.socketsExhausted = false;
    connect(server.port());
    ASSERT_TRUE(manager.open(u"/korvel.gz", 3));
    machine.faults.network.socketsExhausted = true;
    clearOutput();
    EXPECT_EQ(manager.size(), 0u);
    EXPECT_EQ(output(), "can't open socket.\n");
    EXPECT_TRUE(manager.failed());
    // open clears the failure, so the read tries a socket again and fails the same way.
    ASSERT_TRUE(manager.open(u"/korvel.gz", 3));
    clearOutput();
    char buffer[4];
    EXPECT_EQ(manager.read(buffer, 4, 0), 0);
    EXPECT_EQ(output(), "can't open socket.\n");
    EXPECT_TRUE(manager.failed());
}

}  // namespace
