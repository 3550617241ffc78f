#include "engine/backends/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"

namespace engine {

namespace {

// The game's sounds are 22.05 kHz mono: mixing at that rate keeps them as they are (a quarter of
// the memory of 44.1 kHz stereo copies) and SDL converts for the device.
constexpr int kFrequency = 22050;
constexpr int kChannels = 1;
constexpr int kStartChannels = 32;

int mixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

int pitchKey(float pitch) {
    return static_cast<int>(std::lround(std::clamp(pitch, 0.05f, 20.0f) * 100));
}

// A copy of 16-bit interleaved sound played `pitch` times faster (linear interpolation).
Mix_Chunk* resampled(const Mix_Chunk& source, int channels, float pitch) {
    const auto* in = reinterpret_cast<const int16_t*>(source.abuf);
    size_t inFrames = source.alen / (sizeof(int16_t) * channels);
    size_t outFrames = static_cast<size_t>(static_cast<double>(inFrames) / pitch);
    if (inFrames < 2 || outFrames < 1) return nullptr;
    size_t bytes = outFrames * channels * sizeof(int16_t);
    auto* out = static_cast<int16_t*>(SDL_malloc(bytes));
    if (!out) return nullptr;
    for (size_t i = 0; i < outFrames; ++i) {
        double at = static_cast<double>(i) * pitch;
        size_t i0 = std::min(static_cast<size_t>(at), inFrames - 1);
        size_t i1 = std::min(i0 + 1, inFrames - 1);
        double t = at - static_cast<double>(i0);
        for (int c = 0; c < channels; ++c) {
            double v = in[i0 * channels + c] * (1 - t) + in[i1 * channels + c] * t;
            out[i * channels + c] = static_cast<int16_t>(std::lround(v));
        }
    }
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(out), static_cast<Uint32>(bytes));
    if (!chunk) {
        SDL_free(out);
        return nullptr;
    }
    chunk->allocated = 1;  // Mix_FreeChunk frees the samples too
    return chunk;
}

}  // namespace

SdlAudio::SdlAudio(bool enabled) {
    if (!enabled) {
        Log::debug("sound is switched off in the settings: playing silently");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("no sound device (") + SDL_GetError() + "): the game plays silently");
        return;
    }
    // Exactly this format (SDL converts for the device), so the resampler knows the sample layout.
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, 512, nullptr, 0) != 0) {
        Log::warning(std::string("no sound device (") + Mix_GetError() + "): the game plays silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    device_ = true;
    frequency_ = kFrequency;
    channels_ = kChannels;
    Mix_AllocateChannels(kStartChannels);
    channelToken_.assign(kStartChannels, 0);
}

SdlAudio::~SdlAudio() {
    if (!device_) return;
    Mix_HaltChannel(-1);
    for (auto& [id, s] : sounds_) {
        for (auto& [key, chunk] : s.pitched) Mix_FreeChunk(chunk);
        if (s.chunk) Mix_FreeChunk(s.chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<AudioClip> SdlAudio::load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = file.stem().string();
    clip->file = file;
    if (auto it = clipIds_.find(file); it != clipIds_.end()) {
        clip->backendId = it->second;
        clip->length = sounds_[it->second].length;
        return clip;
    }
    Sound sound;
    if (device_) {
        sound.chunk = Mix_LoadWAV(file.string().c_str());
        if (!sound.chunk) {
            Log::warning("cannot read the sound " + file.string() + ": " + Mix_GetError());
            return nullptr;
        }
        sound.length = static_cast<double>(sound.chunk->alen) / (sizeof(int16_t) * channels_ * frequency_);
    } else {
        // Silent: only the length matters, so voices finish when the sound would have.
        SDL_AudioSpec spec;
        Uint8* buffer = nullptr;
        Uint32 bytes = 0;
        if (!SDL_LoadWAV(file.string().c_str(), &spec, &buffer, &bytes)) {
            Log::warning("cannot read the sound " + file.string() + ": " + SDL_GetError());
            return nullptr;
        }
        double frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8.0 * spec.channels;
        sound.length = spec.freq > 0 && frameBytes > 0 ? bytes / frameBytes / spec.freq : 0;
        SDL_FreeWAV(buffer);
    }
    int id = static_cast<int>(sounds_.size()) + 1;
    clipIds_[file] = id;
    clip->backendId = id;
    clip->length = sound.length;
    sounds_[id] = sound;
    return clip;
}

int SdlAudio::createVoice() {
    int id = ++nextVoice_;
    voices_[id] = Voice{};
    return id;
}

void SdlAudio::destroyVoice(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    halt(it->second.main);
    for (auto& p : it->second.oneShots) halt(p);
    voices_.erase(it);
}

SdlAudio::Sound* SdlAudio::soundOf(const std::shared_ptr<AudioClip>& clip) {
    if (!clip) return nullptr;
    auto it = sounds_.find(clip->backendId);
    if (it == sounds_.end()) {
        // A clip from elsewhere (another backend's load): load it here by its file.
        auto mine = load(clip->file);
        if (!mine) return nullptr;
        clip->backendId = mine->backendId;
        it = sounds_.find(mine->backendId);
    }
    return &it->second;
}

Mix_Chunk* SdlAudio::chunkAt(Sound& sound, float pitch) {
    if (!sound.chunk) return nullptr;
    int key = pitchKey(pitch);
    if (key == 100) return sound.chunk;
    if (auto it = sound.pitched.find(key); it != sound.pitched.end()) return it->second;
    Mix_Chunk* chunk = resampled(*sound.chunk, channels_, static_cast<float>(key) / 100.0f);
    if (!chunk) return sound.chunk;
    sound.pitched[key] = chunk;
    return chunk;
}

SdlAudio::Playing SdlAudio::start(Sound& sound, float pitch, bool loop, float volume) {
    Playing p;
    p.volume = volume;
    p.token = ++nextToken_;
    float speed = std::clamp(pitch, 0.05f, 20.0f);
    p.remaining = loop ? -1 : sound.length / speed;
    if (!device_) return p;
    Mix_Chunk* chunk = chunkAt(sound, pitch);
    if (!chunk) return p;
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
        // Every channel busy: double them and try again.
        int count = Mix_AllocateChannels(-1);
        Mix_AllocateChannels(count * 2);
        channelToken_.resize(static_cast<size_t>(count) * 2, 0);
        channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    }
    if (channel < 0) {
        Log::warning(std::string("cannot play a sound: ") + Mix_GetError());
        p.remaining = 0;
        return p;
    }
    Mix_Volume(channel, mixVolume(volume));
    // Under the global pause a new sound waits too, as every other voice does.
    if (paused_) Mix_Pause(channel);
    p.channel = channel;
    channelToken_[static_cast<size_t>(channel)] = p.token;
    return p;
}

bool SdlAudio::live(const Playing& p) const {
    if (p.token == 0) return false;
    if (!device_) return p.remaining != 0;
    if (p.channel < 0 || static_cast<size_t>(p.channel) >= channelToken_.size()) return false;
    return channelToken_[static_cast<size_t>(p.channel)] == p.token && Mix_Playing(p.channel) != 0;
}

void SdlAudio::halt(Playing& p) {
    if (device_ && live(p)) Mix_HaltChannel(p.channel);
    p = Playing{};
}

void SdlAudio::play(int voice, const std::shared_ptr<AudioClip>& clip, bool loop, float volume, float pitch) {
    auto& v = voices_[voice];
    halt(v.main);
    v.volume = volume;
    v.pitch = pitch;
    v.loop = loop;
    Sound* sound = soundOf(clip);
    if (!sound) return;
    v.main = start(*sound, pitch, loop, volume);
}

void SdlAudio::playOneShot(int voice, const std::shared_ptr<AudioClip>& clip, float volume, float pitch) {
    auto& v = voices_[voice];
    std::erase_if(v.oneShots, [&](const Playing& p) { return !live(p); });
    Sound* sound = soundOf(clip);
    if (!sound) return;
    v.oneShots.push_back(start(*sound, pitch, false, volume));
}

void SdlAudio::stop(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    halt(it->second.main);
    for (auto& p : it->second.oneShots) halt(p);
    it->second.oneShots.clear();
}

void SdlAudio::setVolume(int voice, float volume) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    it->second.volume = volume;
    it->second.main.volume = volume;
    if (device_ && live(it->second.main)) Mix_Volume(it->second.main.channel, mixVolume(volume));
}

void SdlAudio::setPitch(int voice, float pitch) {
    // Takes effect from the voice's next play: a resampled sound cannot change speed mid-way.
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.pitch = pitch;
}

bool SdlAudio::isPlaying(int voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && live(it->second.main);
}

void SdlAudio::setPaused(bool p) {
    if (p == paused_) return;
    paused_ = p;
    if (!device_) return;
    if (p)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

void SdlAudio::update(double realDelta) {
    if (device_ || paused_) return;
    auto tick = [&](Playing& p) {
        if (p.remaining > 0) p.remaining = std::max(0.0, p.remaining - realDelta);
    };
    for (auto& [id, v] : voices_) {
        tick(v.main);
        for (auto& p : v.oneShots) tick(p);
        std::erase_if(v.oneShots, [&](const Playing& p) { return !live(p); });
    }
}

}  // namespace engine
