#pragma once

#include <array>
#include <cstdint>

namespace tsr
{
struct AcidStep
{
    std::int32_t pitch = 0; // semitones above the sequence root, -24..24
    std::int32_t gate = 70; // sounding part of the step in percent, 5..100
    bool rest = false;
    bool accent = false;
    bool slide = false;

    [[nodiscard]] bool operator== (const AcidStep& o) const noexcept
    {
        return pitch == o.pitch && gate == o.gate && rest == o.rest && accent == o.accent && slide == o.slide;
    }
};

inline constexpr int acidSteps = 16;
inline constexpr int acidPatterns = 4;

struct AcidPattern
{
    std::array<AcidStep, acidSteps> steps {};
    std::int32_t length = 16; // steps played, 1..16
    std::int32_t swing = 0;   // percent, 0..50

    [[nodiscard]] bool operator== (const AcidPattern& o) const noexcept
    {
        return steps == o.steps && length == o.length && swing == o.swing;
    }
};

// The default bank: one sixteen-note melody, each pattern starting four steps
// later than the one before and swinging a little more.
[[nodiscard]] constexpr std::array<AcidPattern, acidPatterns> defaultAcidPatterns() noexcept
{
    constexpr std::int32_t melody[acidSteps] { 0, 12, 0, 7, 3, 12, 7, 10, 0, 12, 7, 12, 0, 3, 10, 7 };
    std::array<AcidPattern, acidPatterns> patterns {};

    for (int p = 0; p < acidPatterns; ++p)
    {
        auto& pattern = patterns[static_cast<std::size_t> (p)];
        pattern.swing = 8 * p;

        for (int k = 0; k < acidSteps; ++k)
        {
            auto& step = pattern.steps[static_cast<std::size_t> (k)];
            step.pitch = melody[(4 * p + k) % acidSteps];
            step.rest = k == 2 || k == 6 || k == 11 || k == 15;
            step.accent = k == 0 || k == 4 || k == 8 || k == 14;
            step.slide = k == 4 || k == 8 || k == 12;
        }
    }

    return patterns;
}

struct AcidBank
{
    std::array<AcidPattern, acidPatterns> patterns = defaultAcidPatterns();
    std::int32_t selected = 0; // the pattern that plays, 0..3
    std::int32_t root = 36;    // MIDI note of the sequence root, 24..84

    [[nodiscard]] bool operator== (const AcidBank& o) const noexcept
    {
        return patterns == o.patterns && selected == o.selected && root == o.root;
    }
    [[nodiscard]] bool operator!= (const AcidBank& o) const noexcept { return ! (*this == o); }
};

// Every number of the bank brought into its range; the flags stay as they are.
[[nodiscard]] AcidBank limited (AcidBank bank) noexcept;
} // namespace tsr
