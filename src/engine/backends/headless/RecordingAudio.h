#pragma once
// Headless sound: nothing is heard, but every command is recorded and each voice's state kept,
// so tests and the script mode can read what would be sounding.
#include <map>
#include <string>
#include <vector>

#include "engine/Audio.h"

namespace engine {

class RecordingAudio : public AudioBackend {
public:
    struct Voice {
        std::shared_ptr<AudioClip> clip;
        bool playing = false;
        bool loop = false;
        float volume = 1, pitch = 1;
        double remaining = 0;  // seconds left of a non-looping play
    };
    struct Event {
        std::string what;  // "play", "oneshot", "stop", "volume", "pitch", "pause"
        int voice = 0;
        std::string clip;
        float value = 0;
        float pitch = 1;
        double at = 0;  // seconds since start
    };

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

    const std::map<int, Voice>& voices() const { return voices_; }
    const std::vector<Event>& events() const { return events_; }
    std::vector<Event> takeEvents();
    // The looping clips playing now, by name.

private:
    void record(Event e);
    std::map<int, Voice> voices_;
    std::vector<Event> events_;
    int nextVoice_ = 0;
    bool paused_ = false;
    double now_ = 0;
};

}  // namespace engine
