#pragma once

#include <juce_core/juce_core.h>

// Pieces of JSON text for the commands that print JSON.
namespace kelo::cli::json
{
// A JSON string literal: quotes, backslashes and control characters escaped,
// everything else written as it is (UTF-8).
[[nodiscard]] juce::String quoted (const juce::String& text);

// A single-precision number with nine significant digits, which reads back as
// exactly the same float; null for a value JSON cannot hold.
[[nodiscard]] juce::String number (float value);
} // namespace kelo::cli::json
