#pragma once
// A booted headless game whose server address points at a loopback test server, with the helpers
// the online scenario tests share: waiting for web answers in real time while frames step, reading
// and closing the dialog panel, and clicking in the online panels.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/Http.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/ui/PanelMarker.h"
#include "engine/ui/UI.h"
#include "online/OnlineTestServer.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"
#include "support/GameFixture.h"
#include "text/StringMasterManager.h"

inline FixtureOptions onlineOptions(const std::string& baseUrl,
                                    std::vector<std::pair<std::string, nlohmann::json>> more = {},
                                    std::string clock = "2024-01-10T00:00:00Z") {
    FixtureOptions o;
    o.networkOff = false;
    o.clock = std::move(clock);
    o.settings = std::move(more);
    o.settings.emplace_back("server.baseUrl", baseUrl);
    return o;
}

class OnlineGame {
public:
    // The test sets the game's world around its own calls (engine::WorldScope); these helpers run
    // inside it.
    explicit OnlineGame(FixtureOptions options) : fx(std::move(options)) {
        engine::WorldScope running(fx.world());
        fx.boot();
        waitHttp();  // the launch's notice check
        closeDialogs();
    }

    // Steps frames until no request is in flight (real time: the server answers on its own thread).
    void waitHttp(double realSeconds = 20) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (fx.world().http().inFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
            fx.step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(fx.world().http().inFlight(), 0u) << "web requests still running";
        fx.step(3);
    }

    DialogPanel* dialog() {
        auto* ui = DAVAVUD::KelUIManager::Inst();
        DialogPanel* panel = ui ? ui->Panel<DialogPanel>() : nullptr;
        return panel && panel->object().activeInHierarchy() && panel->isEnable() ? panel : nullptr;
    }
    std::string dialogMsg() {
        DialogPanel* d = dialog();
        return d && d->msg ? d->msg->text : std::string("<no dialog>");
    }
    std::string dialogTitle() {
        DialogPanel* d = dialog();
        return d && d->title ? d->title->text : std::string("<no dialog>");
    }
    // Closes a message; answers a question with OK.
    void closeDialog() {
        DialogPanel* d = dialog();
        ASSERT_TRUE(d && d->butClose) << "no dialog to close";
        (d->isQuestion() ? d->butOk : d->butClose)->click();
        fx.step(2);
    }
    // The sim's own first-launch dialogs (welcome, feeding hint) come one after the other.
    void closeDialogs() {
        for (int i = 0; i < 10; ++i) {
            fx.step(60);
            if (!dialog()) return;
            closeDialog();
        }
    }

    engine::Object* panel(const std::string& name) {
        for (auto* marker : fx.world().findAll<engine::PanelMarker>())
            if (marker->panelName == name && !marker->object().destroyPending()) return &marker->object();
        return nullptr;
    }
    void click(const std::string& panelName, const std::string& button) {
        engine::Object* p = panel(panelName);
        ASSERT_NE(p, nullptr) << "no open panel " << panelName;
        engine::Object* b = p->findDescendant(button);
        ASSERT_TRUE(b && b->getComponent<engine::Button>()) << panelName << " has no button " << button;
        b->getComponent<engine::Button>()->click();
        fx.step(1);
    }

    static std::string text(const std::string& key) { return StringMasterManager::Instance()->Get(key); }
    static std::string text(const std::string& key, const std::string& arg) {
        return StringMasterManager::Instance()->Get(key, arg);
    }

    GameFixture fx;
};
