#include "Effects.h"

#include "Maths.h"

#include <algorithm>
#include <cmath>

namespace tsr
{
namespace
{
constexpr float twoPi = 6.2831855f;

[[nodiscard]] std::size_t samplesFor (double seconds, float rate) noexcept
{
    return std::max<std::size_t> (static_cast<std::size_t> (seconds * static_cast<double> (rate)), 8);
}

// The halo lengths are single-precision products: their exact sizes tune the
// network, so they must not drift with the wider product.
[[nodiscard]] std::size_t haloSamplesFor (float seconds, float rate) noexcept
{
    return std::max<std::size_t> (static_cast<std::size_t> (seconds * rate), 8);
}
} // namespace

void Effects::prepare (double rate)
{
    sampleRate = static_cast<float> (std::clamp (rate, 8000.0, 192000.0));

    echoLeft.allocate (samplesFor (0.85, sampleRate));
    echoRight.allocate (samplesFor (0.85, sampleRate));
    combLeft.allocate (samplesFor (0.04, sampleRate));
    combRight.allocate (samplesFor (0.04, sampleRate));

    constexpr std::array<float, 4> haloSeconds { 0.0311f, 0.0377f, 0.0433f, 0.0529f };
    for (std::size_t n = 0; n < haloLines.size(); ++n)
        haloLines[n].allocate (haloSamplesFor (haloSeconds[n], sampleRate));

    diffuserLeft.allocate (samplesFor (0.0067, sampleRate));
    diffuserRight.allocate (samplesFor (0.0091, sampleRate));

    lanes = lanesAvailable();

    reset();
}

void Effects::reset() noexcept
{
    echoLeft.clear();
    echoRight.clear();
    combLeft.clear();
    combRight.clear();
    for (auto& line : haloLines)
        line.clear();
    diffuserLeft.clear();
    diffuserRight.clear();

    haloDamp.fill (0.0f);
    echoPhase = 0.0f;
    crushPhase = 1.0f; // the first sample after a reset is captured at once
    heldLeft = 0.0f;
    heldRight = 0.0f;
    combDelay = 0.008f * sampleRate;
    echoDelay = 0.27f * sampleRate;
}

bool Effects::quieterThan (float level) const noexcept
{
    const auto quiet = [level] (float x) { return std::abs (x) < level; };
    const auto lineQuiet = [level] (const DelayLine& line) { return line.quieterThan (level); };
    return std::all_of (haloDamp.begin(), haloDamp.end(), quiet) && quiet (heldLeft) && quiet (heldRight)
        && lineQuiet (echoLeft) && lineQuiet (echoRight) && lineQuiet (combLeft) && lineQuiet (combRight)
        && std::all_of (haloLines.begin(), haloLines.end(), lineQuiet) && lineQuiet (diffuserLeft)
        && lineQuiet (diffuserRight);
}

Stereo Effects::process (float inLeft, float inRight, const Controls& smoothed, const Genome& genes) noexcept
{
    const auto out = processHoldingWrites (inLeft, inRight, smoothed, genes);
    saturateHeld();
    write();
    return out;
}

void Effects::saturateHeld() noexcept
{
    if (lanes)
        saturateInLanes (held.saturators);
    else
        for (auto& x : held.saturators)
            x = maths::tanh (x);
}

void Effects::write() noexcept
{
    combLeft.push (held.saturators[0]);
    combRight.push (held.saturators[1]);
    echoLeft.push (held.saturators[2] * held.echoFeedback + held.left);
    echoRight.push (held.saturators[3] * held.echoFeedback + held.right);
}

Stereo Effects::processHoldingWrites (float inLeft, float inRight, const Controls& smoothed, const Genome& genes) noexcept
{
    const float g8 = genes[8];
    const float g9 = genes[9];
    const float g19 = genes[19];
    const float g20 = genes[20];
    const float g21 = genes[21];
    const float g22 = genes[22];

    // Shatter: the hold stretches and the word shortens as the control rises.
    const float shatter = smoothed.shatter;
    if (! (crush.valid && crush.shatter == shatter && crush.gene == g20))
        refreshCrush (shatter, g20);
    crushPhase += crush.step;
    if (crushPhase >= 1.0f)
    {
        crushPhase -= std::floor (crushPhase);
        const float q = crush.scale;
        if (crush.inverse != 0.0f)
        {
            heldLeft = std::round (inLeft * q) * crush.inverse;
            heldRight = std::round (inRight * q) * crush.inverse;
        }
        else
        {
            heldLeft = std::round (inLeft * q) / q;
            heldRight = std::round (inRight * q) / q;
        }
    }
    const float sL = inLeft + (heldLeft - inLeft) * shatter;
    const float sR = inRight + (heldRight - inRight) * shatter;

    // Resonator: two short combs feeding each other, the right one a little
    // longer so the pair rings in stereo.
    combDelay += ((0.021f * g19 + 0.0017f) * sampleRate - combDelay) * 0.0015f;
    const float cL = combLeft.read (combDelay);
    const float cR = combRight.read (1.021f * combDelay);
    const float feedback = 0.53f * g9 + 0.28f;
    const float combMix = (0.75f * g19 + 0.25f) * smoothed.resonator * 0.85f;
    const float aL = sL + (0.9f * cL - sL) * combMix;
    const float aR = sR + (0.9f * cR - sR) * combMix;

    // Echo: the modulation rate is scaled to stay the same at every rate.
    echoPhase += (0.00004f * smoothed.motion + 0.00003f) * (48000.0f / sampleRate);
    if (echoPhase > twoPi)
        echoPhase -= twoPi;
    echoDelay += ((0.32f * g22 + 0.14f) * sampleRate - echoDelay) * 0.0005f;
    const float eL = echoLeft.read (maths::sin (echoPhase) * sampleRate * 0.002f + echoDelay);
    const float eR = echoRight.read (1.37f * echoDelay + maths::cos (echoPhase) * sampleRate * 0.002f);
    const float echoFeedback = 0.37f * g22 + 0.25f;

    // The combs' and the echo's saturators depend on none of each other's
    // writes (the lines are apart), so they are formed together; the halo
    // reads none of these lines, so the writes may wait.
    held = { { feedback * cR + sL, feedback * cL + sR, eR, eL }, echoFeedback, aL, aR };

    const float echoMix = (0.7f * g22 + 0.3f) * smoothed.space;
    const float bL = aL + eL * echoMix * 0.72f;
    const float bR = aR + eR * echoMix * 0.72f;

    const float damping = 0.48f * g8 + 0.14f;
    const float haloFeedback = 0.19f * g21 + 0.69f;
    const auto y = lanes ? haloInLanes (bL, bR, damping, haloFeedback) : halo (bL, bR, damping, haloFeedback);

    const float haloMix = (0.75f * g21 + 0.25f) * smoothed.halo;
    return { bL + y.left * haloMix * 1.8f, bR + y.right * haloMix * 1.8f };
}

void Effects::refreshCrush (float shatter, float gene) noexcept
{
    // Equal controls (+0 and -0 included) give the same bits here, so the
    // terms are reused until either moves.
    crush.shatter = shatter;
    crush.gene = gene;
    crush.valid = true;
    crush.step = 1.0f / ((170.0f * gene + 15.0f) * (shatter * shatter) + 1.0f);
    crush.scale = maths::exp2 (15.0f - (4.0f * gene + 7.0f) * shatter);

    // Dividing by a power of two and multiplying by its reciprocal round the
    // same real number, so they agree bit for bit.
    int exponent = 0;
    const float mantissa = std::frexp (crush.scale, &exponent);
    const bool powerOfTwo = std::isfinite (crush.scale) && mantissa == 0.5f;
    const float inverse = powerOfTwo ? std::ldexp (1.0f, 1 - exponent) : 0.0f;
    crush.inverse = powerOfTwo && std::isnormal (inverse) ? inverse : 0.0f;
}

Stereo Effects::halo (float bL, float bR, float damping, float feedback) noexcept
{
    // Each line is read a full length back through its damping filter, then
    // mixed back through a Hadamard matrix.
    std::array<float, 4> d {};
    for (std::size_t n = 0; n < d.size(); ++n)
    {
        haloDamp[n] += (haloLines[n].oldest() - haloDamp[n]) * damping;
        d[n] = haloDamp[n];
    }
    haloLines[0].push ((d[0] + d[1] + d[2] + d[3]) * 0.5f * feedback + 0.32f * bL);
    haloLines[1].push ((d[0] - d[1] + d[2] - d[3]) * 0.5f * feedback + 0.32f * bR);
    haloLines[2].push ((d[0] + d[1] - d[2] - d[3]) * 0.5f * feedback + 0.23f * (bR + bL));
    haloLines[3].push ((d[0] - d[1] - d[2] + d[3]) * 0.5f * feedback + 0.23f * (bL - bR));
    return diffuse (d);
}

Stereo Effects::diffuse (const std::array<float, 4>& d) noexcept
{
    const float diffuseA = 0.5f * (d[0] + d[2]);
    const float yL = diffuserLeft.oldest() - 0.55f * diffuseA;
    diffuserLeft.push (diffuseA + 0.55f * yL);
    const float diffuseB = 0.5f * (d[1] + d[3]);
    const float yR = diffuserRight.oldest() - 0.55f * diffuseB;
    diffuserRight.push (diffuseB + 0.55f * yR);
    return { yL, yR };
}
} // namespace tsr
