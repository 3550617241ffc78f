// The publisher shell's templates: the panel manager "UI/RYUIManager" with its panels, and the
// native-ad widget panel "UI/RYHTYSPanel". Copied in (and kept across loads) by the shell's start.
#include <string>

#include "ads/AutoPlaquePanel.h"
#include "ads/CoinAwardPanel.h"
#include "engine/Object.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "scenes/Scenes.h"
#include "scenes/Widgets.h"
#include "shell/AutoFit.h"
#include "shell/DebugPanel.h"
#include "shell/DialogPanel.h"
#include "shell/EditorSetPanel.h"
#include "shell/ExitPanel.h"
#include "shell/GuidePanel.h"
#include "shell/KelUIManager.h"
#include "shell/MonoLanguage.h"
#include "shell/YuansHTPanel.h"

namespace scenes {

namespace {

// Dialogs and the shell's panels draw above the game's own canvas (order 0) and below the SDK's
// ad overlay.
constexpr int kPanelManagerOrder = 100;
constexpr int kWidgetPanelOrder = 90;

constexpr engine::Vec2 kButtonSize{200, 72};

// A label from the publisher's own text table (Chinese and English); without a key it keeps the
// text it is given.
engine::Text& publisherLabel(engine::World& world, engine::Object& parent, const std::string& name,
                             engine::Vec2 pos, engine::Vec2 size, float fontSize,
                             const std::string& key = {}) {
    engine::Text& text = plainLabel(world, parent, name, pos, size, fontSize);
    if (!key.empty()) text.object().addComponent<MonoLanguage>(key);
    return text;
}

// A button labelled from the publisher's table.
engine::Button& publisherButton(engine::World& world, engine::Object& parent, const std::string& name,
                                engine::Vec2 pos, const std::string& key, engine::Vec2 size = kButtonSize) {
    engine::Button& b = button(world, parent, name, pos, size, "Sprites/UI/button");
    publisherLabel(world, b.object(), "Text", {0, 0}, size, 26, key).maxGrow = {1, 1};
    return b;
}

// A button labelled from the string master, so it speaks all five languages.
engine::Button& stringButton(engine::World& world, engine::Object& parent, const std::string& name,
                             engine::Vec2 pos, const std::string& key) {
    engine::Button& b = button(world, parent, name, pos, kButtonSize, "Sprites/UI/button");
    label(world, b.object(), "Text", {0, 0}, kButtonSize, 26, key).maxGrow = {1, 1};
    return b;
}

// A shell panel under the panel manager: the dimmed root (its tap is the panel's background
// click) with the editor's panel set-up, and the card in the middle. Starts hidden.
engine::Object& shellPanel(engine::World& world, engine::Object& parent, const std::string& name,
                           const std::string& marker, engine::Vec2 cardSize, const std::string& cardSprite,
                           engine::Object*& cardObject) {
    engine::Object& root = panelRoot(world, name, marker, &parent);
    root.addComponent<EditorSetPanel>();
    cardObject = &card(world, root, {0, 0}, cardSize, cardSprite);
    root.setActive(false);
    return root;
}

engine::Object* buildPanelManager(engine::World& world) {
    engine::Object& root = world.createObject("RYUIManager");
    root.addComponent<engine::Canvas>().sortingOrder = kPanelManagerOrder;
    root.addComponent<engine::UIRect>().setStretch();
    auto& manager = root.addComponent<DAVAVUD::KelUIManager>();
    engine::Object* card = nullptr;

    // Dialog: the game's dialog service shows every dialog here.
    engine::Object& dialogRoot =
        shellPanel(world, root, "DialogPanel", "dialog", {480, 360}, "Sprites/UI/panel_small", card);
    auto& dialog = dialogRoot.addComponent<DialogPanel>();
    dialog.card = card->handle();
    // The title may grow a little into the card's margins; the message keeps between it and the buttons.
    dialog.title = engine::handleOf(&publisherLabel(world, *card, "title", {0, -120}, {380, 50}, 32));
    dialog.title->maxGrow = {1.15f, 1.3f};
    dialog.msg = engine::handleOf(&publisherLabel(world, *card, "msg", {0, -10}, {420, 160}, 26));
    dialog.msg->maxGrow = {1, 1};
    dialog.closeRowPos = {0, 120};
    dialog.closeRowSize = {200, 72};
    dialog.closeCornerPos = {212, -152};
    dialog.closeCornerSize = {44, 44};
    dialog.butClose =
        engine::handleOf(&stringButton(world, *card, "close", dialog.closeRowPos, "BUTTON_CLOSE"));
    dialog.butOk = engine::handleOf(&stringButton(world, *card, "ok", {-110, 120}, "BUTTON_OK"));
    dialog.butCancel = engine::handleOf(&stringButton(world, *card, "cancel", {110, 120}, "BUTTON_CANCEL"));
    dialog.butOk->object().setActive(false);
    dialog.butCancel->object().setActive(false);

    // Exit panel: the back key's own exit screen.
    engine::Object& exitRoot =
        shellPanel(world, root, "ExitPanel", "exit", {480, 420}, "Sprites/UI/panel_small", card);
    auto& exitPanel = exitRoot.addComponent<DAVAVUD::ExitPanel>();
    // In the game's own five languages (the publisher's table has only Chinese and English).
    label(world, *card, "title", {0, -150}, {420, 50}, 32, "EXIT_TITLE").maxGrow = {1, 1.3f};
    label(world, *card, "msg", {0, -60}, {420, 110}, 26, "EXIT_MSG").maxGrow = {1, 1};
    exitPanel.ButExit = engine::handleOf(&stringButton(world, *card, "exit", {-110, 60}, "EXIT_QUIT"));
    exitPanel.ButContinue =
        engine::handleOf(&stringButton(world, *card, "continue", {110, 60}, "EXIT_CONTINUE"));
    exitPanel.ButClose = engine::handleOf(&stringButton(world, *card, "close", {0, 150}, "BUTTON_CLOSE"));

    // Debug panel: behind the home panel's debug button.
    engine::Object& debugRoot =
        shellPanel(world, root, "DebugPanel", "debug", {480, 560}, "Sprites/UI/panel", card);
    auto& debug = debugRoot.addComponent<DebugPanel>();
    publisherLabel(world, *card, "title", {0, -230}, {420, 50}, 32, "debug_title");
    engine::Button& adButton = publisherButton(world, *card, "ad", {0, -150}, "debug_ad_video", {360, 64});
    auto& toggle = adButton.object().addComponent<engine::Toggle>();
    adButton.onClick.add([t = engine::handleOf(&toggle)] {
        if (engine::Toggle* tg = t.get()) tg->setIsOn(!tg->isOn());
    });
    debug.adToggle = engine::handleOf(&toggle);
    debug.btnFps = engine::handleOf(&publisherButton(world, *card, "fps", {0, -70}, "debug_fps", {360, 64}));
    float y = 10;
    for (auto [name, key] :
         {std::pair{"gold", "debug_gold"}, {"level", "debug_next_level"}, {"exp", "debug_exp"}}) {
        auto& input = inputField(world, *card, name, {0, y}, {360, 60});
        publisherLabel(world, input.object(), "Text", {0, 0}, {340, 56}, 24, key);
        if (std::string(name) == "gold") debug.goldField = engine::handleOf(&input);
        if (std::string(name) == "level") debug.NextLevel = engine::handleOf(&input);
        if (std::string(name) == "exp") debug.expField = engine::handleOf(&input);
        y += 70;
    }
    debug.butClose = engine::handleOf(&publisherButton(world, *card, "close", {0, 230}, "debug_close"));

    // Automatic interstitial panel.
    engine::Object& plaqueRoot =
        shellPanel(world, root, "AutoPlaquePanel", "plaque", {480, 720}, "Sprites/Ads/interstitial", card);
    plaqueRoot.addComponent<AutoPlaquePanel>();
    publisherLabel(world, *card, "title", {0, -320}, {420, 50}, 30, "plaque_title");
    publisherLabel(world, *card, "tap", {0, 320}, {420, 50}, 24, "plaque_tap");

    // Coin award panel (the publisher's kit; nothing opens it in this game).
    engine::Object& awardRoot =
        shellPanel(world, root, "CoinAwardPanel", "award", {480, 320}, "Sprites/UI/panel_small", card);
    auto& award = awardRoot.addComponent<CoinAwardPanel>();
    box(world, *card, "coin", {0, -60}, {96, 96}).addComponent<engine::Image>().sprite =
        "Sprites/UI/icon_coin";
    award.m_AwardText = engine::handleOf(&publisherLabel(world, *card, "award", {0, 60}, {420, 60}, 30));

    // Guide panel: a title and the darkening mask around the guided rectangle.
    engine::Object& guideRoot =
        shellPanel(world, root, "GuidePanel", "guide", {480, 120}, "Sprites/UI/panel_small", card);
    auto& guide = guideRoot.addComponent<GuidePanel>();
    guideRoot.getComponent<engine::Image>()->color = {0, 0, 0, 0};  // the mask darkens instead
    guide.titleText =
        engine::handleOf(&publisherLabel(world, *card, "title", {0, 0}, {440, 80}, 30, "guide_title"));
    guide.GuideContent = engine::handleOf(card->getComponent<engine::UIRect>());
    guide.Guide =
        engine::handleOf(box(world, guideRoot, "Guide", {0, 200}, {200, 200}).getComponent<engine::UIRect>());

    for (auto* panel : {static_cast<DAVAVUD::UIBase*>(&dialog), static_cast<DAVAVUD::UIBase*>(&exitPanel),
                        static_cast<DAVAVUD::UIBase*>(&debug),
                        static_cast<DAVAVUD::UIBase*>(plaqueRoot.getComponent<AutoPlaquePanel>()),
                        static_cast<DAVAVUD::UIBase*>(&award), static_cast<DAVAVUD::UIBase*>(&guide)})
        manager._uibase.push_back(engine::handleOf(panel));
    return &root;
}

engine::Object* buildWidgetPanel(engine::World& world) {
    engine::Object& root = world.createObject("RYHTYSPanel");
    root.addComponent<engine::Canvas>().sortingOrder = kWidgetPanelOrder;
    root.addComponent<engine::UIRect>().setStretch();
    auto& panel = root.addComponent<YuansHTPanel>();
    // On screens taller than 16:9 the slots come down clear of the status bar.
    engine::Object& safeArea = world.createObject("SafeArea", &root.transform());
    auto& safeRect = safeArea.addComponent<engine::UIRect>();
    safeRect.setStretch();
    safeArea.addComponent<AutoFit>().rect = engine::handleOf(&safeRect);
    // Where the SDK may draw its native ad: a card at the top, bottom, left or right of the screen.
    const engine::Vec2 slotPos[4] = {{270, 140}, {270, 820}, {110, 480}, {430, 480}};
    const engine::Vec2 slotSize[4] = {{400, 200}, {400, 200}, {200, 400}, {200, 400}};
    const char* slotName[4] = {"YuansUp", "YuansDown", "YuansLeft", "YuansRight"};
    for (int i = 0; i < 4; ++i) {
        engine::Object& slot = box(world, safeArea, slotName[i], slotPos[i], slotSize[i], {0, 0});
        panel.Yuans[static_cast<size_t>(i)] = engine::handleOf(slot.getComponent<engine::UIRect>());
    }
    // The promotion tile beside the status texts.
    engine::Object& left = box(world, safeArea, "HtLeft", {80, 330}, {128, 128}, {0, 0});
    engine::Object& right = box(world, safeArea, "HtRight", {460, 330}, {128, 128}, {0, 0});
    panel.Ht[0] = engine::handleOf(left.getComponent<engine::UIRect>());
    panel.Ht[1] = engine::handleOf(right.getComponent<engine::UIRect>());
    panel.htType = HTTYPE::RIGHT;
    return &root;
}

}  // namespace

void registerShellTemplates(engine::Resources& resources) {
    resources.registerTemplate("UI/RYUIManager", buildPanelManager);
    resources.registerTemplate("UI/RYHTYSPanel", buildWidgetPanel);
}

}  // namespace scenes
