#include "engine/Audio.h"

#include "engine/World.h"

namespace engine {

AudioSource::~AudioSource() = default;

AudioBackend* AudioSource::backend() const {
    return &world().audio();
}

void AudioSource::awake() {
    voice_ = backend()->createVoice();
    if (playOnAwake && clip) play();
}

void AudioSource::onDestroy() {
    if (voice_) {
        backend()->stop(voice_);
        backend()->destroyVoice(voice_);
        voice_ = 0;
    }
}

void AudioSource::setVolume(float v) {
    volume_ = clamp01(v);
    if (voice_) backend()->setVolume(voice_, volume_);
}

void AudioSource::setPitch(float p) {
    pitch_ = p;
    if (voice_) backend()->setPitch(voice_, pitch_);
}

void AudioSource::play() {
    if (!voice_ || !clip) return;
    // A one-off effect asked for while all sound is paused (an ad is up) belongs to a moment that
    // has passed: it is dropped, not heard when the pause ends. Looping music starts paused and
    // plays on.
    if (!loop && backend()->paused()) return;
    backend()->play(voice_, clip, loop, volume_, pitch_);
}

void AudioSource::stop() {
    if (voice_) backend()->stop(voice_);
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!voice_ || !oneShot) return;
    if (backend()->paused()) return;  // dropped, as above
    backend()->playOneShot(voice_, oneShot, volume_ * volumeScale, pitch_);
}

bool AudioSource::isPlaying() const {
    return voice_ && backend()->isPlaying(voice_);
}

}  // namespace engine
