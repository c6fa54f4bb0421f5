#include "TessaronProcessor.h"

#include "engine/Wheels.h"

#include <algorithm>

bool TessaronProcessor::restsThroughBlock (const tsr::Controls& w) noexcept
{
    if (! engine.resting || w.engine == 0)
        return false;

    const auto noteOn = std::any_of (blockMidi.cbegin(), blockMidi.cend(), [] (const juce::MidiMessageMetadata& m)
                                     { return m.getMessage().isNoteOn (false); });
    if (! noteOn && engine.staysAtRest (w))
        return true;

    engine.wake (w);
    return false;
}

void TessaronProcessor::passBlockAtRest (int numSamples, const tsr::Controls& c, tsr::Controls& w,
                                         const HostPosition& host, std::int32_t& scopeIndex) noexcept
{
    // The events a ticking block would reach, at the sample it would reach
    // them; none of them can start a voice (a note-on wakes the engine).
    for (const auto metadata : blockMidi)
    {
        if (metadata.samplePosition > numSamples - 1)
            break;
        handleMidiEvent (metadata.getMessage(), std::max (metadata.samplePosition, 0), numSamples, c, w, host);
        publishWheels();
        w = tsr::applyWheels (c, pitchWheelDisplay.load(), modWheelDisplay.load());
    }

    for (int i = 0; i < numSamples; i += 32)
        scope[static_cast<std::size_t> (scopeIndex++ % scopeSize)].store (0.0f, std::memory_order_relaxed);
}
