// The save transfer against a real HTTP server on loopback: the addresses sent, the replies' shapes,
// the code-entry panel, and the restore's effect on the pet after the main scene reloads.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <regex>

#include "engine/BinaryDate.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "online/DataTransferManager.h"
#include "online/OnlineGame.h"
#include "sim/AppManager.h"
#include "sim/Farewell.h"
#include "sim/GrowManager.h"
#include "sim/Player.h"
#include "ui/ButtonManager.h"

namespace {

// The query every request of a game with default app settings starts with: onlineOptions sets only
// the server's address, so id and version stay at their defaults. The tests append what follows
// and compare whole targets.
const std::string kQuery = "?appid=hoglet&osname=android&version=1.4";
// A well-formed upload reply. The error-status and never-answered cases send it too, so that there
// the status or the time-out alone makes the upload fail.
const std::string kSave = R"({"title":"Transfer code","text":"Enter it on your new device.","code":"12345"})";

// The ASSERT leaves only this helper, so a calling test runs on after it fails. The two frames
// give the dialog or panel time to come up before the caller looks for it.
void press(OnlineGame& game, const std::string& button) {
    auto* buttons = game.fx.find<ButtonManager>();
    ASSERT_NE(buttons, nullptr);
    buttons->OnButtonInput(button);
    game.fx.step(2);
}

// A server whose restores go as the test scripts them, one connection each: an empty answer reads
// the request and closes the connection without a word (an answer lost on the way), any other is
// sent as a 200 JSON body. Every other request gets an empty notice list.
class CuttingServer {
public:
    explicit CuttingServer(std::deque<std::string> restores) : restores_(std::move(restores)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~CuttingServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        thread_.join();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    std::vector<std::string> restoreTargets() {
        std::lock_guard lock(mutex_);
        return targets_;
    }

private:
    void serve() {
        while (true) {
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            std::string request;
            char buffer[4096];
            ssize_t n = 0;
            while (request.find("\r\n\r\n") == std::string::npos &&
                   (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
                request.append(buffer, static_cast<size_t>(n));
            const std::string target = request.substr(4, request.find(' ', 4) - 4);
            std::string body = "[]";
            if (target.rfind("/dataTransfer_get", 0) == 0) {
                std::lock_guard lock(mutex_);
                targets_.push_back(target);
                body = restores_.empty() ? "" : restores_.front();
                if (!restores_.empty()) restores_.pop_front();
            }
            if (!body.empty()) {
                const std::string answer =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                    std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
                ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
            }
            ::close(fd);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::deque<std::string> restores_;
    std::vector<std::string> targets_;
};

// Presses upload, confirms the question with OK, and waits for the answer.
void upload(OnlineGame& game) {
    press(game, "data_transfer_add");
    // Checking the text first makes sure that the OK goes to the upload question and not to some
    // other dialog still open.
    ASSERT_EQ(game.dialogMsg(), OnlineGame::text("DIALOG_DATA_UP_BODY"));
    game.closeDialog();  // OK on the question
    // Once this returns, the answer's dialog and the server's recorded targets can be read without
    // further waiting.
    game.waitHttp();
}

// Opens the code-entry panel, types `code` and presses "ok"; waits for the answer.
void restore(OnlineGame& game, const std::string& code) {
    press(game, "data_transfer_get");
    ASSERT_NE(game.panel("code"), nullptr);
    game.panel("code")->getComponentInChildren<engine::InputField>()->setText(code);
    // The field can be inactive for a frame after its text is set (see the restore test below), so
    // some frames pass before the click.
    game.fx.step(3);
    game.click("code", "ok");
    game.waitHttp();
}

TEST(DataTransfer, UploadSendsNameMomentAndAStableUserId) {
    OnlineTestServer server;
    server.answer("/dataTransfer_add", 200, kSave);
    OnlineGame game(onlineOptions(server.base()));
    engine::WorldScope running{game.fx.world()};
    game.fx.find<Player>()->SetPlayerName("Mr Prickles ハ");
    std::string moment = game.fx.prefs().getString("firstSaveDate");

    upload(game);
    auto sent = server.targets("/dataTransfer_add");
    ASSERT_EQ(sent.size(), 1u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(
        sent[0], m,
        std::regex(R"(/dataTransfer_add\?appid=hoglet&osname=android&version=1\.4)"
                   R"(&name=Mr\+Prickles\+%e3%83%8f&date_text=(-?\d+)&user_id=([0-9a-f]{5}))")))
        << sent[0];
    EXPECT_EQ(m[1], moment);
    std::string userId = m[2];
    EXPECT_EQ(game.fx.prefs().getString(DataTransferManager::USER_ID_SAVE_KEY), userId);
    // The code is shown; the reply's title and text are not.
    EXPECT_EQ(game.dialogTitle(), OnlineGame::text("DIALOG_TRASFER_CODE_GET_SUCCESS_TITLE"));
    EXPECT_EQ(game.dialogMsg(), OnlineGame::text("DIALOG_TRASFER_CODE_GET_SUCCESS_BODY", "12345"));
    game.closeDialog();

    // A reset starts a new pet, without a name until it gets one, but keeps the device's user id.
    game.fx.find<AppManager>()->setState(STATE::RESET);
    game.fx.advance(Farewell::SECONDS + 0.5);  // the farewell, then the new pet
    game.closeDialogs();
    game.fx.find<Player>()->SetPlayerName("");
    upload(game);
    sent = server.targets("/dataTransfer_add");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_NE(sent[1].find("&name=&date_text="), std::string::npos) << sent[1];
    EXPECT_NE(sent[1].find("&user_id=" + userId), std::string::npos) << sent[1];
}

TEST(DataTransfer, EveryFailedUploadSaysWhatWentWrong) {
    engine::ScopedLogSilencer quiet;
    struct Case {
        const char* what;
        OnlineTestServer::Answer answer;
        const char* key;  // the dialog's text
    };
    const Case cases[] = {
        {"a failure of the server's", {.status = 500, .body = kSave}, "DIALOG_SERVER_BUSY"},
        {"the server's store full", {.status = 507, .body = R"({"error":"full"})"}, "DIALOG_SERVER_BUSY"},
        {"too many uploads", {.status = 429, .body = R"({"error":"too many"})"}, "DIALOG_SERVER_BUSY"},
        {"refused", {.status = 400, .body = R"({"error":"bad name"})"}, "DIALOG_ERROR"},
        {"not JSON", {.body = "Service Unavailable"}, "DIALOG_ERROR"},
        {"empty", {.body = ""}, "DIALOG_ERROR"},
        {"JSON array", {.body = "[]"}, "DIALOG_ERROR"},
        {"object without code", {.body = R"({"title":"a","text":"b"})"}, "DIALOG_ERROR"},
        {"code of the wrong type", {.body = R"({"code":12345})"}, "DIALOG_ERROR"},
        // A server that never answers: the time-out ends the wait; it could not be reached.
        {"no answer in time", {.body = kSave, .held = true}, "DIALOG_CONNECT_ERROR"},
    };
    OnlineTestServer server;
    OnlineGame game(onlineOptions(server.base(), {{"server.timeoutSeconds", 1}}));
    engine::WorldScope running{game.fx.world()};
    for (const Case& c : cases) {
        server.answer("/dataTransfer_add", c.answer);
        upload(game);
        EXPECT_EQ(game.dialogMsg(), OnlineGame::text(c.key)) << c.what;
        game.closeDialog();
    }
}

TEST(DataTransfer, AnUploadOrRestoreThatCannotReachTheServerSaysItCouldNotConnect) {
    engine::ScopedLogSilencer quiet;
    OnlineGame game(onlineOptions("http://127.0.0.1:" + std::to_string(unusedLoopbackPort()) + "/"));
    engine::WorldScope running{game.fx.world()};
    const std::string name = game.fx.prefs().getString("playerName");
    upload(game);
    EXPECT_EQ(game.dialogMsg(), OnlineGame::text("DIALOG_CONNECT_ERROR"));
    game.closeDialog();
    // Not "check the code": the code was never seen by the server.
    restore(game, "ABCD-EFGH-JKMN");
    EXPECT_EQ(game.dialogMsg(), OnlineGame::text("DIALOG_CONNECT_ERROR"));
    EXPECT_NE(game.dialogMsg(), OnlineGame::text("DIALOG_DATA_INPUT_ERROR"));
    EXPECT_EQ(game.fx.prefs().getString("playerName"), name);
}

TEST(DataTransfer, RestoreReplacesNameAndAgeAndReloadsTheScene) {
    OnlineTestServer server;
    // Adopted five days and a half before the game's clock (2024-01-10, UTC).
    engine::ManualClock at(*engine::parseIso8601("2024-01-04T12:00:00Z"));
    std::string moment = engine::binaryDateText(at, at.now());
    server.answer("/dataTransfer_get", 200, R"({"date_text":")" + moment + R"(","name":"Sonic"})");
    OnlineGame game(onlineOptions(server.base()));
    engine::WorldScope running{game.fx.world()};
    ASSERT_EQ(game.fx.find<GrowManager>()->getDay(), 1);
    engine::Object* before = &game.fx.find<Player>()->object();

    // A pasted code that ends with a line break: the break goes, the field drops its focus for a frame.
    press(game, "data_transfer_get");
    engine::Object* panel = game.panel("code");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->transform().parent(), &game.fx.world().findObject("Canvas")->transform());
    auto* field = panel->getComponentInChildren<engine::InputField>();
    field->setText("ABCD-EFGH-JKMN\r\n");
    EXPECT_EQ(field->text(), "ABCD-EFGH-JKMN");
    game.fx.step(1);
    EXPECT_FALSE(field->object().activeSelf());
    game.fx.step(1);
    EXPECT_TRUE(field->object().activeSelf());
    game.click("code", "ok");
    EXPECT_EQ(game.panel("code"), nullptr);  // gone right after the request started
    game.waitHttp();

    // The device's user id goes with the code (made now: this device never uploaded).
    const std::string userId = game.fx.prefs().getString(DataTransferManager::USER_ID_SAVE_KEY);
    EXPECT_TRUE(std::regex_match(userId, std::regex("[0-9a-f]{5}"))) << userId;
    EXPECT_EQ(
        server.targets("/dataTransfer_get"),
        std::vector<std::string>{"/dataTransfer_get" + kQuery + "&code=ABCD-EFGH-JKMN&user_id=" + userId});
    EXPECT_EQ(game.fx.prefs().getString("playerName"), "Sonic");
    EXPECT_EQ(game.fx.prefs().getString("firstSaveDate"), moment);
    EXPECT_EQ(game.dialogMsg(), OnlineGame::text("DIALOG_DATA_INPUT_SUCCESS"));

    game.closeDialog();
    game.fx.step(5);
    Player* after = game.fx.find<Player>();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(&after->object(), before) << "the main scene was not loaded again";
    EXPECT_EQ(after->GetPlayerName(), "Sonic");
    EXPECT_EQ(game.fx.find<GrowManager>()->getDay(), 6);
}

TEST(DataTransfer, EveryFailedRestoreSaysWhatWentWrongAndStoresNothing) {
    engine::ScopedLogSilencer quiet;
    struct Case {
        const char* what;
        int status;
        std::string body;
        const char* key = "DIALOG_DATA_INPUT_ERROR";  // the dialog's text: check the code
    };
    OnlineTestServer server;
    OnlineGame game(onlineOptions(server.base()));
    engine::WorldScope running{game.fx.world()};
    std::string name = game.fx.prefs().getString("playerName");
    std::string moment = game.fx.prefs().getString("firstSaveDate");
    for (const Case& c : std::vector<Case>{
             {"unknown code", 404, R"({"error":"unknown transfer code"})"},
             {"used code", 410, R"({"error":"transfer code already used"})"},
             {"not JSON", 200, "<html>busy</html>"},
             {"array", 200, R"([{"date_text":"-8584975396854775808","name":"x"}])"},
             {"no moment", 200, R"({"name":"Intruder"})"},
             {"moment not a number", 200, R"({"date_text":"yesterday","name":"Intruder"})"},
             {"moment out of range", 200, R"({"date_text":"-1","name":"Intruder"})"},
             // The code is not to blame here: the server could not take the request just now.
             {"too many tries", 429, R"({"error":"too many failed attempts; try again later"})",
              "DIALOG_SERVER_BUSY"},
             {"the server failing", 503, R"({"error":"store unavailable"})", "DIALOG_SERVER_BUSY"},
         }) {
        server.answer("/dataTransfer_get", c.status, c.body);
        restore(game, "ABCD-EFGH-JKMN");
        EXPECT_EQ(game.dialogMsg(), OnlineGame::text(c.key)) << c.what;
        EXPECT_EQ(game.fx.prefs().getString("playerName"), name) << c.what;
        EXPECT_EQ(game.fx.prefs().getString("firstSaveDate"), moment) << c.what;
        game.closeDialog();
    }
}

TEST(DataTransfer, ARestoreWhoseAnswerWasLostIsAskedForOnceMore) {
    engine::ScopedLogSilencer quiet;
    engine::ManualClock at(*engine::parseIso8601("2024-01-04T12:00:00Z"));
    const std::string save =
        R"({"date_text":")" + engine::binaryDateText(at, at.now()) + R"(","name":"Sonic"})";
    {
        // The first answer is lost; the same request again (same code, same device) brings the save.
        CuttingServer server({"", save});
        OnlineGame game(onlineOptions(server.base()));
        engine::WorldScope running{game.fx.world()};
        restore(game, "ABCD-EFGH-JKMN");
        auto sent = server.restoreTargets();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], sent[1]);
        EXPECT_NE(sent[0].find("&user_id="), std::string::npos) << sent[0];
        EXPECT_EQ(game.dialogMsg(), OnlineGame::text("DIALOG_DATA_INPUT_SUCCESS"));
        EXPECT_EQ(game.fx.prefs().getString("playerName"), "Sonic");
    }
    {
        // Only once: two lost answers show the failure.
        CuttingServer server({"", ""});
        OnlineGame game(onlineOptions(server.base()));
        engine::WorldScope running{game.fx.world()};
        std::string name = game.fx.prefs().getString("playerName");
        restore(game, "ABCD-EFGH-JKMN");
        EXPECT_EQ(server.restoreTargets().size(), 2u);
        EXPECT_EQ(game.dialogMsg(), OnlineGame::text("DIALOG_CONNECT_ERROR"));
        EXPECT_EQ(game.fx.prefs().getString("playerName"), name);
    }
}

TEST(DataTransfer, TypedCodeCannotChangeTheRequestAndCancelSendsNothing) {
    engine::ScopedLogSilencer quiet;
    OnlineTestServer server;
    OnlineGame game(onlineOptions(server.base()));
    engine::WorldScope running{game.fx.world()};
    restore(game, "AB&appid=other#x");
    EXPECT_EQ(
        server.targets("/dataTransfer_get"),
        std::vector<std::string>{"/dataTransfer_get" + kQuery + "&code=AB%26appid%3dother%23x&user_id=" +
                                 game.fx.prefs().getString(DataTransferManager::USER_ID_SAVE_KEY)});
    game.closeDialog();

    press(game, "data_transfer_get");
    game.click("code", "cancel");
    game.fx.step(2);
    EXPECT_EQ(game.panel("code"), nullptr);
    EXPECT_EQ(server.targets("/dataTransfer_get").size(), 1u);
}

}  // namespace
