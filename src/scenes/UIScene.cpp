// "UI": the publisher's overlay scene, added on top of the boot scene by the loading screen. It
// starts the publisher shell and brings the publisher's sound list; its objects stay for the run.
#include "engine/Audio.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "scenes/Scenes.h"
#include "shell/AsyncTask.h"
#include "shell/AudioItem.h"
#include "shell/AudioManager.h"
#include "shell/StartUI.h"

namespace scenes {

namespace {
DAVAVUD::AudioItem& sound(engine::World& world, engine::Object& parent, const char* name, const char* path,
                          DAVAVUD::AudioType type) {
    engine::Object& o = world.createObject(name, &parent.transform());
    auto& source = o.addComponent<engine::AudioSource>();
    if (auto file = world.resources().findSound(path)) source.clip = world.audio().load(*file);
    auto& item = o.addComponent<DAVAVUD::AudioItem>();
    item.M_audioType = type;
    return item;
}
}  // namespace

void buildUI(engine::World& world) {
    world.createObject("StartUI").addComponent<StartUI>();
    world.createObject("AsyncTask").addComponent<AsyncTask>();

    engine::Object& audio = world.createObject("DAVAVUD.AudioManager");
    auto& registry = audio.addComponent<DAVAVUD::AudioManager>();
    registry.m_audioSource.push_back(
        engine::handleOf(&sound(world, audio, "click", "Audio/SE/click", DAVAVUD::AudioType::CLICK_BTN)));
    registry.m_audioSource.push_back(
        engine::handleOf(&sound(world, audio, "photo", "Audio/SE/photo", DAVAVUD::AudioType::GAME_PHOTO)));
}

}  // namespace scenes
