// The output filter on its own: what it takes out (offsets, standing or
// drifting) and what it leaves alone (everything from 30 Hz up), at every rate
// the engine runs at.

#include "unit/EngineTestSupport.h"

#include "engine/DcBlocker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

tsr::DcBlocker preparedFilter (double rate)
{
    tsr::DcBlocker filter;
    filter.prepare (rate);
    return filter;
}

// The filter's gain for a sine of `frequency`, in dB: the RMS of the last
// second of a long run against the input's.
double gainInDecibels (double frequency, double rate)
{
    kelotest::ScopedFlushDenormals flush;
    auto filter = preparedFilter (rate);
    const auto settle = static_cast<int> (2.0 * rate);
    const auto measure = static_cast<int> (rate);

    double in = 0.0, out = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        const auto x = static_cast<float> (0.5 * std::sin (twoPi * frequency * n / rate));
        const auto y = filter.process ({ x, -x });
        EXPECT_EQ (y.right, -y.left) << "both channels alike";
        if (n >= settle)
        {
            in += static_cast<double> (x) * x;
            out += static_cast<double> (y.left) * y.left;
        }
    }
    return 10.0 * std::log10 (out / in);
}

TEST (DcBlocker, LeavesEverythingFromThirtyHertzUpAloneAtEveryRate)
{
    for (const auto rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (const auto frequency : { 30.0, 55.0, 110.0, 440.0, 1000.0, 3000.0 })
        {
            SCOPED_TRACE (testing::Message() << rate << " Hz rate, " << frequency << " Hz");
            EXPECT_NEAR (gainInDecibels (frequency, rate), 0.0, 0.01);
        }
        EXPECT_NEAR (gainInDecibels (0.45 * rate, rate), 0.0, 0.01) << rate << " Hz rate, near Nyquist";
    }
}

TEST (DcBlocker, HasItsCornerAtFiveHertz)
{
    for (const auto rate : { 8000.0, 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        EXPECT_NEAR (gainInDecibels (5.0, rate), -3.01, 0.1);
        EXPECT_NEAR (gainInDecibels (20.0, rate), -0.017, 0.01);
        EXPECT_LT (gainInDecibels (1.0, rate), -27.0) << "second order: 12 dB per octave below the corner";
    }
}

// An offset that stands, and one that drifts the way a slow attack's does.
TEST (DcBlocker, TakesOutAStandingOffsetAndADriftingOne)
{
    kelotest::ScopedFlushDenormals flush;
    constexpr double rate = 48000.0;
    auto standing = preparedFilter (rate);
    auto drifting = preparedFilter (rate);

    float standingOut = 0.0f, driftingOut = 0.0f;
    for (int n = 0; n < static_cast<int> (rate); ++n)
    {
        const auto t = n / rate;
        standingOut = standing.process ({ -0.2f, 0.1f }).left;
        driftingOut = drifting.process ({ static_cast<float> (-0.1 * t), 0.0f }).left; // -0.1 per second
    }

    EXPECT_LT (std::abs (standingOut), 1.0e-6f);
    // A first-order filter with the same corner leaves 0.1 x 32 ms = 0.0032.
    EXPECT_LT (std::abs (driftingOut), 1.0e-5f);
}

TEST (DcBlocker, ACornerOfZeroPassesEverythingUnchanged)
{
    tsr::DcBlocker filter;
    filter.prepare (48000.0, 0.0);
    for (int n = 0; n < 1000; ++n)
    {
        const tsr::Stereo in { 0.3f + 0.001f * static_cast<float> (n % 7), -0.7f };
        const auto out = filter.process (in);
        ASSERT_EQ (out.left, in.left) << n;
        ASSERT_EQ (out.right, in.right) << n;
    }
}

TEST (DcBlocker, ResetComesToRestAtOnce)
{
    auto filter = preparedFilter (48000.0);
    for (int n = 0; n < 1000; ++n)
        (void) filter.process ({ 0.3f, -0.3f });

    filter.reset();
    const auto out = filter.process ({ 0.0f, 0.0f });
    EXPECT_EQ (out.left, 0.0f);
    EXPECT_EQ (out.right, 0.0f);
}
} // namespace
