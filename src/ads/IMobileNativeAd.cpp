/*
 * Waits initDelaySec, then registers the spot and asks the network for an ad. OnNativeAdData later
 * fills the card, and can bounce the picture in and type the title out. The background is hidden
 * from the start, except in debug mode, until that data comes.
 */
#include "ads/IMobileNativeAd.h"

#include "ads/AdNetworkSdk.h"
#include "engine/World.h"
#include "online/Define.h"

void IMobileNativeAd::awake() {
    if (!Define::get().DEBUG_MODE) {
        if (engine::Image* bg = bgImage.get()) bg->object().setActive(false);
    }
}

void IMobileNativeAd::update() {
    if (isInit) return;
    initDelayTimer += world().time().deltaTime;
    if (initDelayTimer >= initDelaySec) initialise();
}

void IMobileNativeAd::initialise() {
    // Set first because update calls this on each frame until isInit is true; an override has to
    // set it as well.
    isInit = true;
    const Define& d = Define::get();
    adnet::callSdk(adnet::kIMobileClass, "registerSpotInline",
                   {d.IMOBILE_DIALOG_PERTNER_ID, d.IMOBILE_DIALOG_MEDIA_ID, androidIds.spotId});
    adnet::callSdk(adnet::kIMobileClass, "getNativeAdData", {androidIds.spotId});
}

void IMobileNativeAd::OnNativeAdData(const std::string& title, const std::string& description,
                                     const std::string& sponsored) {
    if (engine::Image* bg = bgImage.get()) bg->object().setActive(true);
    // The label and the typing effect share this one clipped text, so both end on the same title.
    std::string shown = adnet::clipTitle(title, maxTitleLen);
    if (engine::Text* t = AdTitle.get()) t->text = shown;
    if (engine::Text* t = AdDescription.get()) t->text = description;
    if (engine::Text* t = AdSponcered.get()) t->text = sponsored;
    if (isUseImageEffect) {
        if (engine::Tween* tween = adImageUtScale.get()) {
            tween->duration = 0.7f;
            tween->from = {0, 0, 0};
            tween->to = {1, 1, 1};
            tween->property = engine::Tween::Property::LocalScale;
            tween->curve = engine::Ease::OutBounce;
            tween->resetToBeginning();
            tween->playForward();
        }
    }
    if (isUseTextEffect) startRoutine(titleEffect(shown));
}

engine::Routine IMobileNativeAd::titleEffect(std::string title) {
    engine::Text* label = AdTitle.get();
    if (!label) co_return;
    std::vector<size_t> ends;
    // Collects the byte offset where each UTF-8 character ends, so that no character is cut in
    // half. For "aé" (3 bytes) the offsets are 1 and 3, as the byte at 2 is a continuation byte.
    for (size_t i = 1; i <= title.size(); ++i)
        if (i == title.size() || (static_cast<unsigned char>(title[i]) & 0xC0) != 0x80) ends.push_back(i);
    label->text.clear();
    size_t n = 1;
    float timer = 0;
    while (n <= ends.size()) {
        co_await engine::nextFrame();
        timer += world().time().deltaTime;
        if (timer > textEffectLetterInterval) {
            // The label is fetched again after each wait because it may have been destroyed
            // meanwhile.
            if (engine::Text* l = AdTitle.get()) l->text = title.substr(0, ends[n - 1]);
            timer = 0;
            ++n;
        }
    }
}
