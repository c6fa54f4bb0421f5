#include "Maths.h"

// SLEEF's header declares the FMA forms only when it is compiled for AVX2;
// this file runs on every x86-64 and only takes their addresses, so it
// declares them itself. They are called only where the processor has FMA.
extern "C"
{
double Sleef_finz_sind1_u10purecfma (double);
double Sleef_finz_cosd1_u10purecfma (double);
double Sleef_finz_tand1_u10purecfma (double);
double Sleef_finz_expd1_u10purecfma (double);
double Sleef_finz_exp2d1_u10purecfma (double);
double Sleef_finz_powd1_u10purecfma (double, double);
float Sleef_finz_sinf1_u10purecfma (float);
float Sleef_finz_cosf1_u10purecfma (float);
float Sleef_finz_tanf1_u10purecfma (float);
float Sleef_finz_tanhf1_u10purecfma (float);
float Sleef_finz_exp2f1_u10purecfma (float);
float Sleef_finz_powf1_u10purecfma (float, float);
float Sleef_finz_atan2f1_u10purecfma (float, float);

double Sleef_cinz_sind1_u10purec (double);
double Sleef_cinz_cosd1_u10purec (double);
double Sleef_cinz_tand1_u10purec (double);
double Sleef_cinz_expd1_u10purec (double);
double Sleef_cinz_exp2d1_u10purec (double);
double Sleef_cinz_powd1_u10purec (double, double);
float Sleef_cinz_sinf1_u10purec (float);
float Sleef_cinz_cosf1_u10purec (float);
float Sleef_cinz_tanf1_u10purec (float);
float Sleef_cinz_tanhf1_u10purec (float);
float Sleef_cinz_exp2f1_u10purec (float);
float Sleef_cinz_powf1_u10purec (float, float);
float Sleef_cinz_atan2f1_u10purec (float, float);
}

namespace tsr::maths
{
namespace
{
constexpr Functions fused {
    Sleef_finz_sind1_u10purecfma,  Sleef_finz_cosd1_u10purecfma,  Sleef_finz_tand1_u10purecfma,
    Sleef_finz_expd1_u10purecfma,  Sleef_finz_exp2d1_u10purecfma, Sleef_finz_powd1_u10purecfma,
    Sleef_finz_sinf1_u10purecfma,  Sleef_finz_cosf1_u10purecfma,  Sleef_finz_tanf1_u10purecfma,
    Sleef_finz_tanhf1_u10purecfma, Sleef_finz_exp2f1_u10purecfma, Sleef_finz_powf1_u10purecfma,
    Sleef_finz_atan2f1_u10purecfma,
};

constexpr Functions portable {
    Sleef_cinz_sind1_u10purec,  Sleef_cinz_cosd1_u10purec,  Sleef_cinz_tand1_u10purec,
    Sleef_cinz_expd1_u10purec,  Sleef_cinz_exp2d1_u10purec, Sleef_cinz_powd1_u10purec,
    Sleef_cinz_sinf1_u10purec,  Sleef_cinz_cosf1_u10purec,  Sleef_cinz_tanf1_u10purec,
    Sleef_cinz_tanhf1_u10purec, Sleef_cinz_exp2f1_u10purec, Sleef_cinz_powf1_u10purec,
    Sleef_cinz_atan2f1_u10purec,
};

[[nodiscard]] bool hasFma() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    // Static initialisers may run before the compiler's own CPU probe.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

[[nodiscard]] const Functions* functionsOf (Family f) noexcept
{
    return f == Family::fused && hasFma() ? &fused : &portable;
}

// Until the first call the table points at forwarders that make the choice,
// so tables built while the program loads already get the chosen functions
// whatever order their initialisers run in.
[[nodiscard]] const Functions* choose() noexcept
{
    const auto* chosen = functionsOf (Family::fused);
    active.store (chosen, std::memory_order_relaxed);
    return chosen;
}

constexpr Functions choosing {
    [] (double x) { return choose()->sin (x); },
    [] (double x) { return choose()->cos (x); },
    [] (double x) { return choose()->tan (x); },
    [] (double x) { return choose()->exp (x); },
    [] (double x) { return choose()->exp2 (x); },
    [] (double x, double y) { return choose()->pow (x, y); },
    [] (float x) { return choose()->sinf (x); },
    [] (float x) { return choose()->cosf (x); },
    [] (float x) { return choose()->tanf (x); },
    [] (float x) { return choose()->tanhf (x); },
    [] (float x) { return choose()->exp2f (x); },
    [] (float x, float y) { return choose()->powf (x, y); },
    [] (float y, float x) { return choose()->atan2f (y, x); },
};
} // namespace

std::atomic<const Functions*> active { &choosing };

Family bestFamily() noexcept
{
    return hasFma() ? Family::fused : Family::portable;
}

Family family() noexcept
{
    const auto* now = active.load (std::memory_order_relaxed);
    return now == &portable ? Family::portable : (now == &fused ? Family::fused : bestFamily());
}

void useFamily (Family f) noexcept
{
    active.store (functionsOf (f), std::memory_order_relaxed);
}
} // namespace tsr::maths
