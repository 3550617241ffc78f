// The publisher shell through the real binary: launch, the back key's exit panel and its buttons.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/ScriptSession.h"

namespace {

bool has(const nlohmann::json& list, const std::string& name) {
    return list.is_array() && std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

TEST(ShellScriptTest, BackKeyShowsTheExitPanelAndContinueTakesItAway) {
    TempDir dir;
    auto r = runHoglet(scriptArgs(dir),
                       "frames 120\n"
                       "dump\n"
                       "key escape\n"
                       "dump\n"
                       "key escape\n"
                       "panel-click continue\n"
                       "dump\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = r.jsonLines();
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0]["scenes"].front(), "default") << lines[0].dump();
    EXPECT_FALSE(has(lines[0]["panels"], "exit"));
    EXPECT_TRUE(has(lines[1]["panels"], "exit")) << lines[1].dump();
    // The exit panel is the topmost: "continue" reached it.
    EXPECT_FALSE(has(lines[2]["panels"], "exit")) << lines[2].dump();
    EXPECT_EQ(lines[2]["prefs"]["INIT_BOOT_SAVE_KEY1.4"], 1);
}
