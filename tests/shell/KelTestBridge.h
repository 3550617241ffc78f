#pragma once
// A scripted Android side for the SDK layer's tests: records every bridge call and answers from a
// table, so a test states what the SDK says and reads what the game asked.
#include <map>
#include <string>
#include <vector>

#include "engine/NullServices.h"
#include "engine/Services.h"
#include "engine/World.h"
#include "scenes/Scenes.h"

struct RecordedCall {
    std::string target;  // the class name, or "activity"
    std::string method;
    std::vector<engine::BridgeValue> args;
};

class ScriptedBridge : public engine::NativeBridge {
public:
    std::vector<std::string> classes{"com.tarnell.game.AndroidBridge"};
    bool activity = true;
    std::map<std::string, engine::BridgeValue> answers;  // by method name
    std::vector<RecordedCall> calls;

    bool hasClass(const std::string& name) const override {
        for (const auto& c : classes)
            if (c == name) return true;
        return false;
    }
    bool hasActivity() const override { return activity; }
    engine::BridgeValue callStatic(const std::string& cls, const std::string& method,
                                   const std::vector<engine::BridgeValue>& args) override {
        calls.push_back({cls, method, args});
        return answer(method);
    }
    engine::BridgeValue callActivity(const std::string& method,
                                     const std::vector<engine::BridgeValue>& args) override {
        calls.push_back({"activity", method, args});
        return answer(method);
    }
    std::vector<std::string> methods() const {
        std::vector<std::string> out;
        for (const auto& c : calls) out.push_back(c.method);
        return out;
    }
    int count(const std::string& method) const {
        int n = 0;
        for (const auto& c : calls) n += c.method == method;
        return n;
    }

private:
    engine::BridgeValue answer(const std::string& method) const {
        auto it = answers.find(method);
        return it == answers.end() ? engine::BridgeValue{} : it->second;
    }
};

// A bare world on the scripted bridge (no scenes needed: the managers create their own objects).
struct KelWorld {
    explicit KelWorld(int screenW = 540, int screenH = 960) : screen(screenW, screenH) {
        engine::WorldServices s;
        s.bridge = &bridge;
        s.screen = &screen;
        s.audio = &audio;
        s.prefs = prefs.get();
        world = std::make_unique<engine::World>(s);
        scenes::setUpCanvas(*world);  // the game's canvas, as GameApp sets it
        world->registerScene("empty", [](engine::World&) {});
        world->loadSceneNow("empty");
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world->step(1.0 / 60.0);
    }
    ScriptedBridge bridge;
    engine::BlankScreen screen;
    engine::SilentAudio audio;
    std::unique_ptr<engine::Prefs> prefs = engine::makeMemoryPrefs();
    std::unique_ptr<engine::World> world;
};
