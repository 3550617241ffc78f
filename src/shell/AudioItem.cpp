/*
 * Looks the source up lazily, and tries again on each call while the kept handle yields null.
 */
#include "shell/AudioItem.h"

#include "engine/Object.h"

namespace DAVAVUD {

engine::AudioSource* AudioItem::audioSource() {
    if (!_audio) _audio = engine::handleOf(object().getComponent<engine::AudioSource>());
    return _audio.get();
}

}  // namespace DAVAVUD
