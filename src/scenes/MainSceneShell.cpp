// The publisher shell's and the ad layer's objects in the main scene ("default").
#include "ads/GetWebManager.h"
#include "ads/HttpConfig.h"
#include "ads/IsAdVideoImage.h"
#include "ads/IsAdVidieoManager.h"
#include "ads/IsReadyVideo.h"
#include "ads/network/AdManager.h"
#include "device/GoogleAnalytics.h"
#include "engine/Object.h"
#include "engine/Settings.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "online/Define.h"
#include "scenes/Scenes.h"
#include "shell/AdManager.h"
#include "shell/DebugActive.h"
#include "shell/HomePanel.h"
#include "shell/MultiTap5Button.h"
#include "shell/kel/ToolManager.h"
#include "text/StringMasterManager.h"

namespace scenes {

namespace {
engine::Object& place(engine::World& world, engine::Object* parent, const char* name, engine::Vec2 anchor,
                      engine::Vec2 pos, engine::Vec2 size) {
    engine::Object& o = world.createObject(name, parent ? &parent->transform() : nullptr);
    o.addComponent<engine::UIRect>().setFixed(anchor, pos, size);
    return o;
}
}  // namespace

void addShellObjectsToMainScene(engine::World& world, const MainSceneRefs& refs) {
    world.createObject("AdManager").addComponent<::AdManager>();

    // One analytics instance for the run: a reloaded scene's copy removes itself.
    auto& analytics = world.createObject("GoogleAnalytics").addComponent<GoogleAnalytics>();
    analytics.profileId = world.settings().getString("analytics.trackingId", "");
    analytics.appname = "Hoglet";
    analytics.appversion = Define::get().BUNDLE_VERSION;

    world.createObject("GetWebManager").addComponent<GetWebManager>();
    // These two stay across loads: a reload of the main scene (the game's reset) must not add more.
    if (!HttpConfig::Instance()) world.createObject("HttpConfig").addComponent<HttpConfig>();
    if (!IsAdVidieoManager::Instance())
        world.createObject("IsAdVidieoManager").addComponent<IsAdVidieoManager>();

    engine::Object* canvas = refs.canvas;
    if (!canvas) return;

    // Watch-a-video button at the right, below the pet's name; hidden until a video is ready.
    engine::Object& video = place(world, canvas, "video", {1, 0}, {-52, 340}, {80, 80});
    video.addComponent<engine::Image>().sprite = "Sprites/UI/button_round";
    video.addComponent<engine::Button>();
    auto& ready = video.addComponent<IsReadyVideo>();
    ready.adName = DAVAVUD::ADNAME::game_win;
    ready.handler.push_back([] {
        if (Kel::ToolManager* tool = Kel::ToolManager::Instance())
            tool->ShowToast(StringMasterManager::Instance()->Get("TOAST_THANKS_VIDEO"));
    });
    engine::Object& icon = place(world, &video, "icon", {0.5f, 0.5f}, {0, 0}, {56, 56});
    icon.addComponent<engine::Image>().sprite = "Sprites/UI/icon_ad";
    icon.addComponent<IsAdVideoImage>();

    // The home panel's debug button at the left, below the pet's name; shown only with the debug menu.
    engine::Object& home = world.createObject("HomePanel", &canvas->transform());
    home.addComponent<engine::UIRect>().setStretch();
    engine::Object& debugButton = place(world, &home, "debug", {0, 0}, {52, 340}, {72, 72});
    debugButton.addComponent<engine::Image>().sprite = "Sprites/UI/icon_option";
    auto& debugClick = debugButton.addComponent<engine::Button>();
    home.addComponent<HomePanel>().b_Debug = engine::handleOf(&debugClick);

    // A small "DEBUG" mark at the top, present only with the debug menu.
    engine::Object& mark = place(world, canvas, "DebugMark", {0.5f, 0}, {0, 18}, {160, 28});
    auto& markText = mark.addComponent<engine::Text>();
    markText.text = "DEBUG";
    markText.font = "Font/ja/1";
    markText.fontSize = 20;
    markText.color = {0.8f, 0.1f, 0.1f, 1};
    mark.addComponent<DebugActive>();

    // Ten taps on the menu's title open the SDK's debug dialog.
    if (engine::Object* menu = refs.menuPanel) {
        engine::Transform* card = menu->transform().find("Card");
        engine::Object& tap =
            place(world, card ? &card->object() : menu, "DebugTaps", {0.5f, 0}, {0, 50}, {300, 60});
        tap.addComponent<engine::Button>();
        tap.addComponent<DAVAVUD::MultiTap5Button>();
    }
}

}  // namespace scenes
