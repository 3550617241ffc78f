/*
 * Keeps a silent model of playback: commands change per-voice state and append events stamped from
 * a shared clock. update moves that clock on and runs down the time left of non-looping voices, so
 * without it no sound ever ends by itself. takeEvents hands over the log and starts a new one.
 */
#include "engine/backends/headless/RecordingAudio.h"

#include <fstream>

namespace engine {

namespace {
// Length of a PCM WAV file from its header; 1 s when it cannot be read.
double wavLength(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    char header[44];
    // Everything past the first 44 bytes counts as sample data: a file of 88244 bytes with a byte
    // rate of 44100 gives 88200 / 44100 = 2 s.
    if (!in.read(header, 44)) return 1.0;
    auto u32 = [&](int at) {
        return static_cast<uint32_t>(static_cast<unsigned char>(header[at])) |
               (static_cast<uint32_t>(static_cast<unsigned char>(header[at + 1])) << 8) |
               (static_cast<uint32_t>(static_cast<unsigned char>(header[at + 2])) << 16) |
               (static_cast<uint32_t>(static_cast<unsigned char>(header[at + 3])) << 24);
    };
    if (std::string(header, 4) != "RIFF" || std::string(header + 8, 4) != "WAVE") return 1.0;
    uint32_t byteRate = u32(28);
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    if (ec || byteRate == 0) return 1.0;
    return static_cast<double>(size > 44 ? size - 44 : 0) / byteRate;
}
}  // namespace

std::shared_ptr<AudioClip> RecordingAudio::load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
    auto clip = std::make_shared<AudioClip>();
    clip->name = file.stem().string();
    clip->file = file;
    clip->length = file.extension() == ".wav" ? wavLength(file) : 1.0;
    return clip;
}

int RecordingAudio::createVoice() {
    // Ids start at 1, so the voice 0 in a pause event is never one handed out here.
    int id = ++nextVoice_;
    voices_[id] = Voice{};
    return id;
}

void RecordingAudio::destroyVoice(int voice) {
    voices_.erase(voice);
}

void RecordingAudio::record(Event e) {
    e.at = now_;
    events_.push_back(std::move(e));
    // Bounds the log when nobody takes it: the 10001st event drops the oldest 5000 and leaves
    // 5001.
    if (events_.size() > 10000) events_.erase(events_.begin(), events_.begin() + 5000);
}

void RecordingAudio::play(int voice, const std::shared_ptr<AudioClip>& clip, bool loop, float volume,
                          float pitch) {
    auto& v = voices_[voice];
    v.clip = clip;
    v.playing = true;
    v.loop = loop;
    v.volume = volume;
    v.pitch = pitch;
    // A 3 s clip at pitch 1.5 lasts 2 s. Without a clip nothing remains, so a non-looping voice
    // ends at the next unpaused update.
    v.remaining = clip ? clip->length / (pitch > 0 ? pitch : 1) : 0;
    record({"play", voice, clip ? clip->name : "", volume, pitch});
}

void RecordingAudio::playOneShot(int voice, const std::shared_ptr<AudioClip>& clip, float volume,
                                 float pitch) {
    // Only logged: the voice's state stays as it was, so isPlaying does not show a one-shot.
    record({"oneshot", voice, clip ? clip->name : "", volume, pitch});
}

void RecordingAudio::stop(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (it->second.playing) record({"stop", voice, it->second.clip ? it->second.clip->name : ""});
    it->second.playing = false;
}

void RecordingAudio::setVolume(int voice, float volume) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.volume = volume;
}

void RecordingAudio::setPitch(int voice, float pitch) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.pitch = pitch;
}

bool RecordingAudio::isPlaying(int voice) const {
    auto it = voices_.find(voice);
    return it != voices_.end() && it->second.playing;
}

void RecordingAudio::setPaused(bool p) {
    if (p != paused_) record({"pause", 0, "", p ? 1.0f : 0.0f});
    paused_ = p;
}

void RecordingAudio::update(double realDelta) {
    // The clock runs on during a pause, so event times include it, while the voices' remaining
    // time stands still.
    now_ += realDelta;
    if (paused_) return;
    for (auto& [id, v] : voices_) {
        if (!v.playing || v.loop) continue;
        v.remaining -= realDelta;
        if (v.remaining <= 0) v.playing = false;
    }
}

std::vector<RecordingAudio::Event> RecordingAudio::takeEvents() {
    auto out = std::move(events_);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    events_.clear();
    return out;
}

}  // namespace engine
