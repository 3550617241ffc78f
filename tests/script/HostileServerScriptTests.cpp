// The real binary against a server that answers with hostile replies: gzip bombs (small on the wire,
// huge once unpacked) and restores or notices carrying values the game must not store. Each fails
// like any bad reply: its dialog, nothing stored, the game goes on.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "engine/Png.h"
#include "online/OnlineTestServer.h"
#include "support/ScriptSession.h"
#include "support/TempDir.h"

namespace {

const std::string kInputError = "Couldn't restore your data.\nPlease check the code and try again.";
const std::string kFirstLaunch = "frames 600\npanel-click close\nframes 60\npanel-click close\nframes 60\n";

// Writes the settings file that points the game at the test server, then returns the flags that
// name it. The temporary stream closes at the end of its statement, so the file is complete before
// the game starts. `dir` must outlive the run, as both the settings and the data folder are inside
// it.
std::vector<std::string> args(const TempDir& dir, const std::string& base) {
    std::string config = dir.path() + "/config.json";
    std::ofstream(config) << nlohmann::json{{"server", {{"baseUrl", base}, {"timeoutSeconds", 20}}}}.dump();
    return {
        "--data-dir", dir.path() + "/data", "--clock", "2024-06-01T00:00:00Z", "--config", config, "--lang",
        "en"};
}

std::string gzip(const std::string& data) {
    z_stream z{};
    // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of its
    // own format, to match the Content-Encoding sent with the body.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest size the packed data can take, so one deflate call with
    // Z_FINISH completes the stream without a loop. The string is cut to the bytes written
    // afterwards.
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A gzip-encoded answer. The type is not one the test server compresses by itself.
OnlineTestServer::Answer gzipped(const std::string& body) {
    return {.body = gzip(body),
            .contentType = "application/octet-stream",
            .headers = {{"Content-Encoding", "gzip"}}};
}

// Keeps the answers that have a clock, as a dump's do, so the tests can count dumps whatever the
// other commands print.
std::vector<nlohmann::json> dumps(const ProcessResult& r) {
    std::vector<nlohmann::json> out;
    for (auto& line : r.jsonLines())
        if (line.contains("clock")) out.push_back(line);
    return out;
}

// The binary date text of a local-time moment `unixSeconds` (UTC zone in these runs).
std::string moment(int64_t unixSeconds) {
    // Ticks are 100 ns long, 10,000,000 to a second, and count from year 1; the constant is the
    // tick count at 1970. Setting the top bit marks local time and makes the signed text negative:
    // moment(0) gives -8602016068854775808.
    const uint64_t ticks = 621355968000000000ULL + static_cast<uint64_t>(unixSeconds) * 10000000ULL;
    return std::to_string(static_cast<int64_t>(ticks | (uint64_t{1} << 63)));
}

constexpr int64_t kNow = 1717200000;  // 2024-06-01T00:00:00Z, the runs' clock

}  // namespace

TEST(HostileServerScript, AGzipBombNoticeListIsAFailedRequestAndAnHonestOneStillShows) {
    OnlineTestServer server;
    TempDir dir;
    // A valid notice list once unpacked: the notice, then 64 MB of white space (about 64 KB sent).
    const std::string notice = R"([{"id":"bomb","text":"unpacked","link_url":"","image_url":""})";
    // The unpacked text is valid JSON, so a game that read all of it would show the notice. Its
    // absence below therefore comes from the size and not from a parse error.
    server.answer("/", gzipped(notice + std::string(64 << 20, ' ') + "]"));
    auto r = runHoglet(args(dir, server.base()), "frames 600\nwait-http\ndump\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto d = dumps(r);
    ASSERT_EQ(d.size(), 1u) << r.out;
    EXPECT_TRUE(d[0]["noticeDialog"].is_null()) << d[0]["noticeDialog"].dump();
    EXPECT_EQ(d[0]["notices"]["shown"], nlohmann::json::array());

    // The same list, small enough, still arrives gzipped and is shown.
    TempDir other;
    // The control case differs only in the amount of padding, 1000 spaces, so it shows that gzip
    // itself is accepted. The new folder keeps the first run's state out of it.
    server.answer("/", gzipped(notice + std::string(1000, ' ') + "]"));
    auto ok = runHoglet(args(other, server.base()), "frames 600\nwait-http\ndump\nquit\n");
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(dumps(ok).at(0)["notices"]["shown"], nlohmann::json::array({"bomb"}));
}

TEST(HostileServerScript, APictureOverItsLimitIsNotLoadedAndTheNoticeStillShows) {
    OnlineTestServer server;
    // Four pixels of four bytes each, all 255.
    const auto png = engine::encodePng(2, 2, std::vector<uint8_t>(16, 255));
    const std::string picture(png.begin(), png.end());
    struct Case {
        const char* what;
        OnlineTestServer::Answer answer;
        std::vector<std::string> extraArgs;
        // The picture size the dump must report, with 0 for a picture that was not loaded.
        size_t shownBytes;
    };
    // 64 MB of padding after the picture: the PNG header still reads, so only the limit stops it.
    const std::string bomb = picture + std::string(64 << 20, '\0');
    // The first case meets the default limit after unpacking. The second is sent unpacked, and its
    // 5000 bytes of padding alone exceed the 4096 set by the flag. The third must arrive with its
    // exact size.
    Case cases[] = {
        {"gzip bomb", gzipped(bomb), {}, 0},
        {"over a limit set lower",
         {.body = picture + std::string(5000, '\0'), .contentType = "image/png"},
         {"--set", "server.maxPictureBytes=4096"},
         0},
        {"within the limit", {.body = picture, .contentType = "image/png"}, {}, picture.size()},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        server.answer("/", 200,
                      R"([{"id":"pic","text":"with picture","link_url":"","image_url":")" + server.base() +
                          R"(pic.png"}])");
        server.answer("/pic.png", c.answer);
        auto a = args(dir, server.base());
        a.insert(a.end(), c.extraArgs.begin(), c.extraArgs.end());
        // The picture's address is known only once the list has arrived, so one wait covers the
        // list and the second covers the picture.
        auto r = runHoglet(a, "frames 600\nwait-http\nwait-http\ndump\nquit\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto d = dumps(r);
        ASSERT_EQ(d.size(), 1u) << r.out;
        ASSERT_FALSE(d[0]["noticeDialog"].is_null());
        EXPECT_EQ(d[0]["noticeDialog"]["text"], "with picture");
        EXPECT_EQ(d[0]["noticeDialog"]["pictureBytes"], c.shownBytes);
    }
}

TEST(HostileServerScript, RestoresWithHostileValuesShowTheErrorAndStoreNothing) {
    OnlineTestServer server;
    struct Case {
        const char* what;
        nlohmann::json reply;
    };
    // Each row has one thing wrong and is otherwise valid: kNow - 86400 is an acceptable moment,
    // one day ago. The NUL name passes its length of 6, or the string would end at "Spi".
    // 946684799 is the last second before 2000, and the text for year 1 is the top bit alone, with
    // zero ticks. The padded reply has good values and fails by its 2 MB size.
    const Case cases[] = {
        {"a name of 5,000,000 characters",
         {{"name", std::string(5'000'000, 'a')}, {"date_text", moment(kNow - 86400)}}},
        {"65 characters", {{"name", std::string(65, 'a')}, {"date_text", moment(kNow - 86400)}}},
        {"NUL in the name", {{"name", std::string("Spi\0ke", 6)}, {"date_text", moment(kNow - 86400)}}},
        {"ESC in the name", {{"name", "\x1b[2J\x1b[31mSpike"}, {"date_text", moment(kNow - 86400)}}},
        {"a right-to-left override", {{"name", "\u202Eekips"}, {"date_text", moment(kNow - 86400)}}},
        {"a moment in year 1", {{"name", "Spike"}, {"date_text", "-9223372036854775808"}}},
        {"a moment in year 9999", {{"name", "Spike"}, {"date_text", moment(253402214400)}}},
        {"a moment before 2000", {{"name", "Spike"}, {"date_text", moment(946684799)}}},
        {"a moment two days ahead", {{"name", "Spike"}, {"date_text", moment(kNow + 2 * 86400)}}},
        {"a reply over the size limit",
         {{"name", "Spike"}, {"date_text", moment(kNow - 86400)}, {"pad", std::string(2 << 20, 'x')}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        server.answer("/dataTransfer_get", 200, c.reply.dump());
        // The dump before the restore records the stored name and date. The code panel is then
        // opened, filled in and confirmed, and the second dump follows once the reply is in.
        auto r = runHoglet(args(dir, server.base()),
                           kFirstLaunch +
                               "dump\npress data_transfer_get\nframes 2\ninput ABCD-EFGH-JKMN\n"
                               "panel-click ok\nwait-http\ndump\nquit\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto d = dumps(r);
        // The failure message is cut to 2000 characters, as a dump could contain the name of five
        // million.
        ASSERT_EQ(d.size(), 2u) << r.out.substr(0, 2000);
        EXPECT_EQ(d[1]["dialog"]["msg"], kInputError);
        // Comparing with the dump taken before the restore catches a reply that is stored in part,
        // such as a good date beside a bad name.
        EXPECT_EQ(d[1]["prefs"]["playerName"], d[0]["prefs"]["playerName"]);
        EXPECT_EQ(d[1]["prefs"]["firstSaveDate"], d[0]["prefs"]["firstSaveDate"]);
    }
    // The honest reply passes the same checks: a name of 64 characters, a moment one day ahead.
    TempDir dir;
    // 60 letters and four kana make 64 characters but 72 bytes in UTF-8, so this passes only if
    // the limit counts characters.
    const std::string name = std::string(60, 'a') + "\u3042\u3042\u3042\u3042";
    server.answer("/dataTransfer_get", 200,
                  nlohmann::json{{"name", name}, {"date_text", moment(kNow + 86400 - 60)}}.dump());
    auto r =
        runHoglet(args(dir, server.base()), kFirstLaunch +
                                                "press data_transfer_get\nframes 2\ninput "
                                                "ABCD-EFGH-JKMN\npanel-click ok\nwait-http\ndump\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(dumps(r).at(0)["dialog"]["msg"], "Your data has been restored!");
    EXPECT_EQ(dumps(r).at(0)["prefs"]["playerName"], name);
}

TEST(HostileServerScript, ANoticeListWithAHugeIdIsAFailedList) {
    OnlineTestServer server;
    TempDir dir;
    // The second notice is valid by itself, yet it must not be shown either: one 5 MB id rejects
    // the whole list.
    server.answer(
        "/", 200,
        nlohmann::json::array({{{"id", std::string(5 << 20, 'i')}, {"text", "huge id"}, {"image_url", ""}},
                               {{"id", "fine"}, {"text", "fine"}, {"image_url", ""}}})
            .dump());
    auto r = runHoglet(args(dir, server.base()), "frames 600\nwait-http\ndump\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto d = dumps(r);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_TRUE(d[0]["noticeDialog"].is_null());
    EXPECT_EQ(d[0]["notices"]["shown"], nlohmann::json::array());
    // An id could also end up inside the name of a stored value, so the keys are checked for
    // length too.
    for (const auto& [key, value] : d[0]["prefs"].items())
        EXPECT_LT(key.size(), 200u) << "a key of " << key.size() << " bytes";
}
