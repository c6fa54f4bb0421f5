#pragma once

#include <juce_core/juce_core.h>

class TessaronProcessor;

// Files named on the command line and read as inputs.
namespace kelo::cli
{
// Why `file` cannot be read as an input before anything opens it: not
// found, a folder, a device or a pipe (some never end), or what the system
// says. Empty for a regular file.
[[nodiscard]] juce::String whyNotReadable (const juce::File& file);

// Applies the sound file at `path` (as given, from the working folder) to
// the processor, or fails with status 3 naming the file and the reason.
void loadSoundFile (TessaronProcessor& processor, const juce::String& path);
} // namespace kelo::cli
