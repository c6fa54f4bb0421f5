#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace kelo::cli
{
// One "--set ID=VALUE": the parameter it names and the value in the
// parameter's own units, inside its range.
struct ParameterSetting
{
    juce::RangedAudioParameter* parameter = nullptr;
    float value = 0.0f;
};

// Reads "ID=VALUE" for one of the processor's parameters, or fails with
// status 2: an unknown ID (with its nearest names), "factory" (a sound is
// chosen with --sound), a value that is not a number, one outside the
// parameter's range (the message gives the range), a fraction for a
// whole-numbered parameter. Switches also take true and false.
[[nodiscard]] ParameterSetting parseSetting (const juce::AudioProcessorValueTreeState& parameters, const juce::String& assignment);

// Every --set of a command, read before anything else is done, so that a
// bad one fails before any file is read.
[[nodiscard]] std::vector<ParameterSetting> parseSettings (const juce::AudioProcessorValueTreeState& parameters, const juce::ArgumentList& args);

// Applies the settings as a host's automation would: each value snaps to its
// parameter's steps.
void applySettings (const std::vector<ParameterSetting>& settings);

// A wheel position from the command line, inside min..max or failure.
[[nodiscard]] float parseWheel (const juce::String& text, const juce::String& option, float min, float max);
} // namespace kelo::cli
