#include "engine/backends/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "engine/CheckedCast.h"
#include "engine/Log.h"

namespace engine {

// SDL_mixer's entry points. On the desktop the library is opened with the device rather than by the
// program loader: with its decoders (FluidSynth and what that brings) it is a dozen libraries the
// start need not map. The browser build links it in.
struct SdlAudio::Mixer {
    // The order of these members matters: the browser build fills the struct by position in
    // loadMixer().
    int (*openAudioDevice)(int, Uint16, int, int, const char*, int);
    void (*closeAudio)();
    int (*allocateChannels)(int);
    Mix_Chunk* (*loadWavRw)(SDL_RWops*, int);
    Mix_Chunk* (*quickLoadRaw)(Uint8*, Uint32);
    void (*freeChunk)(Mix_Chunk*);
    int (*playChannelTimed)(int, Mix_Chunk*, int, int);
    int (*haltChannel)(int);
    int (*playing)(int);
    int (*volume)(int, int);
    void (*pause)(int);
    void (*resume)(int);
};

namespace {

// The loaded library, or null with `error` saying why. One load per process.
const SdlAudio::Mixer* loadMixer(std::string& error);

// The game's sounds are 22.05 kHz mono: mixing at that rate keeps them as they are (a quarter of
// the memory of 44.1 kHz stereo copies) and SDL converts for the device.
constexpr int kFrequency = 22050;
constexpr int kChannels = 1;
// Only a starting size: start() doubles the channels when all are busy.
constexpr int kStartChannels = 32;

int mixVolume(float volume) {
    return roundedTo<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME);
}

int pitchKey(float pitch) {
    return roundedTo<int>(std::clamp(pitch, 0.05f, 20.0f) * 100);
}

// A copy of 16-bit interleaved sound played `pitch` times faster (linear interpolation).
Mix_Chunk* resampled(const SdlAudio::Mixer& mix, const Mix_Chunk& source, int channels, float pitch) {
    const auto* in = reinterpret_cast<const int16_t*>(source.abuf);
    size_t inFrames = source.alen / (sizeof(int16_t) * channels);
    size_t outFrames = clampedTo<size_t>(static_cast<double>(inFrames) / pitch);
    if (inFrames < 2 || outFrames < 1) return nullptr;
    size_t bytes = outFrames * channels * sizeof(int16_t);
    auto* out = static_cast<int16_t*>(SDL_malloc(bytes));
    if (!out) return nullptr;
    for (size_t i = 0; i < outFrames; ++i) {
        double at = static_cast<double>(i) * pitch;
        size_t i0 = std::min(clampedTo<size_t>(at), inFrames - 1);
        size_t i1 = std::min(i0 + 1, inFrames - 1);
        double t = at - static_cast<double>(i0);
        for (int c = 0; c < channels; ++c) {
            double v = in[i0 * channels + c] * (1 - t) + in[i1 * channels + c] * t;
            out[i * channels + c] = roundedTo<int16_t>(v);
        }
    }
    Mix_Chunk* chunk = mix.quickLoadRaw(reinterpret_cast<Uint8*>(out), static_cast<Uint32>(bytes));
    if (!chunk) {
        SDL_free(out);
        return nullptr;
    }
    chunk->allocated = 1;  // Mix_FreeChunk frees the samples too
    return chunk;
}

const SdlAudio::Mixer* loadMixer(std::string& error) {
    static SdlAudio::Mixer mix;
#ifdef __EMSCRIPTEN__
    (void)error;
    mix = {Mix_OpenAudioDevice,  Mix_CloseAudio,    Mix_AllocateChannels,
           Mix_LoadWAV_RW,       Mix_QuickLoad_RAW, Mix_FreeChunk,
           Mix_PlayChannelTimed, Mix_HaltChannel,   Mix_Playing,
           Mix_Volume,           Mix_Pause,         Mix_Resume};
    return &mix;
#else
    static std::string failure;
    static bool loaded = false;
    static bool tried = false;
    // The outcome is kept in statics, so later calls return the same table or report the same
    // failure without touching the library again.
    if (!tried) {
        tried = true;  // the main thread's alone, as all of SDL_mixer's set-up is
        void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        std::string missing;
        // Looks up one symbol and remembers only the first missing name, which is the one the
        // message reports.
        auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            if (!fn && missing.empty()) missing = name;
        };
        if (!lib) {
            const char* why = dlerror();
            failure = why ? why : "libSDL2_mixer-2.0.so.0 not found";
        } else {
            bind(mix.openAudioDevice, "Mix_OpenAudioDevice");
            bind(mix.closeAudio, "Mix_CloseAudio");
            bind(mix.allocateChannels, "Mix_AllocateChannels");
            bind(mix.loadWavRw, "Mix_LoadWAV_RW");
            bind(mix.quickLoadRaw, "Mix_QuickLoad_RAW");
            bind(mix.freeChunk, "Mix_FreeChunk");
            bind(mix.playChannelTimed, "Mix_PlayChannelTimed");
            bind(mix.haltChannel, "Mix_HaltChannel");
            bind(mix.playing, "Mix_Playing");
            bind(mix.volume, "Mix_Volume");
            bind(mix.pause, "Mix_Pause");
            bind(mix.resume, "Mix_Resume");
            // All or nothing: a table with even one null entry is not handed out, so callers need
            // not test single pointers.
            if (missing.empty())
                loaded = true;
            else
                failure = "libSDL2_mixer-2.0.so.0 has no " + missing + " (too old)";
        }
    }
    if (!loaded) error = failure;
    return loaded ? &mix : nullptr;
#endif
}

}  // namespace

SdlAudio::SdlAudio(bool enabled, bool openLater) : wanted_(enabled) {
    if (!enabled) {
        Log::debug("sound is switched off in the settings: playing silently");
        return;
    }
    if (!openLater) open();
}

// tried_ is set before anything can fail, so a failed attempt is not repeated and its warning is
// logged once.
void SdlAudio::open() {
    if (!wanted_ || tried_) return;
    tried_ = true;
    std::string why;
    const Mixer* mix = loadMixer(why);
    if (!mix) {
        Log::warning("no sound device (" + why + "): the game plays silently");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::warning(std::string("no sound device (") + SDL_GetError() + "): the game plays silently");
        return;
    }
    // Exactly this format (SDL converts for the device), so the resampler knows the sample layout.
    if (mix->openAudioDevice(kFrequency, AUDIO_S16SYS, kChannels, 512, nullptr, 0) != 0) {
        Log::warning(std::string("no sound device (") + SDL_GetError() + "): the game plays silently");
        // Balances the SDL_InitSubSystem above, since the destructor only does so when device_ is
        // set.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    mix_ = mix;
    frequency_ = kFrequency;
    channels_ = kChannels;
    mix_->allocateChannels(kStartChannels);
    // Token 0 marks a channel nobody has started; real tokens begin at 1.
    channelToken_.assign(kStartChannels, 0);
    // What was playing silently until now: what is still running (by its silent clock) starts
    // now, from its beginning, so an effect asked for just before the device opened still plays.
    std::vector<std::pair<Voice*, bool>> running;  // voice, main still playing
    // Noted while the silent clock still decides, since these records have no channel and live()
    // would call them finished once device_ is set. A loop has -1 remaining and so counts as
    // running. The pointers stay good because map entries do not move.
    for (auto& [id, v] : voices_) running.push_back({&v, v.main.token != 0 && v.main.remaining != 0});
    for (auto& [id, v] : voices_)
        std::erase_if(v.oneShots, [](const Playing& p) { return p.token == 0 || p.remaining == 0; });
    // Must come before the restarts below, because start() only uses a channel when device_ is
    // set. The chunks are decoded first for the same reason: restart() drops a sound without one.
    device_ = true;
    for (auto& [id, s] : sounds_) {
        // The final 1 lets the mixer close the file handle itself.
        s.chunk = mix_->loadWavRw(SDL_RWFromFile(s.file.string().c_str(), "rb"), 1);
        if (!s.chunk) Log::warning("cannot read the sound " + s.file.string() + ": " + SDL_GetError());
    }
    for (auto& [v, mainPlaying] : running) {
        v->main = mainPlaying ? restart(v->main) : Playing{};
        for (auto& p : v->oneShots) p = restart(p);
    }
}

// Starts the same sound afresh with a new token and its full length; the result is an empty record
// when the sound has no samples.
SdlAudio::Playing SdlAudio::restart(const Playing& p) {
    auto it = sounds_.find(p.sound);
    if (it == sounds_.end() || !it->second.chunk) return Playing{};
    return start(it->second, p.pitch, p.loop, p.volume);
}

SdlAudio::~SdlAudio() {
    if (!device_) return;
    // Order matters: channels stop before their samples are freed, and the chunks are freed while
    // the mixer is still open.
    mix_->haltChannel(-1);
    for (auto& [id, s] : sounds_) {
        for (auto& [key, chunk] : s.pitched) mix_->freeChunk(chunk);
        if (s.chunk) mix_->freeChunk(s.chunk);
    }
    mix_->closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<AudioClip> SdlAudio::load(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code form reports a bad path as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = file.stem().string();
    clip->file = file;
    // Every load returns a new AudioClip, but clips of the same path share one Sound and its
    // decoded samples.
    if (auto it = clipIds_.find(file); it != clipIds_.end()) {
        clip->backendId = it->second;
        clip->length = sounds_[it->second].length;
        return clip;
    }
    Sound sound;
    sound.file = file;
    if (device_) {
        sound.chunk = mix_->loadWavRw(SDL_RWFromFile(file.string().c_str(), "rb"), 1);
        if (!sound.chunk) {
            Log::warning("cannot read the sound " + file.string() + ": " + SDL_GetError());
            return nullptr;
        }
        // The mixer has already converted the samples to the opened format, so 44100 bytes / (2 *
        // 1 * 22050) is 1 second.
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
        // Here the file's own format counts: 16-bit stereo has 4-byte frames, so 176400 bytes at
        // 44100 Hz last 1 second.
        double frameBytes = SDL_AUDIO_BITSIZE(spec.format) / 8.0 * spec.channels;
        sound.length = spec.freq > 0 && frameBytes > 0 ? bytes / frameBytes / spec.freq : 0;
        SDL_FreeWAV(buffer);
    }
    // Sounds are not removed while the backend lives, so size + 1 is always a free id, starting at
    // 1.
    int id = static_cast<int>(sounds_.size()) + 1;
    sound.id = id;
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
        // Written back into the caller's clip, so its next lookup finds the sound directly.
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
    // Made from the rounded key, not the raw pitch, so the cached copy suits every pitch that
    // shares the key.
    Mix_Chunk* chunk = resampled(*mix_, *sound.chunk, channels_, static_cast<float>(key) / 100.0f);
    // Falls back to normal speed; the failure is not cached, so the next start tries again.
    if (!chunk) return sound.chunk;
    sound.pitched[key] = chunk;
    return chunk;
}

// The record carries a token even when nothing could be played; with a device its channel then
// stays -1 and live() answers false.
SdlAudio::Playing SdlAudio::start(Sound& sound, float pitch, bool loop, float volume) {
    Playing p;
    p.volume = volume;
    p.token = ++nextToken_;
    p.sound = sound.id;
    p.pitch = pitch;
    p.loop = loop;
    float speed = std::clamp(pitch, 0.05f, 20.0f);
    // A 2 second sound at pitch 2 gets 1 second; -1 stands for a loop, which the clock leaves
    // alone.
    p.remaining = loop ? -1 : sound.length / speed;
    if (!device_) return p;
    Mix_Chunk* chunk = chunkAt(sound, pitch);
    if (!chunk) return p;
    // The first -1 asks for any free channel, the last sets no time limit; a loop count of 0 plays
    // once.
    int channel = mix_->playChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    if (channel < 0) {
        // Every channel busy: double them and try again.
        int count = mix_->allocateChannels(-1);
        mix_->allocateChannels(count * 2);
        channelToken_.resize(static_cast<size_t>(count) * 2, 0);
        channel = mix_->playChannelTimed(-1, chunk, loop ? -1 : 0, -1);
    }
    if (channel < 0) {
        Log::warning(std::string("cannot play a sound: ") + SDL_GetError());
        p.remaining = 0;
        return p;
    }
    // Set on every start, because a channel keeps the volume of whatever used it before.
    mix_->volume(channel, mixVolume(volume));
    // Under the global pause a new sound waits too, as every other voice does.
    if (paused_) mix_->pause(channel);
    p.channel = channel;
    // From here on, older records that name this channel no longer match and cannot stop or change
    // the new sound.
    channelToken_[static_cast<size_t>(channel)] = p.token;
    return p;
}

bool SdlAudio::live(const Playing& p) const {
    if (p.token == 0) return false;
    if (!device_) return p.remaining != 0;
    if (p.channel < 0 || static_cast<size_t>(p.channel) >= channelToken_.size()) return false;
    // If token 7 played on channel 3 and token 8 has since taken it, the record with 7 is finished
    // though the channel is busy. A paused channel still counts as playing.
    return channelToken_[static_cast<size_t>(p.channel)] == p.token && mix_->playing(p.channel) != 0;
}

// Stops the channel only while this record still owns it, then clears the record, so halting twice
// does no harm.
void SdlAudio::halt(Playing& p) {
    if (device_ && live(p)) mix_->haltChannel(p.channel);
    p = Playing{};
}

void SdlAudio::play(int voice, const std::shared_ptr<AudioClip>& clip, bool loop, float volume, float pitch) {
    auto& v = voices_[voice];
    // The old main sound stops even if the new clip turns out to be null or unreadable; one-shots
    // play on.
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
    // Finished one-shots are cleared here because update() does not sweep them while a device is
    // open.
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
    // Kept in the record as well, so a sound begun silently restarts at this volume when the
    // device opens. One-shots are left as they are.
    it->second.main.volume = volume;
    if (device_ && live(it->second.main)) mix_->volume(it->second.main.channel, mixVolume(volume));
}

void SdlAudio::setPitch(int voice, float pitch) {
    // Takes effect from the voice's next play: a resampled sound cannot change speed mid-way.
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.pitch = pitch;
}

bool SdlAudio::isPlaying(int voice) const {
    auto it = voices_.find(voice);
    // Only the main sound counts; a voice with nothing but one-shots running answers false.
    return it != voices_.end() && live(it->second.main);
}

void SdlAudio::setPaused(bool p) {
    if (p == paused_) return;
    paused_ = p;
    if (!device_) return;
    if (!p) return mix_->resume(-1);
    // The pause holds what loops (the music) until it ends. A one-off sound already under way plays
    // to its end: the click of a button whose action pauses the game's sound at once (an ad that
    // opens) is heard as the finger lands, not later, when the ad has gone.
    for (auto& [id, v] : voices_)
        if (v.main.loop && live(v.main)) mix_->pause(v.main.channel);
}

void SdlAudio::update(double realDelta) {
    // Silent: a one-off sound plays out under the pause too (above); loops have no end.
    if (device_) return;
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
