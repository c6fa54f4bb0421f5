// What leaves the instrument is centred on zero: the offset filter between
// the effects and the output saturation takes out the offset the voices
// leave, keeps the output within -1..1, and every factory sound keeps its
// loudness.

#include "unit/ProcessorTestSupport.h"

#include "engine/DcBlocker.h"
#include "engine/Wheels.h"

#include <gtest/gtest.h>

#include <algorithm>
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
const std::vector<int> aMinorSeventh { 57, 60, 64, 67 };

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

// The engine ticked directly on a record, the notes started and the clock
// set as the block processing does without a host. With the filter opened
// (a corner of 0 Hz passes everything), it plays as the instrument did
// before it had one.
Stereo renderEngine (const tsr::Controls& controls, const std::vector<int>& notes, int numSamples, bool filterOpen = false)
{
    ScopedFlushDenormals flush;
    auto engine = std::make_unique<tsr::Engine>();
    prepareEngine (*engine, controls);
    if (filterOpen)
        engine->dcBlocker.prepare (rate, 0.0);

    const auto w = tsr::applyWheels (controls, 0.0f, 0.0f);
    engine->tempo = std::clamp (static_cast<double> (w.tempo), 30.0, 300.0);
    for (const auto note : notes)
    {
        engine->legacy.noteOn (note, 1, 100.0f / 127.0f);
        engine->startVoice (engine->voices[static_cast<std::size_t> (engine->voiceForNewNote())], note, 1, 100.0f / 127.0f);
    }

    Stereo out;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto s = engine->tick (w);
        out.left.push_back (s.left);
        out.right.push_back (s.right);
    }
    return out;
}

// A factory sound's record as the processor makes it from its parameters.
tsr::Controls factoryRecord (int sound)
{
    TessaronProcessor processor;
    processor.loadFactoryPreset (sound, false);
    return processor.controls();
}

double heldMean (const std::vector<float>& x)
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

LowEnergies lowEnergies (const std::vector<float>& x)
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

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// The sweep below ticks the engine directly; the processor plays exactly that.
TEST (OutputOffset, TheProcessorPlaysWhatTheEngineMakes)
{
    for (const auto sound : { 96, 57, 129 }) // a pad, an acid loop, a pattern at its own tempo
    {
        for (const auto& notes : { std::vector<int> { 57 }, aMinorSeventh })
        {
            SCOPED_TRACE (testing::Message() << "sound " << sound << ", " << notes.size() << " notes");
            TessaronProcessor processor;
            processor.loadFactoryPreset (sound, false);
            const auto out = renderProcessor (processor, notes, held);
            const auto engine = renderEngine (processor.controls(), notes, held);
            EXPECT_TRUE (sameBits (out.left, engine.left));
            EXPECT_TRUE (sameBits (out.right, engine.right));
        }
    }
}

// A filter after the saturation would have pushed this cluster to +3 dBFS:
// the saturation kept it below 0 dBFS only by clipping its offset.
TEST (OutputOffset, TheOutputStaysWithinItsSaturation)
{
    auto c = factoryRecord (149);
    c.gain = 1.0f;
    c.weird = 1.0f;
    const auto out = renderEngine (c, { 24, 31, 36, 43, 48, 55, 60, 67, 72, 79, 84, 91 }, held);

    for (const auto* channel : { &out.left, &out.right })
    {
        EXPECT_LE (peakOf (*channel), 1.0f);
        EXPECT_LT (std::abs (heldMean (*channel)), 1.0e-3);
    }
}

// A plain 440 Hz voice sounds as loud through the filter as without it.
TEST (OutputOffset, ASineVoiceKeepsItsLevel)
{
    const auto filtered = renderEngine (sineControls(), { 69 }, held);
    const auto open = renderEngine (sineControls(), { 69 }, held, true);

    const std::vector<float> heldFiltered (filtered.left.begin() + settled, filtered.left.end());
    const std::vector<float> heldOpen (open.left.begin() + settled, open.left.end());
    const auto ratio = toneMagnitude (heldFiltered, 440.0, rate) / toneMagnitude (heldOpen, 440.0, rate);
    EXPECT_NEAR (20.0 * std::log10 (ratio), 0.0, 0.05);
}

// Subterranean's chord sat entirely below zero; it no longer does.
TEST (OutputOffset, SubterraneansChordNoLongerSitsBelowZero)
{
    const auto c = factoryRecord (13);
    EXPECT_LT (heldMean (renderEngine (c, aMinorSeventh, held, true).left), -0.05);
    EXPECT_LT (std::abs (heldMean (renderEngine (c, aMinorSeventh, held).left)), 1.0e-3);
}

// Every factory sound, as note 57 and as an A minor seventh chord, held for
// 1.5 s: from 0.5 s on each channel's mean is below 0.001 and holds no
// offset drifting below 2 Hz. The energy below 20 Hz is under a tenth of the
// whole, except where the sound's own rhythm lies there: a held-note pattern
// gates the note several times a second, and Synaptic Spark's short notes
// ("quick rhythmic motion") move at its 4.3 Hz motion. Above 20 Hz the note
// is within 0.2 dB of what the sound played before it was filtered.
class FactoryOutput : public ::testing::TestWithParam<int>
{
};

void expectCentred (const Stereo& out, bool ownRhythm)
{
    LowEnergies both;
    for (const auto* channel : { &out.left, &out.right })
    {
        EXPECT_LT (std::abs (heldMean (*channel)), 1.0e-3);

        const auto e = lowEnergies (*channel);
        EXPECT_LT (e.below2, 0.01 * e.total);
        both.total += e.total;
        both.below20 += e.below20;
    }

    if (! ownRhythm)
    {
        EXPECT_LT (both.below20, 0.1 * both.total);
    }
}

TEST_P (FactoryOutput, IsCentredOnZeroAndKeepsItsLoudness)
{
    constexpr int synapticSpark = 33;

    for (int sound = GetParam(); sound < GetParam() + 10; ++sound)
    {
        SCOPED_TRACE (testing::Message() << "sound " << sound);
        const auto c = factoryRecord (sound);
        const auto ownRhythm = c.pattern != 0 || sound == synapticSpark;

        const auto note = renderEngine (c, { 57 }, held);
        const auto chord = renderEngine (c, aMinorSeventh, held);
        expectCentred (note, ownRhythm);
        expectCentred (chord, ownRhythm);

        const auto before = renderEngine (c, { 57 }, held, true);
        EXPECT_NEAR (lowEnergies (note.left).above20Decibels(), lowEnergies (before.left).above20Decibels(), 0.2);
        EXPECT_NEAR (lowEnergies (note.right).above20Decibels(), lowEnergies (before.right).above20Decibels(), 0.2);
    }
}

INSTANTIATE_TEST_SUITE_P (TenSoundsEach, FactoryOutput, ::testing::Range (0, TessaronProcessor::numFactorySounds, 10));
} // namespace
