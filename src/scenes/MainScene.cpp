// The main scene "default": the camera, the home, the pet and its managers, and the main screen's
// canvas with the status texts, the buttons, the watch-end button and the menu panel.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "audio/BgmManager.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/World.h"
#include "engine/render/Render.h"
#include "engine/render/Tween.h"
#include "engine/ui/PanelMarker.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"
#include "sim/AppManager.h"
#include "sim/FoodManager.h"
#include "sim/GrowManager.h"
#include "sim/Player.h"
#include "sim/TimeManager.h"
#include "sim/WaterManager.h"
#include "text/TextStringReplacer.h"
#include "ui/ButtonManager.h"
#include "ui/ConfigManager.h"
#include "ui/SaveStoreWatcher.h"

namespace scenes {

namespace {

// The pet art is drawn in a 256-unit box facing left; at scale 1 it is 1.2 world units wide. Its
// mouth, where it touches a pellet, is at (40, 150) of that box (y downwards).
constexpr float kPetSize = 1.2f;
constexpr float kPetArtBox = 256;
constexpr engine::Vec2 kMouthInArt{40, 150};

engine::Object& box(engine::World& world, engine::Object& parent, const std::string& name,
                    engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                    engine::Vec2 pivot = {0.5f, 0.5f}) {
    engine::Object& o = world.createObject(name, &parent.transform());
    o.addComponent<engine::UIRect>().setFixed(anchor, pos, size, pivot);
    return o;
}

engine::Text& label(engine::World& world, engine::Object& parent, const std::string& name,
                    engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size, float fontSize,
                    const std::string& key = {}, engine::TextAlign align = engine::TextAlign::Center) {
    engine::Object& o = box(world, parent, name, anchor, pos, size);
    auto& text = o.addComponent<engine::Text>();
    text.font = "Font/ja/1";
    text.fontSize = fontSize;
    text.align = align;
    // Every label follows the language's font; one without a key keeps the text it is given.
    o.addComponent<TextStringReplacer>(key);
    return text;
}

// A button passing its name to the dispatcher: the object carries the name the script clicks.
engine::Object& dispatchButton(engine::World& world, engine::Object& parent, ButtonManager& dispatcher,
                               const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                               engine::Vec2 size, const std::string& background, const std::string& icon) {
    engine::Object& o = box(world, parent, name, anchor, pos, size);
    o.addComponent<engine::Image>().sprite = background;
    auto& button = o.addComponent<engine::Button>();
    auto target = engine::handleOf(&dispatcher);
    button.onClick.add([target, name] {
        if (auto* d = target.get()) d->OnButtonInput(name);
    });
    if (!icon.empty()) {
        float side = std::min(size.x, size.y) * 0.7f;
        engine::Object& image = box(world, o, "icon", {0.5f, 0.5f}, {0, 0}, {side, side});
        auto& img = image.addComponent<engine::Image>();
        img.sprite = icon;
        img.raycastTarget = false;
    }
    return o;
}

}  // namespace

void buildMain(engine::World& world) {
    // Before anything reads the store, so a store that opens later is known to have changed under them.
    SaveStoreWatcher::Ensure(world);
    MainSceneRefs refs;

    // --- world space ---
    engine::Object& cameraObj = world.createObject("Main Camera");
    cameraObj.addComponent<engine::Camera>().orthographicSize = 5;
    cameraObj.addComponent<engine::AudioListener>();

    engine::Object& home = world.createObject("Home");
    auto& homeSprite = home.addComponent<engine::SpriteRenderer>();
    homeSprite.sprite = "Sprites/Home/level0";
    homeSprite.size = {kCanvasSize.x / 96.0f, 10.0f};  // the whole view: 5.625 x 10
    homeSprite.sortingOrder = -100;

    engine::Object& pet = world.createObject("Player");
    pet.transform().localPosition = {0, -0.5f, 0};
    auto& collider = pet.addComponent<engine::Collider2D>();
    collider.shape = engine::Collider2D::Shape::Circle;
    collider.radius = kPetSize * 0.4f;
    engine::Object& mouth = world.createObject("mouse_pos", &pet.transform());
    mouth.transform().localPosition = {(kMouthInArt.x - kPetArtBox / 2) / kPetArtBox * kPetSize,
                                       -(kMouthInArt.y - kPetArtBox / 2) / kPetArtBox * kPetSize, 0};
    engine::Object& animObj = world.createObject("PlayerAnim", &pet.transform());
    auto& petSprite = animObj.addComponent<engine::SpriteRenderer>();
    petSprite.sprite = "Sprites/Pet/Wait/0";
    petSprite.size = {kPetSize, kPetSize};
    petSprite.sortingOrder = 10;
    auto& animator = animObj.addComponent<engine::Animator>();
    if (!animator.useSpriteFrames(world.resources(), "Sprites/Pet", "Sprites/Pet/pet")) {
        // Without the clip list the one-shot clips still end, so the pet's reactions stay timed.
        for (const char* loopName : {"Wait", "Kyoro1", "Kyoro2", "Kyoro3", "Kyoro4", "Walk", "Dash", "Sleep"})
            animator.setClip(loopName, {1.0f, true});
        animator.setClip("Eat", {0.75f, false});
        animator.setClip("Amae", {0.75f, false});
        animator.setClip("Hikkomi", {0.34f, false});
        animator.setClip("Mezame", {0.75f, false});
    }
    auto& player = pet.addComponent<Player>();

    // --- the simulation's managers, each on its own object ---
    auto& app = world.createObject("AppManager").addComponent<AppManager>();
    world.createObject("TimeManager").addComponent<TimeManager>();
    auto& grow = world.createObject("GrowManager").addComponent<GrowManager>();
    auto& food = world.createObject("FoodManager").addComponent<FoodManager>();
    auto& water = world.createObject("WaterManager").addComponent<WaterManager>();
    auto& dispatcher = world.createObject("ButtonManager").addComponent<ButtonManager>();
    world.createObject("ConfigManager").addComponent<ConfigManager>();
    auto& bgm = world.createObject("BgmManager").addComponent<BgmManager>();
    bgm.bgmNameList = {"bgm_1", "bgm_2"};

    // --- screen space ---
    engine::Object& canvas = world.createObject("Canvas");
    canvas.addComponent<engine::Canvas>().sortingOrder = 0;
    canvas.addComponent<engine::UIRect>().setStretch();
    refs.canvas = &canvas;

    // The tap area lies under everything else on the screen.
    engine::Object& tapArea = world.createObject("TapArea", &canvas.transform());
    tapArea.addComponent<engine::UIRect>().setStretch();
    auto& tapImage = tapArea.addComponent<engine::Image>();
    tapImage.sprite = "Sprites/UI/dim";
    tapImage.color = {1, 1, 1, 0};
    auto& tapButton = tapArea.addComponent<engine::Button>();
    tapButton.onClick.add([p = engine::handleOf(&player)] {
        if (auto* pl = p.get()) pl->OnUserTap();
    });

    // Status texts, top left: a caption and a value per line.
    const engine::Vec2 topLeft{0, 0};
    engine::Object& texts = box(world, canvas, "texts", topLeft, {20, 20}, {300, 200}, {0, 0});
    refs.texts = &texts;
    engine::Object& day = box(world, texts, "day", topLeft, {0, 0}, {300, 44}, {0, 0});
    auto& dayText = day.addComponent<engine::Text>();
    dayText.font = "Font/ja/1";
    dayText.fontSize = 34;
    dayText.align = engine::TextAlign::Left;
    day.addComponent<TextStringReplacer>("");  // the font only: the text is the day count
    grow.dayText = engine::handleOf(&dayText);
    struct Line {
        const char* name;
        const char* key;
        float y;
    };
    const Line lines[] = {{"size", "UI_SIZE", 52}, {"hunger", "UI_HUNGER", 92}, {"water", "UI_WATER", 132}};
    for (const Line& line : lines) {
        engine::Object& row = box(world, texts, line.name, topLeft, {0, line.y}, {300, 36}, {0, 0});
        label(world, row, "caption", topLeft, {60, 18}, {120, 36}, 24, line.key, engine::TextAlign::Left);
        engine::Text& value =
            label(world, row, "value", topLeft, {210, 18}, {180, 36}, 26, {}, engine::TextAlign::Left);
        std::string n = line.name;
        if (n == "size") grow.sizeText = engine::handleOf(&value);
        if (n == "hunger") food.foodText = engine::handleOf(&value);
        if (n == "water") water.waterText = engine::handleOf(&value);
    }

    // The pet's name, top centre, and the contact line at the very bottom.
    player.nameText = engine::handleOf(&label(world, canvas, "name", {0.5f, 0}, {0, 250}, {400, 48}, 32));
    player.email = engine::handleOf(&label(world, canvas, "email", {0.5f, 1}, {0, -14}, {520, 24}, 18));

    // The main buttons along the bottom.
    engine::Object& buttons = box(world, canvas, "buttons", {0.5f, 1}, {0, -80}, {540, 110});
    refs.buttons = &buttons;
    const char* mainButtons[] = {"food", "water", "picture", "pool", "watch", "menu"};
    const char* mainKeys[] = {"BUTTON_FOOD", "BUTTON_WATER", "BUTTON_PICTURE",
                              "BUTTON_POOL", "BUTTON_WATCH", "BUTTON_MENU"};
    for (int i = 0; i < 6; ++i) {
        std::string name = mainButtons[i];
        float x = (static_cast<float>(i) - 2.5f) * 88.0f;
        engine::Object& b = dispatchButton(world, buttons, dispatcher, name, {0.5f, 0.5f}, {x, -10}, {80, 80},
                                           "Sprites/UI/button_round", "Sprites/UI/icon_" + name);
        label(world, b, "Text", {0.5f, 1}, {0, 16}, {88, 24}, 16, mainKeys[i]);
        if (name == "pool") {
            grow.poolChangeButton = b.handle();
            b.setActive(false);  // shown once the pet has outgrown its home
        }
    }

    engine::Object& watchEnd =
        dispatchButton(world, canvas, dispatcher, "watch_end", {1, 0}, {-60, 60}, {80, 80},
                       "Sprites/UI/button_round", "Sprites/UI/icon_watch_end");
    watchEnd.setActive(false);

    // The menu panel: fades in over its group's opacity.
    engine::Object& menu = world.createObject("MenuPanel", &canvas.transform());
    menu.addComponent<engine::UIRect>().setStretch();
    auto& dim = menu.addComponent<engine::Image>();
    dim.sprite = "Sprites/UI/dim";
    dim.color = {0, 0, 0, 0.5f};
    menu.addComponent<engine::CanvasGroup>();
    menu.addComponent<engine::PanelMarker>("menu");
    auto& fadeTween = menu.addComponent<engine::Tween>();
    fadeTween.property = engine::Tween::Property::Alpha;
    fadeTween.from = {0, 0, 0};
    fadeTween.to = {1, 0, 0};
    fadeTween.duration = 0.25f;
    fadeTween.curve = engine::Ease::OutQuad;
    refs.menuPanel = &menu;
    // The card stays clear of the bottom of the screen, where the SDK may show its native ad.
    engine::Object& card = box(world, menu, "Card", {0.5f, 0.5f}, {0, -100}, {500, 720});
    card.addComponent<engine::Image>().sprite = "Sprites/UI/panel";
    label(world, card, "title", {0.5f, 0}, {0, 50}, {400, 50}, 34, "MENU_TITLE");
    dispatchButton(world, card, dispatcher, "menu_close", {1, 0}, {-46, 46}, {64, 64},
                   "Sprites/UI/button_round", "Sprites/UI/icon_menu_close");
    struct MenuItem {
        const char* name;
        const char* icon;
        const char* key;
    };
    const MenuItem items[] = {{"sound", "sound", ""},
                              {"bgm", "bgm", ""},
                              {"lang", "lang", ""},
                              {"name", "name", "BUTTON_NAME"},
                              {"reset", "reset", "BUTTON_RESET"},
                              {"data_transfer_add", "data_up", "BUTTON_DATA_UP"},
                              {"data_transfer_get", "data_get", "BUTTON_DATA_GET"},
                              {"quit", "quit", "BUTTON_QUIT"},
                              {"review", "review", "BUTTON_REVIEW"},
                              {"other_apps", "other_apps", "BUTTON_OTHER_APPS"},
                              {"policy", "policy", "BUTTON_POLICY"},
                              {"user", "user", "BUTTON_USER"},
                              {"option", "option", ""}};
    for (size_t i = 0; i < std::size(items); ++i) {
        float x = (i % 2 == 0) ? -115.0f : 115.0f;
        float y = 110.0f + static_cast<float>(i / 2) * 84.0f;
        engine::Object& b = dispatchButton(world, card, dispatcher, items[i].name, {0.5f, 0}, {x, y},
                                           {220, 72}, "Sprites/UI/button", "");
        engine::Object& icon = box(world, b, "icon", {0, 0.5f}, {40, 0}, {52, 52});
        auto& img = icon.addComponent<engine::Image>();
        img.sprite = std::string("Sprites/UI/icon_") + items[i].icon;
        img.raycastTarget = false;
        engine::Text& text = label(world, b, "Text", {0.5f, 0.5f}, {30, 0}, {150, 70}, 22, items[i].key);
        std::string n = items[i].name;
        if (n == "bgm") dispatcher.bgmConfigButtonText = engine::handleOf(&text);
        if (n == "sound") {
            dispatcher.soundConfigButtonText = engine::handleOf(&text);
            dispatcher.soundConfigButtonIcon = engine::handleOf(&img);
        }
        if (n == "lang") {
            dispatcher.langConfigButtonText = engine::handleOf(&text);
            dispatcher.langConfigButton = b.handle();
        }
    }

    // --- wiring ---
    app.player = pet.handle();
    app.uiCanvas = canvas.handle();
    app.buttons = buttons.handle();
    app.texts = texts.handle();
    app.watchEndButton = watchEnd.handle();
    grow.player = pet.handle();
    grow.homeSprite = engine::handleOf(&homeSprite);
    food.player = pet.handle();
    dispatcher.menuPanel = menu.handle();
    dispatcher.menuPanelUTList = {engine::handleOf(&fadeTween)};
    dispatcher.nameInputPanelTemplate = "UI/NameInputPanel";

    addShellObjectsToMainScene(world, refs);
    addOnlineObjectsToMainScene(world, refs);

    // The menu opens over everything on the main screen, the other subsystems' widgets included.
    menu.transform().setParent(nullptr);
    menu.transform().setParent(&canvas.transform());
}

}  // namespace scenes
