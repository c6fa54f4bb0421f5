#include "Arguments.h"
#include "Commands.h"

namespace kelo::cli
{
juce::ConsoleApplication::Command listCommand()
{
    return { "list", "list", "(not yet available)", {}, [] (const juce::ArgumentList&) { failWith ("list is not available yet", badArguments); } };
}
} // namespace kelo::cli
