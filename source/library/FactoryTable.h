#pragma once

#include <array>
#include <cstdint>

namespace tsr
{
// One factory sound: texts and the organism seed its control record is
// synthesised from (tsr::presetControls). No parameter values are stored.
struct Preset
{
    const char* name;
    const char* category; // always one of tsr::categories
    const char* description;
    std::int32_t seed;
};

inline constexpr int numPresets = 160;
inline constexpr int numCategories = 15;

// The 160 factory sounds; the index is the sound's identity (the "factory"
// parameter, the host program number, the input of tsr::presetControls).
// Families are contiguous, in the order of tsr::categories: eight of 6 rows
// (0..47), then seven of 16 rows (48..159).
extern const std::array<Preset, numPresets> presets;

// The 15 family names in browser order.
extern const std::array<const char*, numCategories> categories;

// The family (position in tsr::categories) of a factory row, from its index
// alone: index / 6 for 0..47, 8 + (index - 48) / 16 for 48..159. The index is
// clamped to 0..159 first.
[[nodiscard]] constexpr int presetFamily (int index) noexcept
{
    const int i = index < 0 ? 0 : (index >= numPresets ? numPresets - 1 : index);
    return i < 48 ? i / 6 : 8 + (i - 48) / 16;
}
} // namespace tsr
