// The counter the real-time safety test and the soak run rely on: it must see
// every way of allocating, see lock waits, and ignore everything outside a
// marked callback and on other threads.

#include "AudioThreadGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace
{
using kelo::realtime::AudioCallbackScope;
using kelo::realtime::audioThreadCounts;
using kelo::realtime::resetAudioThreadCounts;

// Stores every block here so the compiler cannot prove an allocation unused
// and leave it out.
void* volatile sink = nullptr;

// Takes a pointer of any type, so each case can hand over whatever its allocator returned. The
// write to the volatile sink is a side effect the optimizer must keep, and so it must keep the
// allocation that feeds it.
template <typename Block>
void keep (Block* block) noexcept
{
    sink = static_cast<void*> (block);
}

// A named case that allocates and then frees on each call. The name goes into SCOPED_TRACE, so a
// failure says which kind of allocation went unseen.
struct AllocationCase
{
    const char* name;
    std::function<void()> allocateAndFree;
};

// Covers operator new in its plain, array, nothrow and over-aligned forms, library-owned growth,
// and the C allocators. The realloc case runs twice: first from null, where it acts as an
// allocation, then growing the block to 4096 bytes.
const std::vector<AllocationCase> allocationCases {
    { "new", [] { auto* p = new int (1); keep (p); delete p; } },
    { "new[]", [] { auto* p = new char[100]; keep (p); delete[] p; } },
    { "nothrow new", [] { auto* p = new (std::nothrow) int (1); keep (p); delete p; } },
    { "aligned new", [] { struct alignas (64) Wide { char bytes[64]; }; auto* p = new Wide(); keep (p); delete p; } },
    { "make_unique", [] { auto p = std::make_unique<double> (1.0); keep (p.get()); } },
    { "vector growth", [] { std::vector<int> v; v.push_back (1); keep (v.data()); } },
    { "malloc", [] { auto* p = std::malloc (16); keep (p); std::free (p); } },
    { "calloc", [] { auto* p = std::calloc (4, 16); keep (p); std::free (p); } },
    { "realloc", [] { auto* p = std::realloc (nullptr, 16); keep (p); p = std::realloc (p, 4096); keep (p); std::free (p); } },
    { "aligned_alloc", [] { auto* p = std::aligned_alloc (64, 128); keep (p); std::free (p); } },
    { "posix_memalign", [] { void* p = nullptr; ASSERT_EQ (posix_memalign (&p, 64, 128), 0); keep (p); std::free (p); } },
};

// Each case runs twice after a reset. Outside any AudioCallbackScope the counts must stay clean;
// inside one, at least one allocation and one free must be seen.
TEST (AudioThreadGuard, CountsEveryKindOfAllocationInsideTheCallbackOnly)
{
    for (const auto& c : allocationCases)
    {
        SCOPED_TRACE (c.name);

        resetAudioThreadCounts();
        c.allocateAndFree();
        EXPECT_TRUE (audioThreadCounts().clean()) << "outside the callback nothing is counted";

        {
            AudioCallbackScope inside;
            c.allocateAndFree();
        }
        const auto counts = audioThreadCounts();
        // At least, not exactly one, because a case such as realloc allocates twice.
        EXPECT_GE (counts.allocations, 1u);
        EXPECT_GE (counts.frees, 1u);
        EXPECT_FALSE (counts.clean());
    }
}

// The other thread spins until go is set, so its allocation happens while the main thread is
// marked. Joining inside the scope keeps the mark in place until that allocation is over.
TEST (AudioThreadGuard, AnotherThreadsAllocationsAreNotCounted)
{
    // Starting a thread allocates on the starting one, so it starts first.
    std::atomic<bool> go { false };
    std::thread other ([&go]
    {
        while (! go)
            std::this_thread::yield();
        auto p = std::make_unique<std::vector<int>> (1000);
        keep (p->data());
    });

    resetAudioThreadCounts();
    {
        AudioCallbackScope inside;
        go = true;
        other.join();
    }

    // The message names the counting method, so a failure shows which mechanism wrongly saw the
    // other thread.
    EXPECT_TRUE (audioThreadCounts().clean()) << "counted in " << kelo::realtime::allocationCountingMethod();
}

// Each lock kind runs uncontended, then contended. The counter must report one lock taken and no
// wait in the first run, and one wait but no lock taken in the second.
TEST (AudioThreadGuard, TellsALockTakenFromALockWaitedFor)
{
    std::mutex mutex;
    std::shared_mutex shared;

    const std::vector<std::pair<const char*, std::function<void (bool waitFirst)>>> locks {
        { "mutex",
          [&] (bool busy)
          {
              std::unique_lock holder (mutex, std::defer_lock);
              if (busy)
                  holder.lock();

              // The waiter is counted before it blocks, so the holder lets go
              // only once the wait has been seen: no timing involved.
              std::thread audio ([&] { AudioCallbackScope inside; mutex.lock(); mutex.unlock(); });
              // In the busy run the holder keeps the lock until the audio thread's wait is
              // counted. Releasing it earlier would let the audio thread get the lock without
              // waiting, so it would count as taken.
              while (busy && audioThreadCounts().lockWaits == 0)
                  std::this_thread::yield();
              if (busy)
                  holder.unlock();
              audio.join();
          } },
        { "reader behind a writer",
          [&] (bool busy)
          {
              std::unique_lock holder (shared, std::defer_lock);
              if (busy)
                  holder.lock();

              // A shared lock requested while another thread holds the exclusive lock has to wait,
              // like the plain mutex.
              std::thread audio ([&] { AudioCallbackScope inside; shared.lock_shared(); shared.unlock_shared(); });
              while (busy && audioThreadCounts().lockWaits == 0)
                  std::this_thread::yield();
              if (busy)
                  holder.unlock();
              audio.join();
          } },
    };

    for (const auto& [name, takeLock] : locks)
    {
        SCOPED_TRACE (name);

        resetAudioThreadCounts();
        takeLock (false);
        auto counts = audioThreadCounts();
        EXPECT_EQ (counts.lockWaits, 0u);
        EXPECT_EQ (counts.locksTaken, 1u);

        // The reset between runs makes the contended run's counts stand alone.
        resetAudioThreadCounts();
        takeLock (true);
        counts = audioThreadCounts();
        EXPECT_EQ (counts.lockWaits, 1u);
        EXPECT_EQ (counts.locksTaken, 0u);
        EXPECT_FALSE (counts.clean());
    }
}
} // namespace
