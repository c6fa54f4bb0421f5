#include "Arguments.h"
#include "Commands.h"

namespace kelo::cli
{
juce::ConsoleApplication::Command renderCommand()
{
    return { "render", "render", "(not yet available)", {}, [] (const juce::ArgumentList&) { failWith ("render is not available yet", badArguments); } };
}
} // namespace kelo::cli
