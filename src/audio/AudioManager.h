#pragma once
// The game's sound player: one looping music track at a time from "Audio/BGM/" with fades and
// cross-fades, one-shot effects from "Audio/SE/", and a mute mode that drops every play request.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Handle.h"
#include "engine/Object.h"

class AudioManager : public engine::Component {
public:
    static AudioManager* Instance();

    void awake() override;
    // Keeps the debug panel in step with DebugMode and the cache.
    void update() override;

    void PlayBgm(const std::string& bgmName);
    void PlayBgmCrossFade(const std::string& bgmName);
    void StopBgm();
    void StopBgmImmediately();
    void PlaySe(const std::string& seName, float pitch, float volume);
    void LoadBgm(const std::string& fileName) { isExistBgm(fileName); }
    void LoadSe(const std::string& fileName) { isExistSe(fileName); }
    engine::AudioSource* SubSource() const;
    engine::AudioSource* CurrentSource() const { return CurrentSource_.get(); }

    // The name of the track the current source is playing, or empty when no music plays.
    std::string currentBgmName() const;

    bool DebugMode = false;
    bool MuteMode = false;
    float TargetVolume = 1.0f;
    float TimeToFade = 1.0f;
    float CrossFadeRatio = 1.0f;

private:
    void init();
    bool isExistBgm(const std::string& fileName);
    bool isExistSe(const std::string& fileName);
    bool loadInto(const std::string& folder, const std::string& fileName);
    engine::Routine fadeIn(engine::Handle<engine::AudioSource> bgm, float timeToFade, float fromVolume,
                           float toVolume, float delay);
    engine::Routine fadeOut(engine::Handle<engine::AudioSource> bgm, float timeToFade, float fromVolume,
                            float toVolume);
    void stopFadeIn();
    std::optional<std::shared_ptr<engine::AudioClip>> prepareBgm(const std::string& bgmName);
    void stopFadeOut();

    engine::Handle<engine::AudioSource> CurrentSource_;
    std::array<engine::Handle<engine::AudioSource>, 2> MusicSources;
    engine::Handle<engine::AudioSource> SeSource;
    std::map<std::string, std::shared_ptr<engine::AudioClip>> SoundDict;
    engine::RoutineHandle fadeOutRoutine, fadeInRoutine;
    bool initialised_ = false;

    void refreshDebugPanel();
    engine::Handle<engine::Object> debugPanel_;
    std::string debugSignature_;
};
