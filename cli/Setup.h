#pragma once

#include <juce_core/juce_core.h>

class TessaronProcessor;

// What the commands that build an instrument share: the sound it starts
// from, the parameters set on it, and the file the result goes to.
namespace kelo::cli
{
// --sound N or --file PATH, if either is given; an unreadable file fails.
void loadSound (TessaronProcessor& processor, const juce::ArgumentList& args);

// Applies "ID=VALUE" as a host's automation would: in the parameter's own
// range, then clamped and snapped by the parameter.
void applySettings (TessaronProcessor& processor, const juce::StringArray& assignments);

// The file named by --out (`missing` is the message when there is none). The
// finished file is moved over it, which would replace a device or a pipe
// rather than write into it, so only a regular file or a new name passes.
[[nodiscard]] juce::File outputFile (const juce::ArgumentList& args, const juce::String& missing);
} // namespace kelo::cli
