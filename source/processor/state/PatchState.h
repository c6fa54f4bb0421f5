#pragma once

#include "engine/AcidBank.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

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

// The XML document in a patch text of UTF-8 bytes (after an optional byte
// order mark), or nothing when the bytes are not well-formed UTF-8, do not
// parse, or hold a processing instruction anywhere but in the declaration;
// then `whyNot`, when given, says which.
[[nodiscard]] std::unique_ptr<juce::XmlElement> parseXml (const char* utf8, int numBytes, juce::String* whyNot = nullptr);

// The XML document in a host state block framed as
// juce::AudioProcessor::copyXmlToBinary writes it, parsed as parseXml does.
[[nodiscard]] std::unique_ptr<juce::XmlElement> xmlFromBinary (const void* data, int sizeInBytes);

// The bank a sequence tree describes, read by position; whatever is missing
// keeps the default bank's value. Numbers are not limited here.
[[nodiscard]] tsr::AcidBank bankFrom (const juce::ValueTree& sequence);
} // namespace kelo::patch
