// Standard MIDI Files of any content through kelo-cli's reader, as
// "kelo-cli render --midi" uses it: the file is refused, or every message
// lands on a sample at or after the start, in time order, with the let-go
// point no earlier than the start.

#include "FuzzSupport.h"
#include "MidiInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace
{
const kelofuzz::ScratchFile* scratch = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    kelofuzz::initialiseJuce();
    static const kelofuzz::ScratchFile file { ".mid" };
    scratch = &file;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::String whyNot;
    const auto performance = kelo::cli::readMidiFile (scratch->holding (data, size), 48000.0, whyNot);
    if (! performance.has_value())
        return 0;

    kelofuzz::require (performance->lastNoteOff >= 0, "the let-go point lies before the start");

    juce::int64 previous = 0;
    for (const auto& timed : performance->messages)
    {
        kelofuzz::require (timed.sample >= previous, "a message lies before the start or out of time order");
        kelofuzz::require (! timed.message.isMetaEvent() && ! timed.message.isSysEx(), "a meta or system exclusive event reached the performance");
        previous = timed.sample;
    }

    return 0;
}
