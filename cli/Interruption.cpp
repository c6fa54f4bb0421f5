#include "Interruption.h"

#include <atomic>
#include <unistd.h>

namespace kelo::cli
{
namespace
{
// Read by the handler: a lock-free atomic is safe to read in a signal handler.
std::atomic<const char*> partialFile { nullptr };
static_assert (std::atomic<const char*>::is_always_lock_free);

extern "C" void removePartialFile (int signal)
{
    if (const auto* path = partialFile.exchange (nullptr))
        ::unlink (path);

    std::signal (signal, SIG_DFL);
    std::raise (signal);
}

void install (int signal, struct sigaction& previous)
{
    sigaction (signal, nullptr, &previous);
    if (previous.sa_handler == SIG_IGN)
        return;

    struct sigaction action {};
    action.sa_handler = removePartialFile;
    sigemptyset (&action.sa_mask);
    sigaction (signal, &action, nullptr);
}
} // namespace

RemoveOnInterrupt::RemoveOnInterrupt (const juce::File& file)
    : path (file.getFullPathName().toStdString())
{
    partialFile = path.c_str();
    install (SIGINT, previousInterrupt);
    install (SIGTERM, previousTerminate);
}

RemoveOnInterrupt::~RemoveOnInterrupt()
{
    sigaction (SIGINT, &previousInterrupt, nullptr);
    sigaction (SIGTERM, &previousTerminate, nullptr);
    partialFile = nullptr;
}
} // namespace kelo::cli
