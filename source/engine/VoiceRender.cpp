/*
 * Renders one voice's sample. voiceTerms turns the engine's smoothed controls and genes into a
 * VoiceTerms record. render gates the voice with startSample, runs renderCore at the bent
 * frequency, then hands the sum to finishSample. renderCore runs two steps at twice the sample
 * rate, building each one from FM, saw, pulse, noise, an optional chord, sub, fold, ring, a
 * morphing filter, formants and an optional ladder, and averages their tanh. The voice's phases,
 * filter states, ladder, noise state and feedback carry from one sample to the next.
 */
#include "Engine.h"

#include "Maths.h"

#include <algorithm>
#include <cmath>

namespace tsr
{
namespace
{
constexpr double twoPi = 6.283185307179586;


// Chord intervals as frequency ratios, computed once in double so the
// oscillators see exactly 2^(i/12).
struct ChordRatios
{
    std::array<std::array<double, 3>, 3> ratios {};

    ChordRatios() noexcept
    {
        // Rows are semitone sets; for example 12 gives a ratio of exactly 2 and 7 gives about
        // 1.498.
        constexpr int intervals[3][3] { { 3, 7, 12 }, { 5, 7, 12 }, { 4, 7, 10 } };
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t i = 0; i < 3; ++i)
                ratios[c][i] = maths::exp2 (static_cast<double> (intervals[c][i]) / 12.0);
    }
};

// A namespace-scope constant, so the ratios exist before any voice is rendered.
const ChordRatios chordRatios;

// Smooths a jump at phase 0/1 over one increment d on each side. Below d, u runs 0..1 and the
// value rises from -1 to 0. Above 1-d, u runs -1..0 and the value rises from 0 to 1.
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
    // At p=0 the raw ramp gives -1 and the correction gives -1, so the output is 0. Just below 1
    // both are near 1, so the jump is spread over two increments.
    return 2.0f * p - 1.0f - polyBlep (p, d);
}

// Phases stay in 0..1 and no increment reaches 1, so a phase that passes 1
// lies below 2 and subtracting 1 is exact: the same as subtracting its floor.
void advance (double& phase, double increment) noexcept
{
    phase += increment;
    if (phase >= 1.0)
        phase -= 1.0;
}

// One trapezoidal state-variable filter step; returns the band-pass and hands
// the low-pass back through lp.
[[nodiscard]] float stateVariable (float in, float& ic1, float& ic2, const float* c, float& lp) noexcept
{
    // c holds three coefficients. The states advance by the trapezoidal rule new = 2·m - old,
    // which is why both are passed by reference.
    const float m3 = in - ic2;
    const float m1 = c[0] * ic1 + c[1] * m3;
    const float m2 = ic2 + c[1] * ic1 + c[2] * m3;
    ic1 = 2.0f * m1 - ic1;
    ic2 = 2.0f * m2 - ic2;
    lp = m2;
    return m1;
}
} // namespace

VoiceTerms Engine::voiceTerms() const noexcept
{
    const auto& g = genes;
    const float alien = smoothed.alien;
    const float weird = smoothed.weird;
    const float acid = smoothed.acid;
    const float matter = smoothed.matter;

    VoiceTerms t {};
    t.twiceRate = 2.0 * sampleRate;
    t.motionDrift = 0.004 * static_cast<double> (smoothed.motion);
    t.lfoPhase = lfoPhase;
    t.sequenceActive = sequenceActive;
    // For example, step note 12 gives a target ratio of 2.
    t.glideTarget = sequenceActive ? maths::exp2 (static_cast<float> (stepNote) / 12.0f) : 1.0f;

    t.vibrato = smoothed.vibrato > 0.0f;
    // Without vibrato the factor is 1, and renderCore skips the multiply.
    t.vibratoFactor = t.vibrato ? maths::exp2 (static_cast<double> (smoothed.vibrato) * maths::sin (vibratoPhase) * 0.5 / 12.0) : 1.0;

    t.weird = weird > 0.0f;
    const double w = static_cast<double> (weird);
    t.weirdDepth = w * w * 0.14;
    t.weirdOffset = 7.0 * static_cast<double> (g[10]);
    t.feedbackDepth = 7.0f * weird;

    t.acid = acid > 0.0f;
    t.acidAmount = acid;
    // For example, matter 0.5 gives 4200·0.25 + 70 = 1120 Hz before the envelope and accent.
    t.ladderSpan = 4200.0f * (matter * matter) + 70.0f;
    t.ladderAccent = 0.45f * stepGain + 0.7f;
    t.ladderCap = static_cast<float> (0.25 * sampleRate);
    t.ladderDrive = 3.0f * alien + 1.4f;
    t.ladderFeedback = 3.75f * g[9];
    t.ladderGain = 1.8f + g[9];

    t.detuneRatio = static_cast<double> (detuneRatio);
    t.modRatio = static_cast<double> (modRatio);
    t.ringRatio = static_cast<double> (7.0f * g[4]) + 1.5;
    t.fmIndex = fmIndex;
    // The floor of 0.65 keeps the divisor away from zero; with every gain at 0 it is 0.65.
    t.mixNorm = std::max (0.65f, g[0] + g[1] + g[2] + 0.75f * g[3]);
    t.g0 = g[0];
    t.g1 = g[1];
    t.g2 = g[2];
    t.g3 = g[3];
    t.sawBlend = 0.45f * g[15];
    t.pulseWidth = 0.65f * g[23] + 0.14f;

    const int chord = smoothed.chord;
    t.chord = chord > 0;
    // The clamp keeps chord 0 on a valid row; with t.chord false, renderCore never reads these
    // ratios.
    const auto& ratios = chordRatios.ratios[static_cast<std::size_t> (std::clamp (chord, 1, 3) - 1)];
    for (std::size_t i = 0; i < 3; ++i)
        t.chordRatio[i] = ratios[i];
    t.chordDepth = 0.3 * static_cast<double> (fmIndex);

    t.subLevel = 1.0f - g[23];
    t.foldGain = foldGain;
    t.foldAmount = (0.25f + 0.65f * alien) * g[6];
    t.ringDepth = 0.35f + 0.65f * alien;
    t.g7 = g[7];
    std::copy (toneFilter.begin(), toneFilter.end(), t.toneFilter);
    std::copy (formantLow.begin(), formantLow.end(), t.formantLow);
    std::copy (formantHigh.begin(), formantHigh.end(), t.formantHigh);
    t.morph = 2.0f * g[23];
    t.g16 = g[16];

    const float tremolo = maths::sin ((9.0f * g[18] + 1.0f) * static_cast<float> (lfoPhase));
    // tremolo runs -1..1, so the gain runs from 1 down to 1 - tremoloDepth.
    t.tremoloGain = 1.0f - (0.5f * tremolo + 0.5f) * tremoloDepth;
    return t;
}

float Engine::renderCore (Voice& voice, double bentHz, const VoiceTerms& t) noexcept
{
    const float level = voice.level;

    // Pitch, in double precision; each note drifts with its own phase offset.
    double f = bentHz * (1.0 + t.motionDrift * maths::sin (static_cast<double> (voice.note) + t.lfoPhase));
    // Each voice's own glide scales the pitch while a sequence runs.
    if (t.sequenceActive)
        f *= static_cast<double> (voice.glide);
    if (t.vibrato)
        f *= t.vibratoFactor;
    if (t.weird)
        f *= 1.0 + t.weirdDepth * maths::sin (voice.modPhase * twoPi * 1.618 + t.weirdOffset);

    // The ladder's cutoff follows the envelope and the step accent.
    float ladderCoef = 0.0f;
    if (t.acid)
    {
        // At level 0.15 the envelope factor is exp2(0) = 1. The cutoff is then clamped to 45
        // Hz..ladderCap and turned into a one-pole coefficient at the doubled rate.
        float fc = maths::exp2 ((level - 0.15f) * 4.5f) * t.ladderSpan * t.ladderAccent;
        fc = std::min (t.ladderCap, std::max (45.0f, fc));
        ladderCoef = static_cast<float> (1.0 - maths::exp (-twoPi * static_cast<double> (fc) / t.twiceRate));
    }

    // d is the phase step per oversampled tick; 440 Hz at 48 kHz gives 440/96000 ≈ 0.00458. Every
    // cap keeps the increments below 1, which advance relies on.
    const double d = std::min (0.22, f / t.twiceRate);
    const double detuneIncrement = std::min (0.24, t.detuneRatio * d);
    const double modIncrement = std::min (0.3, t.modRatio * d);
    const double ringIncrement = std::min (0.3, t.ringRatio * d);
    const float df = static_cast<float> (d);
    const float detuneF = static_cast<float> (detuneIncrement);
    const float fmDepth = (0.8f * level + 0.2f) * t.fmIndex;

    // The ladder reads each stage's tanh twice: once as the stage's own loss,
    // once as the next stage's input. Each is computed once and carried on.
    auto& s = voice.ladder;
    // Stays at zero when the ladder is off; then nothing reads it.
    float ladderTanh[4] {};
    if (t.acid)
        for (std::size_t i = 0; i < 4; ++i)
            ladderTanh[i] = maths::tanh (s[i]);

    float sum = 0.0f;
    // Two ticks at the doubled rate make one output sample.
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
        if (t.weird)
            x = x + t.feedbackDepth * voice.feedback;
        const float fm = static_cast<float> (maths::sin (twoPi * voice.phase + static_cast<double> (x)));
        // Kept for the next tick's self-feedback, including across samples.
        voice.feedback = fm;

        const float p = static_cast<float> (voice.phase);
        const float s1 = saw (p, df);
        const float s2 = saw (static_cast<float> (voice.detunePhase), detuneF);
        const float sawMix = s1 + t.sawBlend * (s2 - s1);

        // (p + 1) − width lies in 0..2, where wrapping by one is exact.
        float q = (p + 1.0f) - t.pulseWidth;
        if (q >= 1.0f)
            q -= 1.0f;
        // The bipolar square is +1 below the width. Blep corrections sit at its rising edge (p =
        // 0) and its falling edge (q = 0, that is p = width).
        const float pulse = (p < t.pulseWidth ? 1.0f : -1.0f) + polyBlep (p, df) - polyBlep (q, df);

        auto& ns = voice.noiseState;
        // xorshift32; a state of zero stays zero forever.
        ns ^= ns << 13u;
        ns ^= ns >> 17u;
        ns ^= ns << 5u;
        // The low 24 bits (0..16777215) divided by 8388607.5 give 0..2, shifted to -1..1.
        const float noise = static_cast<float> (ns & 0xFFFFFFu) / 8388607.5f - 1.0f;

        float mix = (t.g0 * fm + t.g1 * sawMix + t.g2 * pulse + t.g3 * noise * 0.75f) / t.mixNorm;

        if (t.chord)
        {
            float chordSum = 0.0f;
            for (std::size_t i = 0; i < 3; ++i)
            {
                const double di = std::min (0.3, t.chordRatio[i] * d);
                auto& cp = voice.chordPhase[i];
                advance (cp, di);
                const float pc = static_cast<float> (cp);
                const float c = saw (pc, static_cast<float> (di));
                const float sc = static_cast<float> (maths::sin (t.chordDepth * ms + twoPi * static_cast<double> (pc)));
                // Each chord note blends a phase-modulated sine with a saw, and the three are
                // averaged.
                chordSum += (0.35f * sc + 0.65f * c) / 3.0f;
            }
            mix = 0.48f * mix + 0.52f * chordSum;
        }

        float y = t.subLevel * static_cast<float> (maths::sin (twoPi * voice.subPhase)) * 0.12f + mix;
        // foldAmount blends y toward sin(foldGain·y); at 1 the output is the fold alone.
        y = y + t.foldAmount * (maths::sin (t.foldGain * y) - y);
        const float r = static_cast<float> (maths::sin (twoPi * voice.ringPhase));
        // When ringDepth·g7 reaches 1, y becomes the ring-modulated r·y.
        y = y + (r * y - y) * t.ringDepth * t.g7;

        auto& fs = voice.filterState;
        float lp = 0.0f;
        const float bp = stateVariable (y, fs[0], fs[1], t.toneFilter, lp);
        const float hp = y - t.toneFilter[3] * bp - lp;
        // Morph 0..2 sweeps the filter: 0 gives low-pass, 1 gives 1.5·band-pass, 2 gives
        // 0.7·high-pass. Both branches meet at morph 1.
        float out = t.morph < 1.0f ? (1.5f * bp - lp) * t.morph + lp
                                   : (0.7f * hp - 1.5f * bp) * (t.morph - 1.0f) + 1.5f * bp;

        auto& fo = voice.formantState;
        float unused = 0.0f;
        // Only the band outputs are used, so each formant's low-pass goes to a discard slot.
        const float bandA = stateVariable (y, fo[0], fo[1], t.formantLow, unused);
        const float bandB = stateVariable (y, fo[2], fo[3], t.formantHigh, unused);
        const float formants = 1.4f * bandA + 0.9f * bandB;
        out = out + (formants - out) * 0.88f * t.g16;

        float e = 1.6f * out;
        if (t.acid)
        {
            // The input is driven by y, less feedback from the last stage, saturated twice.
            const float u = maths::tanh (maths::tanh (t.ladderDrive * y - t.ladderFeedback * s[3]));
            s[0] = s[0] + (u - ladderTanh[0]) * ladderCoef;
            ladderTanh[0] = maths::tanh (s[0]);
            s[1] = s[1] + (ladderTanh[0] - ladderTanh[1]) * ladderCoef;
            ladderTanh[1] = maths::tanh (s[1]);
            s[2] = s[2] + (ladderTanh[1] - ladderTanh[2]) * ladderCoef;
            ladderTanh[2] = maths::tanh (s[2]);
            s[3] = s[3] + (ladderTanh[2] - ladderTanh[3]) * ladderCoef;
            // Only the first tick refreshes stage four's tanh. The next sample recomputes all four
            // from the states before it reads them.
            if (pass == 0)
                ladderTanh[3] = maths::tanh (s[3]);
            // acidAmount crossfades from the filtered signal to the ladder's last stage times
            // ladderGain.
            e = ((t.ladderGain * s[3] - out) * t.acidAmount + out) * 1.6f;
        }

        // Each tick adds half its tanh, so the sum is their mean and lies within -1..1.
        sum = sum + maths::tanh (e) * 0.5f;
    }
    return sum;
}

float Engine::render (Voice& voice) noexcept
{
    // The terms are formed again on each call.
    const auto terms = voiceTerms();
    if (! startSample (voice, terms))
        return 0.0f;
    const float sum = renderCore (voice, bentFrequency (voice), terms);
    return finishSample (voice, sum, terms);
}
} // namespace tsr
