// What leaves the instrument is centred on zero: the output filter sits after
// everything the engine does, on every channel, and every factory sound comes
// out without its offset and without losing loudness.

#include "unit/ProcessorTestSupport.h"

#include "engine/DcBlocker.h"
#include "engine/Wheels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using namespace kelotest;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int held = 72000;    // notes are held for 1.5 s
constexpr int settled = 24000; // the held part is measured from 0.5 s on

struct Stereo
{
    std::vector<float> left, right;
};

// The processor as a new user plays it, with no host: the notes start at
// sample 0 and are held to the end.
Stereo renderProcessor (TessaronProcessor& processor, const std::vector<int>& notes, int numSamples)
{
    processor.setPlayConfigDetails (0, 2, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    Stereo out;
    juce::MidiBuffer midi;
    for (const auto note : notes)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<std::uint8_t> (100)), 0);

    for (int done = 0; done < numSamples; done += blockSize)
    {
        juce::AudioBuffer<float> buffer (2, std::min (blockSize, numSamples - done));
        processor.processBlock (buffer, midi);
        midi.clear();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            out.left.push_back (buffer.getSample (0, i));
            out.right.push_back (buffer.getSample (1, i));
        }
    }
    return out;
}

// The engine ticked directly on the processor's record, the notes started as
// the block processing starts them: what the instrument played before its
// output was filtered.
Stereo renderEngine (const tsr::Controls& controls, const std::vector<int>& notes, int numSamples)
{
    ScopedFlushDenormals flush;
    auto engine = std::make_unique<tsr::Engine>();
    prepareEngine (*engine, controls);
    for (const auto note : notes)
    {
        engine->legacy.noteOn (note, 1, 100.0f / 127.0f);
        engine->startVoice (engine->voices[static_cast<std::size_t> (engine->voiceForNewNote())], note, 1, 100.0f / 127.0f);
    }

    const auto w = tsr::applyWheels (controls, 0.0f, 0.0f);
    Stereo out;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto s = engine->tick (w);
        out.left.push_back (s.left);
        out.right.push_back (s.right);
    }
    return out;
}

// The engine's output behind the processor's: the filter's states follow its
// input, so recovering the input sample by sample rebuilds them as it goes.
std::vector<double> withoutOutputFilter (const std::vector<float>& filtered)
{
    tsr::DcBlocker f;
    f.prepare (rate);
    const double k = f.k, a1 = f.a1, a2 = f.a2, a3 = f.a3;

    std::vector<double> input;
    double band = 0.0, low = 0.0;
    for (const auto y : filtered)
    {
        const auto x = (y + band * (k * a1 + a2)) / (1.0 - k * a2 - a3) + low;
        const auto v3 = x - low;
        const auto b = a1 * band + a2 * v3;
        const auto l = low + a2 * band + a3 * v3;
        band = 2.0 * b - band;
        low = 2.0 * l - low;
        input.push_back (x);
    }
    return input;
}

template <typename Signal>
double heldMean (const Signal& x)
{
    double sum = 0.0;
    for (auto i = static_cast<std::size_t> (settled); i < x.size(); ++i)
        sum += static_cast<double> (x[i]);
    return sum / static_cast<double> (x.size() - settled);
}

// Energies of the held part under a Hann window: all of it, and the parts
// below 2 Hz and below 20 Hz (bins of 1 Hz, read one by one).
struct LowEnergies
{
    double total = 0.0;
    double below2 = 0.0;
    double below20 = 0.0;

    [[nodiscard]] double above20Decibels() const { return 10.0 * std::log10 (total - below20); }
};

template <typename Signal>
LowEnergies lowEnergies (const Signal& x)
{
    constexpr double twoPi = 6.283185307179586;
    const auto n = x.size() - settled;
    std::vector<double> y (n);
    LowEnergies e;
    for (std::size_t i = 0; i < n; ++i)
    {
        y[i] = static_cast<double> (x[settled + i]) * (0.5 - 0.5 * std::cos (twoPi * static_cast<double> (i) / static_cast<double> (n)));
        e.total += y[i] * y[i];
    }

    const auto binHz = rate / static_cast<double> (n);
    for (int bin = 0; bin * binHz < 20.0; ++bin)
    {
        // A phasor turned by multiplication, not a sine per sample.
        const auto step = twoPi * bin / static_cast<double> (n);
        const auto cosStep = std::cos (step), sinStep = std::sin (step);
        double c = 1.0, s = 0.0, re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < n; ++i)
        {
            re += y[i] * c;
            im -= y[i] * s;
            const auto nextC = c * cosStep - s * sinStep;
            s = s * cosStep + c * sinStep;
            c = nextC;
        }

        const auto energy = (re * re + im * im) / static_cast<double> (n) * (bin == 0 ? 1.0 : 2.0);
        e.below20 += energy;
        if (bin * binHz < 2.0)
            e.below2 += energy;
    }
    return e;
}

bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

TEST (OutputOffset, TheOutputIsTheEnginesThroughTheFilterOnEveryChannel)
{
    const std::vector<int> notes { 57, 64 }; // panned apart, so the channels differ
    for (const auto channels : { 2, 1 })
    {
        SCOPED_TRACE (channels);
        ProcessorHarness h;
        h.prepare (rate, channels);
        const auto engine = renderEngine (h.processor->controls(), notes, held);

        ScopedFlushDenormals flush;
        tsr::DcBlocker filter;
        filter.prepare (rate);
        std::vector<TimedMessage> events;
        for (const auto note : notes)
            events.push_back (noteOn (0, note));

        int differing = 0;
        for (int done = 0; done < held; done += blockSize)
        {
            const auto block = h.run (std::min (blockSize, held - done), done == 0 ? events : std::vector<TimedMessage> {}, channels);
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto at = static_cast<std::size_t> (done + i);
                const auto expected = filter.process ({ engine.left[at], engine.right[at] });
                if (channels == 2)
                    differing += sameBits (block.getSample (0, i), expected.left) && sameBits (block.getSample (1, i), expected.right) ? 0 : 1;
                else
                    differing += sameBits (block.getSample (0, i), (expected.left + expected.right) * 0.5f) ? 0 : 1;
            }
        }
        EXPECT_EQ (differing, 0);
    }
}

// A plain 440 Hz voice sounds as loud through the filter as without it.
TEST (OutputOffset, ASineVoiceKeepsItsLevel)
{
    ProcessorHarness h;
    const auto out = h.render (held, { noteOn (0, 69) });
    const auto engine = renderEngine (h.processor->controls(), { 69 }, held);

    const std::vector<float> heldOut (out.begin() + settled, out.end());
    const std::vector<float> heldEngine (engine.left.begin() + settled, engine.left.end());
    const auto ratio = toneMagnitude (heldOut, 440.0, rate) / toneMagnitude (heldEngine, 440.0, rate);
    EXPECT_NEAR (20.0 * std::log10 (ratio), 0.0, 0.05);
}

// Subterranean's chord sat entirely below zero; behind the filter the engine
// still makes that offset, and the output no longer carries it.
TEST (OutputOffset, TheEnginesOffsetStopsAtTheFilter)
{
    TessaronProcessor processor;
    processor.loadFactoryPreset (13, false);
    const auto out = renderProcessor (processor, { 57, 60, 64, 67 }, held);

    EXPECT_LT (heldMean (withoutOutputFilter (out.left)), -0.05);
    EXPECT_LT (std::abs (heldMean (out.left)), 1.0e-3);
}

// Every factory sound, as note 57 and as an A minor seventh chord, held for
// 1.5 s: from 0.5 s on each channel's mean is below 0.001 and holds no
// offset drifting below 2 Hz. The energy below 20 Hz is under a tenth of the
// whole, except where the sound's own rhythm lies there: a held-note pattern
// gates the note several times a second, and Synaptic Spark's short notes
// ("quick rhythmic motion") move at its 4.3 Hz motion. Above 20 Hz it is
// within 0.2 dB of the engine's own output.
class FactoryOutput : public ::testing::TestWithParam<int>
{
};

TEST_P (FactoryOutput, IsCentredOnZeroAndKeepsItsLoudness)
{
    constexpr int synapticSpark = 33;
    const std::vector<std::vector<int>> performances { { 57 }, { 57, 60, 64, 67 } };

    for (int sound = GetParam(); sound < GetParam() + 10; ++sound)
    {
        for (const auto& notes : performances)
        {
            SCOPED_TRACE (testing::Message() << "sound " << sound << ", " << notes.size() << " notes");
            TessaronProcessor processor;
            processor.loadFactoryPreset (sound, false);
            const auto ownRhythm = processor.controls().pattern != 0 || sound == synapticSpark;
            const auto out = renderProcessor (processor, notes, held);

            LowEnergies both;
            for (const auto* channel : { &out.left, &out.right })
            {
                EXPECT_LT (std::abs (heldMean (*channel)), 1.0e-3);

                const auto e = lowEnergies (*channel);
                EXPECT_LT (e.below2, 0.01 * e.total);
                both.total += e.total;
                both.below20 += e.below20;

                const auto before = lowEnergies (withoutOutputFilter (*channel));
                EXPECT_NEAR (e.above20Decibels(), before.above20Decibels(), 0.2);
            }

            if (! ownRhythm)
            {
                EXPECT_LT (both.below20, 0.1 * both.total);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (TenSoundsEach, FactoryOutput, ::testing::Range (0, TessaronProcessor::numFactorySounds, 10));
} // namespace
