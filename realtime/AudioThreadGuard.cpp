/*
 * Counts heap allocations, frees and lock waits made by any thread while it is marked as inside
 * the audio callback, by sitting in front of the allocator and the pthread lock calls. Each
 * counted event goes through countViolation, which checks the thread-local mark, bumps a shared
 * atomic counter and calls audioThreadViolation so a debugger can stop there. Under a sanitizer
 * the sanitizer's allocator keeps malloc and reports through installed hooks; otherwise malloc,
 * free and every operator new and delete are replaced here and pass on to glibc's internal
 * allocator. Lock calls try the lock first and count a wait only when it is busy.
 */
#include "AudioThreadGuard.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <pthread.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
// Set when a sanitizer's runtime supplies malloc, which switches allocation counting below from
// replacement to hooks.
#define KELO_SANITIZER_OWNS_MALLOC 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KELO_SANITIZER_OWNS_MALLOC 1
#endif
#if defined(__SANITIZE_THREAD__)
// Only ThreadSanitizer needs posix_memalign and aligned_alloc intercepted separately, further
// down.
#define KELO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KELO_THREAD_SANITIZER 1
#endif
#endif

namespace kelo::realtime
{
namespace
{
// Initial-exec TLS never allocates on access, which matters inside malloc.
__attribute__ ((tls_model ("initial-exec"))) thread_local bool insideCallback = false;

// Shared by all threads; relaxed adds are enough because only the running totals are read, never
// used to order other memory.
std::atomic<std::uint64_t> allocations { 0 };
std::atomic<std::uint64_t> frees { 0 };
std::atomic<std::uint64_t> lockWaits { 0 };
std::atomic<std::uint64_t> locksTaken { 0 };

// Does nothing on unmarked threads, so the rest of the program pays one thread-local read per
// call. On a marked thread it counts first, then calls the breakpoint target.
void countViolation (std::atomic<std::uint64_t>& counter) noexcept
{
    if (insideCallback)
    {
        counter.fetch_add (1, std::memory_order_relaxed);
        audioThreadViolation();
    }
}

// A lock taken without waiting is counted but does not call audioThreadViolation, since it blocked
// nothing.
void countLockTaken() noexcept
{
    if (insideCallback)
        locksTaken.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

// The mark is thread_local, so only the constructing thread is marked; other threads keep counting
// nothing.
AudioCallbackScope::AudioCallbackScope() noexcept { insideCallback = true; }

AudioCallbackScope::~AudioCallbackScope() { insideCallback = false; }

AudioThreadCounts audioThreadCounts() noexcept
{
    // Each counter is loaded on its own, so the four values are not taken at one instant while
    // marked threads run.
    return { allocations.load(), frees.load(), lockWaits.load(), locksTaken.load() };
}

void resetAudioThreadCounts() noexcept
{
    // Each counter is cleared on its own store, not as one group.
    allocations = 0;
    frees = 0;
    lockWaits = 0;
    locksTaken = 0;
}

__attribute__ ((noinline)) void audioThreadViolation() noexcept
{
    // Keeps the call (and so the debugger's breakpoint) from being folded away.
    asm volatile ("");
}

#if KELO_SANITIZER_OWNS_MALLOC
// Returns a string literal, valid for the whole program.
const char* allocationCountingMethod() noexcept { return "sanitizer allocator hooks"; }
#else
const char* allocationCountingMethod() noexcept { return "replaced malloc and operator new"; }
#endif
} // namespace kelo::realtime

using kelo::realtime::countLockTaken;
using kelo::realtime::countViolation;

namespace
{
// The definition a replaced entry point passes the call on to: the C
// library's, or a sanitizer's interceptor that must still see the call.
template <typename Function>
Function nextDefinition (std::atomic<Function>& cache, const char* name) noexcept
{
    // A null cache means not yet looked up; dlsym with RTLD_NEXT finds the next definition after
    // this object in the lookup order, skipping the one in this file.
    auto function = cache.load (std::memory_order_acquire);
    if (function == nullptr)
    {
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        // Two threads may both look up and store; they store the same pointer, so the later store
        // changes nothing.
        cache.store (function, std::memory_order_release);
    }
    return function;
}
} // namespace

#if KELO_SANITIZER_OWNS_MALLOC

// A sanitizer's runtime defines malloc and operator new itself and must see
// every block, so it is left in charge and reports to us through its hooks.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));

namespace
{
// Called by the sanitizer for every allocation, including those behind operator new, so one hook
// covers both.
void onSanitizerMalloc (const volatile void*, std::size_t) { countViolation (kelo::realtime::allocations); }

// Freeing a null pointer is not counted, matching the replaced free below.
void onSanitizerFree (const volatile void* block)
{
    if (block != nullptr)
        countViolation (kelo::realtime::frees);
}

// Runs during static initialization, so hooks are in place before main.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onSanitizerMalloc, onSanitizerFree);
} // namespace

#if KELO_THREAD_SANITIZER
// ThreadSanitizer's runtime leaves these two out of its hooks, so they are
// counted here on their way to it.
namespace
{
// Lazily filled caches of ThreadSanitizer's own definitions, resolved on first call through
// nextDefinition.
std::atomic<int (*) (void**, std::size_t, std::size_t)> sanitizerPosixMemalign { nullptr };
std::atomic<void* (*) (std::size_t, std::size_t)> sanitizerAlignedAlloc { nullptr };
} // namespace

// Counts, then forwards unchanged, so the result and errno behaviour are the next definition's.
extern "C" int posix_memalign (void** block, std::size_t alignment, std::size_t size) noexcept
{
    countViolation (kelo::realtime::allocations);
    return nextDefinition (sanitizerPosixMemalign, "posix_memalign") (block, alignment, size);
}

extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    countViolation (kelo::realtime::allocations);
    return nextDefinition (sanitizerAlignedAlloc, "aligned_alloc") (alignment, size);
}
#endif

#else

// glibc's allocator under its internal names: every block still comes from
// and returns to the one glibc heap, so functions left unreplaced (memalign's
// relatives, strdup inside libc) mix freely with these.
extern "C" void* __libc_malloc (std::size_t) noexcept;
extern "C" void* __libc_calloc (std::size_t, std::size_t) noexcept;
extern "C" void* __libc_realloc (void*, std::size_t) noexcept;
extern "C" void* __libc_memalign (std::size_t, std::size_t) noexcept;
extern "C" void __libc_free (void*) noexcept;

// Defining malloc here overrides the C library's by symbol interposition; the block still comes
// from glibc's heap through __libc_malloc.
extern "C" void* malloc (std::size_t size) noexcept
{
    countViolation (kelo::realtime::allocations);
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size) noexcept
{
    countViolation (kelo::realtime::allocations);
    return __libc_calloc (count, size);
}

// Counted once as an allocation whatever realloc does with the block, whether it grows, shrinks or
// moves it.
extern "C" void* realloc (void* block, std::size_t size) noexcept
{
    countViolation (kelo::realtime::allocations);
    return __libc_realloc (block, size);
}

extern "C" void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    countViolation (kelo::realtime::allocations);
    return __libc_memalign (alignment, size);
}

// Forwards to memalign, which does the counting, so the call is counted once.
extern "C" void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    return memalign (alignment, size);
}

extern "C" int posix_memalign (void** block, std::size_t alignment, std::size_t size) noexcept
{
    // Rejects alignments that are zero, not a multiple of sizeof(void*), or not a power of two.
    // With 8-byte pointers, 24 passes the multiple test (24 % 8 == 0) but 24 & 23 is 16, so
    // EINVAL.
    if (alignment == 0 || alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    // Counted once, inside memalign; *block is left untouched on either error.
    auto* aligned = memalign (alignment, size);
    if (aligned == nullptr)
        return ENOMEM;

    *block = aligned;
    return 0;
}

// Null is passed on to __libc_free but not counted, since nothing is released.
extern "C" void free (void* block) noexcept
{
    if (block != nullptr)
        countViolation (kelo::realtime::frees);
    __libc_free (block);
}

namespace
{
// Size 0 becomes 1 so each new returns a distinct non-null block. Alignments up to max_align_t use
// malloc; larger ones use memalign. Both paths count.
void* allocateOrNull (std::size_t size, std::size_t alignment) noexcept
{
    if (size == 0)
        size = 1;
    return alignment <= alignof (std::max_align_t) ? malloc (size) : memalign (alignment, size);
}

// Follows the new-handler protocol: after each failure it calls the installed handler and tries
// again, and throws bad_alloc only when no handler is set.
void* allocateOrThrow (std::size_t size, std::size_t alignment)
{
    for (;;)
    {
        if (auto* block = allocateOrNull (size, alignment))
            return block;

        auto* handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

constexpr auto plain = alignof (std::max_align_t);
} // namespace

// The plain forms ask for max_align_t alignment, which allocateOrNull serves with malloc.
void* operator new (std::size_t size) { return allocateOrThrow (size, plain); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size, plain); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size, plain); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull (size, plain); }
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateOrThrow (size, static_cast<std::size_t> (alignment)); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateOrThrow (size, static_cast<std::size_t> (alignment)); }
void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateOrNull (size, static_cast<std::size_t> (alignment));
}
void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateOrNull (size, static_cast<std::size_t> (alignment));
}

// Every delete form ends in free, whatever size or alignment it is given, because every block came
// from glibc's heap.
void operator delete (void* block) noexcept { free (block); }
void operator delete[] (void* block) noexcept { free (block); }
void operator delete (void* block, const std::nothrow_t&) noexcept { free (block); }
void operator delete[] (void* block, const std::nothrow_t&) noexcept { free (block); }
void operator delete (void* block, std::size_t) noexcept { free (block); }
void operator delete[] (void* block, std::size_t) noexcept { free (block); }
void operator delete (void* block, std::align_val_t) noexcept { free (block); }
void operator delete[] (void* block, std::align_val_t) noexcept { free (block); }
void operator delete (void* block, std::align_val_t, const std::nothrow_t&) noexcept { free (block); }
void operator delete[] (void* block, std::align_val_t, const std::nothrow_t&) noexcept { free (block); }
void operator delete (void* block, std::size_t, std::align_val_t) noexcept { free (block); }
void operator delete[] (void* block, std::size_t, std::align_val_t) noexcept { free (block); }

#endif

// Lock entry points: try first, and only a busy lock counts as a wait before
// the thread blocks on it through the next definition in the link order.
namespace
{
// The try call decides the case. A result other than EBUSY is returned as it is, and only 0 counts
// as a lock taken. EBUSY means another holder exists, so a wait is counted before the blocking
// call.
template <typename Object>
int acquire (Object* object, int (*tryLock) (Object*), int (*lock) (Object*)) noexcept
{
    // Anything but "busy" is the answer a blocking call would give too,
    // including success (and EOWNERDEAD, which also means acquired).
    const auto tried = tryLock (object);
    if (tried != EBUSY)
    {
        if (tried == 0)
            countLockTaken();
        return tried;
    }

    countViolation (kelo::realtime::lockWaits);
    return lock (object);
}

using MutexCall = int (*) (pthread_mutex_t*);
using RwLockCall = int (*) (pthread_rwlock_t*);
using SpinCall = int (*) (pthread_spinlock_t*);

// One lazily filled cache per underlying call, each resolved through nextDefinition on first use.
std::atomic<MutexCall> mutexLock { nullptr }, mutexTryLock { nullptr };
std::atomic<RwLockCall> readLock { nullptr }, tryReadLock { nullptr }, writeLock { nullptr }, tryWriteLock { nullptr };
std::atomic<SpinCall> spinLock { nullptr }, spinTryLock { nullptr };
} // namespace

// Both definitions are looked up before acquire runs, so the blocking one is resolved even when
// the try call succeeds.
extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex) noexcept
{
    return acquire (mutex, nextDefinition (mutexTryLock, "pthread_mutex_trylock"), nextDefinition (mutexLock, "pthread_mutex_lock"));
}

extern "C" int pthread_rwlock_rdlock (pthread_rwlock_t* rwlock) noexcept
{
    return acquire (rwlock, nextDefinition (tryReadLock, "pthread_rwlock_tryrdlock"), nextDefinition (readLock, "pthread_rwlock_rdlock"));
}

extern "C" int pthread_rwlock_wrlock (pthread_rwlock_t* rwlock) noexcept
{
    return acquire (rwlock, nextDefinition (tryWriteLock, "pthread_rwlock_trywrlock"), nextDefinition (writeLock, "pthread_rwlock_wrlock"));
}

extern "C" int pthread_spin_lock (pthread_spinlock_t* lock) noexcept
{
    return acquire (lock, nextDefinition (spinTryLock, "pthread_spin_trylock"), nextDefinition (spinLock, "pthread_spin_lock"));
}
