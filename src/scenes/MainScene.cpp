// The main scene "default": the camera, the home, the pet and its managers, and the main screen's
// canvas with the status plate, the pet's name, the buttons, the watch-end button and the menu
// panel; over them the farewell, the reward picture and the away card. One builder an area.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "audio/BgmManager.h"
#include "engine/Audio.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/render/Render.h"
#include "engine/render/Tween.h"
#include "engine/ui/PanelMarker.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"
#include "sim/AppManager.h"
#include "sim/FoodManager.h"
#include "sim/GrowManager.h"
#include "sim/HomeLook.h"
#include "sim/PetLook.h"
#include "sim/Player.h"
#include "sim/TimeManager.h"
#include "sim/WaterManager.h"
#include "text/TextStringReplacer.h"
#include "ui/AwayCard.h"
#include "ui/ButtonManager.h"
#include "ui/ClickSound.h"
#include "ui/ConfigManager.h"
#include "ui/PhotoOffer.h"
#include "ui/RewardBurst.h"
#include "ui/SaveStoreWatcher.h"
#include "ui/StatusPlate.h"
#include "ui/TextSizeLayout.h"

namespace scenes {

namespace {

// The pet art is drawn in a 256-unit box facing left; at scale 1 it is 1.2 world units wide. Its
// mouth, where it touches a pellet, is at (40, 150) of that box (y downwards).
constexpr float kPetSize = 1.2f;
constexpr float kPetArtBox = 256;
constexpr engine::Vec2 kMouthInArt{40, 150};

// A button passing its name to the dispatcher: the object carries the name the script clicks.
engine::Object& dispatchButton(engine::World& world, engine::Object& parent, ButtonManager& dispatcher,
                               const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                               engine::Vec2 size, const std::string& background, const std::string& icon) {
    engine::Button& b = button(world, parent, name, pos, size, background, anchor);
    b.onClick.add([target = engine::handleOf(&dispatcher), name] {
        if (auto* d = target.get()) d->OnButtonInput(name);
    });
    if (!icon.empty()) buttonIcon(world, b, icon, std::min(size.x, size.y) * 0.7f);
    return b.object();
}

struct Home {
    engine::SpriteRenderer& still;
    HomeLook& look;
};

// The camera and the home: its picture (its frames play slowly), the murk over it (faded in as the
// water dirties), and the pouring and sparkle of a water change over everything in the home.
Home buildHome(engine::World& world) {
    engine::Object& cameraObj = world.createObject("Main Camera");
    cameraObj.addComponent<engine::Camera>().orthographicSize = 5;
    cameraObj.addComponent<engine::AudioListener>();

    const engine::Vec2 wholeView{kCanvasSize.x / 96.0f, 10.0f};  // the whole view: 5.625 x 10
    engine::Object& home = world.createObject("Home");
    auto& homeSprite = home.addComponent<engine::SpriteRenderer>();
    homeSprite.sprite = "Sprites/Home/level0/0";
    homeSprite.size = wholeView;
    homeSprite.sortingOrder = -100;
    auto& homeLook = home.addComponent<HomeLook>();
    auto layer = [&](const char* name, int order) -> engine::SpriteRenderer& {
        auto& s = world.createObject(name, &home.transform()).addComponent<engine::SpriteRenderer>();
        s.size = wholeView;
        s.sortingOrder = order;
        return s;
    };
    homeLook.still = engine::handleOf(&homeSprite);
    auto& murk = layer("Murk", -98);
    murk.color = {1, 1, 1, 0};
    murk.visible = false;
    homeLook.murk = engine::handleOf(&murk);
    auto& waterEffect = layer("WaterEffect", 30);
    waterEffect.visible = false;
    homeLook.effect = engine::handleOf(&waterEffect);
    return {homeSprite, homeLook};
}

struct Pet {
    engine::Object& object;
    Player& player;
    PetLook& look;
};

// The pet: its outline for taps, its mouth, its animated drawing and its behaviour.
Pet buildPet(engine::World& world, HomeLook& homeLook) {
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
    homeLook.pet = engine::handleOf(&animator);
    auto& petLook = pet.addComponent<PetLook>();
    petLook.drawing = animObj.handle();
    petLook.mouth = mouth.handle();
    petLook.collider = engine::handleOf(&collider);
    petLook.home = engine::handleOf(&homeLook);
    return {pet, player, petLook};
}

struct Managers {
    AppManager& app;
    GrowManager& grow;
    FoodManager& food;
    WaterManager& water;
    ButtonManager& dispatcher;
};

// The simulation's managers and the buttons' dispatcher, each on its own object.
Managers buildManagers(engine::World& world) {
    auto& app = world.createObject("AppManager").addComponent<AppManager>();
    world.createObject("TimeManager").addComponent<TimeManager>();
    auto& grow = world.createObject("GrowManager").addComponent<GrowManager>();
    auto& food = world.createObject("FoodManager").addComponent<FoodManager>();
    auto& water = world.createObject("WaterManager").addComponent<WaterManager>();
    auto& dispatcher = world.createObject("ButtonManager").addComponent<ButtonManager>();
    dispatcher.object().addComponent<ClickSound>();
    world.createObject("ConfigManager").addComponent<ConfigManager>();
    auto& bgm = world.createObject("BgmManager").addComponent<BgmManager>();
    bgm.bgmNameList = {"bgm_1", "bgm_2"};
    return {app, grow, food, water, dispatcher};
}

// The main screen's canvas, with the tap area under everything else on it.
engine::Object& buildCanvas(engine::World& world, Player& player) {
    engine::Object& canvas = world.createObject("Canvas");
    canvas.addComponent<engine::Canvas>().sortingOrder = 0;
    canvas.addComponent<engine::UIRect>().setStretch();

    engine::Object& tapArea = world.createObject("TapArea", &canvas.transform());
    tapArea.addComponent<engine::UIRect>().setStretch();
    auto& tapImage = tapArea.addComponent<engine::Image>();
    tapImage.sprite = "Sprites/UI/dim";
    tapImage.color = {1, 1, 1, 0};
    auto& tapButton = tapArea.addComponent<engine::Button>();
    tapButton.onClick.add([p = engine::handleOf(&player)] {
        if (auto* pl = p.get()) pl->OnUserTap();
    });
    return canvas;
}

// The head-up display: an opaque plate over the homes' plain backdrop band at the top, with the day
// and the size on its first row and a meter, caption and value for fullness and water below. Its rows
// are packed tightly, so with a larger text size the plate grows taller to give them room.
engine::Object& buildStatusPlate(engine::World& world, engine::Object& canvas, const Managers& m) {
    engine::Object& texts = box(world, canvas, "texts", {0, 0}, {540, 150}, kTopLeft, kTopLeft);
    texts.addComponent<engine::Image>().sprite = "Sprites/UI/hud";
    texts.getComponent<engine::Image>()->raycastTarget = false;
    auto plateIcon = [&](engine::Object& parent, const char* name, const std::string& sprite,
                         engine::Vec2 pos) {
        picture(world, parent, name, pos, {38, 38}, sprite, kTopLeft, kTopLeft);
    };
    plateIcon(texts, "dayIcon", "Sprites/UI/icon_day", {34, 28});
    engine::Text& dayText = label(world, texts, "day", {78, 26}, {180, 42}, 30, "", kTopLeft, kTopLeft);
    dayText.align = engine::TextAlign::Left;  // the font only: the text is the day count
    m.grow.dayText = engine::handleOf(&dayText);
    struct Line {
        const char* name;
        const char* key;
        const char* icon;
        engine::Vec2 at;  // the row's top left on the plate
    };
    auto& plate = texts.addComponent<StatusPlate>();
    const Line lines[] = {{"size", "UI_SIZE", "Sprites/UI/icon_size", {272, 22}},
                          {"hunger", "UI_HUNGER", "Sprites/UI/icon_food", {26, 72}},
                          {"water", "UI_WATER", "Sprites/UI/icon_water", {272, 72}}};
    auto leftLabel = [&](engine::Object& row, const char* name, engine::Vec2 pos, engine::Vec2 size,
                         float fontSize, const std::string& key) -> engine::Text& {
        engine::Text& text = label(world, row, name, pos, size, fontSize, key, kTopLeft);
        text.align = engine::TextAlign::Left;
        return text;
    };
    for (const Line& line : lines) {
        std::string n = line.name;
        engine::Object& row = box(world, texts, line.name, line.at, {244, 50}, kTopLeft, kTopLeft);
        plateIcon(row, "icon", line.icon, {8, 6});
        if (n == "size") {
            // The size reads as its own line: caption above, the long value below.
            leftLabel(row, "caption", {112, 11}, {120, 22}, 16, line.key);
            m.grow.sizeText = engine::handleOf(&leftLabel(row, "value", {148, 34}, {192, 28}, 22, {}));
            continue;
        }
        leftLabel(row, "caption", {112, 11}, {120, 22}, 16, line.key);
        engine::Object& track =
            picture(world, row, "meter", {52, 26}, {120, 16}, "Sprites/UI/meter_bg", kTopLeft, kTopLeft)
                .object();
        const char* fillSprite = n == "hunger" ? "Sprites/UI/meter_food" : "Sprites/UI/meter_water";
        engine::Image& fillImage =
            picture(world, track, "fill", {0, 0}, {120, 16}, fillSprite, kTopLeft, kTopLeft);
        StatusPlate::Meter& meter = n == "hunger" ? plate.food : plate.water;
        meter.fill = engine::handleOf(fillImage.object().getComponent<engine::UIRect>());
        meter.image = engine::handleOf(&fillImage);
        meter.sprite = fillSprite;
        meter.width = 120;
        engine::Text& value = leftLabel(row, "value", {210, 33}, {64, 30}, 22, {});
        if (n == "hunger") m.food.foodText = engine::handleOf(&value);
        if (n == "water") m.water.waterText = engine::handleOf(&value);
    }
    texts.addComponent<TextSizeLayout>().share = 0.45f;
    return texts;
}

// The pet's name on a ribbon just above its head (it follows the pet), and the contact line at the
// very bottom.
void buildNameRibbon(engine::World& world, engine::Object& canvas, const Pet& pet, FoodManager& food) {
    engine::Text& nameText = label(world, canvas, "name", {270, 250}, {240, 50}, 26, {}, kTopLeft);
    nameText.maxGrow = {1, 1};  // it stays on its ribbon
    auto& nameTag = nameText.object().addComponent<engine::Image>();
    nameTag.sprite = "Sprites/UI/name_tag";
    nameTag.raycastTarget = false;
    pet.player.nameText = engine::handleOf(&nameText);
    pet.look.nameLabel = nameText.object().handle();
    pet.look.food = engine::handleOf(&food);
    pet.player.email =
        engine::handleOf(&label(world, canvas, "email", {0, -14}, {520, 24}, 18, {}, {0.5f, 1}));
}

// The main buttons along the bottom, each with its caption (the home's button waits until the pet
// has outgrown its home).
engine::Object& buildMainButtons(engine::World& world, engine::Object& canvas, const Managers& m) {
    engine::Object& buttons = box(world, canvas, "buttons", {0, -80}, {540, 110}, {0.5f, 1});
    const char* mainButtons[] = {"food", "water", "picture", "pool", "watch", "menu"};
    const char* mainKeys[] = {"BUTTON_FOOD", "BUTTON_WATER", "BUTTON_PICTURE",
                              "BUTTON_POOL", "BUTTON_WATCH", "BUTTON_MENU"};
    for (int i = 0; i < 6; ++i) {
        std::string name = mainButtons[i];
        float x = (static_cast<float>(i) - 2.5f) * 88.0f;
        engine::Object& b = dispatchButton(world, buttons, m.dispatcher, name, kCentre, {x, -10}, {80, 80},
                                           "Sprites/UI/button_round", "Sprites/UI/icon_" + name);
        // A caption below the button, a little narrower than the step between buttons.
        label(world, b, "Text", {0, 17}, {84, 26}, 16, mainKeys[i], {0.5f, 1});
        if (name == "pool") {
            m.grow.poolChangeButton = b.handle();
            b.setActive(false);  // shown once the pet has outgrown its home
        }
    }
    // The phone's toasts keep above the row and its captions.
    if (auto* rect = buttons.getComponent<engine::UIRect>())
        world.canvasSettings().bottomControls = world.canvasSettings().referenceSize.y - rect->layoutRect().y;
    return buttons;
}

// The button that ends watching, at the top right (shown while the buttons are hidden).
engine::Object& buildWatchEndButton(engine::World& world, engine::Object& canvas, ButtonManager& dispatcher) {
    engine::Object& watchEnd =
        dispatchButton(world, canvas, dispatcher, "watch_end", {1, 0}, {-60, 60}, {80, 80},
                       "Sprites/UI/button_round", "Sprites/UI/icon_watch_end");
    watchEnd.setActive(false);
    return watchEnd;
}

// The menu panel: fades in over its group's opacity; a card of two columns of settings and pages.
engine::Object& buildMenuPanel(engine::World& world, engine::Object& canvas, ButtonManager& dispatcher) {
    engine::Object& menu = panelRoot(world, "MenuPanel", "menu", &canvas);
    auto& fadeTween = menu.addComponent<engine::Tween>();
    fadeTween.property = engine::Tween::Property::Alpha;
    fadeTween.from = {0, 0, 0};
    fadeTween.to = {1, 0, 0};
    fadeTween.duration = 0.25f;
    fadeTween.curve = engine::Ease::OutQuad;
    dispatcher.menuPanel = menu.handle();
    dispatcher.menuPanelUTList = {engine::handleOf(&fadeTween)};
    // The card stays clear of the bottom of the screen, where the SDK may show its native ad.
    engine::Object& menuCard = card(world, menu, {0, -100}, {500, 720}, "Sprites/UI/panel");
    label(world, menuCard, "title", {0, 50}, {400, 56}, 34, "MENU_TITLE", {0.5f, 0}).maxGrow = {1, 1.25f};
    dispatchButton(world, menuCard, dispatcher, "menu_close", {1, 0}, {-46, 46}, {64, 64},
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
                              {"option", "option", "BUTTON_SETTINGS"},
                              {"album", "picture", "BUTTON_ALBUM"}};
    for (size_t i = 0; i < std::size(items); ++i) {
        float x = (i % 2 == 0) ? -115.0f : 115.0f;
        float y = 118.0f + static_cast<float>(i / 2) * 84.0f;
        engine::Object& b = dispatchButton(world, menuCard, dispatcher, items[i].name, {0.5f, 0}, {x, y},
                                           {220, 72}, "Sprites/UI/button", "");
        engine::Image& img = picture(world, b, "icon", {40, 0}, {52, 52},
                                     std::string("Sprites/UI/icon_") + items[i].icon, {0, 0.5f});
        engine::Text& text = label(world, b, "Text", {30, 0}, {150, 68}, 22, items[i].key);
        text.maxGrow = {1, 1};  // inside its button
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
    return menu;
}

// A rewarded video's gift, in the middle of the screen (hidden until a video has been watched).
engine::Object& buildRewardPicture(engine::World& world, engine::Object& canvas) {
    engine::Object& o = box(world, canvas, "reward", {0, -60}, {256, 256});
    auto& img = o.addComponent<engine::Image>();
    img.sprite = "Sprites/Moments/reward/0";
    img.raycastTarget = false;
    o.addComponent<engine::CanvasGroup>().blocksRaycasts = false;
    o.setActive(false);
    return o;
}

// The gift box offered after a photo, across the top of the home below the status plate: the gift,
// what it gives, and a cross to put it away (hidden until a photo has been saved).
void buildPhotoOffer(engine::World& world, engine::Object& canvas, ButtonManager& dispatcher,
                     PhotoOffer& offer) {
    engine::Object& card = dispatchButton(world, canvas, dispatcher, "gift", {0.5f, 0}, {0, 232}, {440, 120},
                                          "Sprites/UI/offer", "");
    card.addComponent<engine::CanvasGroup>();
    picture(world, card, "picture", {24, -4}, {92, 92}, "Sprites/UI/gift", {0, 0.5f}, {0, 0.5f});
    engine::Text& title =
        label(world, card, "title", {126, 22}, {270, 40}, 26, "OFFER_TREAT_TITLE", kTopLeft, kTopLeft);
    title.align = engine::TextAlign::Left;
    engine::Text& body =
        label(world, card, "body", {126, 62}, {270, 30}, 20, "OFFER_TREAT_BODY", kTopLeft, kTopLeft);
    body.align = engine::TextAlign::Left;
    body.color = {0.55f, 0.36f, 0.24f, 1};
    dispatchButton(world, card, dispatcher, "gift_close", {1, 0}, {-8, 8}, {52, 52},
                   "Sprites/UI/button_round", "Sprites/UI/icon_close");
    offer.panel = card.handle();
    offer.group = engine::handleOf(card.getComponent<engine::CanvasGroup>());
    offer.title = engine::handleOf(&title);
    offer.body = engine::handleOf(&body);
    card.setActive(false);
}

// "While you were away": a card over the dimmed main screen; a tap anywhere closes it.
void buildAwayCard(engine::World& world, engine::Object& canvas, AwayCard& away) {
    engine::Object& root = world.createObject("AwayPanel", &canvas.transform());
    root.addComponent<engine::UIRect>().setStretch();
    auto& dim = root.addComponent<engine::Image>();
    dim.sprite = "Sprites/UI/dim";
    dim.color = {0, 0, 0, 0.45f};
    root.addComponent<engine::PanelMarker>("away");
    engine::Object& card = box(world, root, "Card", {0, -40}, {460, 580});
    card.addComponent<engine::Image>().sprite = "Sprites/UI/panel";
    auto& picture =
        box(world, card, "picture", {0, 110}, {288, 160}, {0.5f, 0}).addComponent<engine::Image>();
    picture.sprite = "Sprites/Moments/away";
    picture.raycastTarget = false;
    away.picture = engine::handleOf(&picture);
    away.title = engine::handleOf(&label(world, card, "title", {0, 216}, {400, 44}, 30, {}, {0.5f, 0}));
    struct Row {
        const char* name;
        float y;
        engine::Handle<engine::Text>* slot;
    };
    const Row rows[] = {{"time", 266, &away.time},
                        {"hunger", 305, &away.hunger},
                        {"water", 344, &away.water},
                        {"growth", 383, &away.growth},
                        {"day", 422, &away.day}};
    for (const Row& r : rows)
        *r.slot = engine::handleOf(&label(world, card, r.name, {0, r.y}, {400, 38}, 22, {}, {0.5f, 0}));
    engine::Text& saved = label(world, card, "saved", {0, 480}, {400, 70}, 20, {}, {0.5f, 0});
    saved.color = {0.75f, 0.3f, 0.3f, 1};
    away.saved = engine::handleOf(&saved);
    engine::Text& hint = label(world, card, "hint", {0, -40}, {400, 28}, 18, {}, {0.5f, 1});
    hint.color = {0.55f, 0.5f, 0.47f, 1};
    away.hint = engine::handleOf(&hint);
    // Its rows are packed tightly: with a larger text size the card grows taller.
    card.addComponent<TextSizeLayout>().share = 0.4f;
    // The whole card is its close button (named as every panel's close button is).
    engine::Object& close = world.createObject("close", &root.transform());
    close.addComponent<engine::UIRect>().setStretch();
    auto& closeImage = close.addComponent<engine::Image>();
    closeImage.sprite = "Sprites/UI/dim";
    closeImage.color = {1, 1, 1, 0};
    close.addComponent<engine::Button>().onClick.add([a = engine::handleOf(&away)] {
        if (auto* awayCard = a.get()) awayCard->close();
    });
    away.panel = root.handle();
}

// While the saved pet cannot be read, the home stays empty: no pet is made up in its place and none of
// the game runs on values that were never loaded. A card says what the game waits for; the watcher's
// dialog says why, and the scene is built again, in full, once the pet could be read.
void buildSaveWaiting(engine::World& world) {
    buildHome(world);
    engine::Object& canvas = world.createObject("Canvas");
    canvas.addComponent<engine::Canvas>().sortingOrder = 0;
    canvas.addComponent<engine::UIRect>().setStretch();
    engine::Object& card = box(world, canvas, "SaveWaiting", {0, -40}, {440, 120});
    card.addComponent<engine::Image>().sprite = "Sprites/UI/panel";
    card.getComponent<engine::Image>()->raycastTarget = false;
    label(world, card, "text", {0, 0}, {400, 80}, 24, "SAVE_WAITING");
}

}  // namespace

void buildMain(engine::World& world) {
    // Before anything reads the store, so a store that opens later is known to have changed under them.
    SaveStoreWatcher::Ensure(world);
    if (world.prefs().savedStateUnread()) return buildSaveWaiting(world);

    // --- world space ---
    Home home = buildHome(world);
    Pet pet = buildPet(world, home.look);
    Managers m = buildManagers(world);

    // --- screen space ---
    engine::Object& canvas = buildCanvas(world, pet.player);
    engine::Object& texts = buildStatusPlate(world, canvas, m);
    buildNameRibbon(world, canvas, pet, m.food);
    engine::Object& buttons = buildMainButtons(world, canvas, m);
    engine::Object& watchEnd = buildWatchEndButton(world, canvas, m.dispatcher);
    engine::Object& menu = buildMenuPanel(world, canvas, m.dispatcher);

    // --- wiring ---
    m.app.player = pet.object.handle();
    m.app.uiCanvas = canvas.handle();
    m.app.buttons = buttons.handle();
    m.app.texts = texts.handle();
    m.app.watchEndButton = watchEnd.handle();
    m.grow.player = pet.object.handle();
    m.grow.homeSprite = engine::handleOf(&home.still);
    m.food.player = pet.object.handle();
    m.dispatcher.nameInputPanelTemplate = "UI/NameInputPanel";

    const MainSceneRefs refs{&canvas, &menu, &buttons, &texts};
    addShellObjectsToMainScene(world, refs);
    addOnlineObjectsToMainScene(world, refs);

    // The menu opens over everything on the main screen, the other subsystems' widgets included.
    menu.transform().setParent(nullptr);
    menu.transform().setParent(&canvas.transform());

    m.grow.homeLook = engine::handleOf(&home.look);
    addFarewellToMainScene(world, m.app);
    auto& reward = world.createObject("RewardBurst").addComponent<RewardBurst>();
    reward.picture = buildRewardPicture(world, canvas).handle();
    buildPhotoOffer(world, canvas, m.dispatcher, world.createObject("PhotoOffer").addComponent<PhotoOffer>());
    buildAwayCard(world, canvas, world.createObject("AwayCard").addComponent<AwayCard>());
}

}  // namespace scenes
