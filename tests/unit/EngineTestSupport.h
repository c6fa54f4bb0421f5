#pragma once

#include "engine/Engine.h"

#include <cmath>
#include <cstddef>
#include <vector>

#if defined(__SSE__) || defined(_M_X64)
    #include <xmmintrin.h>
#endif

namespace kelotest
{
// The engine expects its caller to flush denormals, as the block processing
// does for every block.
class ScopedFlushDenormals
{
public:
    ScopedFlushDenormals() noexcept
    {
#if defined(__SSE__) || defined(_M_X64)
        saved = _mm_getcsr();
        _mm_setcsr (saved | 0x8040u); // flush-to-zero and denormals-are-zero
#endif
    }

    ~ScopedFlushDenormals()
    {
#if defined(__SSE__) || defined(_M_X64)
        _mm_setcsr (saved);
#endif
    }

    ScopedFlushDenormals (const ScopedFlushDenormals&) = delete;
    ScopedFlushDenormals& operator= (const ScopedFlushDenormals&) = delete;

private:
    unsigned int saved = 0;
};

// A record at the field's centre, so the genome is exactly its core genes:
// a pure FM carrier without modulation (g5 = 0), no fold, ring, formant or
// tremolo, no sub (g23 = 1, which also turns the tone filter into a 65 Hz
// high-pass) and no drift, vibrato, weirdness, acid or chord. Attack and
// decay are short (g11 = g12 = 0), the sustain level 0.8.
inline tsr::Controls sineControls()
{
    tsr::Controls c;
    c.x = 0.5f;
    c.y = 0.5f;
    c.motion = 0.0f;
    c.vibrato = 0.0f;
    c.weird = 0.0f;
    c.acid = 0.0f;
    c.chord = 0;
    c.pattern = 0;
    c.core = { 1.0f, 0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f,
               0.0f, 0.8f, 0.3f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f };
    return c;
}

inline void prepareEngine (tsr::Engine& engine, const tsr::Controls& controls, double rate = 48000.0)
{
    engine.prepare (rate);
    engine.reset();
    engine.snap (controls);
}

// Mean frequency from the upward zero crossings, interpolated between
// samples.
inline double zeroCrossingFrequency (const std::vector<float>& signal, double rate)
{
    double first = -1.0;
    double last = -1.0;
    int crossings = 0;
    for (std::size_t i = 1; i < signal.size(); ++i)
    {
        const double a = signal[i - 1];
        const double b = signal[i];
        if (a < 0.0 && b >= 0.0)
        {
            const double t = static_cast<double> (i - 1) + a / (a - b);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }
    if (crossings < 2)
        return 0.0;
    return static_cast<double> (crossings - 1) * rate / (last - first);
}

// Magnitude of one frequency in a Hann-windowed signal.
inline double toneMagnitude (const std::vector<float>& signal, double frequency, double rate)
{
    constexpr double twoPi = 6.283185307179586;
    const auto n = static_cast<double> (signal.size());
    double re = 0.0;
    double im = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        const double t = static_cast<double> (i);
        const double window = 0.5 - 0.5 * std::cos (twoPi * t / n);
        const double angle = twoPi * frequency * t / rate;
        re += window * signal[i] * std::cos (angle);
        im -= window * signal[i] * std::sin (angle);
    }
    return std::sqrt (re * re + im * im) / n;
}
} // namespace kelotest
