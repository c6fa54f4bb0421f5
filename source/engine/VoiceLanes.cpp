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

// How many of a group's eight lanes hold voices: all of them, the lower four
// or the lower two. A group at most half full runs both passes' float
// functions in one call (the first pass in the lower four lanes, the second in
// the upper four), and one at most a quarter full does the same with its
// double functions; SLEEF's results do not depend on the neighbouring lanes,
// so every lane keeps its bits. A group of one voice packs four of its
// double functions into one call.
enum class Fill
{
    full,
    half,
    quarter,
    single
};

// f (a) and f (b) for the two passes, packed into one call where the group's
// fill leaves room.
template <Fill fill>
inline void sinBoth (D8 a, D8 b, D8& ra, D8& rb) noexcept
{
    if constexpr (fill == Fill::quarter || fill == Fill::single)
    {
        const D4 r = Sleef_finz_sind4_u10avx2 (_mm256_permute2f128_pd (a.lo, b.lo, 0x20));
        ra = { r, a.hi };
        rb = { _mm256_permute2f128_pd (r, r, 0x11), b.hi };
    }
    else
    {
        ra = sinD<fill == Fill::full> (a);
        rb = sinD<fill == Fill::full> (b);
    }
}

// The sines of the first lane of four groups in one call, each result
// returned in its group's first lane (the other lanes are left unspecified).
inline void sinFour (D8 a, D8 b, D8 c, D8 d, D8& ra, D8& rb, D8& rc, D8& rd) noexcept
{
    const D4 r = Sleef_finz_sind4_u10avx2 (
        _mm256_permute2f128_pd (_mm256_unpacklo_pd (a.lo, b.lo), _mm256_unpacklo_pd (c.lo, d.lo), 0x20));
    ra = { r, a.hi };
    rb = { _mm256_permute4x64_pd (r, 1), b.hi };
    rc = { _mm256_permute4x64_pd (r, 2), c.hi };
    rd = { _mm256_permute4x64_pd (r, 3), d.hi };
}

template <Fill fill, typename Function>
inline void bothF (F8 a, F8 b, F8& ra, F8& rb, Function function) noexcept
{
    if constexpr (fill == Fill::full)
    {
        ra = function (a);
        rb = function (b);
    }
    else
    {
        const F8 r = function (_mm256_permute2f128_ps (a, b, 0x20));
        ra = r;
        rb = _mm256_permute2f128_ps (r, r, 0x11);
    }
}

// One pass's oscillator phases after advancing.
struct Phases
{
    D8 phase, detune, mod, sub, ring;
    D8 chord[3];
};

// What a group leaves for the ladders and the final saturation: each pass's
// signal into the ladder, the filtered output, the signal to saturate (the
// ladder's when acid is on) and the ladder's coefficient.
struct Pending
{
    F8 y[2];
    F8 out[2];
    F8 e[2];
    F8 ladderCoef;
};

// The two passes of the oversampled core, with each pass's independent
// functions formed side by side so their latencies overlap, and packed into
// one call where the fill allows. Each lane's arithmetic is renderCore's, in
// its order; only the interleaving of independent work differs.
template <Fill fill>
void beginGroup (VoiceLanes& l, const VoiceTerms& t, int base, Pending& pending) noexcept
{
    constexpr bool upper = fill == Fill::full;
    const F8 level = loadF (l.level + base);

    const D8 loadedMod = loadD (l.modPhase + base);
    D8 drift, wobble {};
    if (t.weird)
        sinBoth<fill> (loadD (l.note + base) + t.lfoPhase, loadedMod * twoPi * 1.618 + t.weirdOffset, drift, wobble);
    else
        drift = sinD<upper> (loadD (l.note + base) + t.lfoPhase);

    D8 f = loadD (l.bentHz + base) * (1.0 + t.motionDrift * drift);
    if (t.sequenceActive)
        f *= loadD (l.glide + base);
    if (t.vibrato)
        f *= t.vibratoFactor;
    if (t.weird)
        f *= 1.0 + t.weirdDepth * wobble;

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

    // Each pass's phases, the second advanced from the first field by field
    // (a whole-record copy would cost a block move every sample).
    Phases ph[2];
    ph[0].phase = loadD (l.phase + base);
    ph[0].detune = loadD (l.detunePhase + base);
    ph[0].mod = loadedMod;
    ph[0].sub = loadD (l.subPhase + base);
    ph[0].ring = loadD (l.ringPhase + base);
    D8 chordIncrement[3];
    if (t.chord)
        for (int i = 0; i < 3; ++i)
        {
            chordIncrement[i] = minOf (splat (0.3), t.chordRatio[i] * d);
            ph[0].chord[i] = loadD (l.chordPhase[i] + base);
        }
    const auto advanceAll = [&] (Phases& p)
    {
        advance (p.phase, d);
        advance (p.detune, detuneIncrement);
        advance (p.mod, modIncrement);
        advance (p.sub, 0.5 * d);
        advance (p.ring, ringIncrement);
        if (t.chord)
            for (int i = 0; i < 3; ++i)
                advance (p.chord[i], chordIncrement[i]);
    };
    advanceAll (ph[0]);
    ph[1].phase = ph[0].phase;
    ph[1].detune = ph[0].detune;
    ph[1].mod = ph[0].mod;
    ph[1].sub = ph[0].sub;
    ph[1].ring = ph[0].ring;
    if (t.chord)
        for (int i = 0; i < 3; ++i)
            ph[1].chord[i] = ph[0].chord[i];
    advanceAll (ph[1]);

    D8 ms[2], sub[2], ring[2], fmD[2];
    constexpr bool single = fill == Fill::single;
    if constexpr (single)
        sinFour (twoPi * ph[0].mod, twoPi * ph[1].mod, twoPi * ph[0].sub, twoPi * ph[1].sub, ms[0], ms[1], sub[0], sub[1]);
    else
    {
        sinBoth<fill> (twoPi * ph[0].mod, twoPi * ph[1].mod, ms[0], ms[1]);
        sinBoth<fill> (twoPi * ph[0].sub, twoPi * ph[1].sub, sub[0], sub[1]);
    }
    // A single voice forms its ring sines beside the FM sines further on.
    if (! single || t.weird)
        sinBoth<fill> (twoPi * ph[0].ring, twoPi * ph[1].ring, ring[0], ring[1]);

    F8 feedback = loadF (l.feedback + base);
    F8 fm[2];
    if (t.weird)
    {
        // The second pass's modulator feeds back the first pass's sine.
        for (int pass = 0; pass < 2; ++pass)
        {
            const F8 x = fmDepth * toFloat (ms[pass]) + t.feedbackDepth * feedback;
            fm[pass] = toFloat (sinD<upper> (twoPi * ph[pass].phase + toDouble (x)));
            feedback = fm[pass];
        }
    }
    else
    {
        const F8 x0 = fmDepth * toFloat (ms[0]);
        const F8 x1 = fmDepth * toFloat (ms[1]);
        if constexpr (single)
            sinFour (twoPi * ph[0].phase + toDouble (x0), twoPi * ph[1].phase + toDouble (x1), twoPi * ph[0].ring,
                     twoPi * ph[1].ring, fmD[0], fmD[1], ring[0], ring[1]);
        else
            sinBoth<fill> (twoPi * ph[0].phase + toDouble (x0), twoPi * ph[1].phase + toDouble (x1), fmD[0], fmD[1]);
        fm[0] = toFloat (fmD[0]);
        fm[1] = toFloat (fmD[1]);
        feedback = fm[1];
    }

    F8 chordSine[2][3];
    if (t.chord)
        for (int i = 0; i < 3; ++i)
        {
            D8 sc0, sc1;
            sinBoth<fill> (t.chordDepth * ms[0] + twoPi * toDouble (toFloat (ph[0].chord[i])),
                           t.chordDepth * ms[1] + twoPi * toDouble (toFloat (ph[1].chord[i])), sc0, sc1);
            chordSine[0][i] = toFloat (sc0);
            chordSine[1][i] = toFloat (sc1);
        }

    U8 ns;
    __builtin_memcpy (&ns, l.noise + base, sizeof ns);
    F8 y[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        const auto& p = ph[pass];
        const F8 pf = toFloat (p.phase);
        const F8 saw1 = saw (pf, df);
        const F8 saw2 = saw (toFloat (p.detune), detuneF);
        const F8 sawMix = saw1 + t.sawBlend * (saw2 - saw1);

        F8 q = (pf + 1.0f) - t.pulseWidth;
        q = q >= 1.0f ? q - 1.0f : q;
        const F8 pulse = (pf < t.pulseWidth ? splat (1.0f) : splat (-1.0f)) + polyBlep (pf, df) - polyBlep (q, df);

        ns ^= ns << 13u;
        ns ^= ns >> 17u;
        ns ^= ns << 5u;
        const F8 noise = __builtin_convertvector (reinterpret_cast<I8> (ns & 0xFFFFFFu), F8) / 8388607.5f - 1.0f;

        F8 mix = (t.g0 * fm[pass] + t.g1 * sawMix + t.g2 * pulse + t.g3 * noise * 0.75f) / t.mixNorm;

        if (t.chord)
        {
            F8 chordSum = splat (0.0f);
            for (int i = 0; i < 3; ++i)
            {
                const F8 c = saw (toFloat (p.chord[i]), toFloat (chordIncrement[i]));
                chordSum += (0.35f * chordSine[pass][i] + 0.65f * c) / 3.0f;
            }
            mix = 0.48f * mix + 0.52f * chordSum;
        }

        y[pass] = t.subLevel * toFloat (sub[pass]) * 0.12f + mix;
    }

    F8 folded[2];
    bothF<fill> (t.foldGain * y[0], t.foldGain * y[1], folded[0], folded[1], [] (F8 v) { return sin (v); });

    F8 ic1 = loadF (l.filter[0] + base);
    F8 ic2 = loadF (l.filter[1] + base);
    F8 fa1 = loadF (l.formant[0] + base);
    F8 fa2 = loadF (l.formant[1] + base);
    F8 fb1 = loadF (l.formant[2] + base);
    F8 fb2 = loadF (l.formant[3] + base);
    F8 out[2], e[2];
    for (int pass = 0; pass < 2; ++pass)
    {
        F8 v = y[pass] + t.foldAmount * (folded[pass] - y[pass]);
        const F8 r = toFloat (ring[pass]);
        v = v + (r * v - v) * t.ringDepth * t.g7;
        y[pass] = v;

        const auto tone = stateVariable (v, ic1, ic2, t.toneFilter);
        const F8 hp = v - t.toneFilter[3] * tone.bp - tone.lp;
        F8 o = t.morph < 1.0f ? (1.5f * tone.bp - tone.lp) * t.morph + tone.lp
                              : (0.7f * hp - 1.5f * tone.bp) * (t.morph - 1.0f) + 1.5f * tone.bp;

        const F8 bandA = stateVariable (v, fa1, fa2, t.formantLow).bp;
        const F8 bandB = stateVariable (v, fb1, fb2, t.formantHigh).bp;
        const F8 formants = 1.4f * bandA + 0.9f * bandB;
        out[pass] = o + (formants - o) * 0.88f * t.g16;
        e[pass] = 1.6f * out[pass];
    }

    store (l.phase + base, ph[1].phase);
    store (l.detunePhase + base, ph[1].detune);
    store (l.modPhase + base, ph[1].mod);
    store (l.subPhase + base, ph[1].sub);
    store (l.ringPhase + base, ph[1].ring);
    if (t.chord)
        for (int i = 0; i < 3; ++i)
            store (l.chordPhase[i] + base, ph[1].chord[i]);
    store (l.feedback + base, feedback);
    store (l.filter[0] + base, ic1);
    store (l.filter[1] + base, ic2);
    store (l.formant[0] + base, fa1);
    store (l.formant[1] + base, fa2);
    store (l.formant[2] + base, fb1);
    store (l.formant[3] + base, fb2);
    __builtin_memcpy (l.noise + base, &ns, sizeof ns);
    pending = { { y[0], y[1] }, { out[0], out[1] }, { e[0], e[1] }, ladderCoef };
}

// The acid ladders of every group, stage by stage across the groups: each
// ladder is a serial chain of tanh, so two groups' chains run side by side.
template <int groups>
void ladders (VoiceLanes& l, const VoiceTerms& t, Pending* pending) noexcept
{
    F8 s[groups][4];
    F8 th[groups][4];
    for (int g = 0; g < groups; ++g)
    {
        const int base = g * VoiceLanes::width;
        for (int k = 0; k < 4; ++k)
            s[g][k] = loadF (l.ladder[k] + base);
        if (l.ladderTanhKnown[g])
            for (int k = 0; k < 4; ++k)
                th[g][k] = loadF (l.ladderTanh[k] + base);
        else
            for (int k = 0; k < 4; ++k)
                th[g][k] = tanh (s[g][k]);
    }

    for (int pass = 0; pass < 2; ++pass)
    {
        F8 u[groups];
        for (int g = 0; g < groups; ++g)
            u[g] = tanh (t.ladderDrive * pending[g].y[pass] - t.ladderFeedback * s[g][3]);
        for (int g = 0; g < groups; ++g)
            u[g] = tanh (u[g]);
        for (int k = 0; k < 4; ++k)
        {
            for (int g = 0; g < groups; ++g)
                s[g][k] = s[g][k] + ((k == 0 ? u[g] : th[g][k - 1]) - th[g][k]) * pending[g].ladderCoef;
            for (int g = 0; g < groups; ++g)
                th[g][k] = tanh (s[g][k]);
        }
        for (int g = 0; g < groups; ++g)
        {
            const F8 out = pending[g].out[pass];
            pending[g].e[pass] = ((t.ladderGain * s[g][3] - out) * t.acidAmount + out) * 1.6f;
        }
    }

    for (int g = 0; g < groups; ++g)
    {
        const int base = g * VoiceLanes::width;
        for (int k = 0; k < 4; ++k)
        {
            store (l.ladder[k] + base, s[g][k]);
            store (l.ladderTanh[k] + base, th[g][k]);
        }
    }
}

// The final saturation of both passes and their sum.
template <Fill fill>
void finishGroup (VoiceLanes& l, int base, const Pending& pending) noexcept
{
    F8 shaped[2];
    bothF<fill> (pending.e[0], pending.e[1], shaped[0], shaped[1], [] (F8 v) { return tanh (v); });
    F8 sum = splat (0.0f) + shaped[0] * 0.5f;
    sum = sum + shaped[1] * 0.5f;
    store (l.sum + base, sum);
}

[[nodiscard]] Fill fillOf (int voices) noexcept
{
    if (voices > VoiceLanes::width / 2)
        return Fill::full;
    if (voices > VoiceLanes::width / 4)
        return Fill::half;
    return voices > 1 ? Fill::quarter : Fill::single;
}
} // namespace

void renderVoiceLanes (VoiceLanes& lanes, const VoiceTerms& terms, int count) noexcept
{
    constexpr int maxGroups = VoiceLanes::capacity / VoiceLanes::width;
    Pending pending[maxGroups];
    Fill fills[maxGroups];
    int groups = 0;
    for (int base = 0; base < count; base += VoiceLanes::width, ++groups)
    {
        const Fill fill = fills[groups] = fillOf (count - base);
        auto& p = pending[groups];
        switch (fill)
        {
            case Fill::full: beginGroup<Fill::full> (lanes, terms, base, p); break;
            case Fill::half: beginGroup<Fill::half> (lanes, terms, base, p); break;
            case Fill::quarter: beginGroup<Fill::quarter> (lanes, terms, base, p); break;
            case Fill::single: beginGroup<Fill::single> (lanes, terms, base, p); break;
        }
    }

    if (terms.acid)
    {
        static_assert (maxGroups == 2);
        if (groups == 2)
            ladders<2> (lanes, terms, pending);
        else if (groups == 1)
            ladders<1> (lanes, terms, pending);
    }

    for (int g = 0; g < groups; ++g)
    {
        const int base = g * VoiceLanes::width;
        switch (fills[g])
        {
            case Fill::full: finishGroup<Fill::full> (lanes, base, pending[g]); break;
            case Fill::half: finishGroup<Fill::half> (lanes, base, pending[g]); break;
            case Fill::quarter: finishGroup<Fill::quarter> (lanes, base, pending[g]); break;
            case Fill::single: finishGroup<Fill::single> (lanes, base, pending[g]); break;
        }
    }
}

void tanhOfSix (float& left, float& right, float* four) noexcept
{
    const __m256 all = Sleef_finz_tanhf8_u10avx2 (_mm256_setr_ps (left, right, four[0], four[1], four[2], four[3], 0.0f, 0.0f));
    alignas (32) float shaped[8];
    _mm256_store_ps (shaped, all);
    left = shaped[0];
    right = shaped[1];
    for (int i = 0; i < 4; ++i)
        four[i] = shaped[2 + i];
}

} // namespace tsr
