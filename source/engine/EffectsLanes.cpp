#include "Effects.h"

#include "Maths.h"

#if defined(__x86_64__)
    #include <immintrin.h>

// SLEEF's header declares its AVX2 forms only when the whole file is built
// for AVX2; only the functions below are, so the one form used is declared
// here. It returns the same bits as the scalar fused form, lane by lane.
extern "C" __m128 Sleef_finz_tanhf4_u10avx2128 (__m128);
#endif

// The effects chain's vector kernels, built for AVX2 and FMA alone and run
// only where the processor has both. Lane arithmetic is the scalar twins'
// own, operation for operation; nothing is fused (-ffp-contract=off).

namespace tsr
{
#if defined(__x86_64__)

bool Effects::lanesAvailable() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma")
        && maths::family() == maths::Family::fused;
}

__attribute__ ((target ("avx2,fma"))) void Effects::saturateInLanes (std::array<float, 4>& values) noexcept
{
    _mm_storeu_ps (values.data(), Sleef_finz_tanhf4_u10avx2128 (_mm_loadu_ps (values.data())));
}

__attribute__ ((target ("avx2,fma"))) Stereo Effects::haloInLanes (float bL, float bR, float damping, float feedback) noexcept
{
    const __m128 oldest = _mm_setr_ps (haloLines[0].oldest(), haloLines[1].oldest(), haloLines[2].oldest(), haloLines[3].oldest());
    __m128 d = _mm_loadu_ps (haloDamp.data());
    d = _mm_add_ps (d, _mm_mul_ps (_mm_sub_ps (oldest, d), _mm_set1_ps (damping)));
    _mm_storeu_ps (haloDamp.data(), d);

    // The Hadamard rows as sums from the left: a difference is the sum with
    // the sign flipped, which IEEE arithmetic rounds identically.
    const __m128 d1 = _mm_xor_ps (_mm_shuffle_ps (d, d, 0x55), _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f));
    const __m128 d2 = _mm_xor_ps (_mm_shuffle_ps (d, d, 0xAA), _mm_setr_ps (0.0f, 0.0f, -0.0f, -0.0f));
    const __m128 d3 = _mm_xor_ps (_mm_shuffle_ps (d, d, 0xFF), _mm_setr_ps (0.0f, -0.0f, -0.0f, 0.0f));
    __m128 sum = _mm_add_ps (_mm_shuffle_ps (d, d, 0x00), d1);
    sum = _mm_add_ps (sum, d2);
    sum = _mm_add_ps (sum, d3);

    const __m128 injected = _mm_setr_ps (0.32f * bL, 0.32f * bR, 0.23f * (bR + bL), 0.23f * (bL - bR));
    const __m128 written = _mm_add_ps (_mm_mul_ps (_mm_mul_ps (sum, _mm_set1_ps (0.5f)), _mm_set1_ps (feedback)), injected);

    alignas (16) std::array<float, 4> lines {};
    _mm_store_ps (lines.data(), written);
    for (std::size_t n = 0; n < lines.size(); ++n)
        haloLines[n].push (lines[n]);

    alignas (16) std::array<float, 4> damped {};
    _mm_store_ps (damped.data(), d);
    return diffuse (damped);
}

#else

bool Effects::lanesAvailable() noexcept { return false; }
void Effects::saturateInLanes (std::array<float, 4>& values) noexcept
{
    for (auto& x : values)
        x = maths::tanh (x);
}
Stereo Effects::haloInLanes (float bL, float bR, float damping, float feedback) noexcept
{
    return halo (bL, bR, damping, feedback);
}

#endif
} // namespace tsr
