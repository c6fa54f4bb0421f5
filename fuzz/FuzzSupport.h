#pragma once

#include "processor/TessaronProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// What every fuzz target shares: one JUCE initialisation per process and the
// checks that turn a broken invariant into a crash libFuzzer reports.
namespace kelofuzz
{
// The processor and the message manager need the GUI subsystem. It is never
// shut down: at exit JUCE's own statics may already be gone, so a static
// initialiser (or processor) would be destroyed too late. The same goes for
// the processor each target keeps.
inline void initialiseJuce()
{
    [[maybe_unused]] static const auto* juce = new juce::ScopedJuceInitialiser_GUI();
}

inline void require (bool condition, const char* what)
{
    if (condition)
        return;

    std::fprintf (stderr, "kelo fuzz: %s\n", what);
    std::abort();
}

// One file per process that each input is written to, removed at exit. The
// name is unique, so targets running side by side never share one. It lives
// in memory where the system offers that (/dev/shm): a file on disk that is
// cut to nothing and written again thousands of times a second waits for the
// disk each time (ext4 flushes such a rewrite), and the target idles.
class ScratchFile
{
public:
    explicit ScratchFile (const char* extension)
        : file (folder().getChildFile ("kelo-fuzz-" + juce::Uuid().toString() + extension)) {}

    ~ScratchFile() { file.deleteFile(); }

    // The input's bytes, exactly; a file that cannot be written is a crash.
    const juce::File& holding (const std::uint8_t* data, std::size_t size) const
    {
        auto* out = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
        require (out != nullptr, "cannot write the scratch file");
        const auto written = std::fwrite (data, 1, size, out);
        require (std::fclose (out) == 0 && written == size, "cannot write the scratch file");
        return file;
    }

private:
    static juce::File folder()
    {
        const juce::File memory ("/dev/shm");
        return memory.isDirectory() && memory.hasWriteAccess() ? memory : juce::File::getSpecialLocation (juce::File::tempDirectory);
    }

    juce::File file;
};

// Whatever a restore accepted or refused, the processor holds a legal patch:
// every parameter within its range and every bank number within its limits.
inline void requireLegalPatch (TessaronProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "a parameter left its normalised range");
    }

    const auto bank = processor.getAcidBank();
    require (bank == tsr::limited (bank), "an acid bank number left its limits");
}

// Saving the patch a restore produced and restoring that again changes nothing.
inline void requireStableRoundTrip (TessaronProcessor& processor)
{
    juce::MemoryBlock first;
    processor.getStateInformation (first);
    processor.setStateInformation (first.getData(), static_cast<int> (first.getSize()));

    juce::MemoryBlock second;
    processor.getStateInformation (second);
    require (first == second, "a saved patch did not restore to itself");
}
} // namespace kelofuzz
