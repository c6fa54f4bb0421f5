#pragma once

#include <atomic>
#include <cmath>

namespace tsr::maths
{
// Every transcendental function the engine and the pure functions use, from
// one source that gives the same bits on every machine of a kind: SLEEF's
// deterministic scalar forms, the FMA ones where the processor has FMA (the
// same bits as the AVX2 lanes) and the portable ones where it has not. The C
// library's results change with the machine and its release; these do not.
// Overloads follow the argument types as the C++ library's do, so float
// arguments get the single-precision functions.

enum class Family
{
    fused,    // SLEEF finz … u10purecfma: needs FMA; the same bits as the lanes
    portable, // SLEEF cinz … u10purec: any x86-64; about an ulp away from fused
};

struct Functions
{
    double (*sin) (double);
    double (*cos) (double);
    double (*tan) (double);
    double (*exp) (double);
    double (*exp2) (double);
    double (*pow) (double, double);
    float (*sinf) (float);
    float (*cosf) (float);
    float (*tanf) (float);
    float (*tanhf) (float);
    float (*exp2f) (float);
    float (*powf) (float, float);
    float (*atan2f) (float, float);
};

// Chosen on the first call: fused where the processor has FMA. Any thread
// may make the first call (the editor draws genomes while audio runs), so the
// table is read through an atomic; a relaxed load is a plain load on x86-64.
extern std::atomic<const Functions*> active;

[[nodiscard]] inline const Functions& functions() noexcept { return *active.load (std::memory_order_relaxed); }

[[nodiscard]] Family bestFamily() noexcept;
[[nodiscard]] Family family() noexcept;

// Switches every caller in the process to a family; for tests, while no audio
// runs. Forcing fused on a processor without FMA would fault, so it falls
// back to portable there.
void useFamily (Family family) noexcept;

[[nodiscard]] inline double sin (double x) noexcept { return functions().sin (x); }
[[nodiscard]] inline double cos (double x) noexcept { return functions().cos (x); }
[[nodiscard]] inline double tan (double x) noexcept { return functions().tan (x); }
[[nodiscard]] inline double exp (double x) noexcept { return functions().exp (x); }
[[nodiscard]] inline double exp2 (double x) noexcept { return functions().exp2 (x); }
[[nodiscard]] inline double pow (double x, double y) noexcept { return functions().pow (x, y); }

[[nodiscard]] inline float sin (float x) noexcept { return functions().sinf (x); }
[[nodiscard]] inline float cos (float x) noexcept { return functions().cosf (x); }
[[nodiscard]] inline float tan (float x) noexcept { return functions().tanf (x); }
[[nodiscard]] inline float tanh (float x) noexcept { return functions().tanhf (x); }
[[nodiscard]] inline float exp2 (float x) noexcept { return functions().exp2f (x); }
[[nodiscard]] inline float pow (float x, float y) noexcept { return functions().powf (x, y); }
[[nodiscard]] inline float atan2 (float y, float x) noexcept { return functions().atan2f (y, x); }

// Exact IEEE arithmetic, the same everywhere: the float squares and their sum
// are formed in double (the squares exactly), then one square root and one
// rounding to float.
[[nodiscard]] inline float hypot (float x, float y) noexcept
{
    const auto dx = static_cast<double> (x);
    const auto dy = static_cast<double> (y);
    return static_cast<float> (std::sqrt (dx * dx + dy * dy));
}
} // namespace tsr::maths
