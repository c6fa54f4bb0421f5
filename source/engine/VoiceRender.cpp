#include "Engine.h"

#include "Maths.h"

#include <algorithm>
#include <cmath>

namespace tsr
{
namespace
{
constexpr double twoPi = 6.283185307179586;

// Below this a released voice is inaudible and gives its slot back.
constexpr float freeThreshold = 0.000025f;

// Chord intervals as frequency ratios, computed once in double so the
// oscillators see exactly 2^(i/12).
struct ChordRatios
{
    std::array<std::array<double, 3>, 3> ratios {};

    ChordRatios() noexcept
    {
        constexpr int intervals[3][3] { { 3, 7, 12 }, { 5, 7, 12 }, { 4, 7, 10 } };
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t i = 0; i < 3; ++i)
                ratios[c][i] = maths::exp2 (static_cast<double> (intervals[c][i]) / 12.0);
    }
};

const ChordRatios chordRatios;

[[nodiscard]] float polyBlep (float p, float d) noexcept
{
    if (p < d)
    {
        const float u = p / d;
        return 2.0f * u - u * u - 1.0f;
    }
    if (p > 1.0f - d)
    {
        const float u = (p - 1.0f) / d;
        return u * u + 2.0f * u + 1.0f;
    }
    return 0.0f;
}

[[nodiscard]] float saw (float p, float d) noexcept
{
    return 2.0f * p - 1.0f - polyBlep (p, d);
}

void advance (double& phase, double increment) noexcept
{
    phase += increment;
    phase -= std::floor (phase);
}

// One trapezoidal state-variable filter step; returns the band-pass and hands
// the low-pass back through lp.
[[nodiscard]] float stateVariable (float in, float& ic1, float& ic2, const std::array<float, 4>& c, float& lp) noexcept
{
    const float m3 = in - ic2;
    const float m1 = c[0] * ic1 + c[1] * m3;
    const float m2 = ic2 + c[1] * ic1 + c[2] * m3;
    ic1 = 2.0f * m1 - ic1;
    ic2 = 2.0f * m2 - ic2;
    lp = m2;
    return m1;
}
} // namespace

float Engine::render (Voice& voice) noexcept
{
    const auto& g = genes;

    // Gate: a closed pattern gate silences a held voice for this sample but
    // keeps it alive for the next step.
    bool gated = isGated (voice);
    bool patternHeld = false;
    if (gated && sequenceActive && ! gateOpen)
    {
        gated = false;
        patternHeld = true;
    }

    const float releaseFactor = voice.quickEnvelope ? std::min (quickReleaseMul, releaseMul) : releaseMul;
    if (gated)
    {
        switch (voice.stage)
        {
            case 0:
            {
                const float c = voice.quickEnvelope ? std::max (quickAttackCoef, attackCoef) : attackCoef;
                voice.level = voice.level + (1.0f - voice.level) * c;
                if (voice.level > 0.992f)
                    voice.stage = 1;
                break;
            }
            case 1:
                voice.level = voice.level + (g[13] - voice.level) * decayCoef;
                if (std::fabs (voice.level - g[13]) < 0.0001f)
                    voice.stage = 2;
                break;
            case 2:
                voice.level = voice.level + (g[13] - voice.level) * 0.003f;
                break;
            default:
                voice.level = voice.level * releaseFactor;
                break;
        }
    }
    else
    {
        voice.stage = 3;
        voice.level = voice.level * releaseFactor;
        if (! patternHeld && voice.level < freeThreshold)
        {
            voice.note = -1;
            return 0.0f;
        }
    }

    const float level = voice.level;
    const float alien = smoothed.alien;
    const float weird = smoothed.weird;
    const float acid = smoothed.acid;

    // Pitch, in double precision.
    const double bendRatio = voice.channel >= 1 && voice.channel <= numChannels
                               ? static_cast<double> (bend[static_cast<std::size_t> (voice.channel - 1)])
                               : 1.0;
    double f = bendRatio * voice.frequency
             * (1.0 + 0.004 * static_cast<double> (smoothed.motion) * maths::sin (static_cast<double> (voice.note) + lfoPhase));

    if (sequenceActive)
    {
        if (gated && gateOpen)
        {
            const float target = maths::exp2 (static_cast<float> (stepNote) / 12.0f);
            if (stepSlide)
                voice.glide = voice.glide + (target - voice.glide) * (acidStep ? glideCoef : 0.003f);
            else
                voice.glide = target;
        }
        f *= static_cast<double> (voice.glide);
    }

    if (smoothed.vibrato > 0.0f)
        f *= maths::exp2 (static_cast<double> (smoothed.vibrato) * maths::sin (vibratoPhase) * 0.5 / 12.0);

    if (weird > 0.0f)
    {
        const double w = static_cast<double> (weird);
        f *= 1.0 + w * w * 0.14 * maths::sin (voice.modPhase * twoPi * 1.618 + 7.0 * static_cast<double> (g[10]));
    }

    // The ladder's cutoff follows the envelope and the step accent.
    float ladderCoef = 0.0f;
    if (acid > 0.0f)
    {
        const float matter = smoothed.matter;
        float fc = maths::exp2 ((level - 0.15f) * 4.5f) * (4200.0f * (matter * matter) + 70.0f) * (0.45f * stepGain + 0.7f);
        fc = std::min (static_cast<float> (0.25 * sampleRate), std::max (45.0f, fc));
        ladderCoef = static_cast<float> (1.0 - maths::exp (-twoPi * static_cast<double> (fc) / (2.0 * sampleRate)));
    }

    const double d = std::min (0.22, f / (2.0 * sampleRate));
    const double detuneIncrement = std::min (0.24, static_cast<double> (detuneRatio) * d);
    const double modIncrement = std::min (0.3, static_cast<double> (modRatio) * d);
    const double ringIncrement = std::min (0.3, (static_cast<double> (7.0f * g[4]) + 1.5) * d);
    const float df = static_cast<float> (d);
    const float detuneF = static_cast<float> (detuneIncrement);

    const float fmDepth = (0.8f * level + 0.2f) * fmIndex;
    const float mixNorm = std::max (0.65f, g[0] + g[1] + g[2] + 0.75f * g[3]);
    const float pulseWidth = 0.65f * g[23] + 0.14f;
    const float foldAmount = (0.25f + 0.65f * alien) * g[6];
    const float ringDepth = 0.35f + 0.65f * alien;
    const float morph = 2.0f * g[23];
    const int chord = smoothed.chord;
    const auto& ratios = chordRatios.ratios[static_cast<std::size_t> (std::clamp (chord, 1, 3) - 1)];

    float sum = 0.0f;
    for (int pass = 0; pass < 2; ++pass)
    {
        advance (voice.phase, d);
        advance (voice.detunePhase, detuneIncrement);
        advance (voice.modPhase, modIncrement);
        advance (voice.subPhase, 0.5 * d);
        advance (voice.ringPhase, ringIncrement);

        // FM sine with optional self-feedback.
        const double ms = maths::sin (twoPi * voice.modPhase);
        float x = fmDepth * static_cast<float> (ms);
        if (weird > 0.0f)
            x = x + 7.0f * weird * voice.feedback;
        const float fm = static_cast<float> (maths::sin (twoPi * voice.phase + static_cast<double> (x)));
        voice.feedback = fm;

        const float p = static_cast<float> (voice.phase);
        const float s1 = saw (p, df);
        const float s2 = saw (static_cast<float> (voice.detunePhase), detuneF);
        const float sawMix = s1 + 0.45f * g[15] * (s2 - s1);

        const float q = std::fmod ((p + 1.0f) - pulseWidth, 1.0f);
        const float pulse = (p < pulseWidth ? 1.0f : -1.0f) + polyBlep (p, df) - polyBlep (q, df);

        auto& ns = voice.noiseState;
        ns ^= ns << 13u;
        ns ^= ns >> 17u;
        ns ^= ns << 5u;
        const float noise = static_cast<float> (ns & 0xFFFFFFu) / 8388607.5f - 1.0f;

        float mix = (g[0] * fm + g[1] * sawMix + g[2] * pulse + g[3] * noise * 0.75f) / mixNorm;

        if (chord > 0)
        {
            float chordSum = 0.0f;
            for (std::size_t i = 0; i < 3; ++i)
            {
                const double di = std::min (0.3, ratios[i] * d);
                auto& cp = voice.chordPhase[i];
                advance (cp, di);
                const float c = saw (static_cast<float> (cp), static_cast<float> (di));
                const float s = static_cast<float> (maths::sin (0.3 * static_cast<double> (fmIndex) * ms + twoPi * cp));
                chordSum += (0.35f * s + 0.65f * c) / 3.0f;
            }
            mix = 0.48f * mix + 0.52f * chordSum;
        }

        float y = (1.0f - g[23]) * static_cast<float> (maths::sin (twoPi * voice.subPhase)) * 0.12f + mix;
        y = y + foldAmount * (maths::sin (foldGain * y) - y);
        const float r = static_cast<float> (maths::sin (twoPi * voice.ringPhase));
        y = y + (r * y - y) * ringDepth * g[7];

        auto& fs = voice.filterState;
        float lp = 0.0f;
        const float bp = stateVariable (y, fs[0], fs[1], toneFilter, lp);
        const float hp = y - toneFilter[3] * bp - lp;
        float out = morph < 1.0f ? (1.5f * bp - lp) * morph + lp
                                 : (0.7f * hp - 1.5f * bp) * (morph - 1.0f) + 1.5f * bp;

        auto& fo = voice.formantState;
        float unused = 0.0f;
        const float bandA = stateVariable (y, fo[0], fo[1], formantLow, unused);
        const float bandB = stateVariable (y, fo[2], fo[3], formantHigh, unused);
        const float formants = 1.4f * bandA + 0.9f * bandB;
        out = out + (formants - out) * 0.88f * g[16];

        float e = 1.6f * out;
        if (acid > 0.0f)
        {
            auto& s = voice.ladder;
            const float u = maths::tanh (maths::tanh ((3.0f * alien + 1.4f) * y - 3.75f * g[9] * s[3]));
            s[0] = s[0] + (u - maths::tanh (s[0])) * ladderCoef;
            s[1] = s[1] + (maths::tanh (s[0]) - maths::tanh (s[1])) * ladderCoef;
            s[2] = s[2] + (maths::tanh (s[1]) - maths::tanh (s[2])) * ladderCoef;
            s[3] = s[3] + (maths::tanh (s[2]) - maths::tanh (s[3])) * ladderCoef;
            e = (((1.8f + g[9]) * s[3] - out) * acid + out) * 1.6f;
        }

        sum = sum + maths::tanh (e) * 0.5f;
    }

    const float tremolo = maths::sin ((9.0f * g[18] + 1.0f) * static_cast<float> (lfoPhase));
    float result = (1.0f - (0.5f * tremolo + 0.5f) * tremoloDepth) * (sum * level * voice.velocity) * 0.15f;
    if (sequenceActive)
        result *= stepGain;
    return result;
}
} // namespace tsr
