#pragma once
// The game's sound around full-screen ads: the engine's global audio pause is switched on while an
// ad with a result callback plays and set back to what it was when the result arrives.
namespace Kel::Extend {

// The remembered state of the global pause (true until the first mute) is the world's.
class Sound {
public:
    // Remembers the current pause state, then switches the pause on.
    static void SoundMute();
    // Sets the pause back to the remembered state.
    static void SoundOpen();
};

}  // namespace Kel::Extend
