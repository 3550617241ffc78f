/*
 * Plays music through two looping sources that take turns as the current one, and effects through
 * a third, all created by init() on the manager's own object. Both ways of starting a track go
 * through prepareBgm(), which caches the clip in SoundDict and ends the fades on record. PlayBgm()
 * then switches at once, while PlayBgmCrossFade() hands the change to two coroutines that set the
 * volumes frame by frame. While DebugMode is on, update() keeps a panel of the cache whose buttons
 * make the same calls.
 */
#include "audio/AudioManager.h"
#include <optional>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/World.h"
#include "engine/ui/UI.h"

AudioManager* AudioManager::Instance() {
    return &engine::World::running("AudioManager::Instance()")
                .singletonOnItsOwnObject<AudioManager>("AudioManager",
                                                       [](AudioManager& made) { made.init(); });
}

void AudioManager::awake() {
    init();
}

void AudioManager::init() {
    // Both awake() and the callback in Instance() lead here; without the flag a second run would
    // add three more sources and empty the cache.
    if (initialised_) return;
    initialised_ = true;
    for (auto& source : MusicSources) {
        auto& s = object().addComponent<engine::AudioSource>();
        s.playOnAwake = false;
        s.loop = true;
        // Silent at first, because a cross-fade rises from whatever volume its source already has.
        s.setVolume(0);
        source = engine::handleOf(&s);
    }
    auto& se = object().addComponent<engine::AudioSource>();
    se.playOnAwake = false;
    se.loop = false;
    se.setVolume(1);
    SeSource = engine::handleOf(&se);
    SoundDict.clear();
    bool listening = false;
    // Only an enabled listener counts; a disabled one still leads to one being added here.
    for (auto* listener : world().findAll<engine::AudioListener>())
        listening = listening || listener->enabled();
    if (!listening) object().addComponent<engine::AudioListener>();
}

bool AudioManager::loadInto(const std::string& folder, const std::string& fileName) {
    // Music and effects share this one cache, and a hit skips the folder entirely, so a name has
    // to be unique across both folders.
    if (SoundDict.count(fileName)) return true;
    auto file = world().resources().findSound(folder + fileName);
    if (!file) return false;
    auto clip = world().audio().load(*file);
    if (!clip) return false;
    SoundDict[clip->name] = clip;
    return true;
}

bool AudioManager::isExistBgm(const std::string& fileName) {
    return loadInto("Audio/BGM/", fileName);
}

bool AudioManager::isExistSe(const std::string& fileName) {
    return loadInto("Audio/SE/", fileName);
}

engine::AudioSource* AudioManager::SubSource() const {
    for (auto& source : MusicSources)
        if (source && source.get() != CurrentSource_.get()) return source.get();
    return nullptr;
}

std::string AudioManager::currentBgmName() const {
    auto* current = CurrentSource_.get();
    // During the delay of a cross-fade the new source is already current but may not have started,
    // so the answer can be empty for that time.
    if (!current || !current->clip || !current->isPlaying()) return {};
    return current->clip->name;
}

void AudioManager::stopFadeIn() {
    if (fadeInRoutine) stopRoutine(fadeInRoutine);
    fadeInRoutine = {};
}

void AudioManager::stopFadeOut() {
    if (fadeOutRoutine) stopRoutine(fadeOutRoutine);
    fadeOutRoutine = {};
}

// The first steps both ways of starting a track share: muted, missing or already playing answers
// nothing (nothing to do); otherwise the running fades are stopped and the track's sound answered.
std::optional<std::shared_ptr<engine::AudioClip>> AudioManager::prepareBgm(const std::string& bgmName) {
    if (MuteMode) return std::nullopt;
    if (!isExistBgm(bgmName)) {
        engine::Log::error("BGM名[" + bgmName + "]が見つかりません。");
        return std::nullopt;
    }
    auto it = SoundDict.find(bgmName);
    auto clip = it != SoundDict.end() ? it->second : nullptr;
    // A cached name keeps giving the same clip object, so comparing pointers is enough to
    // recognise the track.
    if (auto* current = CurrentSource_.get(); current && current->clip && current->clip == clip)
        return std::nullopt;
    // Both fades must end before a caller reuses a source, or the old coroutine would go on
    // writing its volume and could stop it and drop the new clip.
    stopFadeOut();
    stopFadeIn();
    return clip;
}

void AudioManager::PlayBgm(const std::string& bgmName) {
    auto prepared = prepareBgm(bgmName);
    if (!prepared) return;
    auto clip = *prepared;
    // This also clears CurrentSource_, so SubSource() below may return the very source that was
    // playing until now.
    StopBgmImmediately();
    engine::AudioSource* next = SubSource();
    if (!next) return;
    CurrentSource_ = engine::handleOf(next);
    next->clip = clip;
    // Set outright, since an interrupted fade may have left the source at any volume.
    next->setVolume(TargetVolume);
    next->play();
}

void AudioManager::PlayBgmCrossFade(const std::string& bgmName) {
    auto prepared = prepareBgm(bgmName);
    if (!prepared) return;
    auto clip = *prepared;
    // Has to come before CurrentSource_ moves on, because StopBgm() fades out whichever source is
    // current.
    StopBgm();
    float fade = TimeToFade;
    float ratio = CrossFadeRatio;
    engine::AudioSource* next = SubSource();
    if (!next) return;
    CurrentSource_ = engine::handleOf(next);
    next->clip = clip;
    // The delay sets the overlap: with a fade of 2 s and a ratio of 0.75 the new track waits 2 *
    // (1 - 0.75) = 0.5 s. Ratio 1 starts both fades together, ratio 0 waits out the whole
    // fade-out.
    fadeInRoutine =
        startRoutine(fadeIn(CurrentSource_, fade, next->volume(), TargetVolume, fade * (1 - ratio)));
}

void AudioManager::StopBgm() {
    if (auto* current = CurrentSource_.get())
        fadeOutRoutine = startRoutine(fadeOut(CurrentSource_, TimeToFade, current->volume(), 0));
}

void AudioManager::StopBgmImmediately() {
    // The fields are forgotten; a fade already running goes on to its end.
    fadeInRoutine = {};
    fadeOutRoutine = {};
    for (auto& source : MusicSources)
        if (auto* s = source.get()) s->stop();
    CurrentSource_.reset();
}

void AudioManager::PlaySe(const std::string& seName, float pitch, float volume) {
    if (MuteMode) return;
    if (!isExistSe(seName)) {
        engine::Log::error("SE名[" + seName + "]が見つかりません。");
        return;
    }
    auto* se = SeSource.get();
    if (!se) return;
    // Pitch is a property of the one shared effect source, while the volume goes with the single
    // shot.
    se->setPitch(pitch);
    se->playOneShot(SoundDict[seName], volume);
}

engine::Routine AudioManager::fadeIn(engine::Handle<engine::AudioSource> bgm, float timeToFade,
                                     float fromVolume, float toVolume, float delay) {
    if (delay > 0) co_await engine::seconds(delay);
    // Read after the delay, so that the waiting time does not count as part of the fade.
    double startTime = world().time().time;
    if (auto* s = bgm.get()) s->play();
    while (true) {
        // The handle is resolved again after every wait, as the source may have been destroyed
        // between frames; the fade then simply ends.
        auto* s = bgm.get();
        if (!s) co_return;
        double elapsed = world().time().time - startTime;
        if (elapsed > timeToFade) {
            s->setVolume(toVolume);
            fadeInRoutine = {};
            co_return;
        }
        // Linear progress from 0 to 1: 0.5 s into a 2 s fade gives 0.25, so a rise from 0 to 1
        // stands at volume 0.25. A fade time of 0 would divide by zero and therefore jumps
        // straight to the target.
        float t = timeToFade > 0 ? engine::clamp01(static_cast<float>(elapsed / timeToFade)) : 1.0f;
        s->setVolume(fromVolume + (toVolume - fromVolume) * t);
        co_await engine::nextFrame();
    }
}

engine::Routine AudioManager::fadeOut(engine::Handle<engine::AudioSource> bgm, float timeToFade,
                                      float fromVolume, float toVolume) {
    double startTime = world().time().time;
    while (true) {
        auto* s = bgm.get();
        if (!s) co_return;
        double elapsed = world().time().time - startTime;
        if (elapsed > timeToFade) {
            s->setVolume(toVolume);
            s->stop();
            // The faded source may still be CurrentSource_; without its clip it no longer counts
            // as already playing in prepareBgm(), so the same track can be started again.
            s->clip = nullptr;
            fadeOutRoutine = {};
            co_return;
        }
        float t = timeToFade > 0 ? engine::clamp01(static_cast<float>(elapsed / timeToFade)) : 1.0f;
        s->setVolume(fromVolume + (toVolume - fromVolume) * t);
        co_await engine::nextFrame();
    }
}

// --- the debug panel: every cached sound with a play button, and the stop buttons ---

namespace {

std::string twoDecimals(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

engine::Object& debugBox(engine::World& w, engine::Object& parent, const std::string& name, engine::Vec2 pos,
                         engine::Vec2 size) {
    engine::Object& o = w.createObject(name, &parent.transform());
    o.addComponent<engine::UIRect>().setFixed({0, 0}, pos, size, {0, 0});
    return o;
}

void debugLabel(engine::World& w, engine::Object& parent, const std::string& text, engine::Vec2 pos,
                engine::Vec2 size) {
    auto& t = debugBox(w, parent, "label", pos, size).addComponent<engine::Text>();
    t.text = text;
    t.fontSize = 14;
    t.align = engine::TextAlign::Left;
}

template <class Fn>
void debugButton(engine::World& w, engine::Object& parent, const std::string& text, engine::Vec2 pos,
                 engine::Vec2 size, Fn onClick) {
    engine::Object& o = debugBox(w, parent, text, pos, size);
    o.addComponent<engine::Image>().sprite = "Sprites/UI/button";
    o.addComponent<engine::Button>().onClick.add(onClick);
    auto& t = debugBox(w, o, "Text", {0, 0}, size).addComponent<engine::Text>();
    t.text = text;
    t.fontSize = 14;
}

}  // namespace

void AudioManager::update() {
    if (DebugMode) {
        refreshDebugPanel();
    } else if (auto* panel = debugPanel_.get()) {
        world().destroy(*panel);
        debugPanel_.reset();
        // Forgetting the signature along with the panel makes the next switch to DebugMode build
        // from scratch.
        debugSignature_.clear();
    }
}

void AudioManager::refreshDebugPanel() {
    auto* current = CurrentSource_.get();
    auto currentClip = current ? current->clip : nullptr;
    // The signature holds all that the panel shows, for example "1.00|1.00|1.00|a*" for one cached
    // sound "a" that is current. The panel is rebuilt only when this text changes or the panel is
    // gone, not on every frame.
    std::string signature =
        twoDecimals(TargetVolume) + "|" + twoDecimals(TimeToFade) + "|" + twoDecimals(CrossFadeRatio);
    for (auto& [name, clip] : SoundDict) signature += "|" + name + (clip == currentClip ? "*" : "");
    if (debugPanel_ && signature == debugSignature_) return;
    if (auto* old = debugPanel_.get()) world().destroy(*old);
    debugSignature_ = signature;

    engine::World& w = world();
    engine::Object& root = w.createObject("AudioManagerDebug");
    root.addComponent<engine::Canvas>().sortingOrder = 1000;
    root.addComponent<engine::UIRect>().setStretch();
    w.keepAcrossLoads(root);
    debugPanel_ = root.handle();
    // The buttons hold a handle instead of `this`, so a click after the manager is gone does
    // nothing.
    auto self = handleAs<AudioManager>();
    if (SoundDict.empty()) {
        engine::Object& box = debugBox(w, root, "box", {10, 10}, {200, 50});
        box.addComponent<engine::Image>().sprite = "Sprites/UI/panel_small";
        debugLabel(w, box, "Audio clips not found.", {10, 15}, {180, 20});
        return;
    }
    float n = static_cast<float>(SoundDict.size());
    // Each sound takes a 25-high row starting at 90. With 3 sounds the box is 225 high, the stop
    // buttons sit at 165 and 190, and the last one ends at 212.
    engine::Object& box = debugBox(w, root, "box", {10, 10}, {200, 25 * n + 150});
    box.addComponent<engine::Image>().sprite = "Sprites/UI/panel_small";
    debugLabel(w, box, "BGM Manager(Debug Mode)", {10, 0}, {180, 20});
    debugLabel(w, box, "Target Volume : " + twoDecimals(TargetVolume), {10, 20}, {180, 20});
    debugLabel(w, box, "Time to Fade : " + twoDecimals(TimeToFade), {10, 40}, {180, 20});
    debugLabel(w, box, "Crossfade Ratio : " + twoDecimals(CrossFadeRatio), {10, 60}, {180, 20});
    float y = 90;
    for (auto& [name, clip] : SoundDict) {
        std::string soundName = name;
        debugButton(w, box, "Play", {10, y}, {50, 22}, [self, soundName] {
            if (auto* m = self.get()) m->PlayBgm(soundName);
        });
        debugLabel(w, box, std::string("[") + (clip == currentClip ? "X" : "_") + "] " + name, {70, y},
                   {120, 22});
        y += 25;
    }
    debugButton(w, box, "Stop", {10, y}, {180, 22}, [self] {
        if (auto* m = self.get()) m->StopBgm();
    });
    debugButton(w, box, "Stop Immediately", {10, y + 25}, {180, 22}, [self] {
        if (auto* m = self.get()) m->StopBgmImmediately();
    });
}
