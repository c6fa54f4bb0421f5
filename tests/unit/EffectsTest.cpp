#include "engine/Controls.h"
#include "engine/DelayLine.h"
#include "engine/Effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr double rate = 48000.0;

tsr::Genome flatGenes (float value)
{
    tsr::Genome g {};
    g.fill (value);
    return g;
}

// The chain is large (ten lines) and is heap-allocated so tests stay light on the stack.
std::unique_ptr<tsr::Effects> preparedChain (double sampleRate = rate)
{
    auto fx = std::make_unique<tsr::Effects>();
    fx->prepare (sampleRate);
    fx->reset();
    return fx;
}

float testSignal (int n)
{
    return 0.6f * std::sin (0.031f * static_cast<float> (n)) + 0.3f * std::sin (0.17f * static_cast<float> (n) + 1.0f);
}

// A line of 16 with sample k pushed as value k: reading d back from write 16
// (wrapped to 0) should give 16 - d.
tsr::DelayLine rampLine()
{
    tsr::DelayLine line;
    line.allocate (16);
    for (int k = 0; k < 16; ++k)
        line.push (static_cast<float> (k));
    return line;
}
} // namespace

TEST (DelayLine, ReadsWholeAndFractionalDelays)
{
    const auto line = rampLine();
    ASSERT_EQ (line.writePosition(), 0u);
    EXPECT_FLOAT_EQ (line.read (1.0f), 15.0f);
    EXPECT_FLOAT_EQ (line.read (5.0f), 11.0f);
    EXPECT_FLOAT_EQ (line.read (2.5f), 13.5f);
    EXPECT_FLOAT_EQ (line.oldest(), 0.0f);
}

TEST (DelayLine, ClampsDelaysToTheLine)
{
    const auto line = rampLine();
    // Too long reads length - 2 back; too short (or not a number) reads 1 back.
    EXPECT_EQ (line.read (1000.0f), line.read (14.0f));
    EXPECT_EQ (line.read (14.0f), 2.0f);
    EXPECT_EQ (line.read (0.25f), line.read (1.0f));
    EXPECT_EQ (line.read (-3.0f), line.read (1.0f));
    EXPECT_EQ (line.read (std::nanf ("")), line.read (1.0f));
}

TEST (DelayLine, ShortLinesGetEightSamples)
{
    tsr::DelayLine line;
    line.allocate (3);
    EXPECT_EQ (line.size(), 8u);
}

TEST (DelayLine, ReadJustPastTheWritePositionOfALongLineStaysInside)
{
    // The longest echo line: at 192 kHz a float no longer resolves the gap
    // between write - d + length and the length itself.
    const auto length = static_cast<std::size_t> (0.85 * 192000.0);
    tsr::DelayLine line;
    line.allocate (length);
    for (std::size_t k = 0; k < length; ++k)
        line.push (-1.0f);
    line.push (0.75f); // lands at index 0; write moves to 1

    ASSERT_EQ (line.writePosition(), 1u);
    const float d = std::nextafter (1.0f, 2.0f);
    ASSERT_EQ (static_cast<float> (line.writePosition()) - d + static_cast<float> (length), static_cast<float> (length));

    // The read must wrap to index 0, the newest sample, not run past the end.
    EXPECT_EQ (line.read (d), 0.75f);
}

TEST (Effects, PrepareSizesLinesFromTheRate)
{
    const auto fx = preparedChain (44100.0);
    EXPECT_EQ (fx->echoLeft.size(), static_cast<std::size_t> (0.85 * 44100.0));
    EXPECT_EQ (fx->combRight.size(), static_cast<std::size_t> (0.04 * 44100.0));
    EXPECT_EQ (fx->haloLines[0].size(), static_cast<std::size_t> (0.0311f * 44100.0f));
    EXPECT_EQ (fx->haloLines[3].size(), static_cast<std::size_t> (0.0529f * 44100.0f));
    EXPECT_EQ (fx->diffuserLeft.size(), static_cast<std::size_t> (0.0067 * 44100.0));
    EXPECT_EQ (fx->diffuserRight.size(), static_cast<std::size_t> (0.0091 * 44100.0));
}

TEST (Effects, ResetRestoresTheStartingState)
{
    auto fx = preparedChain();
    tsr::Controls c;
    c.shatter = 0.7f;
    for (int n = 0; n < 3000; ++n)
        (void) fx->process (testSignal (n), -testSignal (n), c, flatGenes (0.8f));

    fx->reset();
    EXPECT_EQ (fx->crushPhase, 1.0f);
    EXPECT_EQ (fx->echoPhase, 0.0f);
    EXPECT_EQ (fx->heldLeft, 0.0f);
    EXPECT_EQ (fx->heldRight, 0.0f);
    EXPECT_EQ (fx->combDelay, 0.008f * 48000.0f);
    EXPECT_EQ (fx->echoDelay, 0.27f * 48000.0f);
    for (float d : fx->haloDamp)
        EXPECT_EQ (d, 0.0f);
    EXPECT_EQ (fx->echoLeft.writePosition(), 0u);
    EXPECT_EQ (fx->haloLines[2].writePosition(), 0u);
    EXPECT_EQ (fx->echoLeft.read (10000.0f), 0.0f);
    EXPECT_EQ (fx->haloLines[1].oldest(), 0.0f);
}

TEST (Effects, ShatterAtZeroIsTransparentAndTheOtherStagesAtZeroAddNothing)
{
    // Resonator, space and halo at 0 leave only the shatter stage, which at 0
    // passes the input through exactly, so the output is the input bit for bit
    // while every line keeps being written.
    auto fx = preparedChain();
    tsr::Controls c;
    c.shatter = 0.0f;
    c.resonator = 0.0f;
    c.space = 0.0f;
    c.halo = 0.0f;
    const auto genes = flatGenes (0.9f);

    for (int n = 0; n < 20000; ++n)
    {
        const float l = testSignal (n);
        const float r = testSignal (n + 77);
        const auto out = fx->process (l, r, c, genes);
        ASSERT_EQ (out.left, l) << "sample " << n;
        ASSERT_EQ (out.right, r) << "sample " << n;
    }
    EXPECT_NE (fx->echoLeft.read (5000.0f), 0.0f);
    EXPECT_NE (fx->haloLines[0].oldest(), 0.0f);
}

TEST (Effects, SilentStagesLeaveTheShatterOutput)
{
    // With shatter up, the output must still be exactly what the shatter stage
    // makes: the input blended towards the held, quantised sample.
    auto fx = preparedChain();
    tsr::Controls c;
    c.shatter = 0.6f;
    c.resonator = 0.0f;
    c.space = 0.0f;
    c.halo = 0.0f;
    const auto genes = flatGenes (0.4f);

    for (int n = 0; n < 5000; ++n)
    {
        const float l = testSignal (n);
        const auto out = fx->process (l, l, c, genes);
        ASSERT_EQ (out.left, l + (fx->heldLeft - l) * c.shatter) << "sample " << n;
    }
}

TEST (Effects, FirstSampleAfterResetIsCaptured)
{
    auto fx = preparedChain();
    tsr::Controls c;
    c.shatter = 1.0f;
    auto genes = flatGenes (0.5f);
    genes[20] = 1.0f;

    (void) fx->process (0.5f, -0.25f, c, genes);
    EXPECT_EQ (fx->heldLeft, 0.5f);
    EXPECT_EQ (fx->heldRight, -0.25f);
}

TEST (Effects, FullShatterHoldsFor186SamplesInSixteenthSteps)
{
    auto fx = preparedChain();
    tsr::Controls c;
    c.shatter = 1.0f;
    c.resonator = 0.0f;
    c.space = 0.0f;
    c.halo = 0.0f;
    auto genes = flatGenes (0.5f);
    genes[20] = 1.0f;

    std::vector<int> captures;
    float previousPhase = fx->crushPhase;
    for (int n = 0; n < 48000; ++n)
    {
        const float x = std::sin (2.0f * 3.14159265f * 1000.0f * static_cast<float> (n) / 48000.0f);
        (void) fx->process (x, x, c, genes);
        if (fx->crushPhase < previousPhase)
        {
            captures.push_back (n);
            EXPECT_EQ (fx->heldLeft, std::round (x * 16.0f) / 16.0f) << "capture at " << n;
        }
        previousPhase = fx->crushPhase;
        const float steps = fx->heldLeft * 16.0f;
        ASSERT_EQ (steps, std::round (steps)) << "sample " << n;
    }

    ASSERT_GT (captures.size(), 250u);
    EXPECT_EQ (captures.front(), 0);
    for (std::size_t k = 1; k < captures.size(); ++k)
        ASSERT_EQ (captures[k] - captures[k - 1], 186) << "hold " << k;
}

TEST (Effects, DelaysGlideAfterAGeneChange)
{
    auto fx = preparedChain();
    tsr::Controls c;
    auto genes = flatGenes (0.0f);
    for (int n = 0; n < 40000; ++n)
        (void) fx->process (0.0f, 0.0f, c, genes);
    const float echoFrom = fx->echoDelay;
    const float combFrom = fx->combDelay;
    EXPECT_NEAR (echoFrom, 0.14f * 48000.0f, 1.0f);
    EXPECT_NEAR (combFrom, 0.0017f * 48000.0f, 0.01f);

    genes[19] = 1.0f;
    genes[22] = 1.0f;
    const float echoTo = 0.46f * 48000.0f;
    const float combTo = 0.0227f * 48000.0f;

    (void) fx->process (0.0f, 0.0f, c, genes);
    // One sample moves each delay by its glide coefficient only.
    EXPECT_NEAR (fx->echoDelay - echoFrom, (echoTo - echoFrom) * 0.0005f, 0.01f);
    EXPECT_NEAR (fx->combDelay - combFrom, (combTo - combFrom) * 0.0015f, 0.001f);

    // About 667 samples for the comb and 2000 for the echo to cover 1 - 1/e.
    for (int n = 1; n < 667; ++n)
        (void) fx->process (0.0f, 0.0f, c, genes);
    EXPECT_NEAR ((fx->combDelay - combFrom) / (combTo - combFrom), 1.0f - std::exp (-1.0f), 0.01f);
    for (int n = 667; n < 2000; ++n)
        (void) fx->process (0.0f, 0.0f, c, genes);
    EXPECT_NEAR ((fx->echoDelay - echoFrom) / (echoTo - echoFrom), 1.0f - std::exp (-1.0f), 0.01f);
}

TEST (Effects, EchoRepeatsAnImpulseAtTheGlidedDelay)
{
    // Let the echo delay settle, then an impulse must come back on the left
    // about 0.14 s later, the right a little over 1.37 times later.
    auto fx = preparedChain();
    tsr::Controls c;
    c.shatter = 0.0f;
    c.resonator = 0.0f;
    c.space = 1.0f;
    c.halo = 0.0f;
    c.motion = 0.0f;
    const auto genes = flatGenes (0.0f);
    for (int n = 0; n < 40000; ++n)
        (void) fx->process (0.0f, 0.0f, c, genes);

    (void) fx->process (1.0f, 1.0f, c, genes);
    int peakLeft = 0;
    int peakRight = 0;
    float maxLeft = 0.0f;
    float maxRight = 0.0f;
    for (int n = 1; n < 12000; ++n)
    {
        const auto out = fx->process (0.0f, 0.0f, c, genes);
        if (std::abs (out.left) > maxLeft)
        {
            maxLeft = std::abs (out.left);
            peakLeft = n;
        }
        if (std::abs (out.right) > maxRight)
        {
            maxRight = std::abs (out.right);
            peakRight = n;
        }
    }
    // The modulation adds at most ±2 ms (96 samples).
    EXPECT_NEAR (peakLeft, 0.14 * 48000.0, 100.0);
    EXPECT_NEAR (peakRight, 1.37 * 0.14 * 48000.0, 100.0);
    EXPECT_GT (maxLeft, 0.1f);
}

TEST (Effects, TailsStayBoundedAtFullSettings)
{
    auto fx = preparedChain (192000.0);
    tsr::Controls c;
    c.shatter = 1.0f;
    c.resonator = 1.0f;
    c.space = 1.0f;
    c.halo = 1.0f;
    c.motion = 1.0f;
    const auto genes = flatGenes (1.0f);
    float peak = 0.0f;
    for (int n = 0; n < 192000 * 2; ++n)
    {
        const float x = n < 192000 ? testSignal (n) : 0.0f;
        const auto out = fx->process (x, -x, c, genes);
        ASSERT_TRUE (std::isfinite (out.left) && std::isfinite (out.right)) << "sample " << n;
        peak = std::max ({ peak, std::abs (out.left), std::abs (out.right) });
    }
    EXPECT_LT (peak, 50.0f);
}
