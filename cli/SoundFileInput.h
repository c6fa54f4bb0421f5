#pragma once

#include <juce_core/juce_core.h>

class TessaronProcessor;

namespace kelo::cli
{
// The sound a command starts from: factory sound --sound N or the sound file
// --file PATH, if either is given; both together are a bad argument.
void loadSound (TessaronProcessor& processor, const juce::ArgumentList& args);

// Applies the sound file at `path` (as given, from the working folder) to
// the processor, or fails with status 3 naming the file and the reason.
void loadSoundFile (TessaronProcessor& processor, const juce::String& path);
} // namespace kelo::cli
