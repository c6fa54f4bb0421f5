#pragma once

#include <juce_core/juce_core.h>

// Component properties the editor sets and the look and feel reads. A typo in
// one of these fails to compile instead of drawing the default.
namespace properties
{
inline const juce::Identifier primary { "primary" };           // a button drawn lit even when off
inline const juce::Identifier fluidLabel { "fluidLabel" };     // a label drawn as a dark pill
inline const juce::Identifier accent { "accent" };             // a knob's accent, integer ARGB
inline const juce::Identifier liquidPhase { "liquidPhase" };   // the liquid field's phase
inline const juce::Identifier liquidEnergy { "liquidEnergy" }; // the liquid field's energy, about 0..1
} // namespace properties
