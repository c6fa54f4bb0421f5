#include "Arguments.h"
#include "Commands.h"

namespace kelo::cli
{
juce::ConsoleApplication::Command infoCommand()
{
    return { "info", "info", "(not yet available)", {}, [] (const juce::ArgumentList&) { failWith ("info is not available yet", badArguments); } };
}
} // namespace kelo::cli
