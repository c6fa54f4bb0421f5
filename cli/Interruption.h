#pragma once

#include <juce_core/juce_core.h>

#include <csignal>
#include <string>

namespace kelo::cli
{
// While it lives, an interrupt (SIGINT, as Ctrl+C sends) or SIGTERM first
// removes `file`, a render's partly written output, and then ends the
// program as the signal would have. A signal that was ignored when the
// program started (a background job's SIGINT) stays ignored.
class RemoveOnInterrupt
{
public:
    explicit RemoveOnInterrupt (const juce::File& file);
    ~RemoveOnInterrupt();

    RemoveOnInterrupt (const RemoveOnInterrupt&) = delete;
    RemoveOnInterrupt& operator= (const RemoveOnInterrupt&) = delete;

private:
    std::string path;
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};
};
} // namespace kelo::cli
