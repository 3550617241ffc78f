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
#include "scenes/Widgets.h"
#include "shell/AdManager.h"
#include "shell/DebugActive.h"
#include "shell/HomePanel.h"
#include "shell/MultiTap5Button.h"
#include "shell/kel/ToolManager.h"
#include "text/StringMasterManager.h"

namespace scenes {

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
    engine::Object& video =
        button(world, *canvas, "video", {-52, 340}, {80, 80}, "Sprites/UI/button_round", {1, 0}).object();
    auto& ready = video.addComponent<IsReadyVideo>();
    ready.adName = DAVAVUD::ADNAME::game_win;
    ready.handler.push_back([] {
        if (Kel::ToolManager* tool = Kel::ToolManager::Instance())
            tool->ShowToast(StringMasterManager::Instance()->Get("TOAST_THANKS_VIDEO"));
    });
    engine::Object& icon = box(world, video, "icon", {0, 0}, {56, 56});
    icon.addComponent<engine::Image>().sprite = "Sprites/UI/icon_ad";
    icon.addComponent<IsAdVideoImage>();

    // The home panel's debug button at the left, below the pet's name; shown only with the debug menu.
    engine::Object& home = world.createObject("HomePanel", &canvas->transform());
    home.addComponent<engine::UIRect>().setStretch();
    auto& debugClick = button(world, home, "debug", {52, 340}, {72, 72}, "Sprites/UI/icon_option", kTopLeft);
    home.addComponent<HomePanel>().b_Debug = engine::handleOf(&debugClick);

    // A small "DEBUG" mark at the top, present only with the debug menu.
    engine::Text& markText = plainLabel(world, *canvas, "DebugMark", {0, 18}, {160, 28}, 20, {0.5f, 0});
    markText.text = "DEBUG";
    markText.color = {0.8f, 0.1f, 0.1f, 1};
    markText.object().addComponent<DebugActive>();

    // Ten taps on the menu's title open the SDK's debug dialog.
    if (engine::Object* menu = refs.menuPanel) {
        engine::Transform* card = menu->transform().find("Card");
        engine::Object& tap =
            box(world, card ? card->object() : *menu, "DebugTaps", {0, 50}, {300, 60}, {0.5f, 0});
        tap.addComponent<engine::Button>();
        tap.addComponent<DAVAVUD::MultiTap5Button>();
    }
}

}  // namespace scenes
