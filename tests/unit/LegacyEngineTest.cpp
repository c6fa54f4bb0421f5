/*
 * Drives a tsrlegacy::Engine one tick at a time and checks both its stereo output and its public
 * state: delay-line sizes, slot allocation and stealing, envelope timing, per-channel sustain and
 * bend, pitch, the molecule drawn from the eight ring points, and how often that molecule is
 * refreshed. Each test starts from an engine that has been prepared, reset and snapped to a
 * record. The record has every shaping control at zero and gain at 1, so any output can be traced
 * to the one feature under test. Some tests write slot, sustain, bend or delay-line state directly
 * to set up a case, then check what the next calls do with it.
 */
#include "engine/Controls.h"
#include "engine/Hash.h"
#include "engine/LegacyEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using tsrlegacy::Engine;

// Default test rate; at 48 kHz the 3 ms attack is 144 ticks and the 35 ms release is 1680 ticks.
constexpr double rate = 48000.0;

// Matter, alien, motion, bloom and space at zero with unity gain; x, y and seed keep the record's
// defaults.
tsrlegacy::Controls quietRecord()
{
    tsrlegacy::Controls c;
    c.matter = 0.0f;
    c.alien = 0.0f;
    c.motion = 0.0f;
    c.bloom = 0.0f;
    c.space = 0.0f;
    c.gain = 1.0f;
    return c;
}

// After snap the molecule and smoothed controls already match the record and tickCount is 0, as
// FirstTickAfterSnapRefreshesTheMolecule checks, so no glide is in flight when a test begins.
std::unique_ptr<Engine> preparedEngine (const tsrlegacy::Controls& c, double sampleRate = rate)
{
    auto engine = std::make_unique<Engine>();
    engine->prepare (sampleRate);
    engine->reset();
    engine->snap (c);
    return engine;
}

// Where ring point j of the field lies.
void ringPoint (int j, float& x, float& y)
{
    // Eight points 45 degrees apart on a circle of radius 0.39 around (0.5, 0.5), starting at the
    // top: j = 0 gives (0.5, 0.11) and j = 2 gives (0.89, 0.5).
    const double theta = j * 2.0 * 3.141592653589793 / 8.0 - 3.141592653589793 / 2.0;
    x = static_cast<float> (std::cos (theta) * 0.39 + 0.5);
    y = static_cast<float> (std::sin (theta) * 0.39 + 0.5);
}
} // namespace

// Depth is set on the current record, but only the nine fields the legacy record takes are
// compared.
TEST (LegacyEngine, ControlsTakeTheLeadingFieldsOfTheCurrentRecord)
{
    tsr::Controls current;
    current.x = 0.11f;
    current.y = 0.22f;
    current.matter = 0.33f;
    current.alien = 0.44f;
    current.motion = 0.55f;
    current.bloom = 0.66f;
    current.space = 0.77f;
    current.gain = 0.88f;
    current.seed = 987;
    current.depth = 0.1f;

    const auto c = tsrlegacy::Controls::from (current);
    EXPECT_EQ (c.x, 0.11f);
    EXPECT_EQ (c.y, 0.22f);
    EXPECT_EQ (c.matter, 0.33f);
    EXPECT_EQ (c.alien, 0.44f);
    EXPECT_EQ (c.motion, 0.55f);
    EXPECT_EQ (c.bloom, 0.66f);
    EXPECT_EQ (c.space, 0.77f);
    EXPECT_EQ (c.gain, 0.88f);
    EXPECT_EQ (c.seed, 987);
}

TEST (LegacyEngine, PrepareAndResetLeaveSilenceAndFreeSlots)
{
    auto engine = preparedEngine (quietRecord(), 44100.0);
    // The lines hold 0.73 s plus one sample: at 44.1 kHz, 0.73 * 44100 = 32193, so each line has
    // 32194 entries.
    EXPECT_EQ (engine->lineLeft.size(), static_cast<std::size_t> (0.73 * 44100.0) + 1);
    EXPECT_EQ (engine->lineRight.size(), engine->lineLeft.size());

    auto c = quietRecord();
    c.space = 1.0f;
    // Channel 3 maps to index 2 of sustain and bend, so every piece of state that reset must clear
    // is dirtied here, and 20000 ticks with space at 1 fill the delay lines.
    engine->noteOn (60, 3, 0.9f);
    engine->sustain[2] = true;
    engine->bend[2] = 1.5f;
    for (int n = 0; n < 20000; ++n)
        (void) engine->tick (c);

    engine->reset();
    EXPECT_EQ (engine->busySlots(), 0);
    for (const auto& slot : engine->slots)
    {
        EXPECT_EQ (slot.note, -1);
        EXPECT_EQ (slot.channel, 1);
        EXPECT_EQ (slot.level, 0.0f);
        EXPECT_FALSE (slot.held);
    }
    for (int ch = 0; ch < Engine::numChannels; ++ch)
    {
        EXPECT_FALSE (engine->sustain[static_cast<std::size_t> (ch)]);
        EXPECT_EQ (engine->bend[static_cast<std::size_t> (ch)], 0.0f);
    }
    EXPECT_EQ (engine->write, 0u);
    EXPECT_EQ (engine->lfoPhase, 0.0);
    EXPECT_EQ (engine->tickCount, 0);
    // 40000 ticks is longer than a 32194-sample line, so exact zeros with space at 1 show that
    // reset also zeroed both delay lines.
    for (int n = 0; n < 40000; ++n)
    {
        const auto out = engine->tick (c);
        ASSERT_EQ (out.left, 0.0f);
        ASSERT_EQ (out.right, 0.0f);
    }
}

TEST (LegacyEngine, FreeSlotsLeaveOnlyTheCrossFedDelayTail)
{
    // At 44.1 kHz the echoes fall 11951 (0.271 s) and 17154 (0.389 s) samples
    // back; each line is fed from the other at 0.52, so an impulse placed in
    // the left line bounces left, right, left, right.
    constexpr double sr = 44100.0;
    constexpr int left = 11951;
    constexpr int right = 17154;
    auto c = quietRecord();
    c.space = 1.0f;
    auto engine = preparedEngine (c, sr);

    (void) engine->tick (c); // the first tick writes index 0 and moves on
    // A unit impulse is written straight into the delay line with no slot sounding, so the output
    // can only be its echoes.
    engine->lineLeft[0] = 1.0f;

    struct Echo
    {
        int tick;
        bool onLeft;
        float amount;
    };
    // Each echo reaches the output through tanh with a drive of 0.8; the first comes out at full
    // strength, and each later one is scaled by another 0.52 of cross-feed.
    const Echo echoes[] = {
        { left, true, 1.0f },
        { left + right, false, 0.52f },
        { 2 * left + right, true, 0.52f * 0.52f },
        { 2 * left + 2 * right, false, 0.52f * 0.52f * 0.52f },
    };

    std::size_t next = 0;
    for (int tick = 1; tick <= 2 * left + 2 * right + 10; ++tick)
    {
        const auto out = engine->tick (c);
        float expectLeft = 0.0f;
        float expectRight = 0.0f;
        // At most one echo falls on any tick, and every other tick must stay within 1e-6 of
        // silence.
        if (next < std::size(echoes) && echoes[next].tick == tick)
        {
            (echoes[next].onLeft ? expectLeft : expectRight) = std::tanh (0.8f * echoes[next].amount);
            ++next;
        }
        ASSERT_NEAR (out.left, expectLeft, 1e-6f) << "tick " << tick;
        ASSERT_NEAR (out.right, expectRight, 1e-6f) << "tick " << tick;
    }
    EXPECT_EQ (next, std::size (echoes));
    EXPECT_EQ (engine->busySlots(), 0);
}

TEST (LegacyEngine, BloomZeroGivesAThreeMillisecondAttackAndThirtyFiveMillisecondRelease)
{
    const auto c = quietRecord();
    auto engine = preparedEngine (c);
    engine->noteOn (60, 1, 1.0f);
    auto& slot = engine->slots[0];

    // One attack time constant: the level should reach 1 - e^-1, about 0.632.
    const int attack = static_cast<int> (0.003 * rate);
    for (int n = 0; n < attack; ++n)
        (void) engine->tick (c);
    EXPECT_NEAR (slot.level, 1.0f - std::exp (-1.0f), 0.005f);
    // Ten more time constants leave about e^-11, roughly 1.7e-5, of the distance to 1.
    for (int n = 0; n < 10 * attack; ++n)
        (void) engine->tick (c);
    EXPECT_GT (slot.level, 0.9999f);

    engine->noteOff (60, 1);
    const float start = slot.level;
    const int release = static_cast<int> (0.035 * rate);
    for (int n = 0; n < release; ++n)
        (void) engine->tick (c);
    // After one release time constant the level keeps e^-1, about 0.368, of where it started.
    EXPECT_NEAR (slot.level / start, std::exp (-1.0f), 0.005f);

    // The release frees the slot once it falls below the threshold.
    for (int n = 0; n < 15 * release && engine->busySlots() > 0; ++n)
        (void) engine->tick (c);
    EXPECT_EQ (engine->busySlots(), 0);
    EXPECT_EQ (slot.note, -1);
}

TEST (LegacyEngine, SustainHoldsAReleasedKeyOnItsOwnChannelOnly)
{
    const auto c = quietRecord();
    auto engine = preparedEngine (c);
    engine->noteOn (60, 1, 1.0f);
    engine->noteOn (64, 2, 1.0f);
    // Index 0 is channel 1, so the pedal covers note 60 but not note 64 on channel 2.
    engine->sustain[0] = true;
    for (int n = 0; n < 2000; ++n)
        (void) engine->tick (c);
    engine->noteOff (60, 1);
    engine->noteOff (64, 2);
    // 24000 ticks is half a second, over 14 release constants, enough to free the unpedalled note.
    for (int n = 0; n < 24000; ++n)
        (void) engine->tick (c);

    EXPECT_EQ (engine->busySlots(), 1);
    EXPECT_EQ (engine->slots[0].note, 60);
    EXPECT_GT (engine->slots[0].level, 0.999f);

    engine->sustain[0] = false;
    for (int n = 0; n < 24000; ++n)
        (void) engine->tick (c);
    EXPECT_EQ (engine->busySlots(), 0);
}

TEST (LegacyEngine, NoteSoundsAtItsPitchAndFollowsTheBend)
{
    // Matter, alien and motion at 0 leave a plain sine through the low-pass.
    for (const float bendSemitones : { 0.0f, 2.0f, -2.0f })
    {
        const auto c = quietRecord();
        auto engine = preparedEngine (c);
        engine->bend[4] = bendSemitones;
        // Note 57 is 220 Hz, and bend index 4 belongs to channel 5.
        engine->noteOn (57, 5, 1.0f);
        for (int n = 0; n < 4800; ++n)
            (void) engine->tick (c);

        int crossings = 0;
        float previous = engine->tick (c).left;
        // Upward zero crossings over one second of ticks count cycles, so the count approximates
        // the frequency: a bend of +2 expects 220 * 2^(1/6), about 246.9, and -2 about 196.0.
        for (int n = 0; n < static_cast<int> (rate); ++n)
        {
            const float now = engine->tick (c).left;
            if (previous <= 0.0f && now > 0.0f)
                ++crossings;
            previous = now;
        }
        const double expected = 220.0 * std::pow (2.0, bendSemitones / 12.0);
        EXPECT_NEAR (crossings, expected, 1.5) << "bend " << bendSemitones;
    }
}

TEST (LegacyEngine, SlotsFillInOrderThenTheOldestIsStolen)
{
    auto engine = preparedEngine (quietRecord());

    for (int k = 0; k < Engine::numSlots; ++k)
        engine->noteOn (40 + k, 1, 0.5f);
    EXPECT_EQ (engine->busySlots(), Engine::numSlots);
    for (int k = 0; k < Engine::numSlots; ++k)
    {
        EXPECT_EQ (engine->slots[static_cast<std::size_t> (k)].note, 40 + k);
        // Age stamps come from a counter that rises by one on each noteOn, so the twelve notes are
        // stamped 1 to 12.
        EXPECT_EQ (engine->slots[static_cast<std::size_t> (k)].age, static_cast<std::uint64_t> (k + 1));
    }

    // The thirteenth note takes slot 0, the oldest; the next one slot 1.
    engine->noteOn (80, 2, 0.7f);
    EXPECT_EQ (engine->slots[0].note, 80);
    EXPECT_EQ (engine->slots[0].channel, 2);
    EXPECT_EQ (engine->slots[0].age, 13u);
    engine->noteOn (81, 2, 0.7f);
    EXPECT_EQ (engine->slots[1].note, 81);

    // A free slot wins over stealing, whatever its position.
    engine->slots[7].note = -1;
    engine->noteOn (90, 1, 0.7f);
    EXPECT_EQ (engine->slots[7].note, 90);

    // Equal stamps: the lower slot goes.
    for (auto& slot : engine->slots)
        slot.age = 1000;
    engine->slots[5].age = 3;
    engine->slots[9].age = 3;
    engine->noteOn (91, 1, 0.7f);
    EXPECT_EQ (engine->slots[5].note, 91);
    EXPECT_EQ (engine->slots[9].note, 40 + 9);
}

TEST (LegacyEngine, NoteOnClearsTheSlotAndClampsVelocity)
{
    const auto c = quietRecord();
    auto engine = preparedEngine (c);
    // Velocity is clamped to 0..1, so 1.7 is stored as 1 and, later, -0.5 as 0.
    engine->noteOn (60, 1, 1.7f);
    for (int n = 0; n < 500; ++n)
        (void) engine->tick (c);
    ASSERT_GT (engine->slots[0].level, 0.0f);
    EXPECT_EQ (engine->slots[0].velocity, 1.0f);

    // Freeing the slot by hand makes noteOn reuse slot 0 while it still carries level and phase
    // from the first note; the second noteOn stamps it with age 2.
    engine->slots[0].note = -1;
    engine->noteOn (62, 4, -0.5f);
    const auto& slot = engine->slots[0];
    EXPECT_EQ (slot.note, 62);
    EXPECT_EQ (slot.channel, 4);
    EXPECT_EQ (slot.velocity, 0.0f);
    EXPECT_TRUE (slot.held);
    EXPECT_EQ (slot.level, 0.0f);
    EXPECT_EQ (slot.phase, 0.0);
    EXPECT_EQ (slot.modPhase, 0.0);
    EXPECT_EQ (slot.tone, 0.0f);
    EXPECT_EQ (slot.age, 2u);
}

TEST (LegacyEngine, NoteOffReleasesEveryMatchingSlotOnItsChannel)
{
    auto engine = preparedEngine (quietRecord());
    engine->noteOn (60, 1, 1.0f);
    engine->noteOn (60, 1, 1.0f);
    engine->noteOn (60, 2, 1.0f);
    engine->noteOn (61, 1, 1.0f);

    // Both copies of note 60 on channel 1 are released; the same note on channel 2 and note 61 on
    // channel 1 stay held.
    engine->noteOff (60, 1);
    EXPECT_FALSE (engine->slots[0].held);
    EXPECT_FALSE (engine->slots[1].held);
    EXPECT_TRUE (engine->slots[2].held);
    EXPECT_TRUE (engine->slots[3].held);
}

TEST (LegacyEngine, MoleculeOnARingPointIsDominatedByThatPoint)
{
    for (const std::int32_t seed : { 1, 42, -7 })
    {
        for (int j = 0; j < 8; ++j)
        {
            float x = 0.0f;
            float y = 0.0f;
            ringPoint (j, x, y);
            const auto molecule = Engine::moleculeOf (x, y, seed);

            // On the point itself only the 0.018 remains: weight 1/0.018².
            double weights[8] {};
            double total = 0.0;
            for (int i = 0; i < 8; ++i)
            {
                float px = 0.0f;
                float py = 0.0f;
                ringPoint (i, px, py);
                // The weight is the inverse square of the squared distance plus 0.018; for a
                // neighbour 45 degrees away, d is about 0.089 + 0.018 = 0.107, a weight near 87,
                // against about 3086 for the point itself.
                const double d = i == j ? 0.018 : std::pow (x - px, 2.0) + 0.018 + std::pow (y - py, 2.0);
                weights[i] = 1.0 / (d * d);
                total += weights[i];
            }
            EXPECT_NEAR (weights[j], 1.0 / (0.018 * 0.018), 1e-6);
            // Summing all eight points gives a total near 3290, so the point's own share is about
            // 0.94.
            EXPECT_GT (weights[j] / total, 0.9);

            for (int k = 1; k <= 6; ++k)
            {
                double expected = 0.0;
                for (int i = 0; i < 8; ++i)
                    expected += weights[i] * tsr::unitDraw (seed, i + 1, k);
                expected /= total;
                const float value = molecule[static_cast<std::size_t> (k - 1)];
                EXPECT_NEAR (value, expected, 2e-5) << "seed " << seed << " point " << j << " value " << k;
                // With about 94% of the weight, each value lies within 0.07 of its own point's
                // draw.
                EXPECT_NEAR (value, tsr::unitDraw (seed, j + 1, k), 0.07) << "seed " << seed << " point " << j;
                EXPECT_GE (value, 0.0f);
                EXPECT_LE (value, 1.0f);
            }
        }
    }
}

TEST (LegacyEngine, FirstTickAfterSnapRefreshesTheMolecule)
{
    auto a = quietRecord();
    a.x = 0.3f;
    a.y = 0.7f;
    a.seed = 5;
    auto b = a;
    b.x = 0.8f;
    b.y = 0.2f;

    auto engine = preparedEngine (a);
    const auto snapped = engine->molecule;
    EXPECT_EQ (snapped, Engine::moleculeOf (a.x, a.y, a.seed));
    EXPECT_EQ (engine->smoothed[0], a.x);
    EXPECT_EQ (engine->tickCount, 0);

    // Same record: the refresh glides from values that are already there.
    (void) engine->tick (a);
    // Ticking with the snapped record glides toward the same molecule, so nothing changes.
    EXPECT_EQ (engine->molecule, snapped);

    engine->snap (a);
    (void) engine->tick (b);
    const auto target = Engine::moleculeOf (b.x, b.y, b.seed);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ (engine->molecule[i], snapped[i] + (target[i] - snapped[i]) * 0.025f) << "value " << i;

    const auto afterFirst = engine->molecule;
    // Together with the tick above these are the first 32 ticks, and the molecule holds through
    // all of them; the 33rd tick refreshes it again, so refreshes come every 32 ticks.
    for (int n = 1; n < 32; ++n)
        (void) engine->tick (b);
    EXPECT_EQ (engine->molecule, afterFirst);
    (void) engine->tick (b);
    EXPECT_NE (engine->molecule, afterFirst);
}

TEST (LegacyEngine, OutputStaysBoundedAndFiniteWithEverythingUp)
{
    tsrlegacy::Controls c;
    c.matter = 1.0f;
    c.alien = 1.0f;
    c.motion = 1.0f;
    c.bloom = 1.0f;
    c.space = 1.0f;
    c.gain = 1.0f;
    auto engine = preparedEngine (c, 192000.0);
    // Fourteen notes on channels 1 to 14, spaced from 20 to 124, are more than the twelve slots,
    // so two steals also happen at 192 kHz.
    for (int k = 0; k < 14; ++k)
        engine->noteOn (20 + 8 * k, 1 + k % 16, 1.0f);
    for (int n = 0; n < 192000; ++n)
    {
        const auto out = engine->tick (c);
        ASSERT_TRUE (std::isfinite (out.left) && std::isfinite (out.right));
        ASSERT_LE (std::abs (out.left), 1.0f);
        ASSERT_LE (std::abs (out.right), 1.0f);
    }
}
