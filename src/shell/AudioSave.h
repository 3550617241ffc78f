#pragma once
// The per-kind on/off flags in the preference store (0 or absent = on, 1 = off).
#include "shell/AudioType.h"

namespace DAVAVUD {

class AudioSave {
public:
    static bool GetAudio(AudioType type);
    static void SetAudio(AudioType type);
};

}  // namespace DAVAVUD
