// Parameter values of any kind between the blocks of a performance, as a
// buggy host, an automation curve or a control-surface script sends them:
// NaN, infinities, values outside 0..1 and every other float, through
// setValue, setValueNotifyingHost and inside gestures, while notes play.
// Every output sample must be finite and within -1..1, and once every
// parameter is valid again a new note sounds as it does on a fresh instance.

#include "FuzzSupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int maxBlocksPerInput = 16;

// How long a new note has to sound, and how loud it must get compared with
// the same note on a fresh instance: the parameters glide back from wherever
// the input left them within a few tens of milliseconds.
constexpr int blocksToSound = 8;
constexpr float soundingShare = 0.25f;

struct Session
{
    TessaronProcessor processor;
    juce::MemoryBlock initialState;
    std::vector<float> initialValues;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
    float freshPeak = 0.0f;
};

Session* session = nullptr;

float anyValue (FuzzedDataProvider& input)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();

    switch (input.ConsumeIntegralInRange (0, 3))
    {
        case 0:
            return input.PickValueInArray ({ nan, -nan, std::numeric_limits<float>::signaling_NaN(), inf, -inf,
                                             -1.0f, 2.0f, 1.0e30f, -1.0e30f, 1.0e-45f, -0.0f, 0.0f, 1.0f, 0.5f,
                                             std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                                             std::numeric_limits<float>::min() });
        case 1:
        {
            // Any bit pattern: NaNs with payloads, subnormals, everything.
            const auto bits = input.ConsumeIntegral<std::uint32_t>();
            float value;
            std::memcpy (&value, &bits, sizeof value);
            return value;
        }
        case 2: return input.ConsumeFloatingPoint<float>();
        default: return input.ConsumeProbability<float>();
    }
}

void setParameter (Session& s, FuzzedDataProvider& input)
{
    const auto& parameters = s.processor.getParameters();
    auto* parameter = parameters[input.ConsumeIntegralInRange (0, parameters.size() - 1)];
    const auto value = anyValue (input);

    switch (input.ConsumeIntegralInRange (0, 2))
    {
        case 0: parameter->setValue (value); break;
        case 1: parameter->setValueNotifyingHost (value); break;
        default:
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (value);
            parameter->endChangeGesture();
            break;
    }
}

void addNote (Session& s, FuzzedDataProvider& input)
{
    const auto position = input.ConsumeIntegralInRange (0, blockSize - 1);
    const auto note = input.ConsumeIntegralInRange (24, 96);
    const auto message = input.ConsumeBool() ? juce::MidiMessage::noteOn (1, note, input.ConsumeIntegralInRange<std::uint8_t> (1, 127))
                                             : juce::MidiMessage::noteOff (1, note);
    s.midi.addEvent (message, position);
}

// Plays one block and returns its peak; every sample must be finite and
// within -1..1.
float play (Session& s, int numSamples)
{
    s.buffer.setSize (2, numSamples, false, false, true);
    s.buffer.clear();
    s.processor.processBlock (s.buffer, s.midi);
    s.midi.clear();

    float peak = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* samples = s.buffer.getReadPointer (channel);
        for (int i = 0; i < numSamples; ++i)
        {
            kelofuzz::require (std::isfinite (samples[i]) && std::abs (samples[i]) <= 1.0f, "an output sample left -1..1");
            peak = std::max (peak, std::abs (samples[i]));
        }
    }

    return peak;
}

// Every note let go, then one new note: the loudest sample it reaches.
float peakOfNewNote (Session& s)
{
    s.midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    s.midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<std::uint8_t> (100)), 0);

    float peak = 0.0f;
    for (int block = 0; block < blocksToSound; ++block)
        peak = std::max (peak, play (s, blockSize));
    return peak;
}

void startPerformance (Session& s)
{
    s.processor.setStateInformation (s.initialState.getData(), static_cast<int> (s.initialState.getSize()));
    s.processor.prepareToPlay (sampleRate, blockSize);
    s.midi.clear();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    kelofuzz::initialiseJuce();
    session = new Session();
    auto& s = *session;

    s.processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    s.processor.getStateInformation (s.initialState);
    for (auto* parameter : s.processor.getParameters())
        s.initialValues.push_back (parameter->getValue());

    startPerformance (s);
    s.freshPeak = peakOfNewNote (s);
    kelofuzz::require (s.freshPeak > 0.001f, "a note on a fresh instance stays silent");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input (data, size);
    auto& s = *session;
    startPerformance (s);

    for (const auto note : { 48, 60, 67 })
        s.midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<std::uint8_t> (100)), 0);

    int blocks = 0;
    while (input.remaining_bytes() > 0 && blocks < maxBlocksPerInput)
    {
        switch (input.ConsumeIntegralInRange (0, 3))
        {
            case 0:
            case 1: setParameter (s, input); break;
            case 2: addNote (s, input); break;
            default:
                play (s, input.ConsumeIntegralInRange (1, blockSize));
                ++blocks;
                break;
        }
    }
    play (s, blockSize);

    // Valid values again, as the host's next automation point or a
    // control-surface script that recovers would send them.
    const auto& parameters = s.processor.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        parameters[i]->setValueNotifyingHost (s.initialValues[static_cast<std::size_t> (i)]);

    kelofuzz::require (peakOfNewNote (s) >= soundingShare * s.freshPeak, "a note after valid values again stays silent");
    return 0;
}
