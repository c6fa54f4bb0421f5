#pragma once

#include <cstdint>

// Counts what the audio thread must never do inside the audio callback:
// allocate, free, or wait for a lock. A program that links this library has
// its allocator and its mutex entry points replaced (or, under a sanitizer,
// hooked); only calls made by a thread while it is marked as inside the
// callback are counted, so the rest of the program runs as usual.
//
// To find the culprit of a count, run the program under a debugger with a
// breakpoint on kelo::realtime::audioThreadViolation.
namespace kelo::realtime
{
struct AudioThreadCounts
{
    std::uint64_t allocations = 0;
    std::uint64_t frees = 0;
    std::uint64_t lockWaits = 0;  // a lock was busy and the thread blocked on it
    std::uint64_t locksTaken = 0; // locks taken without waiting (not a fault by itself)

    [[nodiscard]] bool clean() const noexcept { return allocations == 0 && frees == 0 && lockWaits == 0; }
};

// Marks the calling thread as inside the audio callback for its lifetime.
class AudioCallbackScope
{
public:
    AudioCallbackScope() noexcept;
    ~AudioCallbackScope();

    AudioCallbackScope (const AudioCallbackScope&) = delete;
    AudioCallbackScope& operator= (const AudioCallbackScope&) = delete;
};

// What every thread counted while it was marked, since the last reset.
[[nodiscard]] AudioThreadCounts audioThreadCounts() noexcept;
void resetAudioThreadCounts() noexcept;

// How allocations are seen in this build: the replaced allocator, or the
// sanitizer's allocator hooks when a sanitizer owns malloc.
[[nodiscard]] const char* allocationCountingMethod() noexcept;

// Called once for every counted allocation, free and lock wait.
void audioThreadViolation() noexcept;
} // namespace kelo::realtime
