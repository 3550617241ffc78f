// The save transfer and server notices through the real `hoglet` binary against the real
// `hoglet-server`, started here on a free loopback port with a fresh database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "online/HogletServerProcess.h"
#include "online/OnlineTestServer.h"
#include "support/ScriptSession.h"

namespace {

const std::string kInputError = "Couldn't restore your data.\nPlease check the code and try again.";
const std::string kUploadError = "Couldn't upload your data.\nPlease try again later.";
const std::string kConnectError = "Couldn't connect to the server.\nCheck your connection and try again.";
const std::string kServerBusy = "The server can't take this right now.\nPlease try again later.";

using ServerProcess = HogletServerProcess;

// A data folder of its own with a settings file pointing the game at `base`.
std::vector<std::string> args(const TempDir& dir, const std::string& clock, const std::string& base,
                              double timeoutSeconds = 10, const std::string& lang = "en") {
    std::string config = dir.file("config.json");
    std::ofstream(config)
        << nlohmann::json{{"server", {{"baseUrl", base}, {"timeoutSeconds", timeoutSeconds}}}}.dump();
    return {"--data-dir", dir.file("data"), "--clock", clock, "--config", config, "--lang", lang};
}

// The dump lines of a run (wait-http answers too, with a line of its own).
std::vector<nlohmann::json> dumps(const ProcessResult& r) {
    std::vector<nlohmann::json> out;
    for (auto& line : r.jsonLines())
        if (line.contains("clock")) out.push_back(line);
    return out;
}

// A first launch: the welcome dialog and the feeding hint, both closed.
const std::string kFirstLaunch = "frames 600\npanel-click close\nframes 60\npanel-click close\nframes 60\n";

class OnlineScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(HOGLET_SERVER_BINARY)) GTEST_SKIP() << "hoglet-server is not built";
        server = std::make_unique<ServerProcess>(serverDir.path() + "/server.db");
    }
    TempDir serverDir;
    std::unique_ptr<ServerProcess> server;
};

// The move in each language: the old phone uploads its named pet and shows the code; the new
// phone, days later, restores it from the code (typed with a line break pasted after it in one case),
// becomes that pet, and asking again at once (as after a lost answer) gets the same pet; a third phone
// then finds the code spent. Every text of the flow comes from the language's column.
TEST_F(OnlineScriptTest, PetMovesToASecondDeviceInThePlayersLanguageAndItsCodeWorksOnce) {
    struct Case {
        std::string lang;
        std::string name;         // the pet's, given on the old phone
        std::string defaultName;  // the new phone's own pet's
        std::string restoreClock;
        std::string typedAfterCode;                    // what the player's input holds after the code
        std::string uploadAsk, uploadTitle, codeText;  // codeText: a pattern holding the code as its group
        std::string codeTitle, codeHint;               // the code-entry panel's labels
        std::string restored, day, spent;
    };
    const std::vector<Case> cases = {
        {"en", "Spike", "Hedgehog", "2024-01-11T12:00:00Z", "\\n",
         "Upload your data and get a transfer code?", "Your transfer code is ready",
         R"(Transfer code: ([A-Z0-9-]+))", "", "", "Your data has been restored!", "Day 11", kInputError},
        {"ja", "ハリー", "ハリネズミ", "2024-01-03T12:00:00Z", "",
         "データを預けて、引き継ぎコードを発行しますか？", "引き継ぎコードを発行しました",
         "引き継ぎコード：([A-Z0-9-]+)\n新しい端末でこのコードを入力してね。", "引き継ぎコード入力",
         "コードを入力してね", "データを受け取りました！", "3日目",
         "データを受け取れませんでした。\nコードを確かめて、もう一度お試しください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        TempDir oldPhone, newPhone;
        // Old phone: name the pet, upload it, read the code from the dialog.
        auto up = runHoglet(args(oldPhone, "2024-01-01T00:00:00Z", server->base(), 10, c.lang),
                            kFirstLaunch + "press name\nframes 2\ninput " + c.name +
                                "\npanel-click ok\n"
                                "press data_transfer_add\nframes 2\ndump\n"
                                "panel-click ok\nwait-http\ndump\nquit\n");
        ASSERT_EQ(up.exitCode, 0) << up.out << up.err;
        auto upLines = dumps(up);
        ASSERT_EQ(upLines.size(), 2u) << up.out;
        EXPECT_EQ(upLines[0]["dialog"]["msg"], c.uploadAsk);
        EXPECT_EQ(upLines[1]["dialog"]["title"], c.uploadTitle);
        std::string shown = upLines[1]["dialog"]["msg"];
        std::smatch m;
        ASSERT_TRUE(std::regex_search(shown, m, std::regex(c.codeText))) << shown;
        std::string code = m[1];
        std::string adopted = upLines[1]["prefs"]["firstSaveDate"];
        EXPECT_EQ(upLines[1]["name"], c.name);
        EXPECT_TRUE(
            std::regex_match(std::string(upLines[1]["transfer"]["userId"]), std::regex("[0-9a-f]{5}")));

        // New phone, days later: its own new pet first, then the restore, then the same code again.
        auto get = runHoglet(args(newPhone, c.restoreClock, server->base(), 10, c.lang),
                             kFirstLaunch + "dump\npress data_transfer_get\nframes 2\ndump\ninput " + code +
                                 c.typedAfterCode +
                                 "\nframes 3\npanel-click ok\nwait-http\ndump\npanel-click close\nframes 10\n"
                                 "dump\npanel-click close\nframes 10\npress data_transfer_get\ninput " +
                                 code + "\npanel-click ok\nwait-http\ndump\nquit\n");
        ASSERT_EQ(get.exitCode, 0) << get.out << get.err;
        auto lines = dumps(get);
        ASSERT_EQ(lines.size(), 5u) << get.out;
        EXPECT_EQ(lines[0]["name"], c.defaultName);
        EXPECT_EQ(lines[1]["panels"].back(), "code");
        if (!c.codeTitle.empty()) {
            EXPECT_EQ(lines[1]["panelTexts"]["code"]["title"], c.codeTitle);
            EXPECT_EQ(lines[1]["panelTexts"]["code"]["Hint"], c.codeHint);
        }
        EXPECT_EQ(lines[2]["dialog"]["msg"], c.restored);
        EXPECT_EQ(lines[2]["prefs"]["firstSaveDate"], adopted);
        EXPECT_EQ(lines[3]["name"], c.name);
        EXPECT_EQ(lines[3]["day"], c.day);
        EXPECT_EQ(lines[3]["prefs"]["playerName"], c.name);
        // The same device asking again soon (as after an answer lost on the way) gets the same pet.
        EXPECT_EQ(lines[4]["dialog"]["msg"], c.restored);
        EXPECT_EQ(lines[4]["prefs"]["playerName"], c.name);
        EXPECT_EQ(lines[4]["prefs"]["firstSaveDate"], adopted);

        // Any other device: spent, the error, and its own pet stays.
        TempDir thirdPhone;
        auto late = runHoglet(args(thirdPhone, c.restoreClock, server->base(), 10, c.lang),
                              kFirstLaunch + "press data_transfer_get\ninput " + code +
                                  "\npanel-click ok\nwait-http\ndump\nquit\n");
        ASSERT_EQ(late.exitCode, 0) << late.out << late.err;
        auto spent = dumps(late);
        ASSERT_EQ(spent.size(), 1u) << late.out;
        EXPECT_EQ(spent[0]["dialog"]["msg"], c.spent);
        EXPECT_EQ(spent[0]["name"], c.defaultName);
        EXPECT_NE(spent[0]["prefs"]["firstSaveDate"], adopted);
    }
}

TEST_F(OnlineScriptTest, FailuresShowTheirDialogsAndStoreNothing) {
    TempDir phone;
    auto r =
        runHoglet(args(phone, "2024-01-01T00:00:00Z", server->base()),
                  kFirstLaunch +
                      "dump\npress data_transfer_get\ninput NOPE-NOPE-NOPE\npanel-click ok\nwait-http\ndump\n"
                      "panel-click close\npress data_transfer_get\ninput x&code=y\npanel-click ok\n"
                      "wait-http\ndump\nquit\n");
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    auto lines = dumps(r);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(lines[i]["dialog"]["msg"], kInputError);
        EXPECT_EQ(lines[i]["prefs"]["playerName"], lines[0]["prefs"]["playerName"]);
        EXPECT_EQ(lines[i]["prefs"]["firstSaveDate"], lines[0]["prefs"]["firstSaveDate"]);
    }

    // With the server gone both directions say it could not be reached (not "check the code": the
    // code never got there).
    std::string base = server->base();
    server.reset();
    auto down =
        runHoglet(args(phone, "2024-01-02T00:00:00Z", base),
                  "frames 600\npanel-click close\nframes 60\n"
                  "press data_transfer_add\npanel-click ok\nwait-http\ndump\npanel-click close\nframes 60\n"
                  "press data_transfer_get\ninput ABCD-EFGH-JKMN\npanel-click ok\nwait-http\ndump\nquit\n");
    auto l2 = dumps(down);
    ASSERT_EQ(l2.size(), 2u) << down.out << down.err;
    EXPECT_EQ(l2[0]["dialog"]["msg"], kConnectError);
    EXPECT_EQ(l2[1]["dialog"]["msg"], kConnectError);
    EXPECT_EQ(l2[1]["prefs"]["firstSaveDate"], lines[0]["prefs"]["firstSaveDate"]);
}

TEST_F(OnlineScriptTest, ANoticeShowsOnceAtLaunch) {
    auto add = runProcess(HOGLET_SERVER_BINARY,
                          {"notice", "add", "--db", server->db(), "--app", "hoglet", "--lang", "en", "--id",
                           "n1", "--text", "Spring festival!", "--link", "https://example.com/spring"});
    ASSERT_EQ(add.exitCode, 0) << add.err;
    TempDir phone;
    auto first =
        runHoglet(args(phone, "2024-01-01T00:00:00Z", server->base()), "frames 600\nwait-http\ndump\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.out << first.err;
    auto l1 = dumps(first);
    ASSERT_EQ(l1.size(), 1u) << first.out;
    EXPECT_NE(std::find(l1[0]["panels"].begin(), l1[0]["panels"].end(), "notice"), l1[0]["panels"].end())
        << l1[0]["panels"];
    EXPECT_EQ(l1[0]["notices"]["shown"], nlohmann::json::array({"n1"}));

    auto second =
        runHoglet(args(phone, "2024-01-02T00:00:00Z", server->base()), "frames 600\nwait-http\ndump\nquit\n");
    auto l2 = dumps(second);
    ASSERT_EQ(l2.size(), 1u) << second.out;
    EXPECT_EQ(std::find(l2[0]["panels"].begin(), l2[0]["panels"].end(), "notice"), l2[0]["panels"].end());
}

// Servers that answer badly, one kind per case, in both directions. Each says what went wrong: a
// server that could not take the request, one that did not answer in time, or else a refused upload
// and a code to check; the pet keeps its name and adoption moment, also on disk (a later launch reads
// the same prefs).
TEST(OnlineFailureScript, EveryBadAnswerShowsItsDialogAndStoresNothing) {
    struct Case {
        const char* what;
        OnlineTestServer::Answer upload;
        OnlineTestServer::Answer restore;
        std::string uploadSays = kUploadError;
        std::string restoreSays = kInputError;
    };
    const std::string save = R"({"date_text":"-8584975396854775808","name":"Intruder"})";
    const std::vector<Case> cases = {
        {"error status",
         {.status = 500, .body = R"({"code":"ABCD-EFGH-JKM"})"},
         {.status = 500, .body = save},
         kServerBusy,
         kServerBusy},
        {"not JSON",
         {.body = "<html>busy</html>", .contentType = "text/html"},
         {.body = "<html>busy</html>", .contentType = "text/html"}},
        {"JSON of the wrong shape",
         {.body = R"({"title":"a","text":"b"})"},
         {.body = R"({"name":"Intruder"})"}},
        {"a list instead of a record", {.body = R"([{"code":"ABCD-EFGH-JKM"}])"}, {.body = "[" + save + "]"}},
        {"an unreadable moment",
         {.body = R"({"code":12345})"},
         {.body = R"({"date_text":"yesterday","name":"Intruder"})"}},
        {"no answer within the time-out",
         {.body = R"({"code":"ABCD-EFGH-JKM"})", .held = true},
         {.body = save, .held = true},
         kConnectError,
         kConnectError},
    };
    TempDir phone;
    OnlineTestServer first;
    auto start = runHoglet(args(phone, "2024-01-01T00:00:00Z", first.base()),
                           kFirstLaunch + "press name\nframes 2\ninput Spike\npanel-click ok\ndump\nquit\n");
    ASSERT_EQ(start.exitCode, 0) << start.out << start.err;
    auto before = dumps(start).back()["prefs"];
    ASSERT_EQ(before["playerName"], "Spike");

    for (const Case& c : cases) {
        OnlineTestServer server;
        server.answer("/dataTransfer_add", c.upload);
        server.answer("/dataTransfer_get", c.restore);
        auto r = runHoglet(args(phone, "2024-01-02T12:00:00Z", server.base(), 1),
                           // The day's growth dialog first; the upload's question would wait behind it.
                           "frames 60\npanel-click close\nframes 2\npress data_transfer_add\npanel-click ok\n"
                           "wait-http\ndump\n"
                           "panel-click close\nframes 10\npress data_transfer_get\ninput ABCD-EFGH-JKM\n"
                           "panel-click ok\nwait-http\ndump\npanel-click close\nframes 10\ndump\nquit\n");
        ASSERT_EQ(r.exitCode, 0) << c.what << r.out << r.err;
        auto lines = dumps(r);
        ASSERT_EQ(lines.size(), 3u) << c.what << r.out;
        EXPECT_EQ(lines[0]["dialog"]["msg"], c.uploadSays) << c.what;
        EXPECT_EQ(lines[1]["dialog"]["msg"], c.restoreSays) << c.what;
        EXPECT_EQ(lines[2]["dialog"], nullptr) << c.what;
        EXPECT_EQ(lines[2]["name"], "Spike") << c.what;
        EXPECT_EQ(lines[2]["day"], "Day 2") << c.what;
        for (const char* key : {"playerName", "firstSaveDate"})
            EXPECT_EQ(lines[2]["prefs"][key], before[key]) << c.what << " " << key;
        EXPECT_EQ(server.targets("/dataTransfer_add").size(), 1u) << c.what;
        // The code goes as typed, with the device's user id; a restore that got no answer at all is
        // asked for once more (the server repeats a restore for the same device).
        const auto restores = server.targets("/dataTransfer_get");
        ASSERT_EQ(restores.size(), c.restore.held ? 2u : 1u) << c.what;
        for (const std::string& target : restores) {
            EXPECT_TRUE(std::regex_match(
                target, std::regex(R"(/dataTransfer_get\?appid=hoglet&osname=android)"
                                   R"(&version=1\.4&code=ABCD-EFGH-JKM&user_id=[0-9a-f]{5})")))
                << c.what << ": " << target;
        }
    }
    auto later = runHoglet(args(phone, "2024-01-03T00:00:00Z", first.base()), "frames 60\ndump\nquit\n");
    auto last = dumps(later);
    ASSERT_EQ(last.size(), 1u) << later.out;
    EXPECT_EQ(last[0]["prefs"]["playerName"], "Spike");
    EXPECT_EQ(last[0]["prefs"]["firstSaveDate"], before["firstSaveDate"]);
}

}  // namespace
