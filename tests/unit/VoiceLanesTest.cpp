// The voices' two paths, the AVX2 lanes and the scalar render, must give the
// same output bit for bit; and each of the three ways the engine can run
// (lanes, scalar on SLEEF's FMA forms, scalar on the portable forms) must
// produce sound.

#include "unit/EngineTestSupport.h"

#include "engine/AcidBank.h"
#include "engine/Maths.h"
#include "library/FactorySounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Path = tsr::Engine::VoicePath;

// The voice comes from voiceForNewNote, so the tests exercise the engine's own allocation and
// stealing rule.
void noteOn (tsr::Engine& engine, int note, int channel = 1, float velocity = 0.8f)
{
    engine.startVoice (engine.voices[static_cast<std::size_t> (engine.voiceForNewNote())], note, channel, velocity);
}

// Clears held on every voice playing this note, not just the first; the engine then runs the
// release.
void noteOff (tsr::Engine& engine, int note)
{
    for (auto& voice : engine.voices)
        if (voice.note == note)
            voice.held = false;
}

void releaseAll (tsr::Engine& engine)
{
    for (auto& voice : engine.voices)
        voice.held = false;
}

// Factory preset 96 is the baseline sound for every scenario except the legacy-engine one.
tsr::Controls sound96() { return tsr::presetControls (96); }

// Turns chord, acid and every effect-like control to full, so one scenario drives as much of the
// voice as possible.
tsr::Controls heavy()
{
    auto c = sound96();
    c.x = 0.8f;
    c.y = 0.25f;
    c.acid = 1.0f;
    c.chord = 3;
    c.weird = 1.0f;
    c.motion = 1.0f;
    c.space = 1.0f;
    c.resonator = 1.0f;
    c.shatter = 1.0f;
    c.halo = 1.0f;
    c.vibrato = 1.0f;
    return c;
}

tsr::Controls withChord (int chord)
{
    auto c = sound96();
    c.chord = chord;
    return c;
}

// Twelve notes one after another, then a thirteenth that takes the oldest
// voice, all released at `release`.
void chordAndSteal (tsr::Engine& engine, tsr::Controls&, int i, double rate)
{
    // Four milliseconds between notes: at 48 kHz the spacing is 192 samples, so note k (0 to 12)
    // starts at sample 192k. The spacing is zero below 250 Hz, so rate must be at least that. %
    // binds before +, so the pitch is 40 + (5k mod 48): notes 40 to 85 for k up to 9, then 42, 47
    // and 52.
    const int spacing = static_cast<int> (rate * 0.004);
    if (i % spacing == 0 && i / spacing < 13)
        noteOn (engine, 40 + 5 * (i / spacing) % 48);
    if (i == static_cast<int> (rate * 0.5))
        releaseAll (engine);
}

// controls builds the starting controls. play is called once per sample, before that sample's
// tick, with the sample index and the rate. It may edit the controls in place, and the next tick
// uses them.
struct Scenario
{
    std::string name;
    double rate;
    std::function<tsr::Controls()> controls;
    double seconds;
    std::function<void (tsr::Engine&, tsr::Controls&, int, double)> play;
};

// Kept at namespace scope because the acid scenario hands the engine a pointer to it, which must
// stay valid through each render.
const tsr::AcidPattern acidPattern = tsr::defaultAcidPatterns()[1];

std::vector<Scenario> scenarios()
{
    std::vector<Scenario> all {
        { "sound96OneNote", 48000.0, sound96, 1.0, [] (tsr::Engine& e, tsr::Controls&, int i, double rate)
          {
              if (i == 0)
                  noteOn (e, 60);
              if (i == static_cast<int> (rate * 0.4))
                  noteOff (e, 60);
          } },
        { "sound96ChordAndSteal", 48000.0, sound96, 0.8, chordAndSteal },
        { "heavyEveryVoice", 48000.0, heavy, 0.4, [] (tsr::Engine& e, tsr::Controls&, int i, double)
          {
              // Starts every voice directly, bypassing allocation: note 30 + 4v on channels 1 to
              // 3. All are released at sample 9000 of 19200.
              if (i == 0)
                  for (int v = 0; v < tsr::Engine::numVoices; ++v)
                      e.startVoice (e.voices[static_cast<std::size_t> (v)], 30 + 4 * v, 1 + v % 3, 0.9f);
              if (i == 9000)
                  releaseAll (e);
          } },
        { "acidSlidesAndAccents", 48000.0, [] { auto c = sound96(); c.acid = 0.9f; return c; }, 1.2,
          [] (tsr::Engine& e, tsr::Controls&, int i, double)
          {
              // Set up only on sample 0: tempo, pattern and a reset clock, then the sequence voice
              // started with the pedal ignored and the quick envelope on.
              if (i != 0)
                  return;
              e.tempo = 150.0;
              e.acidPattern = &acidPattern;
              e.resetPatternClock();
              auto& voice = e.voices[tsr::Engine::sequenceVoice];
              e.startVoice (voice, 36, 1, 0.82f);
              voice.pedalExempt = true;
              voice.quickEnvelope = true;
          } },
        { "rhythmPatternHolds", 48000.0, [] { auto c = sound96(); c.pattern = 7; c.tempo = 170.0f; return c; }, 0.8,
          [] (tsr::Engine& e, tsr::Controls&, int i, double)
          {
              if (i == 0)
                  for (const int note : { 48, 55, 63 })
                      noteOn (e, note);
          } },
        { "genomeGlideAfterAControlChange", 48000.0, sound96, 0.6, [] (tsr::Engine& e, tsr::Controls& c, int i, double)
          {
              if (i == 0)
                  for (const int note : { 45, 52, 57, 64 })
                      noteOn (e, note);
              if (i == 7000)
              {
                  c.x = 0.15f;
                  c.y = 0.8f;
                  c.alien = 0.9f;
                  c.matter = 0.2f;
                  c.weird = 0.4f;
              }
          } },
        { "noteOffTails", 48000.0, [] { auto c = sound96(); c.bloom = 0.0f; return c; }, 2.0,
          [] (tsr::Engine& e, tsr::Controls&, int i, double)
          {
              if (i == 0)
                  for (const int note : { 50, 62, 69 })
                      noteOn (e, note);
              if (i == 3000)
                  releaseAll (e);
          } },
        { "pedalBendAndChannels", 48000.0, [] { auto c = sound96(); c.vibrato = 0.6f; return c; }, 0.7,
          [] (tsr::Engine& e, tsr::Controls&, int i, double)
          {
              if (i == 0)
              {
                  // Index 0 is MIDI channel 1's pedal and index 1 is channel 2's bend. Channel 17
                  // lies beyond both arrays' MIDI channels. voices[0] is made exempt whichever
                  // note it took. The pedal lifts at sample 20000, long after the keys are
                  // released at 4000.
                  e.sustain[0] = true;
                  e.bend[1] = 1.12f;
                  noteOn (e, 55, 1);
                  noteOn (e, 59, 2);
                  noteOn (e, 62, 17);
                  e.voices[0].pedalExempt = true;
              }
              if (i == 4000)
                  releaseAll (e);
              if (i == 20000)
                  e.sustain[0] = false;
          } },
        { "acidComesAndGoes", 8000.0, sound96, 1.2, [] (tsr::Engine& e, tsr::Controls& c, int i, double)
          {
              // A restored patch without acid rests the ladder (smoothing
              // alone never reaches exactly 0), a new note clears it, then
              // acid returns.
              if (i == 0)
              {
                  // At 8 kHz the steps fall at 0, 0.25, 0.5 and 0.75 s of the 1.2 s render.
                  c.acid = 1.0f;
                  noteOn (e, 45);
              }
              if (i == 2000)
              {
                  c.acid = 0.0f;
                  e.snap (c);
              }
              if (i == 4000)
                  e.startVoice (e.voices[0], 52, 1, 0.8f);
              if (i == 6000)
                  c.acid = 0.7f;
          } },
        { "legacyEngine", 48000.0, [] { auto c = sound96(); c.engine = 0; return c; }, 0.5,
          [] (tsr::Engine& e, tsr::Controls&, int i, double)
          {
              // Only the legacy engine gets notes here, so the sound comes through e.legacy rather
              // than startVoice.
              if (i == 0)
                  for (const int note : { 40, 47, 52 })
                      e.legacy.noteOn (note, 1, 0.8f);
          } },
    };

    // Chords 1 to 4, each with five notes from 36 to 101, so the chord intervals reach the top of
    // the range.
    for (int chord = 1; chord <= 4; ++chord)
        all.push_back ({ "chord" + std::to_string (chord), 48000.0, [chord] { return withChord (chord); }, 0.3,
                         [] (tsr::Engine& e, tsr::Controls&, int i, double)
                         {
                             if (i == 0)
                                 for (const int note : { 36, 60, 84, 96, 101 })
                                     noteOn (e, note);
                         } });

    // chordAndSteal at three more rates with chord 2. At 192 kHz the spacing is 768 samples and
    // the release comes at sample 96000.
    for (const double rate : { 8000.0, 44100.0, 192000.0 })
        all.push_back ({ "chordAndStealAt" + std::to_string (static_cast<int> (rate)), rate,
                         [] { return withChord (2); }, 0.7, chordAndSteal });
    return all;
}

struct Rendering
{
    std::vector<float> samples; // left and right interleaved
    std::vector<int> notes;     // every voice's note at the end
};

Rendering render (const Scenario& s, Path path)
{
    // Every render, on either path, runs with denormals flushed for its whole length.
    kelotest::ScopedFlushDenormals flush;
    // A fresh engine each time, so no state carries from one path's render into the other's.
    auto engine = std::make_unique<tsr::Engine>();
    auto controls = s.controls();
    kelotest::prepareEngine (*engine, controls, s.rate);
    // Set after prepareEngine, because preparing picks a path itself (the last test checks which);
    // this overrides it.
    engine->voicePath = path;

    Rendering r;
    // For example, 1.0 s at 48 kHz gives 48000 ticks and 96000 stored samples.
    const int length = static_cast<int> (s.seconds * s.rate);
    r.samples.reserve (static_cast<std::size_t> (2 * length));
    for (int i = 0; i < length; ++i)
    {
        // play runs before tick, so a change made at index i already affects sample i.
        s.play (*engine, controls, i, s.rate);
        const auto out = engine->tick (controls);
        r.samples.push_back (out.left);
        r.samples.push_back (out.right);
    }
    // Read after the last tick; a free voice shows -1, as NoteOffTailsFreeTheirVoices relies on.
    for (const auto& voice : engine->voices)
        r.notes.push_back (voice.note);
    return r;
}

// Index of the first sample whose bits differ, or -1.
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    // Comparing the bytes rather than using == counts 0.0 against -0.0, or two different NaNs, as
    // different. Dividing by 2 turns the interleaved index into a frame: a right-channel
    // difference at index 7 reports frame 3.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return static_cast<long> (i / 2);
    // If one rendering is a prefix of the other, the first frame past the shorter one is reported.
    return a.size() == b.size() ? -1 : static_cast<long> (std::min (a.size(), b.size()) / 2);
}

float peak (const std::vector<float>& samples)
{
    float p = 0.0f;
    for (const float s : samples)
        p = std::max (p, std::fabs (s));
    return p;
}

bool allFinite (const std::vector<float>& samples)
{
    return std::all_of (samples.begin(), samples.end(), [] (float s) { return std::isfinite (s); });
}

TEST (VoiceLanes, GiveTheScalarVoicesOutputSampleForSample)
{
    // The bit-for-bit claim is only tested where both the AVX2 lanes and SLEEF's fused forms are
    // in use.
    if (! tsr::voiceLanesSupported() || tsr::maths::family() != tsr::maths::Family::fused)
        GTEST_SKIP() << "this processor has no AVX2 and FMA";

    for (const auto& s : scenarios())
    {
        SCOPED_TRACE (s.name);
        const auto lanes = render (s, Path::lanes);
        const auto scalar = render (s, Path::scalar);
        // Guards against a pass where both paths agree only because both are silent.
        EXPECT_GT (peak (scalar.samples), 0.001f) << "the scenario should sound";
        EXPECT_EQ (firstDifference (lanes.samples, scalar.samples), -1) << "first sample whose bits differ";
        // Equal note arrays show that both paths took and freed voices the same way.
        EXPECT_EQ (lanes.notes, scalar.notes);
    }
}

TEST (VoiceLanes, NoteOffTailsFreeTheirVoices)
{
    // The tails scenario ends after every release has died away, on both paths.
    for (const auto& s : scenarios())
    {
        if (s.name != "noteOffTails")
            continue;
        for (const auto path : { Path::lanes, Path::scalar })
        {
            // The lanes are checked only on processors where the engine would choose them.
            if (path == Path::lanes && tsr::Engine::bestVoicePath() != Path::lanes)
                continue;
            const auto r = render (s, path);
            // With bloom at 0, two seconds leave every voice free (-1) after a release at sample
            // 3000.
            EXPECT_EQ (r.notes, std::vector<int> (tsr::Engine::numVoices, -1));
        }
    }
}

// Restores the process's maths family however a test ends.
struct ScopedFamily
{
    // useFamily changes the family for the whole process. The destructor restores bestFamily(),
    // not whatever family was set before.
    explicit ScopedFamily (tsr::maths::Family f) noexcept { tsr::maths::useFamily (f); }
    ~ScopedFamily() { tsr::maths::useFamily (tsr::maths::bestFamily()); }
    ScopedFamily (const ScopedFamily&) = delete;
    ScopedFamily& operator= (const ScopedFamily&) = delete;
};

TEST (VoiceLanes, EachOfTheThreePathsPlays)
{
    // Picked by position, so the ASSERT stops the test if the order in scenarios() changes.
    const auto chord = scenarios()[1];
    ASSERT_EQ (chord.name, "sound96ChordAndSteal");

    struct Case
    {
        const char* name;
        tsr::maths::Family family;
        Path path;
        bool available;
    };
    const bool fma = tsr::maths::bestFamily() == tsr::maths::Family::fused;
    const Case cases[] {
        { "lanes on SLEEF's AVX2 forms", tsr::maths::Family::fused, Path::lanes, fma && tsr::voiceLanesSupported() },
        { "scalar on SLEEF's FMA forms", tsr::maths::Family::fused, Path::scalar, fma },
        { "scalar on SLEEF's portable forms", tsr::maths::Family::portable, Path::scalar, true },
    };

    std::vector<float> fused;
    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        if (! k.available)
            continue;
        const ScopedFamily family (k.family);
        EXPECT_EQ (tsr::maths::family(), k.family);

        // prepare picks the lanes only on SLEEF's FMA forms.
        tsr::Engine engine;
        engine.prepare (48000.0);
        // What prepare should pick: the lanes only with the fused family and AVX2 support,
        // otherwise the scalar path.
        const bool lanesChosen = k.family == tsr::maths::Family::fused && tsr::voiceLanesSupported();
        EXPECT_EQ (engine.voicePath, lanesChosen ? Path::lanes : Path::scalar);

        const auto r = render (chord, k.path);
        EXPECT_TRUE (allFinite (r.samples));
        EXPECT_GT (peak (r.samples), 0.05f);
        // A second render of the same scenario must match bit for bit, which shows the path is
        // deterministic.
        EXPECT_EQ (firstDifference (r.samples, render (chord, k.path).samples), -1) << "the same on a second run";

        // The cases run fused, fused, then portable. The first fused result is stored, the second
        // must match it exactly, and the portable case is held to the last fused one. Without FMA,
        // fused stays empty and the portable case gets only the finite and peak checks.
        if (k.family == tsr::maths::Family::fused)
        {
            if (! fused.empty())
            {
                EXPECT_EQ (firstDifference (r.samples, fused), -1) << "the FMA paths agree";
            }
            fused = r.samples;
        }
        else if (! fused.empty())
        {
            // An ulp here and there: the same sound, not the same bits.
            double error = 0.0;
            // Both renders come from the same scenario, so they have the same length and indexing
            // fused by i stays in range.
            for (std::size_t i = 0; i < r.samples.size(); ++i)
                error = std::max (error, static_cast<double> (std::fabs (r.samples[i] - fused[i])));
            EXPECT_LT (error, 1.0e-3);
        }
    }
}
} // namespace
