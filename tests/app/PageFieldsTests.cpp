// The text fields a web page lays over the game's: where they are, and the page's typing, focus and
// Enter coming back into the naming and code panels.
#include <gtest/gtest.h>

#include "app/PageFields.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/World.h"
#include "engine/ui/UI.h"
#include "online/DataTransferCodeInputPanel.h"
#include "shell/DialogPanel.h"
#include "shell/KelUIManager.h"
#include "sim/AppManager.h"
#include "sim/Player.h"
#include "support/GameFixture.h"
#include "ui/ButtonManager.h"
#include "ui/NameInputPanel.h"

namespace {

// Starts the game in the "default" scene with a named player; each test then opens a panel through
// ButtonManager and plays the part of the web page. `page_fields::describe` gives the page the
// panel's id and its fields, and `typed`, `focused` and `entered` take that id back with a field
// index, so a call meant for one panel cannot land in another. `running` is declared after `fx`
// because it is built from the fixture's world and has to be destroyed before it.
struct PageFields : ::testing::Test {
    GameFixture fx;
    engine::WorldScope running{fx.world()};
    void SetUp() override {
        // Made before `startIn` and kept across loads, so the scene that starts next does not take
        // the UI away.
        if (auto* ui = fx.world().instantiate("UI/RYUIManager")) fx.world().keepAcrossLoads(*ui);
        fx.prefs().setInt("firstBootFlag", 1);
        fx.prefs().setInt("playerType", 1);
        fx.prefs().setString("playerName", "Spike");
        fx.startIn("default");
        fx.step();
        // The growth dialog of the cold start.
        if (auto* ui = DAVAVUD::KelUIManager::Inst())
            if (DialogPanel* d = ui->Panel<DialogPanel>(); d && d->isEnable()) d->butClose->click();
        fx.step();
        // A fatal failure in SetUp skips the test body, so every test can count on starting from
        // NORMAL with the growth dialog out of the way.
        ASSERT_EQ(fx.find<AppManager>()->state(), STATE::NORMAL);
    }
    void open(const std::string& button) {
        fx.find<ButtonManager>()->OnButtonInput(button);
        fx.step(2);
    }
    nlohmann::json describe() { return page_fields::describe(fx.world()); }
    // 0 while no panel with a field is open. The tests hold on to an id to show that it stops
    // working once its panel has gone.
    uint64_t panel() { return describe()["panel"].get<uint64_t>(); }
    // A label inside the code panel's field.
    engine::Text* codeLabel(const std::string& name) {
        // Null when the code panel is not open, or when its field has no such descendant or no
        // Text on it.
        auto* codePanel = fx.find<DataTransferCodeInputPanel>();
        engine::Object* o = codePanel ? codePanel->inputField->object().findDescendant(name) : nullptr;
        return o ? o->getComponent<engine::Text>() : nullptr;
    }
};

}  // namespace

TEST_F(PageFields, TheNamingPanelsFieldIsDescribedWhereItIsDrawnWithItsSuggestionAsTheHint) {
    EXPECT_EQ(describe(), (nlohmann::json{{"panel", 0}, {"kind", ""}, {"fields", nlohmann::json::array()}}));
    open("name");
    NameInputPanel* names = fx.find<NameInputPanel>();
    ASSERT_NE(names, nullptr);
    nlohmann::json d = describe();
    EXPECT_NE(d["panel"], 0);
    EXPECT_EQ(d["kind"], "name");
    ASSERT_EQ(d["fields"].size(), 1u);
    const nlohmann::json& f = d["fields"][0];
    // The field's box on the screen: the canvas is fitted above the banner's strip.
    engine::Rect r = names->inputName->object().getComponent<engine::UIRect>()->rect();
    engine::ui::Viewport view = engine::ui::viewport(fx.world());
    // At a scale of 1 the size checks below would pass even if the scale were never applied. At
    // 0.5, say, a box 200 wide has to be reported as 100.
    ASSERT_LT(view.scale, 1.0f);
    engine::Vec2 at = view.toScreen({r.x, r.y});
    EXPECT_FLOAT_EQ(f["x"].get<float>(), at.x);
    EXPECT_FLOAT_EQ(f["y"].get<float>(), at.y);
    EXPECT_FLOAT_EQ(f["w"].get<float>(), r.w * view.scale);
    EXPECT_FLOAT_EQ(f["h"].get<float>(), r.h * view.scale);
    EXPECT_FLOAT_EQ(f["font"].get<float>(), names->textName->fontSize * view.scale);
    EXPECT_EQ(f["text"], "");
    // The same label shows the suggestion and the typed name, so before any typing its text must
    // come out as the hint, with "text" left empty.
    EXPECT_EQ(f["hint"], names->textName->text);
    EXPECT_FALSE(f["hint"].get<std::string>().empty());
    EXPECT_EQ(f["limit"], 0) << "a name too long is refused with a message, never cut";
    EXPECT_EQ(f["focused"], false);
    EXPECT_EQ(f["color"].get<std::string>().size(), 7u);
}

TEST_F(PageFields, TypingReachesThePanelUnderTheGamesOwnRulesAndOnlyWhileThePanelIsOnTop) {
    open("name");
    NameInputPanel* names = fx.find<NameInputPanel>();
    ASSERT_NE(names, nullptr);
    const uint64_t id = panel();
    struct Case {
        std::string typed, held;
    };
    // `typed` answers with what the field holds afterwards. The 20 letters come back whole because
    // length is judged only on Enter.
    for (const Case& c : {Case{"Bramble", "Bramble"}, Case{"ハリー", "ハリー"},
                          Case{"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},  // too long: kept whole
                          Case{"한글이름", "한글이름"}}) {
        EXPECT_EQ(page_fields::typed(fx.world(), id, 0, c.typed), c.held) << c.typed;
        EXPECT_EQ(names->textName->text, c.held) << "the panel shows what is typed";
        EXPECT_TRUE(names->inputName->focused);
        EXPECT_EQ(describe()["fields"][0]["text"], c.held);
        EXPECT_EQ(describe()["fields"][0]["hint"], "") << "no hint over a typed text";
    }
    EXPECT_EQ(page_fields::typed(fx.world(), id, 1, "x"), std::nullopt) << "no second field";
    EXPECT_EQ(page_fields::typed(fx.world(), id + 1, 0, "x"), std::nullopt) << "another panel's field";

    // The code panel: a pasted code's line break goes, and the old panel's page field reaches nothing.
    names->OnButtonClick("cancel");
    // The step lets the cancelled panel go before the next one opens.
    fx.step();
    open("data_transfer_get");
    nlohmann::json d = describe();
    ASSERT_EQ(d["kind"], "code");
    EXPECT_EQ(d["fields"][0]["hint"], codeLabel("Hint")->text);
    // `id` still names the closed naming panel, so this late keystroke must not end up in the code
    // field, although index 0 exists there too.
    EXPECT_EQ(page_fields::typed(fx.world(), id, 0, "x"), std::nullopt);
    // Ten characters go in and nine come back; the page has to show the answer, not what it sent.
    EXPECT_EQ(page_fields::typed(fx.world(), d["panel"].get<uint64_t>(), 0, "ABCD-EFGH\n"), "ABCD-EFGH");
    EXPECT_EQ(codeLabel("Text")->text, "ABCD-EFGH");
}

TEST_F(PageFields, FocusFollowsThePageAndEnterIsThePanelsOk) {
    open("name");
    const uint64_t id = panel();
    NameInputPanel* names = fx.find<NameInputPanel>();
    page_fields::focused(fx.world(), id, 0, true);
    EXPECT_TRUE(names->inputName->focused);
    EXPECT_EQ(describe()["fields"][0]["focused"], true);
    page_fields::focused(fx.world(), id, 0, false);
    EXPECT_FALSE(names->inputName->focused);

    // An empty name is refused: the panel stays and wants the keyboard again.
    page_fields::typed(fx.world(), id, 0, "   ");
    // True means the panel is still open and the field keeps the keyboard. Three spaces count as
    // an empty name.
    EXPECT_TRUE(page_fields::entered(fx.world(), id, 0));
    fx.step();
    ASSERT_NE(fx.find<NameInputPanel>(), nullptr);

    // So is one over 16 characters, the panel saying why under the field.
    page_fields::typed(fx.world(), id, 0, "ABCDEFGHIJKLMNOPQ");
    EXPECT_TRUE(page_fields::entered(fx.world(), id, 0));
    fx.step();
    ASSERT_NE(fx.find<NameInputPanel>(), nullptr);
    EXPECT_FALSE(names->message->text.empty());

    page_fields::typed(fx.world(), id, 0, "Bramble");
    // False tells the page to let the keyboard go: the name was taken and the panel closes.
    EXPECT_FALSE(page_fields::entered(fx.world(), id, 0));
    fx.step();
    EXPECT_EQ(fx.find<NameInputPanel>(), nullptr);
    EXPECT_EQ(fx.find<Player>()->GetPlayerName(), "Bramble");
    EXPECT_EQ(describe()["panel"], 0);
    EXPECT_FALSE(page_fields::entered(fx.world(), id, 0)) << "Enter for a panel that has gone does nothing";
}
