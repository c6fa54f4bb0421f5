#pragma once

#include "unit/EngineTestSupport.h"

#include "processor/TessaronProcessor.h"
#include "realtime/HostTransport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace kelotest
{
struct TimedMessage
{
    int sample;
    juce::MidiMessage message;
};

inline TimedMessage noteOn (int sample, int note, int channel = 1, std::uint8_t velocity = 100)
{
    return { sample, juce::MidiMessage::noteOn (channel, note, velocity) };
}

inline TimedMessage noteOff (int sample, int note, int channel = 1)
{
    return { sample, juce::MidiMessage::noteOff (channel, note) };
}

inline TimedMessage controller (int sample, int number, int value, int channel = 1)
{
    return { sample, juce::MidiMessage::controllerEvent (channel, number, value) };
}

inline TimedMessage pitchWheel (int sample, int value, int channel = 1)
{
    return { sample, juce::MidiMessage::pitchWheel (channel, value) };
}

// One processor as a host drives it: prepared at 48 kHz, fed blocks of MIDI,
// with a play head whose position moves on with every block while it plays.
class ProcessorHarness
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    explicit ProcessorHarness (bool plainSound = true)
    {
        processor->setPlayHead (&playHead);
        if (plainSound)
            usePlainSound();
        prepare();
    }

    ~ProcessorHarness() { processor->setPlayHead (nullptr); }

    ProcessorHarness (const ProcessorHarness&) = delete;
    ProcessorHarness& operator= (const ProcessorHarness&) = delete;

    void prepare (double sampleRate = rate, int channels = 2)
    {
        processor->setPlayConfigDetails (0, channels, sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
    }

    void set (const juce::String& id, float value)
    {
        auto* p = processor->parameters.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // Every parameter at its default, then the single sine voice of
    // sineControls() with the effects out of the way: what sounds is the
    // carrier alone, so pitch and silence can be measured directly.
    void usePlainSound()
    {
        for (auto* p : processor->getParameters())
            p->setValueNotifyingHost (p->getDefaultValue());

        const auto c = sineControls();
        for (std::size_t j = 0; j < c.core.size(); ++j)
            set ("g" + juce::String (static_cast<int> (j)), c.core[j]);
        set ("motion", 0.0f);
        set ("space", 0.0f);
        set ("resonator", 0.0f);
        set ("halo", 0.0f);
        set ("shatter", 0.0f);
    }

    // One block of numSamples with the given events; the play head moves on
    // by the block's length when it plays.
    juce::AudioBuffer<float> run (int numSamples, const std::vector<TimedMessage>& events = {}, int channels = 2)
    {
        juce::AudioBuffer<float> buffer (channels, numSamples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (ch, i, 0.25f); // stale data the block must overwrite

        for (const auto& e : events)
            midi.addEvent (e.message, e.sample);

        processor->processBlock (buffer, midi);

        playHead.advance (numSamples, rate);
        return buffer;
    }

    // numSamples in blocks of blockSize, the events going to the first block;
    // returns the left channel (the mono sum for one channel).
    std::vector<float> render (int numSamples, const std::vector<TimedMessage>& events = {}, int channels = 2)
    {
        std::vector<float> out;
        out.reserve (static_cast<std::size_t> (numSamples));
        auto pending = events;
        for (int done = 0; done < numSamples; done += blockSize)
        {
            const auto n = std::min (blockSize, numSamples - done);
            const auto buffer = run (n, pending, channels);
            pending.clear();
            for (int i = 0; i < n; ++i)
                out.push_back (buffer.getSample (0, i));
        }
        return out;
    }

    [[nodiscard]] const tsr::Engine& engine() const noexcept { return processor->getEngine(); }
    [[nodiscard]] const tsr::Engine::Voice& voice (int index) const noexcept
    {
        return engine().voices[static_cast<std::size_t> (index)];
    }
    [[nodiscard]] const tsr::Engine::Voice& sequenceVoice() const noexcept { return voice (tsr::Engine::sequenceVoice); }

    [[nodiscard]] int busyPolyVoices() const noexcept
    {
        int busy = 0;
        for (int v = 0; v < tsr::Engine::numPolyVoices; ++v)
            busy += voice (v).note != -1 ? 1 : 0;
        return busy;
    }

    std::unique_ptr<TessaronProcessor> processor = std::make_unique<TessaronProcessor>();
    kelo::realtime::HostTransport playHead;
    juce::MidiBuffer midi;
};

[[nodiscard]] inline float peakOf (const std::vector<float>& signal, std::size_t from = 0)
{
    float peak = 0.0f;
    for (auto i = from; i < signal.size(); ++i)
        peak = std::max (peak, std::abs (signal[i]));
    return peak;
}
} // namespace kelotest
