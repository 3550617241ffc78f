#pragma once
// Sound through SDL2_mixer (mixed at 22.05 kHz mono, the format of the game's sounds). Every voice has one
// main channel (play/stop/volume) and any number of overlapping one-shot channels; a pitch other than 1 plays
// a resampled copy of the clip (so the pitch changes the speed too, like a tape), cached per pitch. Without a
// sound device the backend keeps working silently: clips still load, voices still report playing for the
// clip's length. The device may be opened later (open()): until then the backend runs silently, and
// opening decodes the sounds loaded so far and starts what is still playing, from its beginning.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "engine/Audio.h"

struct Mix_Chunk;

namespace engine {

class SdlAudio : public AudioBackend {
public:
    // Opens the sound device (SDL_mixer is loaded then, SDL's audio subsystem initialised); on
    // failure logs one warning and runs silently. `enabled` false starts silent without trying the
    // device; `openLater` leaves opening it to open().
    explicit SdlAudio(bool enabled = true, bool openLater = false);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    struct Mixer;  // SDL_mixer's entry points, loaded with the device

    bool hasDevice() const { return device_; }
    // Opens the device now, once (nothing when not enabled or already tried).
    void open();

    std::shared_ptr<AudioClip> load(const std::filesystem::path& file) override;
    int createVoice() override;
    void destroyVoice(int voice) override;
    void play(int voice, const std::shared_ptr<AudioClip>& clip, bool loop, float volume,
              float pitch) override;
    void playOneShot(int voice, const std::shared_ptr<AudioClip>& clip, float volume, float pitch) override;
    void stop(int voice) override;
    void setVolume(int voice, float volume) override;
    void setPitch(int voice, float pitch) override;
    bool isPlaying(int voice) const override;
    void setPaused(bool paused) override;
    bool paused() const override { return paused_; }
    void update(double realDelta) override;

private:
    struct Sound {
        int id = 0;  // AudioClip::backendId
        std::filesystem::path file;
        Mix_Chunk* chunk = nullptr;         // at pitch 1 (null without a device)
        std::map<int, Mix_Chunk*> pitched;  // by pitch in hundredths
        double length = 0;
    };
    // A channel this backend started: which voice owns it and with what volume scale.
    struct Playing {
        int channel = -1;
        uint64_t token = 0;    // matches channelToken_[channel] while this start owns the channel
        float volume = 1;      // one-shots keep the volume they were started with
        double remaining = 0;  // silent mode: seconds left; < 0 loops until stopped
        int sound = 0;         // what was started, to start it again once the device opens
        float pitch = 1;
        bool loop = false;
    };
    struct Voice {
        float volume = 1, pitch = 1;
        bool loop = false;
        Playing main;
        std::vector<Playing> oneShots;
    };

    Sound* soundOf(const std::shared_ptr<AudioClip>& clip);
    Mix_Chunk* chunkAt(Sound& sound, float pitch);
    Playing start(Sound& sound, float pitch, bool loop, float volume);
    bool live(const Playing& p) const;
    void halt(Playing& p);
    Playing restart(const Playing& p);

    const Mixer* mix_ = nullptr;  // SDL_mixer's entry points, once the device is open
    bool wanted_ = true, tried_ = false;
    bool device_ = false;
    int frequency_ = 22050, channels_ = 1;
    bool paused_ = false;
    int nextVoice_ = 0;
    uint64_t nextToken_ = 0;
    std::map<std::filesystem::path, int> clipIds_;  // one decoded sound per file
    std::map<int, Sound> sounds_;                   // by AudioClip::backendId
    std::map<int, Voice> voices_;
    std::vector<uint64_t> channelToken_;  // who started each mixer channel last
};

}  // namespace engine
