#pragma once

#include "engine/AcidBank.h"

#include <juce_data_structures/juce_data_structures.h>

// The acid bank's part of a patch tree: "KELO_SEQUENCE" with four "PATTERN"
// children of sixteen "STEP" children each.
namespace kelo::patch
{
inline const juce::Identifier sequenceType { "KELO_SEQUENCE" };
inline const juce::Identifier patternType { "PATTERN" };
inline const juce::Identifier stepType { "STEP" };

// Largest host state block or sound file accepted, in bytes.
inline constexpr juce::int64 maximumSize = 1048576;

[[nodiscard]] juce::ValueTree sequenceTree (const tsr::AcidBank& bank, bool hostRun);

// The bank a sequence tree describes, read by position; whatever is missing
// keeps the default bank's value. Numbers are not limited here.
[[nodiscard]] tsr::AcidBank bankFrom (const juce::ValueTree& sequence);
} // namespace kelo::patch
