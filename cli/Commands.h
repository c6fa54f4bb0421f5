#pragma once

#include <juce_core/juce_core.h>

// The verbs of kelo-cli, one file each.
namespace kelo::cli
{
[[nodiscard]] juce::ConsoleApplication::Command listCommand();
[[nodiscard]] juce::ConsoleApplication::Command infoCommand();
[[nodiscard]] juce::ConsoleApplication::Command renderCommand();
[[nodiscard]] juce::ConsoleApplication::Command snapshotCommand();
} // namespace kelo::cli
