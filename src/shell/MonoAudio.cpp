/*
 * Passes m_audioType to the audio manager at start; without one, nothing plays.
 */
#include "shell/MonoAudio.h"

#include "shell/AudioManager.h"

void MonoAudio::start() {
    if (DAVAVUD::AudioManager* registry = DAVAVUD::AudioManager::Instance()) registry->OpenAudio(m_audioType);
}
