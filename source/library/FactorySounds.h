#pragma once

#include "engine/Controls.h"

namespace tsr
{
// The factory sounds as control records. Every function
// here is a pure function of its arguments and constant tables: single
// precision, one rounding per operation in the written order (the build uses
// -ffp-contract=off), so the same arguments give a bit-identical record on
// every machine. No allocation, no locks; callable from any thread.

// The control record of factory row index, clamped to 0..159: core families
// for 0..47, sequence families for 48..95, materialControls (index - 96) for
// 96..143 and lowIndustrialControls (index - 144) for 144..159, each with the
// row's own seed.
[[nodiscard]] Controls presetControls (int index) noexcept;

// A material sound (rows 96..143): material clamped to 0..47; 0..15 are
// "Cinematic Alien", 16..31 "Metallic", 32..47 "Industrial".
[[nodiscard]] Controls materialControls (int material, int seed) noexcept;

// A "Low Industrial" sound (rows 144..159): row 0..15, clamped to that range.
[[nodiscard]] Controls lowIndustrialControls (int row, int seed) noexcept;
} // namespace tsr
