// The window's script command: `screenshot FILE` writes the frame drawn last as a PNG (with
// --headless, the headless screen's capture).
#include <fstream>

#include "app/GameApp.h"
#include "app/ScriptCommands.h"
#include "app/ScriptRunner.h"
#include "engine/Png.h"
#include "engine/Services.h"
#include "engine/World.h"

// Takes the captured picture from the world's screen, writes its bytes unchanged to the named
// file, replacing an old one, and answers with the file name, the picture's size and its byte
// count.
void registerWindowCommands(ScriptRunner& r) {
    r.addCommand("screenshot", [](GameApp& app, const ScriptCall& c) -> std::optional<nlohmann::json> {
        const std::string& file = c.arg(0, "file name");
        auto png = app.world().screen().captureWholeScreenPng();
        if (!png) throw ScriptError("screenshot: no frame has been drawn yet (run some frames first)");
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        // Closing comes before the test because buffered bytes may fail only when flushed. A file
        // that did not open fails the same test.
        out.close();
        if (!out) throw ScriptError("screenshot: cannot write " + file);
        int w = 0, h = 0;
        engine::pngSize(*png, w, h);
        return nlohmann::json{{"screenshot", file}, {"width", w}, {"height", h}, {"bytes", png->size()}};
    });
}
