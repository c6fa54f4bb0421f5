// The voices' oversampled core over lanes of eight voices. This file alone is
// built for AVX2 and FMA (CMakeLists.txt); the engine calls it only where the
// processor has both. Every line mirrors Engine::renderCore in the same order
// with the same roundings: a per-voice branch becomes a selection between both
// of its sides, which is exact lane by lane. The arithmetic stays uncontracted
// (-ffp-contract=off); only SLEEF's functions use FMA, and their AVX2 forms
// give the same bits as the scalar FMA forms the scalar voice uses.

#include "VoiceLanes.h"

#include <sleef.h>

namespace tsr
{
namespace
{
using F8 = float __attribute__ ((vector_size (32)));
using I8 = std::int32_t __attribute__ ((vector_size (32)));
using U8 = std::uint32_t __attribute__ ((vector_size (32)));
using D4 = double __attribute__ ((vector_size (32)));

// Eight doubles as two AVX registers, so every operation stays a native one.
struct D8
{
    D4 lo, hi;
};

inline D8 operator+ (D8 a, D8 b) noexcept { return { a.lo + b.lo, a.hi + b.hi }; }
inline D8 operator- (D8 a, D8 b) noexcept { return { a.lo - b.lo, a.hi - b.hi }; }
inline D8 operator* (D8 a, D8 b) noexcept { return { a.lo * b.lo, a.hi * b.hi }; }
inline D8 operator/ (D8 a, D8 b) noexcept { return { a.lo / b.lo, a.hi / b.hi }; }
inline D8 operator+ (D8 a, double b) noexcept { return { a.lo + b, a.hi + b }; }
inline D8 operator- (double a, D8 b) noexcept { return { a - b.lo, a - b.hi }; }
inline D8 operator* (D8 a, double b) noexcept { return { a.lo * b, a.hi * b }; }
inline D8 operator* (double a, D8 b) noexcept { return { a * b.lo, a * b.hi }; }
inline D8 operator/ (D8 a, double b) noexcept { return { a.lo / b, a.hi / b }; }
inline D8 operator+ (double a, D8 b) noexcept { return { a + b.lo, a + b.hi }; }
inline D8& operator*= (D8& a, D8 b) noexcept { return a = a * b; }
inline D8& operator*= (D8& a, double b) noexcept { return a = a * b; }

constexpr double twoPi = 6.283185307179586;

inline F8 splat (float v) noexcept { return F8 { v, v, v, v, v, v, v, v }; }
inline D8 splat (double v) noexcept { return { D4 { v, v, v, v }, D4 { v, v, v, v } }; }

inline F8 loadF (const float* p) noexcept
{
    F8 v;
    __builtin_memcpy (&v, p, sizeof v);
    return v;
}

inline D8 loadD (const double* p) noexcept
{
    D8 v;
    __builtin_memcpy (&v.lo, p, sizeof v.lo);
    __builtin_memcpy (&v.hi, p + 4, sizeof v.hi);
    return v;
}

inline void store (float* p, F8 v) noexcept { __builtin_memcpy (p, &v, sizeof v); }

inline void store (double* p, D8 v) noexcept
{
    __builtin_memcpy (p, &v.lo, sizeof v.lo);
    __builtin_memcpy (p + 4, &v.hi, sizeof v.hi);
}

inline F8 toFloat (D8 v) noexcept
{
    return _mm256_set_m128 (_mm256_cvtpd_ps (v.hi), _mm256_cvtpd_ps (v.lo));
}

inline D8 toDouble (F8 v) noexcept
{
    return { _mm256_cvtps_pd (_mm256_castps256_ps128 (v)), _mm256_cvtps_pd (_mm256_extractf128_ps (v, 1)) };
}

// std::min (a, b) and std::max (a, b), the same operand chosen on a tie or NaN.
inline D4 minOf (D4 a, D4 b) noexcept { return b < a ? b : a; }
inline D8 minOf (D8 a, D8 b) noexcept { return { minOf (a.lo, b.lo), minOf (a.hi, b.hi) }; }
inline F8 minOf (F8 a, F8 b) noexcept { return b < a ? b : a; }
inline F8 maxOf (F8 a, F8 b) noexcept { return a < b ? b : a; }

// The double functions run on four lanes at a time; a group whose upper four
// lanes hold no voice skips them there (what those lanes compute is never read).
template <bool upper>
inline D8 sinD (D8 x) noexcept
{
    if constexpr (upper)
        return { Sleef_finz_sind4_u10avx2 (x.lo), Sleef_finz_sind4_u10avx2 (x.hi) };
    return { Sleef_finz_sind4_u10avx2 (x.lo), x.hi };
}

template <bool upper>
inline D8 expD (D8 x) noexcept
{
    if constexpr (upper)
        return { Sleef_finz_expd4_u10avx2 (x.lo), Sleef_finz_expd4_u10avx2 (x.hi) };
    return { Sleef_finz_expd4_u10avx2 (x.lo), x.hi };
}

inline F8 sin (F8 x) noexcept { return Sleef_finz_sinf8_u10avx2 (x); }
inline F8 tanh (F8 x) noexcept { return Sleef_finz_tanhf8_u10avx2 (x); }
inline F8 exp2 (F8 x) noexcept { return Sleef_finz_exp2f8_u10avx2 (x); }

inline void advance (D4& phase, D4 increment) noexcept
{
    phase = phase + increment;
    phase = phase >= 1.0 ? phase - 1.0 : phase;
}

inline void advance (D8& phase, D8 increment) noexcept
{
    advance (phase.lo, increment.lo);
    advance (phase.hi, increment.hi);
}

inline F8 polyBlep (F8 p, F8 d) noexcept
{
    const F8 u = p / d;
    const F8 rising = 2.0f * u - u * u - 1.0f;
    const F8 v = (p - 1.0f) / d;
    const F8 falling = v * v + 2.0f * v + 1.0f;
    return p < d ? rising : (p > 1.0f - d ? falling : splat (0.0f));
}

inline F8 saw (F8 p, F8 d) noexcept
{
    return 2.0f * p - 1.0f - polyBlep (p, d);
}

struct Filter
{
    F8 bp;
    F8 lp;
};

inline Filter stateVariable (F8 in, F8& ic1, F8& ic2, const float* c) noexcept
{
    const F8 m3 = in - ic2;
    const F8 m1 = c[0] * ic1 + c[1] * m3;
    const F8 m2 = ic2 + c[1] * ic1 + c[2] * m3;
    ic1 = 2.0f * m1 - ic1;
    ic2 = 2.0f * m2 - ic2;
    return { m1, m2 };
}

template <bool upper>
void renderGroup (VoiceLanes& l, const VoiceTerms& t, int base) noexcept
{
    const F8 level = loadF (l.level + base);

    D8 f = loadD (l.bentHz + base) * (1.0 + t.motionDrift * sinD<upper> (loadD (l.note + base) + t.lfoPhase));
    if (t.sequenceActive)
        f *= loadD (l.glide + base);
    if (t.vibrato)
        f *= t.vibratoFactor;

    D8 phase = loadD (l.phase + base);
    D8 detunePhase = loadD (l.detunePhase + base);
    D8 modPhase = loadD (l.modPhase + base);
    D8 subPhase = loadD (l.subPhase + base);
    D8 ringPhase = loadD (l.ringPhase + base);

    if (t.weird)
        f *= 1.0 + t.weirdDepth * sinD<upper> (modPhase * twoPi * 1.618 + t.weirdOffset);

    F8 ladderCoef = splat (0.0f);
    if (t.acid)
    {
        F8 fc = exp2 ((level - 0.15f) * 4.5f) * t.ladderSpan * t.ladderAccent;
        fc = minOf (splat (t.ladderCap), maxOf (splat (45.0f), fc));
        ladderCoef = toFloat (1.0 - expD<upper> (-twoPi * toDouble (fc) / t.twiceRate));
    }

    const D8 d = minOf (splat (0.22), f / t.twiceRate);
    const D8 detuneIncrement = minOf (splat (0.24), t.detuneRatio * d);
    const D8 modIncrement = minOf (splat (0.3), t.modRatio * d);
    const D8 ringIncrement = minOf (splat (0.3), t.ringRatio * d);
    const F8 df = toFloat (d);
    const F8 detuneF = toFloat (detuneIncrement);
    const F8 fmDepth = (0.8f * level + 0.2f) * t.fmIndex;

    F8 feedback = loadF (l.feedback + base);
    F8 s0 = loadF (l.ladder[0] + base);
    F8 s1 = loadF (l.ladder[1] + base);
    F8 s2 = loadF (l.ladder[2] + base);
    F8 s3 = loadF (l.ladder[3] + base);
    F8 ic1 = loadF (l.filter[0] + base);
    F8 ic2 = loadF (l.filter[1] + base);
    F8 fa1 = loadF (l.formant[0] + base);
    F8 fa2 = loadF (l.formant[1] + base);
    F8 fb1 = loadF (l.formant[2] + base);
    F8 fb2 = loadF (l.formant[3] + base);
    U8 ns;
    __builtin_memcpy (&ns, l.noise + base, sizeof ns);
    D8 chordPhase[3] { loadD (l.chordPhase[0] + base), loadD (l.chordPhase[1] + base), loadD (l.chordPhase[2] + base) };

    F8 tanh0 {}, tanh1 {}, tanh2 {}, tanh3 {};
    if (t.acid)
    {
        if (l.ladderTanhKnown[base / VoiceLanes::width])
        {
            tanh0 = loadF (l.ladderTanh[0] + base);
            tanh1 = loadF (l.ladderTanh[1] + base);
            tanh2 = loadF (l.ladderTanh[2] + base);
            tanh3 = loadF (l.ladderTanh[3] + base);
        }
        else
        {
            tanh0 = tanh (s0);
            tanh1 = tanh (s1);
            tanh2 = tanh (s2);
            tanh3 = tanh (s3);
        }
    }

    F8 sum = splat (0.0f);
    for (int pass = 0; pass < 2; ++pass)
    {
        advance (phase, d);
        advance (detunePhase, detuneIncrement);
        advance (modPhase, modIncrement);
        advance (subPhase, 0.5 * d);
        advance (ringPhase, ringIncrement);

        const D8 ms = sinD<upper> (twoPi * modPhase);
        F8 x = fmDepth * toFloat (ms);
        if (t.weird)
            x = x + t.feedbackDepth * feedback;
        const F8 fm = toFloat (sinD<upper> (twoPi * phase + toDouble (x)));
        feedback = fm;

        const F8 p = toFloat (phase);
        const F8 saw1 = saw (p, df);
        const F8 saw2 = saw (toFloat (detunePhase), detuneF);
        const F8 sawMix = saw1 + t.sawBlend * (saw2 - saw1);

        F8 q = (p + 1.0f) - t.pulseWidth;
        q = q >= 1.0f ? q - 1.0f : q;
        const F8 pulse = (p < t.pulseWidth ? splat (1.0f) : splat (-1.0f)) + polyBlep (p, df) - polyBlep (q, df);

        ns ^= ns << 13u;
        ns ^= ns >> 17u;
        ns ^= ns << 5u;
        const F8 noise = __builtin_convertvector (reinterpret_cast<I8> (ns & 0xFFFFFFu), F8) / 8388607.5f - 1.0f;

        F8 mix = (t.g0 * fm + t.g1 * sawMix + t.g2 * pulse + t.g3 * noise * 0.75f) / t.mixNorm;

        if (t.chord)
        {
            F8 chordSum = splat (0.0f);
            for (int i = 0; i < 3; ++i)
            {
                const D8 di = minOf (splat (0.3), t.chordRatio[i] * d);
                advance (chordPhase[i], di);
                const F8 pc = toFloat (chordPhase[i]);
                const F8 c = saw (pc, toFloat (di));
                const F8 sc = toFloat (sinD<upper> (t.chordDepth * ms + twoPi * toDouble (pc)));
                chordSum += (0.35f * sc + 0.65f * c) / 3.0f;
            }
            mix = 0.48f * mix + 0.52f * chordSum;
        }

        F8 y = t.subLevel * toFloat (sinD<upper> (twoPi * subPhase)) * 0.12f + mix;
        y = y + t.foldAmount * (sin (t.foldGain * y) - y);
        const F8 r = toFloat (sinD<upper> (twoPi * ringPhase));
        y = y + (r * y - y) * t.ringDepth * t.g7;

        const auto tone = stateVariable (y, ic1, ic2, t.toneFilter);
        const F8 hp = y - t.toneFilter[3] * tone.bp - tone.lp;
        F8 out = t.morph < 1.0f ? (1.5f * tone.bp - tone.lp) * t.morph + tone.lp
                                : (0.7f * hp - 1.5f * tone.bp) * (t.morph - 1.0f) + 1.5f * tone.bp;

        const F8 bandA = stateVariable (y, fa1, fa2, t.formantLow).bp;
        const F8 bandB = stateVariable (y, fb1, fb2, t.formantHigh).bp;
        const F8 formants = 1.4f * bandA + 0.9f * bandB;
        out = out + (formants - out) * 0.88f * t.g16;

        F8 e = 1.6f * out;
        if (t.acid)
        {
            const F8 u = tanh (tanh (t.ladderDrive * y - t.ladderFeedback * s3));
            s0 = s0 + (u - tanh0) * ladderCoef;
            tanh0 = tanh (s0);
            s1 = s1 + (tanh0 - tanh1) * ladderCoef;
            tanh1 = tanh (s1);
            s2 = s2 + (tanh1 - tanh2) * ladderCoef;
            tanh2 = tanh (s2);
            s3 = s3 + (tanh2 - tanh3) * ladderCoef;
            tanh3 = tanh (s3);
            e = ((t.ladderGain * s3 - out) * t.acidAmount + out) * 1.6f;
        }

        sum = sum + tanh (e) * 0.5f;
    }

    store (l.phase + base, phase);
    store (l.detunePhase + base, detunePhase);
    store (l.modPhase + base, modPhase);
    store (l.subPhase + base, subPhase);
    store (l.ringPhase + base, ringPhase);
    for (int i = 0; i < 3; ++i)
        store (l.chordPhase[i] + base, chordPhase[i]);
    store (l.feedback + base, feedback);
    store (l.ladder[0] + base, s0);
    store (l.ladder[1] + base, s1);
    store (l.ladder[2] + base, s2);
    store (l.ladder[3] + base, s3);
    if (t.acid)
    {
        store (l.ladderTanh[0] + base, tanh0);
        store (l.ladderTanh[1] + base, tanh1);
        store (l.ladderTanh[2] + base, tanh2);
        store (l.ladderTanh[3] + base, tanh3);
    }
    store (l.filter[0] + base, ic1);
    store (l.filter[1] + base, ic2);
    store (l.formant[0] + base, fa1);
    store (l.formant[1] + base, fa2);
    store (l.formant[2] + base, fb1);
    store (l.formant[3] + base, fb2);
    __builtin_memcpy (l.noise + base, &ns, sizeof ns);
    store (l.sum + base, sum);
}
} // namespace

void renderVoiceLanes (VoiceLanes& lanes, const VoiceTerms& terms, int count) noexcept
{
    for (int base = 0; base < count; base += VoiceLanes::width)
    {
        if (count - base > VoiceLanes::width / 2)
            renderGroup<true> (lanes, terms, base);
        else
            renderGroup<false> (lanes, terms, base);
    }
}

void tanhPair (float& left, float& right) noexcept
{
    const __m128 both = Sleef_finz_tanhf4_u10avx2128 (_mm_setr_ps (left, right, 0.0f, 0.0f));
    left = _mm_cvtss_f32 (both);
    right = _mm_cvtss_f32 (_mm_shuffle_ps (both, both, 1));
}
} // namespace tsr
