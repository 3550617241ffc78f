// The server in-process on a loopback port with real SQLite and a manual clock, spoken to over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <thread>

#include "ServerTestSupport.h"
#include "base/HttpDate.h"
#include "server/ServerLog.h"

using nlohmann::json;
using servertest::InProcessServer;
using servertest::kAppQuery;

namespace {

// Distinct adoption moments the server accepts (late 2020, local time, before the test clock's now).
std::string moment(int64_t i) {
    // The sum counts up from the base, so moment(0) is "-8585977412345678901" and moment(1) is
    // "-8585977412345678900". Different arguments give different texts, which lets a test tell by
    // date_text alone which upload a restore returned.
    return std::to_string(-8585977412345678901LL + i);
}

// A test sets up its config first and then calls start(), because server_ and client_ are null
// until then and the server receives its config at construction. Time moves only when a test
// advances server_->clock(), so limits can be checked to the exact second without sleeping.
class HogletServerTest : public ::testing::Test {
protected:
    // The switch is shared by the whole process rather than held by the fixture, so TearDown has
    // to turn logging back on for the tests that run after this one.
    void SetUp() override { server::ServerLog::setEnabled(false); }
    void TearDown() override { server::ServerLog::setEnabled(true); }

    void start(server::Config config = baseConfig()) {
        // The server has to exist before the client, which asks it for its port.
        server_ = std::make_unique<InProcessServer>(config, dir_.file("server.db"));
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_->port());
        // Tests of malformed escapes, and of "+" against "%2b", depend on the bytes reaching the
        // server exactly as written here.
        client_->set_url_encode(false);  // the queries below are already encoded as the game sends them
    }

    static server::Config baseConfig() {
        server::Config config;
        // Tests lean on this value: the hour named in the upload answer and the 3599 + 1 seconds
        // of the expiry test both agree with it.
        config.codeLifetimeSeconds = 3600;
        config.uploadMaxPerWindow = 100000;  // the upload throttle has tests of its own
        return config;
    }

    // A false result means that no HTTP answer arrived; a 404 or a 429 is still a result. The
    // check is an EXPECT because gtest's ASSERT macros can't be used in a function that returns a
    // value.
    httplib::Result get(const std::string& target) {
        auto result = client_->Get(target.c_str());
        EXPECT_TRUE(result) << target;
        return result;
    }

    // Uploads and returns the code shown to the player.
    std::string upload(const std::string& name, const std::string& dateText,
                       const std::string& userId = "0a1b2") {
        // The name is pasted into the query as it is, so callers pass it already percent-encoded.
        auto res = get("/dataTransfer_add?" + kAppQuery + "&name=" + name + "&date_text=" + dateText +
                       "&user_id=" + userId);
        EXPECT_EQ(res->status, 200) << res->body;
        // Both parse and at throw when the answer isn't the expected JSON, so a refused upload
        // ends the test here instead of handing on an empty code.
        return json::parse(res->body).at("code").get<std::string>();
    }

    // Encodes the code because typed variants may contain spaces. It sends no user_id, so a second
    // restore of the same code through this helper gets 410; the test of repeated restores builds
    // its own query for that reason.
    httplib::Result restore(const std::string& code) {
        return get("/dataTransfer_get?" + kAppQuery + "&code=" + servertest::gameEncode(code));
    }

    // Parsing with exceptions off yields a discarded value for a bad body, and is_object() is
    // false for that. The fallback text starts with "<no JSON", which the Date header test
    // searches for, so the two must change together.
    static std::string errorOf(const httplib::Result& res) {
        json body = json::parse(res->body, nullptr, false);
        return body.is_object() && body.contains("error") && body["error"].is_string()
                   ? body["error"].get<std::string>()
                   : "<no JSON error: " + res->body + ">";
    }

    // The order of these members matters: they are destroyed from last to first, so the client
    // goes first, then the server, and last the directory that holds the server's database file.
    servertest::TempDir dir_;
    std::unique_ptr<InProcessServer> server_;
    std::unique_ptr<httplib::Client> client_;
};

// Follows one save through upload and restore, then shows that the restore used the code up.
TEST_F(HogletServerTest, UploadThenRestoreGivesBackNameAndMomentOnce) {
    start();
    // As the game encodes "Hog あ": the space as "+", the kana's three UTF-8 bytes as lower-case %xx.
    auto res = get("/dataTransfer_add?" + kAppQuery +
                   "&name=Hog+%e3%81%82&date_text=-8585977412345678901&user_id=0a1b2");
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    json body = json::parse(res->body);
    EXPECT_EQ(body.at("title"), "Transfer code");
    EXPECT_EQ(body.at("text"), "Enter this code on your new device within 1 hour.");
    std::string code = body.at("code");
    // The character class leaves out 0, 1, I, L, O and U, which leaves 8 digits and 22 letters, in
    // three groups of four.
    EXPECT_TRUE(std::regex_match(
        code, std::regex("[2-9A-HJKMNP-TV-Z]{4}-[2-9A-HJKMNP-TV-Z]{4}-[2-9A-HJKMNP-TV-Z]{4}")))
        << code;

    auto back = restore(code);
    ASSERT_EQ(back->status, 200) << back->body;
    // Comparing whole objects also fails on an extra field, and on date_text coming back as a
    // number instead of a string. The parentheses around the json value keep the macro from
    // splitting it at its commas.
    EXPECT_EQ(json::parse(back->body), (json{{"date_text", "-8585977412345678901"}, {"name", "Hog あ"}}));

    auto again = restore(code);
    EXPECT_EQ(again->status, 410);
    EXPECT_EQ(errorOf(again), "transfer code already used");
}

TEST_F(HogletServerTest, TypedCodesIgnoreCaseSpacesAndDashes) {
    start();
    // Builds four spellings of one code. For "ABCD-EFGH-JKMN" they are "ABCDEFGHJKMN",
    // "abcd-efgh-jkmn", " ABCD EFGH - JKMN " and the shown form itself.
    auto variants = [](const std::string& shown) -> std::vector<std::string> {
        std::string plain;
        for (char c : shown)
            if (c != '-') plain.push_back(c);
        std::string lower;
        for (char c : shown) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        return {plain, lower,
                " " + plain.substr(0, 4) + " " + plain.substr(4, 4) + " - " + plain.substr(8) + " ", shown};
    };
    // A code restores once, so each spelling gets an upload of its own. The differing moments
    // prove that the typed text found its own save and not a neighbour's.
    for (int i = 0; i < 4; ++i) {
        std::string shown = upload("pet", moment(i));
        std::string typed = variants(shown)[static_cast<size_t>(i)];
        auto res = restore(typed);
        ASSERT_EQ(res->status, 200) << "typed \"" << typed << "\" for " << shown;
        EXPECT_EQ(json::parse(res->body).at("date_text"), moment(i));
    }
}

TEST_F(HogletServerTest, EmptyNameAndLongestNameAreStored) {
    start();
    std::string longest;
    // The name limit counts characters, not bytes: these 192 bytes pass, while the 65 plain
    // letters in the next test are refused.
    for (int i = 0; i < 64; ++i) longest += "%e3%81%82";  // 64 characters, 192 bytes
    // Upper-case hex from other encoders, an escaped "+" and a "+" that is a space.
    std::string mixed = upload("%E3%81%82%2b1+2", moment(4));
    EXPECT_EQ(json::parse(restore(mixed)->body).at("name"), "あ+1 2");
    // A name that is present but empty is accepted, unlike a query without the name parameter,
    // which gets 400.
    std::string empty = upload("", moment(5));
    std::string full = upload(longest, moment(6));
    EXPECT_EQ(json::parse(restore(empty)->body).at("name"), "");
    std::string expected;
    for (int i = 0; i < 64; ++i) expected += "あ";
    EXPECT_EQ(json::parse(restore(full)->body).at("name"), expected);
}

TEST_F(HogletServerTest, BadUploadsGet400WithJsonErrorAndStoreNothing) {
    start();
    // The valid remainder of a query, so that the first rows below are wrong in their app
    // parameters alone.
    const std::string ok = "&name=pet&date_text=42&user_id=0a1b2";
    std::string tooLong;
    for (int i = 0; i < 65; ++i) tooLong += "a";
    struct Case {
        std::string query;
        std::string error;
    };
    // The exact error texts are compared, so changing which check reports first can break rows.
    // Duplicates are found after decoding: "n%61me" is "name" again. For date_text, "%2b5" arrives
    // as "+5" and "+5" as a space and a 5, and both are refused; 9223372036854775808 is one more
    // than the largest signed 64-bit value.
    const std::vector<Case> cases = {
        {"osname=android&version=1.4" + ok, "missing parameter: appid"},
        {"appid=hoglet&version=1.4" + ok, "missing parameter: osname"},
        {"appid=hoglet&osname=android" + ok, "missing parameter: version"},
        {"appid=hoglet&osname=android&version=" + ok, "empty parameter: version"},
        {"appid=other&osname=android&version=1.4" + ok, "unknown appid"},
        {kAppQuery + "&appid=hoglet" + ok, "parameter given more than once: appid"},
        {kAppQuery + "&date_text=42&user_id=0a1b2", "missing parameter: name"},
        {kAppQuery + "&name=pet&user_id=0a1b2", "missing parameter: date_text"},
        {kAppQuery + "&name=pet&date_text=42", "missing parameter: user_id"},
        {kAppQuery + ok + "&name=again", "parameter given more than once: name"},
        {kAppQuery + "&name=p%zzt&date_text=42&user_id=0a1b2", "malformed percent escape in the query"},
        {kAppQuery + "&name=pet%4&date_text=42&user_id=0a1b2", "malformed percent escape in the query"},
        {kAppQuery + "&name=a&n%61me=b&date_text=42&user_id=0a1b2", "parameter given more than once: name"},
        {kAppQuery + "&name=pet%e3&date_text=42&user_id=0a1b2", "name is not valid UTF-8"},
        {kAppQuery + "&name=%ff&date_text=42&user_id=0a1b2", "name is not valid UTF-8"},
        {kAppQuery + "&name=%c0%af&date_text=42&user_id=0a1b2", "name is not valid UTF-8"},  // overlong "/"
        {kAppQuery + "&name=%ed%a0%80&date_text=42&user_id=0a1b2", "name is not valid UTF-8"},  // surrogate
        {kAppQuery + "&name=" + tooLong + "&date_text=42&user_id=0a1b2", "name is longer than 64 characters"},
        {kAppQuery + "&name=pet&date_text=&user_id=0a1b2", "date_text is not a signed 64-bit integer"},
        {kAppQuery + "&name=pet&date_text=12a&user_id=0a1b2", "date_text is not a signed 64-bit integer"},
        {kAppQuery + "&name=pet&date_text=%2b5&user_id=0a1b2", "date_text is not a signed 64-bit integer"},
        {kAppQuery + "&name=pet&date_text=+5&user_id=0a1b2", "date_text is not a signed 64-bit integer"},
        {kAppQuery + "&name=pet&date_text=-&user_id=0a1b2", "date_text is not a signed 64-bit integer"},
        {kAppQuery + "&name=pet&date_text=9223372036854775808&user_id=0a1b2",
         "date_text is not a signed 64-bit integer"},
        {kAppQuery + "&name=pet&date_text=1.5&user_id=0a1b2", "date_text is not a signed 64-bit integer"},
        {kAppQuery + "&name=pet&date_text=42&user_id=0A1B2", "user_id is not five lower-case hex digits"},
        {kAppQuery + "&name=pet&date_text=42&user_id=0a1b", "user_id is not five lower-case hex digits"},
        {kAppQuery + "&name=pet&date_text=42&user_id=0a1b2c", "user_id is not five lower-case hex digits"},
        {kAppQuery + "&name=pet&date_text=42&user_id=0g1b2", "user_id is not five lower-case hex digits"},
    };
    for (const auto& c : cases) {
        auto res = get("/dataTransfer_add?" + c.query);
        EXPECT_EQ(res->status, 400) << c.query;
        EXPECT_EQ(errorOf(res), c.error) << c.query;
    }
    // Zero rows shows that the refusals left nothing behind. The two good uploads afterwards bring
    // the count to 2, which proves that the counter does see stored rows.
    EXPECT_EQ(server_->transferRows(), 0);
    // Moments in the accepted range are fine (its ends: tests/server/UploadCheckTests.cpp).
    upload("pet", moment(0));
    upload("pet", moment(1));
    EXPECT_EQ(server_->transferRows(), 2);
}

TEST_F(HogletServerTest, RestoreOfUnknownMalformedOrForeignCodesFails) {
    server::Config config = baseConfig();
    // The second app has to be a known one; otherwise its request below would fail as an unknown
    // appid and say nothing about who owns the code.
    config.appIds = {"hoglet", "otherpet"};
    start(config);
    std::string code = upload("pet", moment(1));
    EXPECT_EQ(get("/dataTransfer_get?" + kAppQuery)->status, 400);
    EXPECT_EQ(errorOf(get("/dataTransfer_get?" + kAppQuery)), "missing parameter: code");
    // In order: well formed but not issued, too short, empty, one character too long, and built
    // partly from characters that codes don't use. They share one answer. An empty code is thus a
    // 404, whereas a missing code parameter is a 400.
    for (const std::string& typed :
         std::vector<std::string>{"2345-6789-ABCD", "hello", "", code + "2", "0O1I-LUAB-CDEF"}) {
        auto res = restore(typed);
        EXPECT_EQ(res->status, 404) << typed;
        EXPECT_EQ(errorOf(res), "unknown transfer code") << typed;
    }
    // A code belongs to the app that uploaded it.
    auto foreign = get("/dataTransfer_get?appid=otherpet&osname=android&version=1.4&code=" + code);
    EXPECT_EQ(foreign->status, 404);
    // The other app's attempt did not use the code up. This also needs the default failure limit
    // to lie above the failed restores made so far, or the answer would be 429.
    EXPECT_EQ(restore(code)->status, 200);
}

TEST_F(HogletServerTest, ARestoreWhoseAnswerWasLostIsRepeatedForTheSameDeviceOnly) {
    start();
    std::string code = upload("Hog", moment(3));
    // The code goes in unencoded, which works because the shown form has only digits, capitals and
    // dashes.
    auto restoreAs = [&](const std::string& userId) {
        return get("/dataTransfer_get?" + kAppQuery + "&code=" + code + "&user_id=" + userId);
    };
    auto first = restoreAs("d0d0d");
    ASSERT_EQ(first->status, 200) << first->body;
    // The answer never reached the device (a cut connection, an error after the commit, a server
    // killed in between): the same device asking again gets the same save; nobody else gets it.
    auto again = restoreAs("d0d0d");
    ASSERT_EQ(again->status, 200) << again->body;
    EXPECT_EQ(again->body, first->body);
    auto other = restoreAs("e1e1e");
    EXPECT_EQ(other->status, 410);
    EXPECT_EQ(errorOf(other), "transfer code already used");
    EXPECT_EQ(restore(code)->status, 410) << "a device that gives no id";
    EXPECT_EQ(restoreAs("D0D0D")->status, 400);
    EXPECT_EQ(errorOf(restoreAs("d0d0")), "user_id is not five lower-case hex digits");
    // One second before the window ends the repeat still works, and at exactly REPEAT_SECONDS it
    // is refused. The repeat made in between does not extend the window, which runs from the first
    // restore.
    server_->clock().advance(server::TransferStore::REPEAT_SECONDS - 1);
    EXPECT_EQ(restoreAs("d0d0d")->status, 200);
    server_->clock().advance(1);
    EXPECT_EQ(restoreAs("d0d0d")->status, 410) << "only for 15 minutes";
    auto metrics = get("/metrics");
    // The two are the immediate repeat and the one a second before the window closed; the first
    // restore and the refusals are not counted under this outcome. The newline in the pattern
    // keeps 2 from matching 20.
    EXPECT_NE(metrics->body.find("hoglet_restores_total{outcome=\"repeated\"} 2\n"), std::string::npos)
        << metrics->body;
}

TEST_F(HogletServerTest, CodesExpireAfterTheirLifetime) {
    start();
    // Two codes are needed because restoring one uses it up, and the later check would then report
    // "already used" instead of "expired". At 3599 seconds a code still works; at 3600 it is
    // expired.
    std::string early = upload("pet", moment(1));
    std::string late = upload("pet", moment(2));
    server_->clock().advance(3599);
    EXPECT_EQ(restore(early)->status, 200);
    server_->clock().advance(1);
    auto expired = restore(late);
    EXPECT_EQ(expired->status, 410);
    EXPECT_EQ(errorOf(expired), "transfer code expired");
}

TEST_F(HogletServerTest, FailedGuessesAreThrottledPerClientUntilTheWindowPasses) {
    server::Config config = baseConfig();
    config.throttleMaxFailures = 10;
    config.throttleWindowSeconds = 600;
    start(config);
    std::string good = upload("pet", moment(7));
    std::string spare = upload("pet", moment(8));
    // Nine failures at second 0 stay one below the limit of 10.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(restore("2345-6789-ABCD")->status, 404);
    // A success does not count against the client.
    EXPECT_EQ(restore(spare)->status, 200);
    server_->clock().advance(100);
    EXPECT_EQ(restore("2345-6789-ABCE")->status, 404);  // the tenth failure
    auto blocked = restore(good);                       // even a right code waits now
    EXPECT_EQ(blocked->status, 429);
    EXPECT_EQ(errorOf(blocked), "too many failed attempts; try again later");
    // The oldest failures happened at second 0 and it is now second 100, so they leave the
    // 600-second window in 500 seconds.
    EXPECT_EQ(blocked->get_header_value("Retry-After"), "500");
    // Failed restores do not hold back uploads.
    upload("pet", moment(9));
    server_->clock().advance(500);  // the first nine failures leave the window
    // At second 600 just the failure from second 100 still counts, so the client may try again.
    // The 200 also shows that the blocked attempt did not use up the code.
    auto after = restore(good);
    EXPECT_EQ(after->status, 200) << after->body;
}

TEST_F(HogletServerTest, ConcurrentUploadsGetDistinctCodesEachRestorableExactlyOnce) {
    server::Config config = baseConfig();
    // The second round makes 200 restores that are bound to lose, all from the loopback address;
    // the high limit keeps the throttle from answering them with 429.
    config.throttleMaxFailures = 100000;
    start(config);
    constexpr int kThreads = 8, kPerThread = 25;
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> uploads;  // code, date_text
    // Runs job once per thread with the thread's number and returns after all have joined. That
    // makes capturing job by reference sound, and lets later code read the shared containers
    // without the lock. t is captured by value because the loop goes on changing it.
    auto worker = [&](auto&& job) {
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) threads.emplace_back([&, t] { job(t); });
        for (auto& th : threads) th.join();
    };
    worker([&](int t) {
        // A client per thread lets the requests really overlap instead of queuing on one
        // connection.
        httplib::Client client("127.0.0.1", server_->port());
        for (int i = 0; i < kPerThread; ++i) {
            // The factor 1000 keeps the threads' ranges apart, as i stays below 25: thread 3 with
            // i = 7 uses moment(3007).
            std::string date = moment(t * 1000 + i);
            auto res = client.Get(("/dataTransfer_add?" + kAppQuery + "&name=p" + date +
                                   "&date_text=" + date + "&user_id=0a1b2")
                                      .c_str());
            // A failed ASSERT leaves just this thread's lambda, not the test; the uploads it then
            // misses show up in the size check after the join.
            ASSERT_TRUE(res);
            ASSERT_EQ(res->status, 200);
            // Taken after the request has finished, so the lock guards the vector without lining
            // up the uploads.
            std::lock_guard lock(mutex);
            uploads.emplace_back(json::parse(res->body).at("code"), date);
        }
    });
    ASSERT_EQ(uploads.size(), 200u);
    std::set<std::string> distinct;
    for (const auto& u : uploads) distinct.insert(u.first);
    EXPECT_EQ(distinct.size(), 200u);

    // Every code restored by two threads at once: exactly one of them gets the save.
    std::map<std::string, int> wins;
    std::map<std::string, std::string> restoredDates;
    worker([&](int t) {
        httplib::Client client("127.0.0.1", server_->port());
        // t / 2 pairs the threads and the step is 4, so every index is visited by exactly two
        // threads. Threads 2 and 3 both take 1, 5, 9 and so on.
        for (size_t i = static_cast<size_t>(t / 2); i < uploads.size(); i += kThreads / 2) {
            auto res = client.Get(("/dataTransfer_get?" + kAppQuery + "&code=" + uploads[i].first).c_str());
            ASSERT_TRUE(res);
            // The loser of a race must get a clean 410; a server error caused by contention would
            // fail here.
            ASSERT_TRUE(res->status == 200 || res->status == 410) << res->status;
            std::lock_guard lock(mutex);
            if (res->status == 200) {
                ++wins[uploads[i].first];
                restoredDates[uploads[i].first] = json::parse(res->body).at("date_text");
            }
        }
    });
    for (const auto& [code, date] : uploads) {
        // A code that nobody won is missing from the map, so operator[] yields 0 and the check
        // fails, just as it does for two wins.
        EXPECT_EQ(wins[code], 1) << code;
        EXPECT_EQ(restoredDates[code], date);
    }
}

TEST_F(HogletServerTest, NoticesListInTheOperatorsOrderPerAppAndLanguage) {
    server::Config config = baseConfig();
    config.appIds = {"hoglet", "otherpet"};
    start(config);
    auto& store = server_->notices();
    // The fields run app, language, id, text, link and image. "2025-02" is added before "2025-01"
    // on purpose: the expected list keeps that order, which sorting by id would reverse.
    store.add({"hoglet", "en", "2025-02", "second", "https://example.org/b", ""});
    store.add({"hoglet", "ja", "2025-01", "お知らせ", "", "https://example.org/p.png"});
    store.add({"hoglet", "en", "2025-01", "first", "", "https://example.org/a.png"});
    store.add({"otherpet", "en", "x", "other app", "", ""});

    auto res = get("/?" + kAppQuery + "&lang=en");
    ASSERT_EQ(res->status, 200);
    EXPECT_EQ(
        json::parse(res->body),
        json::parse(R"([{"id":"2025-02","text":"second","link_url":"https://example.org/b","image_url":""},
                              {"id":"2025-01","text":"first","link_url":"","image_url":"https://example.org/a.png"}])"));
    EXPECT_EQ(json::parse(get("/?" + kAppQuery + "&lang=ja")->body)[0].at("text"), "お知らせ");
    // A language without notices is an ordinary empty list, while leaving lang out is an error.
    EXPECT_EQ(get("/?" + kAppQuery + "&lang=ko")->body, "[]");
    auto noLang = get("/?" + kAppQuery);
    EXPECT_EQ(noLang->status, 400);
    EXPECT_EQ(errorOf(noLang), "missing parameter: lang");
    EXPECT_EQ(get("/?appid=nobody&osname=android&version=1.4&lang=en")->status, 400);
}

TEST_F(HogletServerTest, AdTypeRedirectAndOtherAppsPage) {
    start();
    auto ad = get("/adType_index?" + kAppQuery);
    ASSERT_EQ(ad->status, 200);
    // Compares the whole object, so adding or dropping a type also means changing this
    // expectation.
    EXPECT_EQ(json::parse(ad->body), json::parse(R"({"banner_type":"admob","inst_type":"admob",
        "videoad_type":"unityads","nativead_type":"imobile","dialogad_type":"imobile"})"));
    auto redirect = get("/redirect_otherapps?" + kAppQuery);
    // The 302 itself is visible because httplib's client does not follow redirects unless told to.
    EXPECT_EQ(redirect->status, 302);
    EXPECT_EQ(redirect->get_header_value("Location"), "/otherapps.html");
    auto page = get("/otherapps.html");
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<html"), std::string::npos);
    EXPECT_EQ(get("/adType_index?appid=nobody&osname=android&version=1.4")->status, 400);
    EXPECT_EQ(get("/redirect_otherapps")->status, 400);
}

TEST_F(HogletServerTest, ConfiguredAdTypeAndRedirect) {
    server::Config config = baseConfig();
    // Both types are given values that differ from their defaults in the test above, so the
    // override shows. inst_type is left out and must keep its default, "admob".
    config.applyJson(R"({"ad_type":{"banner_type":"imobile","videoad_type":"admob"},
                         "redirect_url":"https://example.org/apps"})");
    start(config);
    json ad = json::parse(get("/adType_index?" + kAppQuery)->body);
    EXPECT_EQ(ad.at("banner_type"), "imobile");
    EXPECT_EQ(ad.at("videoad_type"), "admob");
    EXPECT_EQ(ad.at("inst_type"), "admob");
    EXPECT_EQ(get("/redirect_otherapps?" + kAppQuery)->get_header_value("Location"),
              "https://example.org/apps");
}

TEST_F(HogletServerTest, EveryAnswerCarriesTheDateHeaderAndGetTimeGivesTheClock) {
    server::Config config = baseConfig();
    // Small enough that the 1100-character query and the 1100-byte header below both exceed it.
    config.maxRequestBytes = 1024;
    start(config);
    server_->clock().advance(12345);
    // Can be computed once for all the requests because the manual clock stands still after the
    // advance.
    const std::string expectedDate = base::HttpDate::format(server_->clock().now());
    auto time = get("/getTime");
    ASSERT_EQ(time->status, 200);
    EXPECT_EQ(time->get_header_value("Date"), expectedDate);
    EXPECT_EQ(json::parse(time->body).at("unix"), servertest::ManualClock::START + 12345);
    auto parsed = base::HttpDate::parse(time->get_header_value("Date"));
    ASSERT_TRUE(parsed);
    // An HTTP date carries whole seconds, so this equality holds as long as the test clock has no
    // fraction of a second.
    EXPECT_EQ(*parsed, server_->clock().now());
    // A fixed pair catches a mistake that format and parse share, which the round trip above would
    // not show.
    EXPECT_EQ(base::HttpDate::format(std::chrono::system_clock::time_point(std::chrono::seconds(784111777))),
              "Sun, 06 Nov 1994 08:49:37 GMT");

    httplib::Headers bigHeaders = {{"X-Filler", std::string(1100, 'x')}};
    struct Case {
        std::string target;
        httplib::Headers headers;
        int status;
    };
    const std::vector<Case> cases = {
        {"/?" + kAppQuery + "&lang=en", {}, 200},
        {"/nowhere", {}, 404},
        {"/adType_index", {}, 400},
        {"/getTime?" + std::string(1100, 'a'), {}, 414},  // beyond our limit
        {"/getTime?" + std::string(9000, 'a'), {}, 414},  // beyond the HTTP library's own limit
        {"/getTime", bigHeaders, 431},
    };
    for (const auto& c : cases) {
        // Calls the client directly because get() takes no headers. The messages cut the target to
        // 40 characters, as some are thousands long.
        auto res = client_->Get(c.target.c_str(), c.headers);
        ASSERT_TRUE(res) << c.target.substr(0, 40);
        EXPECT_EQ(res->status, c.status) << c.target.substr(0, 40);
        EXPECT_EQ(res->get_header_value("Date"), expectedDate) << c.target.substr(0, 40);
        if (c.status >= 400) {
            EXPECT_EQ(res->get_header_value("Content-Type"), "application/json") << c.target.substr(0, 40);
            // A find result of 0 means errorOf fell back to its placeholder, so this requires a
            // real JSON error, even for requests that exceed the HTTP library's own limit.
            EXPECT_NE(errorOf(res).find("<no JSON"), 0u) << c.target.substr(0, 40);
        }
    }
}

}  // namespace
