// A restore answered while the pet is dying, and the dialogs that meet around a death, through the real
// game and the real hoglet-server on loopback. A proxy between them holds each answer until the test
// lets it through, so the pet's death, a failed restore and a successful one can come in every order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "online/HogletServerProcess.h"
#include "online/HoldingProxy.h"
#include "support/LiveSession.h"
#include "support/ScriptSession.h"

namespace {

const std::string kDie =
    "Hedgehog has passed away...\nThank you for all your love.\nA new little Hedgehog is on its way.";
const std::string kRestored = "Your data has been restored!";
const std::string kCheckCode = "Couldn't restore your data.\nPlease check the code and try again.";
const std::string kWelcome =
    "From today you'll look after this Hedgehog.\nYou can change its name in the menu.";
const std::string kFeedHint =
    "Tap the Food button to drop some food.\nYour Hedgehog gets hungry over time, so don't forget to feed "
    "it!";
// The restored pet's scene starts as any cold start does, with its growth dialog.
const std::string kSpikeGrew = "Spike has grown!";

// The messages as seen, each cut to the length of the expected one where that one is a beginning
// (the growth dialog ends with a size).
std::vector<std::string> cutTo(std::vector<std::string> seen, const std::vector<std::string>& expected) {
    for (size_t i = 0; i < seen.size() && i < expected.size(); ++i)
        if (expected[i] == kSpikeGrew) seen[i] = seen[i].substr(0, kSpikeGrew.size());
    return seen;
}

// A first launch: the welcome dialog and the feeding hint, both closed.
const std::string kFirstLaunch = "frames 600\npanel-click close\nframes 60\npanel-click close\nframes 60\n";

std::vector<std::string> deviceArgs(const TempDir& dir, const std::string& clock, const std::string& base) {
    std::string config = dir.file("config.json");
    std::ofstream(config) << nlohmann::json{{"server", {{"baseUrl", base}, {"timeoutSeconds", 60}}}}.dump();
    return {"--data-dir", dir.file("data"), "--clock", clock, "--config", config, "--lang", "en"};
}

// The old phone: a pet named Spike, adopted on New Year's Day, uploaded; answers its code and its
// adoption moment.
std::pair<std::string, std::string> uploadSpike(const std::string& base) {
    TempDir oldPhone;
    auto up = runHoglet(deviceArgs(oldPhone, "2024-01-01T00:00:00Z", base),
                        kFirstLaunch +
                            "press name\nframes 2\ninput Spike\npanel-click ok\n"
                            "press data_transfer_add\nframes 2\npanel-click ok\nwait-http\ndump\nquit\n");
    std::smatch m;
    std::string shown;
    std::string adopted;
    for (auto& line : up.jsonLines())
        if (line.contains("dialog") && line["dialog"].is_object()) {
            shown = line["dialog"]["msg"];
            adopted = line["prefs"]["firstSaveDate"];
        }
    if (!std::regex_search(shown, m, std::regex(R"(Transfer code: ([A-Z0-9-]+))")))
        throw std::runtime_error("no transfer code: " + up.out + up.err);
    return {m[1], adopted};
}

bool contains(const nlohmann::json& list, const std::string& msg) {
    return std::any_of(list.begin(), list.end(), [&](const nlohmann::json& d) { return d["msg"] == msg; });
}

// The new phone, kept running while the test lets the answers through.
class NewPhone {
public:
    NewPhone(const TempDir& dir, const std::string& base)
        : session_(deviceArgs(dir, "2024-01-05T00:00:00Z", base)) {
        // Its own pet, whose first death has been forgiven before: the next one is its last.
        last_ = session_.dumpAfter(kFirstLaunch + "prefs-set DIE_COUNT_SAVE_KEY int 1\n");
    }
    nlohmann::json dump(const std::string& lines = "") { return last_ = session_.dumpAfter(lines); }
    // Asks for a restore with `code` (its answer held by the proxy).
    void restore(const std::string& code) {
        dump("press data_transfer_get\nframes 2\ninput " + code + "\npanel-click ok\nframes 2\n");
    }
    // Four and a half days without food: the pet starves.
    void starve() { dump("skip 390000\nframes 70\n"); }
    // Frames until `msg` is on screen or waiting its turn.
    bool until(const std::string& msg) {
        for (int i = 0; i < 600; ++i) {
            if (last_["dialog"].is_object() && last_["dialog"]["msg"] == msg) return true;
            if (contains(last_["dialogQueue"], msg)) return true;
            dump("frames 1\n");
        }
        return false;
    }
    // Closes each dialog as it comes and lets the farewell play, until the game is at rest: answers the
    // messages in the order they were on screen; `cardTitle` gets the farewell card's title if it showed.
    std::vector<std::string> closeAll(std::string& cardTitle) {
        std::vector<std::string> seen;
        for (int i = 0; i < 200; ++i) {
            auto d = dump("frames 2\n");
            if (d["farewell"].is_object() && d["farewell"]["card"] == true)
                cardTitle = d["farewell"]["title"];
            if (d["dialog"].is_object()) {
                seen.push_back(d["dialog"]["msg"]);
                dump("panel-click close\n");
            } else if (!d["dialogQueue"].empty() || !d["farewell"].is_null() || d["state"] != "NORMAL") {
                dump("advance 0.5\n");
            } else {
                break;
            }
        }
        return seen;
    }
    int quit() {
        session_.send("quit\n");
        return session_.finish();
    }
    const nlohmann::json& last() const { return last_; }
    std::string errors() const { return session_.errors(); }

private:
    LiveSession session_;
    nlohmann::json last_;
};

class DyingRestoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(HOGLET_SERVER_BINARY)) GTEST_SKIP() << "hoglet-server is not built";
        server = std::make_unique<HogletServerProcess>(serverDir.path() + "/server.db");
        proxy = std::make_unique<HoldingProxy>(server->port());
    }
    TempDir serverDir;
    std::unique_ptr<HogletServerProcess> server;
    std::unique_ptr<HoldingProxy> proxy;
};

// The restore's answer arrives while the pet lies dead under its goodbye (its object hidden): the
// server has spent the code, so the save is applied as at any other moment, the player sees the
// success after the goodbye, and the restored pet lives on with a full bowl and fresh water, here
// and on the next start. No farewell is played for it.
TEST_F(DyingRestoreTest, ARestoreAnsweredWhileThePetIsDyingIsApplied) {
    auto [code, adopted] = uploadSpike(server->base());
    TempDir newPhone;
    NewPhone phone(newPhone, proxy->base());
    proxy->hold("code=");
    phone.restore(code);
    phone.starve();
    ASSERT_EQ(phone.last()["state"], "CANT_UPDATE_WAITING") << phone.last().dump();
    ASSERT_EQ(phone.last()["dialog"]["msg"], kDie);

    ASSERT_TRUE(proxy->release("code="));
    ASSERT_TRUE(phone.until(kRestored)) << phone.last().dump() << phone.errors();
    // Stored at once, although the pet cannot be seen; the goodbye stays up until it is closed.
    EXPECT_EQ(phone.last()["prefs"]["playerName"], "Spike");
    EXPECT_EQ(phone.last()["prefs"]["firstSaveDate"], adopted);
    EXPECT_EQ(phone.last()["dialog"]["msg"], kDie);

    std::string card;
    auto seen = phone.closeAll(card);
    const std::vector<std::string> expected = {kDie, kRestored, kSpikeGrew};
    EXPECT_EQ(cutTo(seen, expected), expected);
    EXPECT_EQ(card, "") << "no farewell for a pet that stays";
    const auto& end = phone.last();
    EXPECT_EQ(end["state"], "NORMAL");
    EXPECT_EQ(end["name"], "Spike");
    EXPECT_EQ(end["day"], "Day 9");
    EXPECT_EQ(end["hunger"], "100%");
    EXPECT_EQ(end["water"], "100%");
    EXPECT_EQ(end["prefs"]["firstSaveDate"], adopted);
    EXPECT_EQ(phone.quit(), 0);

    // The next start finds the same living pet.
    auto later =
        runHoglet(deviceArgs(newPhone, "2024-01-10T00:00:00Z", proxy->base()), "frames 120\ndump\nquit\n");
    auto lines = later.jsonLines();
    ASSERT_FALSE(lines.empty()) << later.out << later.err;
    EXPECT_EQ(lines.back()["state"], "NORMAL");
    EXPECT_EQ(lines.back()["name"], "Spike");
    EXPECT_EQ(lines.back()["prefs"]["firstSaveDate"], adopted);
}

// Every order of the pet's last death (D), a restore that fails (E: a code the server does not know)
// and one that succeeds (S), in pairs and all three: each dialog waits its turn and none is lost,
// the goodbye's action runs after whatever covered it, and the game always comes to rest with
// nothing left waiting. A restore that came in before the end of a death keeps its pet alive (a
// death after it is forgiven without a goodbye); without one, the farewell plays and the new pet
// arrives with its welcome.
TEST_F(DyingRestoreTest, DialogsAroundADeathWaitTheirTurnInEveryOrder) {
    const std::vector<std::string> orders = {"DS",  "SD",  "DE",  "ED",  "DES",
                                             "DSE", "EDS", "ESD", "SDE", "SED"};
    for (const std::string& order : orders) {
        SCOPED_TRACE(order);
        HogletServerProcess rowServer(serverDir.path() + "/" + order + ".db");
        HoldingProxy rowProxy(rowServer.port());
        bool restores = order.find('S') != std::string::npos;
        std::string code, adopted;
        if (restores) std::tie(code, adopted) = uploadSpike(rowServer.base());

        TempDir newPhone;
        NewPhone phone(newPhone, rowProxy.base());
        const std::string wrong = "ZZZZ-ZZZZ-ZZZZ";
        if (restores) {
            rowProxy.hold("code=" + code);
            phone.restore(code);
        }
        if (order.find('E') != std::string::npos) {
            rowProxy.hold("code=" + wrong);
            phone.restore(wrong);
        }
        std::vector<std::string> expected;
        bool restoredYet = false;
        for (char event : order) {
            if (event == 'D') {
                phone.starve();
                if (restoredYet) {
                    // Forgiven at once: the restored pet is not the one that starved.
                    EXPECT_EQ(phone.last()["state"], "NORMAL") << phone.last().dump();
                    EXPECT_FALSE(contains(phone.last()["dialogQueue"], kDie));
                    EXPECT_EQ(phone.last()["hunger"], "100%");
                } else {
                    bool shown = phone.last()["dialog"].is_object() && phone.last()["dialog"]["msg"] == kDie;
                    EXPECT_TRUE(shown || contains(phone.last()["dialogQueue"], kDie)) << phone.last().dump();
                    expected.push_back(kDie);
                }
            } else {
                const std::string& msg = event == 'S' ? kRestored : kCheckCode;
                ASSERT_TRUE(rowProxy.release("code=" + (event == 'S' ? code : wrong)));
                ASSERT_TRUE(phone.until(msg)) << phone.last().dump() << phone.errors();
                expected.push_back(msg);
                if (event == 'S') restoredYet = true;
            }
        }
        // Whatever was on screen first stays there: nothing replaced it.
        ASSERT_TRUE(phone.last()["dialog"].is_object()) << phone.last().dump();
        EXPECT_EQ(phone.last()["dialog"]["msg"], expected.front());

        std::string card;
        auto seen = phone.closeAll(card);
        if (restores) {
            expected.push_back(kSpikeGrew);
        } else {
            expected.push_back(kWelcome);
            expected.push_back(kFeedHint);
        }
        EXPECT_EQ(cutTo(seen, expected), expected);
        const auto& end = phone.last();
        EXPECT_EQ(end["state"], "NORMAL") << end.dump();
        EXPECT_TRUE(end["dialogQueue"].empty());
        EXPECT_TRUE(end["farewell"].is_null());
        EXPECT_EQ(end["hunger"], "100%");
        if (restores) {
            EXPECT_EQ(card, "") << "no farewell for a pet that stays";
            EXPECT_EQ(end["name"], "Spike");
            EXPECT_EQ(end["prefs"]["firstSaveDate"], adopted);
        } else {
            EXPECT_EQ(card, "Goodbye, Hedgehog");
            EXPECT_EQ(end["name"], "Hedgehog");
            EXPECT_EQ(end["day"], "Day 1");
        }
        EXPECT_EQ(phone.quit(), 0);
    }
}

}  // namespace
