#include "TessaronProcessor.h"

#include <cmath>

void TessaronProcessor::updateBend (int channelIndex, const tsr::Controls& c) noexcept
{
    const auto i = static_cast<std::size_t> (channelIndex);
    const float semitones = c.pitchRoute != 0 ? 0.0f : static_cast<float> (c.bendRange) * pitchWheel[i] * c.pitchDepth;

    // The legacy engine keeps its original range of two semitones.
    engine.legacy.bend[i] = juce::jlimit (-2.0f, 2.0f, semitones);
    engine.bend[i] = std::exp2 (juce::jlimit (-48.0f, 48.0f, semitones) / 12.0f);
}

void TessaronProcessor::applyBends (const tsr::Controls& c) noexcept
{
    for (int i = 0; i < numChannels; ++i)
        updateBend (i, c);
}

void TessaronProcessor::resetControllers() noexcept
{
    pitchChannel = 0;
    modChannel = 0;
    pitchWheel.fill (0.0f);
    modWheel.fill (0.0f);
    modWheelDisplay = 0.0f;
    pitchWheelDisplay = 0.0f;
    uiPitchWheelChanged = false;
    uiModWheelChanged = false;
}
