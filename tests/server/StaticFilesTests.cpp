// The web build's files served by the server (--web-root) next to its API, and answers for pages of
// other origins (cors_origins): over HTTP on loopback, with the real server in-process.
#include <brotli/decode.h>
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "ServerTestSupport.h"
#include "server/CrossOrigin.h"
#include "server/ServerLog.h"
#include "server/StaticFiles.h"

using servertest::InProcessServer;
using servertest::kAppQuery;

namespace {

std::string gunzip(const std::string& data) {
    z_stream stream{};
    // 15 is the largest window and the added 16 makes zlib accept only a gzip wrapper, so a bare
    // zlib stream fails the test.
    EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    std::string out;
    char buffer[65536];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    // Each pass empties up to one buffer into out. Truncated data ends the loop with an error code
    // instead of Z_STREAM_END, which the check after it reports.
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    EXPECT_EQ(rc, Z_STREAM_END);
    return out;
}

std::string brotli(const std::string& data) {
    // The encoder needs room for the worst case up front; size then comes back as the bytes really
    // written, and the string is cut to it.
    std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
    size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                                      data.size(), reinterpret_cast<const uint8_t*>(data.data()), &size,
                                      reinterpret_cast<uint8_t*>(out.data())));
    out.resize(size);
    return out;
}

// size must be at least the decoded length, as the one-shot decoder fails when its output doesn't
// fit. It is overwritten with the true length, so a shorter result is returned at that length.
std::string unbrotli(const std::string& data, size_t size) {
    std::string out(size, '\0');
    EXPECT_EQ(BrotliDecoderDecompress(data.size(), reinterpret_cast<const uint8_t*>(data.data()), &size,
                                      reinterpret_cast<uint8_t*>(out.data())),
              BROTLI_DECODER_RESULT_SUCCESS);
    out.resize(size);
    return out;
}

// Replaces a file that exists already. The stream is a temporary, so the content is flushed and
// the file closed before the function returns.
void write(const std::filesystem::path& file, const std::string& content) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

// SetUp only lays out the folder; each test adds its own files or links and then calls start().
// dir_ is declared first and so destroyed last, after the server and client that use it.
class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log switch is static and outlives the test, so TearDown turns it on again for
        // whichever test runs next.
        server::ServerLog::setEnabled(false);
        web_ = dir_.dir() / "web";
        // A module that compresses well, as the real one does.
        wasm_ = std::string("\0asm\1\0\0\0", 8);
        // The 50 different lines repeat 80 times, 67,208 bytes in all with the 8 of the header.
        // That is more than gunzip's 65,536-byte buffer, so its loop needs more than one pass.
        for (int i = 0; i < 4000; ++i) wasm_ += "function body " + std::to_string(i % 50) + ";";
        write(web_ / "hoglet.html", "<!doctype html><title>Hoglet</title>");
        write(web_ / "hoglet.wasm", wasm_);
        write(web_ / "hoglet.js", "var Module = {};");
        write(web_ / "hoglet.data", std::string(5000, 'd'));
        write(web_ / "art" / "pet.png", "\x89PNG not really");
        // These three files must never be served: one lies beside the root and two in dot folders
        // inside it. Their texts are what the tests search for in answers.
        write(dir_.dir() / "secret.txt", "outside the web root");
        write(web_ / ".cmake" / "build.ninja", "the build's own");
        write(web_ / ".server" / "hoglet.db", "the build's own");
    }
    void TearDown() override { server::ServerLog::setEnabled(true); }

    // Fills in the fixture's folder only when the test named no web root of its own. The server
    // comes first because the client needs its port, and an exception from its constructor reaches
    // the test.
    void start(server::Config config = {}) {
        if (!config.webRoot) config.webRoot = web_.string();
        server_ = std::make_unique<InProcessServer>(config, dir_.file("server.db"));
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
        client_->set_decompress(false);  // the tests look at the bytes as sent
    }

    // Only a request that got no answer fails here; an error status is still a result for the test
    // to judge.
    httplib::Result get(const std::string& path, httplib::Headers headers = {}) {
        auto result = client_->Get(path.c_str(), headers);
        EXPECT_TRUE(result) << path;
        return result;
    }

    servertest::TempDir dir_{"static-files"};
    std::filesystem::path web_;
    std::string wasm_;
    std::unique_ptr<InProcessServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

TEST_F(StaticFilesTest, ServesEachFileWithItsTypeAndCachingHeaders) {
    start();
    struct Case {
        const char* path;
        const char* type;
    } cases[] = {
        {"/hoglet.html", "text/html; charset=utf-8"},
        {"/hoglet.js", "text/javascript; charset=utf-8"},
        {"/hoglet.wasm", "application/wasm"},
        {"/hoglet.data", "application/octet-stream"},
        {"/art/pet.png", "image/png"},
    };
    for (const auto& c : cases) {
        auto res = get(c.path);
        ASSERT_EQ(res->status, 200) << c.path;
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type) << c.path;
        // "no-cache" lets a browser keep the file but makes it ask again before each use, and the
        // ETag lets that question be answered with a short 304.
        EXPECT_EQ(res->get_header_value("Cache-Control"), "no-cache") << c.path;
        EXPECT_FALSE(res->get_header_value("ETag").empty()) << c.path;
        EXPECT_FALSE(res->get_header_value("Date").empty()) << c.path;
    }
    EXPECT_EQ(get("/art/pet.png")->body, "\x89PNG not really");
}

TEST_F(StaticFilesTest, TheRestoreLinksAddressIsTheGamesPage) {
    start();
    // <server>play#restore=CODE: the fragment never reaches the server; the page's files load from
    // beside /play.
    auto page = get("/play");
    ASSERT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page->body, "<!doctype html><title>Hoglet</title>");
    // The same tag under both addresses shows that /play is the same page and not a second copy
    // with its own caching.
    EXPECT_EQ(page->get_header_value("ETag"), get("/hoglet.html")->get_header_value("ETag"));
    EXPECT_EQ(get("/play", {{"If-None-Match", page->get_header_value("ETag")}})->status, 304);
    // Only the exact path counts: a trailing slash, an extension, a longer word or a path below it
    // all get 404.
    for (const char* other : {"/play/", "/play.html", "/player", "/play/hoglet.js"})
        EXPECT_EQ(get(other)->status, 404) << other;
    // Without a web root there is no page to serve.
    server_.reset();
    // Built directly because start() would fill in a web root. The new server has a new port, so
    // client_ can't be used for it.
    server_ = std::make_unique<InProcessServer>(server::Config{}, dir_.file("other.db"));
    httplib::Client bare("127.0.0.1", server_->port());
    auto none = bare.Get("/play");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->status, 404);
}

TEST_F(StaticFilesTest, CompressesForBrowsersThatAcceptGzipOnly) {
    start();
    auto plain = get("/hoglet.wasm");
    EXPECT_EQ(plain->get_header_value("Content-Encoding"), "");
    EXPECT_EQ(plain->body, wasm_);

    // Brotli is offered too, but this test makes no .br copy, so gzip is what remains.
    auto packed = get("/hoglet.wasm", {{"Accept-Encoding", "gzip, deflate, br"}});
    EXPECT_EQ(packed->get_header_value("Content-Encoding"), "gzip");
    // Vary tells caches between server and browser to keep the answers apart, so that packed bytes
    // don't reach a client that can't unpack them.
    EXPECT_EQ(packed->get_header_value("Vary"), "Accept-Encoding");
    // The repeated text must shrink to under a quarter, 16,802 bytes, which a merely wrapped,
    // uncompressed body would miss.
    EXPECT_LT(packed->body.size(), wasm_.size() / 4);
    EXPECT_EQ(gunzip(packed->body), wasm_);

    // Whatever does the compressing, the page arrives compressed once, and whole.
    auto page = get("/hoglet.data", {{"Accept-Encoding", "gzip"}});
    EXPECT_EQ(page->get_header_value("Content-Encoding"), "gzip");
    EXPECT_EQ(gunzip(page->body), std::string(5000, 'd'));

    // A quality of 0 means the coding is refused, so naming gzip is not enough to get it.
    EXPECT_EQ(get("/hoglet.wasm", {{"Accept-Encoding", "gzip;q=0"}})->get_header_value("Content-Encoding"),
              "");
}

TEST_F(StaticFilesTest, BrotliCopiesOfTheBuildGoToBrowsersThatTakeThemEachEncodingWithItsTag) {
    // Three copies: one that matches its file, one that unpacks to other content, and one whose
    // file doesn't exist. They are in place before the server starts.
    write(web_ / "hoglet.wasm.br", brotli(wasm_));
    write(web_ / "hoglet.js.br", brotli("var Module = {old: true};"));  // left from an older build
    write(web_ / "gone.js.br", brotli("a file no longer built"));
    start();
    const std::string all = "gzip, deflate, br";
    auto br = get("/hoglet.wasm", {{"Accept-Encoding", all}});
    EXPECT_EQ(br->get_header_value("Content-Encoding"), "br");
    EXPECT_EQ(br->get_header_value("Vary"), "Accept-Encoding");
    EXPECT_EQ(br->get_header_value("Content-Type"), "application/wasm");
    EXPECT_EQ(unbrotli(br->body, wasm_.size()), wasm_);
    auto gz = get("/hoglet.wasm", {{"Accept-Encoding", "gzip"}});
    EXPECT_EQ(gz->get_header_value("Content-Encoding"), "gzip");
    // With br refused by its quality of 0, the choice falls to gzip although a good brotli copy
    // exists.
    EXPECT_EQ(
        get("/hoglet.wasm", {{"Accept-Encoding", "br;q=0, gzip"}})->get_header_value("Content-Encoding"),
        "gzip");
    auto plain = get("/hoglet.wasm");
    EXPECT_EQ(plain->body, wasm_);

    // Three bodies, three tags; each tag answers 304 for its own encoding only.
    std::string brTag = br->get_header_value("ETag"), gzTag = gz->get_header_value("ETag"),
                plainTag = plain->get_header_value("ETag");
    // If two encodings shared a tag, a browser holding one body could be told that it is still
    // good for the other.
    EXPECT_NE(brTag, gzTag);
    EXPECT_NE(brTag, plainTag);
    EXPECT_NE(gzTag, plainTag);
    auto same = get("/hoglet.wasm", {{"Accept-Encoding", all}, {"If-None-Match", brTag}});
    EXPECT_EQ(same->status, 304);
    EXPECT_EQ(same->get_header_value("ETag"), brTag);
    // If-None-Match uses the weak comparison, so a "W/" in front, which a proxy may add, must not
    // prevent the match.
    EXPECT_EQ(get("/hoglet.wasm", {{"Accept-Encoding", all}, {"If-None-Match", "W/" + brTag}})->status, 304);
    EXPECT_EQ(get("/hoglet.wasm", {{"Accept-Encoding", "gzip"}, {"If-None-Match", gzTag}})->status, 304);
    EXPECT_EQ(get("/hoglet.wasm", {{"If-None-Match", plainTag}})->status, 304);
    // The header lists the right file's tags but for the other two encodings. The answer would be
    // brotli, whose tag isn't among them, so the full body has to come.
    auto other = get("/hoglet.wasm", {{"Accept-Encoding", all}, {"If-None-Match", plainTag + ", " + gzTag}});
    EXPECT_EQ(other->status, 200);
    EXPECT_EQ(other->get_header_value("Content-Encoding"), "br");

    // A copy that does not hold its file is not sent; the .br files have no address of their own.
    auto js = get("/hoglet.js", {{"Accept-Encoding", all}});
    // The stale copy would unpack to "var Module = {old: true};". The equal body below shows that
    // the current file went out, and as plain bytes.
    EXPECT_NE(js->get_header_value("Content-Encoding"), "br");
    EXPECT_EQ(js->body, "var Module = {};");
    for (const char* path : {"/hoglet.wasm.br", "/hoglet.js.br", "/gone.js.br", "/gone.js"})
        EXPECT_EQ(get(path)->status, 404) << path;
}

TEST_F(StaticFilesTest, AnswersNotModifiedForTheCopyTheBrowserHas) {
    start();
    std::string tag = get("/hoglet.wasm")->get_header_value("ETag");
    auto again = get("/hoglet.wasm", {{"If-None-Match", tag}});
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
    EXPECT_EQ(get("/hoglet.wasm", {{"If-None-Match", "\"0000000000000000\""}})->status, 200);
    // A file that changed (a new build, the server restarted) has another tag.
    EXPECT_NE(get("/hoglet.js")->get_header_value("ETag"), tag);
}

TEST_F(StaticFilesTest, ServesNothingOutsideTheFolderAndKeepsTheApi) {
    start();
    for (const char* path : {"/nothing.html", "/../secret.txt", "/%2e%2e/secret.txt", "/art/../../secret.txt",
                             "/art", "/.cmake/build.ninja", "/.server/hoglet.db"}) {
        auto res = get(path);
        // Any status but 200 will do here, as the client may rewrite some of these paths before
        // sending. The two body checks catch a leak under whatever status comes.
        EXPECT_NE(res->status, 200) << path;
        EXPECT_EQ(res->body.find("outside the web root"), std::string::npos) << path;
        EXPECT_EQ(res->body.find("the build's own"), std::string::npos) << path;
    }
    EXPECT_EQ(get("/getTime")->status, 200);
    // The bare address leads to the page; with the game's query it is still the notice list.
    auto bare = get("/");
    // The client doesn't follow redirects unless told to, so the 302 itself is seen here.
    EXPECT_EQ(bare->status, 302);
    EXPECT_EQ(bare->get_header_value("Location"), "/hoglet.html");
    auto head = client_->Head("/hoglet.wasm");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());
    auto notices = get("/?" + kAppQuery + "&lang=en");
    EXPECT_EQ(notices->status, 200);
    EXPECT_EQ(notices->get_header_value("Content-Type"), "application/json");
}

TEST_F(StaticFilesTest, LinksOutOfTheRootAndDotDotInAnySpellingServeNothing) {
    namespace fs = std::filesystem;
    // The link's own name lies inside the root, so a check of the request path alone would let it
    // through; its target has to be looked at.
    fs::create_symlink(dir_.dir() / "secret.txt", web_ / "leak.txt");  // a file link out of the root
    fs::create_directories(dir_.dir() / "outside");
    write(dir_.dir() / "outside" / "more.txt", "outside the web root too");
    fs::create_directory_symlink(dir_.dir() / "outside", web_ / "outdir");  // a folder link out
    fs::create_symlink(web_ / "hoglet.js", web_ / "art" / "same.js");       // a link inside: fine
    start();
    EXPECT_EQ(get("/art/same.js")->body, "var Module = {};");
    // %2e is a dot, %2f a slash and %5c a backslash, in either letter case. The last two paths
    // lead back to a file inside the root and must be refused all the same, so the rule is about
    // ".." itself and not only about where it ends.
    for (const char* path :
         {"/leak.txt", "/outdir/more.txt", "/../secret.txt", "/%2e%2e/secret.txt", "/%2E%2e/secret.txt",
          "/.%2e/secret.txt", "/art/%2e%2e/%2e%2e/secret.txt", "/art/..%2f..%2fsecret.txt",
          "/art%2f..%2f..%2fsecret.txt", "/art/..%5c..%5csecret.txt", "/art/..\\..\\secret.txt",
          "/art/../hoglet.js", "/art/%2e%2e/hoglet.js"}) {
        // Sent as raw bytes: a client library would tidy some of these spellings first.
        servertest::RawConnection c(server_->port());
        c.send(std::string("GET ") + path + " HTTP/1.1\r\nHost: h\r\n\r\n");
        auto answer = c.read();
        ASSERT_TRUE(answer) << path;
        // 400 or above also rules out a redirect to a tidied path, which the looser check for "not
        // 200" would accept.
        EXPECT_GE(answer->status, 400) << path;
        EXPECT_EQ(answer->body.find("outside the web root"), std::string::npos) << path;
        EXPECT_EQ(answer->body.find("var Module"), std::string::npos) << path;
    }
}

TEST_F(StaticFilesTest, AMissingWebRootStopsTheServerFromStarting) {
    server::Config config;
    config.webRoot = (dir_.dir() / "no-such-folder").string();
    // The exception comes out of the InProcessServer constructor, so server_ and client_ stay
    // empty and TearDown has no server to deal with.
    EXPECT_THROW(start(config), server::ConfigError);
}

TEST_F(StaticFilesTest, PagesOfListedOriginsMayReadTheAnswers) {
    server::Config config;
    config.corsOrigins = {"https://play.example"};
    start(config);
    auto listed = get("/getTime", {{"Origin", "https://play.example"}});
    EXPECT_EQ(listed->get_header_value("Access-Control-Allow-Origin"), "https://play.example");
    // Scripts on another origin can read only a few response headers by default, and Date is not
    // one of them, so it has to be exposed by name.
    EXPECT_NE(listed->get_header_value("Access-Control-Expose-Headers").find("Date"), std::string::npos);
    // An unlisted origin still gets its answer, just without the header; it is the browser that
    // then keeps the answer from the page.
    EXPECT_EQ(get("/getTime", {{"Origin", "https://other.example"}})
                  ->get_header_value("Access-Control-Allow-Origin"),
              "");
    EXPECT_EQ(get("/getTime")->get_header_value("Access-Control-Allow-Origin"), "");

    // With "*" in the list the value sent is "*" and not the caller's origin. An empty list adds
    // no headers at all.
    EXPECT_EQ(server::crossOriginHeaders({"*"}, "http://a.example").at(0).second, "*");
    EXPECT_TRUE(server::crossOriginHeaders({}, "http://a.example").empty());
}

TEST(StaticFilesConfig, CorsOriginsMustBeOrigins) {
    server::Config config;
    config.applyJson(
        R"({"cors_origins": ["*", "https://play.example", "http://127.0.0.1:8080"], "web_root": "w"})");
    EXPECT_EQ(config.corsOrigins.size(), 3u);
    EXPECT_EQ(config.webRoot, "w");
    // In turn: a string where a list is needed, no scheme, a path after the host, a line break and
    // a number. The \r\n is a JSON escape inside a raw string, so the parsed value holds a real
    // line break, which in an answer would begin another header line.
    for (const char* bad :
         {R"({"cors_origins": "*"})", R"({"cors_origins": ["play.example"]})",
          R"({"cors_origins": ["https://play.example/path"]})",
          R"({"cors_origins": ["https://a.example\r\nX: y"]})", R"({"cors_origins": [1]})"}) {
        // A new Config each time, so nothing an earlier bad value set can carry over.
        server::Config c;
        EXPECT_THROW(c.applyJson(bad), server::ConfigError) << bad;
    }
}

TEST(StaticFilesEncoding, AcceptEncodingValues) {
    // The cases cover a quality above 0, any letter case and "*", which accept gzip. Zero in any
    // spelling, an empty header and a list without gzip refuse it.
    struct Case {
        const char* header;
        bool gzip;
    } cases[] = {
        {"gzip", true},      {"deflate, gzip;q=0.5", true}, {"GZIP", true}, {"*", true},
        {"gzip;q=0", false}, {"gzip; q=0.000", false},      {"br", false},  {"br, gzip;q=0.0", false},
        {"", false},         {"identity, deflate", false}};
    for (const auto& c : cases) EXPECT_EQ(server::acceptsGzip(c.header), c.gzip) << c.header;
    // The same reading of the header for a coding given by name: listed, refused by its quality,
    // and not mentioned.
    EXPECT_TRUE(server::acceptsCoding("gzip, deflate, br", "br"));
    EXPECT_FALSE(server::acceptsCoding("gzip, br;q=0", "br"));
    EXPECT_FALSE(server::acceptsCoding("gzip", "br"));
}

}  // namespace
