// The app state machine on the real main scene: new game, cold start, return from the background,
// death with its one-time grace, reset, water change, home level-up, watch mode.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/backends/headless/RecordingAudio.h"
#include "platform/AnalyticsClient.h"
#include "platform/LocalNotifications.h"
#include "platform/PublisherSdk.h"
#include "platform/StandIns.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"
#include "sim/AppManager.h"
#include "sim/Farewell.h"
#include "sim/FoodManager.h"
#include "sim/GrowManager.h"
#include "sim/Player.h"
#include "sim/WaterManager.h"
#include "support/GameFixture.h"
#include "support/StoredMoment.h"
#include "text/StringMasterManager.h"
#include "ui/ButtonManager.h"

namespace {

// The main scene under the publisher's panel manager, as the boot flow leaves it.
void startMain(GameFixture& fx) {
    // The panel manager has to exist before the main scene starts, because the first frame already
    // opens dialogs through it. It is kept across loads so that entering "default", or the reload
    // after a reset, does not destroy it.
    if (auto* ui = fx.world().instantiate("UI/RYUIManager")) fx.world().keepAcrossLoads(*ui);
    fx.startIn("default");
}

// A game under way: a pet exists and the main scene has been started before.
void storeRunningGame(GameFixture& fx) {
    // These values must be stored before startMain, since the scene reads them when it starts and
    // would otherwise set up a new pet.
    fx.prefs().setInt("firstBootFlag", 1);
    fx.prefs().setInt("playerType", 1);
    fx.prefs().setString("playerName", "Spike");
}

// Gives null unless the panel exists, is active together with its parents and is enabled. A panel
// that was closed but still exists thus counts as no dialog.
DialogPanel* openDialog() {
    auto* ui = DAVAVUD::KelUIManager::Inst();
    DialogPanel* panel = ui ? ui->Panel<DialogPanel>() : nullptr;
    if (!panel || !panel->object().activeInHierarchy() || !panel->isEnable()) return nullptr;
    return panel;
}

std::string dialogTitle() {
    // The marker is not an empty string, because the die dialog really has an empty title and the
    // two cases must stay apart.
    return openDialog() ? openDialog()->title->text : "<none>";
}
std::string dialogMsg() {
    return openDialog() ? openDialog()->msg->text : "<none>";
}

// Closes a message; answers a question with OK.
void closeDialog(GameFixture& fx) {
    // A failed assertion leaves only this helper, not the test that called it. It still prevents
    // the null access on the next lines.
    ASSERT_NE(openDialog(), nullptr);
    DialogPanel* d = openDialog();
    (d->isQuestion() ? d->butOk : d->butClose)->click();
    // The frame lets the effects of the click happen, such as the next dialog of a chain.
    fx.step();
}

std::string text(const std::string& key, std::vector<std::optional<std::string>> args = {}) {
    // A text without arguments goes through the plain lookup, the others through the one that
    // fills in placeholders.
    return args.empty() ? StringMasterManager::Instance()->Get(key)
                        : StringMasterManager::Instance()->Get(key, args);
}

const std::vector<std::string>& screens() {
    return platform::StandIns::current()->analytics().screens;
}

STATE state(GameFixture& fx) {
    // The hub is looked up on each call, so this still works after a reset has replaced it. The
    // main scene must be loaded, or there is nothing to dereference.
    return fx.find<AppManager>()->state();
}

}  // namespace

TEST(AppState, FirstLaunchEverStartsANewPetWithTheTutorialChain) {
    GameFixture fx;
    engine::WorldScope running{fx.world()};
    startMain(fx);
    fx.step();
    EXPECT_EQ(state(fx), STATE::NORMAL);
    EXPECT_EQ(fx.prefs().getInt("firstBootFlag"), 1);
    EXPECT_EQ(fx.prefs().getInt("playerType"), 1);
    EXPECT_EQ(fx.prefs().getString("playerName"), "Hedgehog");
    EXPECT_EQ(fx.find<FoodManager>()->foodText->text, "70%");
    EXPECT_EQ(fx.find<WaterManager>()->waterText->text, "100%");
    EXPECT_EQ(fx.find<Player>()->nameText->text, "Hedgehog");
    EXPECT_EQ(fx.find<GrowManager>()->dayText->text, "Day 1");
    EXPECT_EQ(dialogTitle(), text("TUTO_INIT_TITLE", {"Hedgehog"}));
    EXPECT_NE(dialogTitle().find("Hedgehog"), std::string::npos);
    EXPECT_EQ(dialogMsg(), text("TUTO_INIT_BODY", {"Hedgehog"}));
    closeDialog(fx);
    EXPECT_EQ(dialogTitle(), text("TUTO_FEED_TITLE", {"Hedgehog"}));
    closeDialog(fx);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(state(fx), STATE::NORMAL);
}

TEST(AppState, ColdStartShowsTheGrowthDialogOnceAndReportsTheDay) {
    GameFixture fx;
    engine::WorldScope running{fx.world()};
    storeRunningGame(fx);
    storeMomentAgo(fx, "firstSaveDate", 86400 * 2 + 10);
    fx.prefs().setInt("hungryParam", 100);
    startMain(fx);
    fx.step();
    EXPECT_EQ(state(fx), STATE::NORMAL);
    EXPECT_EQ(dialogTitle(), "Your pet has grown!");
    std::string size = GrowManager::_getSizeText(fx.find<GrowManager>()->_getCurrentPlayerSize());
    EXPECT_EQ(dialogMsg(), text("DIALOG_GROW_TITLE", {"Spike"}) + "\n" + text("DIALOG_GROW_BODY", {size}));
    EXPECT_EQ(fx.find<GrowManager>()->dayText->text, "Day 3");
    ASSERT_FALSE(screens().empty());
    EXPECT_EQ(screens().back(), "/Boot/Day3");
    closeDialog(fx);
    fx.advance(2);
    EXPECT_EQ(openDialog(), nullptr);
}

TEST(AppState, AdoptionDayColdStartReportsDayOne) {
    GameFixture fx;
    engine::WorldScope running{fx.world()};
    storeRunningGame(fx);
    startMain(fx);
    fx.step();
    ASSERT_FALSE(screens().empty());
    EXPECT_EQ(screens().back(), "/Boot/Day1");
}

// Leaving the app schedules the reminders still ahead of the pet's hunger and water (and the
// come-back ones); returning cancels them all without a second growth dialog.
TEST(AppState, LeavingSchedulesTheRemindersStillAheadAndReturningCancelsThem) {
    struct Reminder {
        size_t index;
        const char* key;  // the body's text, or nullptr where only the delay is checked
        int64_t delay;
    };
    struct Case {
        const char* what;
        int hunger;
        double waterAge;  // seconds since the last water change
        size_t count;
        std::vector<Reminder> reminders;
    };
    const std::vector<Case> cases = {
        {"a full pet and fresh water",
         100,
         0,
         55,
         {{0, "NOTIFICATION_FEED_1", 172800},
          {1, nullptr, 259200},
          {2, nullptr, 311040},
          {3, nullptr, 328320},
          {4, nullptr, 302400},
          {5, nullptr, 514080},
          {6, nullptr, 1209600},
          {54, nullptr, 1209600 + 48 * 604800}}},
        {"a hungry pet and four-day-old water",
         30,
         345600,
         3 + 1 + 49,
         {{0, "NOTIFICATION_FEED_2", 17280}, {3, "NOTIFICATION_WATER_2", 168480}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without quiet nights: the clock starts at midnight, which they would move to the morning.
        FixtureOptions options;
        options.settings = {{"notifications.quietHours", ""}};
        GameFixture fx(options);
        engine::WorldScope running{fx.world()};
        storeRunningGame(fx);
        fx.prefs().setInt("hungryParam", c.hunger);
        startMain(fx);
        fx.step();
        closeDialog(fx);  // the cold start's growth dialog
        size_t reported = screens().size();

        // The pet's state at the very moment of leaving.
        fx.prefs().setInt("hungryParam", c.hunger);
        storeMomentAgo(fx, "lastHungryParamUpdateDate", 0);
        storeMomentAgo(fx, "lastWaterChangeDate", c.waterAge);
        fx.pause();
        fx.step();
        auto* notes = platform::LocalNotifications::current();
        ASSERT_NE(notes, nullptr);
        const auto& pending = notes->pending();
        ASSERT_EQ(pending.size(), c.count);
        for (const Reminder& r : c.reminders) {
            EXPECT_EQ(pending[r.index].delaySeconds, r.delay) << r.index;
            if (r.key) {
                EXPECT_EQ(pending[r.index].body, text(r.key, {"Spike"})) << r.index;
            }
        }
        EXPECT_EQ(pending[0].title, text("APP_TITLE_SHORT"));

        fx.resume();
        fx.step();
        EXPECT_EQ(state(fx), STATE::NORMAL);
        EXPECT_TRUE(notes->pending().empty());
        EXPECT_EQ(openDialog(), nullptr);
        ASSERT_EQ(screens().size(), reported + 1);
        EXPECT_EQ(screens().back(), "/Boot/Day1");
    }
}

// Leaving the game schedules every reminder at once (about fifty); the list on disk is written once
// for all of them, not once (with its syncs) per reminder while the game is frozen in its pause.
TEST(AppState, LeavingWritesAllItsRemindersInOneWrite) {
    FixtureOptions options;
    options.settings = {{"notifications.quietHours", ""}};
    GameFixture fx(options);
    engine::WorldScope running{fx.world()};
    storeRunningGame(fx);
    startMain(fx);
    fx.step();
    closeDialog(fx);
    auto* notes = platform::LocalNotifications::current();
    ASSERT_NE(notes, nullptr);
    // Every write replaces the file by a rename: each one is a moved-in event for its name.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, notes->file().parent_path().c_str(), IN_MOVED_TO), 0);
    fx.pause();
    int writes = 0;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* p = buffer; p < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            if (event->len && notes->file().filename() == event->name) ++writes;
            p += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    ASSERT_GT(notes->pending().size(), 10u);
    EXPECT_EQ(writes, 1);
    // What was written is the whole list.
    std::ifstream in(notes->file());
    EXPECT_EQ(nlohmann::json::parse(in)["notifications"].size(), notes->pending().size());
}

TEST(AppState, FirstDeathIsForgivenSilently) {
    GameFixture fx;
    engine::WorldScope running{fx.world()};
    storeRunningGame(fx);
    fx.prefs().setInt("hungryParam", 0);
    startMain(fx);
    fx.step();  // START finds the pet starved
    EXPECT_EQ(state(fx), STATE::DIE);
    fx.step();
    EXPECT_EQ(state(fx), STATE::NORMAL);
    EXPECT_EQ(fx.prefs().getInt("DIE_COUNT_SAVE_KEY", -1), 1);
    EXPECT_EQ(fx.prefs().getInt("hungryParam"), 100);
    EXPECT_EQ(fx.find<WaterManager>()->_getWaterQuality(), 100);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_TRUE(fx.find<AppManager>()->player->activeSelf());
    // The revived pet's labels are shown at once, not left empty or at 0% until a later refresh.
    EXPECT_EQ(fx.find<GrowManager>()->dayText->text, text("UI_DAY", {"1"}));
    EXPECT_EQ(fx.find<FoodManager>()->foodText->text, "100%");
}

TEST(AppState, LaterDeathShowsTheDieDialogAndResetsToANewPet) {
    GameFixture fx;
    engine::WorldScope running{fx.world()};
    storeRunningGame(fx);
    fx.prefs().setInt("DIE_COUNT_SAVE_KEY", 1);
    fx.prefs().setInt("poolLv", 2);
    fx.prefs().setString("LANG_SAVE_KEY", "en");
    storeMomentAgo(fx, "firstSaveDate", 86400 * 9);
    storeMomentAgo(fx, "lastWaterChangeDate", 604800);  // the water has gone bad
    startMain(fx);
    fx.step(2);
    AppManager* app = fx.find<AppManager>();
    // The reset replaces the hub; a new one may take the old one's address, so its handle tells.
    engine::Handle<AppManager> dying = engine::handleOf(app);
    EXPECT_EQ(app->state(), STATE::CANT_UPDATE_WAITING);
    EXPECT_FALSE(app->uiCanvas->activeSelf());
    EXPECT_FALSE(app->player->activeSelf());
    EXPECT_EQ(dialogTitle(), "");
    EXPECT_EQ(dialogMsg(), text("DIALOG_DIE", {"Spike", "Hedgehog"}));
    EXPECT_NE(dialogMsg().find("Spike"), std::string::npos);

    // While the dialog is open the timed refreshes stand still.
    std::string lastSave = fx.prefs().getString("lastSaveDate");
    fx.skip(30);
    fx.advance(12);
    EXPECT_EQ(fx.prefs().getString("lastSaveDate"), lastSave);
    EXPECT_EQ(app->state(), STATE::CANT_UPDATE_WAITING);

    closeDialog(fx);
    EXPECT_EQ(screens().back(), "/Die/Day10");
    fx.step(1);
    EXPECT_EQ(state(fx), STATE::RESET) << "the farewell first";
    EXPECT_TRUE(dying);
    fx.advance(Farewell::SECONDS);
    fx.step(3);  // the reset, the reload, the new scene's first frame
    EXPECT_EQ(state(fx), STATE::NORMAL);
    EXPECT_FALSE(dying);
    EXPECT_NE(fx.find<AppManager>(), nullptr);
    EXPECT_EQ(fx.prefs().getInt("poolLv"), 0);
    EXPECT_EQ(fx.prefs().getInt("hungryParam"), 100);
    EXPECT_EQ(fx.prefs().getInt("firstBootFlag"), 1);
    EXPECT_EQ(fx.prefs().getString("playerName"), "Hedgehog");
    EXPECT_EQ(fx.prefs().getInt("DIE_COUNT_SAVE_KEY", -1), 1);
    EXPECT_EQ(fx.prefs().getString("LANG_SAVE_KEY"), "en");
    EXPECT_EQ(fx.find<WaterManager>()->waterText->text, "100%");
    EXPECT_EQ(fx.find<FoodManager>()->foodText->text, "100%");
    EXPECT_EQ(fx.find<GrowManager>()->dayText->text, "Day 1");
    EXPECT_EQ(dialogTitle(), text("TUTO_INIT_TITLE", {"Hedgehog"}));
}

// While the die dialog is open the pet's numbers stay as the dialog found them: hunger, water and
// growth do not refresh on their timers, however far the stored moments say time has moved.
TEST(AppState, HungerWaterAndGrowthStandStillWhileTheDieDialogIsOpen) {
    GameFixture fx;
    engine::WorldScope running{fx.world()};
    storeRunningGame(fx);
    fx.prefs().setInt("DIE_COUNT_SAVE_KEY", 1);
    fx.prefs().setInt("hungryParam", 100);
    storeMomentAgo(fx, "lastHungryParamUpdateDate", 0);
    storeMomentAgo(fx, "firstSaveDate", 86400 * 9);
    storeMomentAgo(fx, "lastWaterChangeDate", 604800);  // the water has gone bad
    startMain(fx);
    fx.step(2);
    ASSERT_EQ(state(fx), STATE::CANT_UPDATE_WAITING);
    ASSERT_EQ(dialogMsg(), text("DIALOG_DIE", {"Spike", "Hedgehog"}));
    FoodManager& food = *fx.find<FoodManager>();
    WaterManager& water = *fx.find<WaterManager>();
    GrowManager& grow = *fx.find<GrowManager>();
    const std::string hunger = food.foodText->text, quality = water.waterText->text;
    const std::string size = grow.sizeText->text;
    const size_t dirt = water.dirtCount();
    const float scale = std::abs(fx.find<AppManager>()->player->transform().localScale.x);

    // Each refresh would now change what it shows: the hunger gone, the water fresh, a year's growth.
    storeMomentAgo(fx, "lastHungryParamUpdateDate", 10 * 86400);
    storeMomentAgo(fx, "lastWaterChangeDate", 0);
    storeMomentAgo(fx, "firstSaveDate", 365 * 86400);
    fx.advance(12);  // more than every refresh interval (water's is the longest, 10 s)

    EXPECT_EQ(food.foodText->text, hunger);
    EXPECT_EQ(fx.prefs().getInt("hungryParam"), 100) << "no drop stored";
    EXPECT_EQ(water.waterText->text, quality);
    EXPECT_EQ(water.dirtCount(), dirt);
    EXPECT_EQ(grow.sizeText->text, size);
    EXPECT_FLOAT_EQ(std::abs(fx.find<AppManager>()->player->transform().localScale.x), scale);
    EXPECT_EQ(state(fx), STATE::CANT_UPDATE_WAITING);
    EXPECT_EQ(dialogMsg(), text("DIALOG_DIE", {"Spike", "Hedgehog"}));
}

TEST(AppState, WaterChangeRunsItsSequenceThenTheEndDialogSetsTheReviewFlag) {
    GameFixture fx;
    engine::WorldScope running{fx.world()};
    storeRunningGame(fx);
    storeMomentAgo(fx, "lastWaterChangeDate", 302400);
    startMain(fx);
    fx.step();
    closeDialog(fx);
    EXPECT_EQ(fx.find<WaterManager>()->dirtCount(), 5u);
    fx.audio().takeEvents();

    fx.find<ButtonManager>()->OnButtonInput("water");
    EXPECT_EQ(state(fx), STATE::WATER_CHANGE);
    fx.step();
    EXPECT_EQ(state(fx), STATE::WAITING);
    bool shine = false;
    for (auto& e : fx.audio().takeEvents()) shine = shine || (e.what == "oneshot" && e.clip == "shine3");
    EXPECT_TRUE(shine);
    fx.advance(1.0);
    EXPECT_EQ(fx.find<WaterManager>()->waterText->text, "100%");
    fx.advance(0.5);
    fx.step(3);  // the last dirt goes at the end of its frame
    EXPECT_EQ(fx.find<WaterManager>()->dirtCount(), 0u);
    EXPECT_TRUE(fx.runUntil([&] { return state(fx) == STATE::NORMAL; }, 300));
    EXPECT_EQ(dialogTitle(), text("DIALOG_WATER_TITLE"));
    EXPECT_EQ(fx.prefs().getInt("reviewFlag"), 0);
    closeDialog(fx);
    EXPECT_EQ(fx.prefs().getInt("reviewFlag"), 1);
    EXPECT_EQ(openDialog(), nullptr);
}

TEST(AppState, ClosingTheHomeDialogAlwaysMovesThePetToTheNextHome) {
    GameFixture fx;
    engine::WorldScope running{fx.world()};
    storeRunningGame(fx);
    storeMomentAgo(fx, "firstSaveDate", 365.0 * 86400);
    fx.prefs().setInt("hungryParam", 100);
    startMain(fx);
    fx.step();
    closeDialog(fx);
    GrowManager* grow = fx.find<GrowManager>();
    EXPECT_TRUE(grow->poolChangeButton->activeSelf());
    fx.find<ButtonManager>()->OnButtonInput("pool");
    fx.step();
    EXPECT_EQ(state(fx), STATE::WAITING);
    EXPECT_EQ(dialogTitle(), text("DIALOG_POOL_TITLE"));
    EXPECT_EQ(dialogMsg(), text("DIALOG_POOL_BODY", {"Hedgehog"}));
    closeDialog(fx);
    fx.advance(1.0);
    EXPECT_EQ(fx.prefs().getInt("poolLv"), 1);
    EXPECT_EQ(state(fx), STATE::WAITING);
    EXPECT_TRUE(fx.runUntil([&] { return state(fx) == STATE::NORMAL; }, 300));
    EXPECT_NEAR(std::fabs(fx.find<Player>()->transform().localScale.x), 3.25f, 1e-4);
    EXPECT_FALSE(grow->poolChangeButton->activeSelf());
    EXPECT_EQ(grow->homeSprite->sprite.rfind("Sprites/Home/level1/", 0), 0u) << grow->homeSprite->sprite;
}

TEST(AppState, ButtonsDoNothingOutsideNormalAndWatchModeHidesTheInterface) {
    GameFixture fx;
    engine::WorldScope running{fx.world()};
    storeRunningGame(fx);
    startMain(fx);
    fx.step();
    AppManager* app = fx.find<AppManager>();
    ButtonManager* buttons = fx.find<ButtonManager>();
    app->setState(STATE::WAITING);
    for (const char* name : {"food", "water", "watch", "menu", "reset"}) buttons->OnButtonInput(name);
    EXPECT_EQ(app->state(), STATE::WAITING);
    EXPECT_FALSE(fx.find<FoodManager>()->IsFoodExist());
    EXPECT_TRUE(app->buttons->activeSelf());

    app->setState(STATE::NORMAL);
    buttons->OnButtonInput("watch");
    EXPECT_FALSE(app->buttons->activeSelf());
    EXPECT_FALSE(app->texts->activeSelf());
    EXPECT_TRUE(app->watchEndButton->activeSelf());
    EXPECT_EQ(app->state(), STATE::NORMAL);
    buttons->OnButtonInput("watch_end");
    EXPECT_TRUE(app->buttons->activeSelf());
    EXPECT_TRUE(app->texts->activeSelf());
    EXPECT_FALSE(app->watchEndButton->activeSelf());
}

namespace {

std::vector<std::string> toasts() {
    // Returns a copy, so the caller's list does not grow while it is being read.
    return platform::StandIns::current()->sdk().toasts();
}

// Searches all toasts since the start, not just the latest. It proves something new only for a
// text that cannot have appeared before.
bool hasToast(const std::string& text) {
    for (auto& t : toasts())
        if (t == text) return true;
    return false;
}

}  // namespace

TEST(AppStatePhoto, WithThePermissionThePhotoIsTakenWithoutTheButtonsThenTheAdAndTheToast) {
    FixtureOptions o;
    o.settings = {{"permissions.storage", "granted"}, {"ads.autoCloseSeconds", 1}};
    GameFixture fx(o);
    engine::WorldScope running{fx.world()};
    storeRunningGame(fx);
    startMain(fx);
    fx.step();
    closeDialog(fx);
    AppManager* app = fx.find<AppManager>();
    fx.find<ButtonManager>()->OnButtonInput("picture");
    EXPECT_EQ(app->state(), STATE::PICTURE);
    fx.step();
    // The capture ends within the frame it was asked in; the buttons are back by then.
    EXPECT_TRUE(fx.runUntil([&] { return app->state() == STATE::NORMAL; }, 120));
    EXPECT_TRUE(app->buttons->activeSelf());
    EXPECT_TRUE(fx.runUntil([&] { return hasToast("Photo saved to your gallery"); }, 60 * 10));
}

TEST(AppStatePhoto, ARefusedPermissionIsRememberedAndThePlayerIsSentToTheSettings) {
    FixtureOptions o;
    o.settings = {{"permissions.storage", "denied"}};
    GameFixture fx(o);
    engine::WorldScope running{fx.world()};
    storeRunningGame(fx);
    startMain(fx);
    fx.step();
    closeDialog(fx);
    AppManager* app = fx.find<AppManager>();
    fx.find<ButtonManager>()->OnButtonInput("picture");
    fx.step();
    EXPECT_EQ(app->state(), STATE::NORMAL);
    EXPECT_TRUE(fx.runUntil([&] { return hasToast("Permission denied"); }, 120));
    EXPECT_EQ(fx.prefs().getInt("RequestPermission"), 1);
    fx.find<ButtonManager>()->OnButtonInput("picture");
    fx.step();
    EXPECT_EQ(app->state(), STATE::NORMAL);
    EXPECT_TRUE(hasToast("Please allow storage access in Settings"));
}
