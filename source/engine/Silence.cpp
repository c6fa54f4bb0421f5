#include "Engine.h"

#include "Patterns.h"

#include <algorithm>
#include <cmath>

namespace tsr
{
bool Engine::staysAtRest (const Controls& controls) const noexcept
{
    const bool rhythm = controls.pattern >= 1 && controls.pattern <= numRhythmPatterns;
    return controls.engine != 0 && acidPattern == nullptr && ! rhythm
        && std::all_of (voices.begin(), voices.end(), [] (const Voice& voice) { return voice.note < 0; });
}

void Engine::wake (const Controls& controls) noexcept
{
    snap (controls);
    resting = false;
    quietSamples = 0;
}

void Engine::listenForSilence (Stereo wet, Stereo out) noexcept
{
    // The output is checked before the gain too: turning "Output" up must not
    // bring back what the rest has cleared. A NaN never counts as quiet.
    const auto quiet = [] (float x) { return std::abs (x) < silenceLevel; };
    if (! (quiet (wet.left) && quiet (wet.right) && quiet (out.left) && quiet (out.right)))
    {
        quietSamples = 0;
        return;
    }

    // A running step clock is shown to the player and keeps its place.
    if (sequenceActive || std::any_of (voices.begin(), voices.end(), [] (const Voice& voice) { return voice.note >= 0; }))
    {
        quietSamples = 0;
        return;
    }

    // A second is longer than the longest line, so every sample the lines
    // still hold was written while the output stayed quiet; with the lines
    // and filters quiet too, the tail has nothing left above the level.
    if (static_cast<double> (++quietSamples) < sampleRate)
        return;

    quietSamples = 0;
    if (effects.quieterThan (silenceLevel) && dcBlocker.quieterThan (silenceLevel))
        rest();
}

void Engine::rest() noexcept
{
    clearSound();
    resting = true;
}
} // namespace tsr
