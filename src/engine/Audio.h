#pragma once
// Sound: clips loaded from files, voices that play them, and the global pause (as the phone's
// listener pause: it holds the music and every sound asked for while it lasts; a one-off effect
// already sounding when it begins plays to its end). The headless backend records every
// command so tests can read what would have sounded; the SDL backend plays through SDL2_mixer.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Component.h"

namespace engine {

struct AudioClip {
    std::string name;  // the file name without folder and extension
    std::filesystem::path file;
    double length = 0;  // seconds
    int backendId = 0;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Null when the file cannot be read as a sound.
    virtual std::shared_ptr<AudioClip> load(const std::filesystem::path& file) = 0;
    virtual int createVoice() = 0;
    virtual void destroyVoice(int voice) = 0;
    virtual void play(int voice, const std::shared_ptr<AudioClip>& clip, bool loop, float volume,
                      float pitch) = 0;
    virtual void playOneShot(int voice, const std::shared_ptr<AudioClip>& clip, float volume,
                             float pitch) = 0;
    virtual void stop(int voice) = 0;
    virtual void setVolume(int voice, float volume) = 0;
    virtual void setPitch(int voice, float pitch) = 0;
    virtual bool isPlaying(int voice) const = 0;
    virtual void setPaused(bool paused) = 0;
    virtual bool paused() const = 0;
    // Once per frame with real seconds, so backends can retire finished one-shots.
    virtual void update(double /*realDelta*/) {}
};

// A sound source on a scene object.
class AudioSource : public Component {
public:
    ~AudioSource() override;
    void awake() override;
    void onDestroy() override;

    std::shared_ptr<AudioClip> clip;
    bool playOnAwake = false;
    bool loop = false;

    float volume() const { return volume_; }
    void setVolume(float v);
    float pitch() const { return pitch_; }
    void setPitch(float p);

    // While the backend is paused, play() of a non-looping clip and playOneShot() do nothing.
    void play();
    void stop();
    void playOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    bool isPlaying() const;

private:
    AudioBackend* backend() const;
    int voice_ = 0;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
};

// Marks where sound is heard; the game only checks that an enabled one exists.
class AudioListener : public Component {};

}  // namespace engine
