#pragma once

#include "Controls.h"

namespace tsr
{
// Bends a copy of the record towards the destinations the pitch wheel (-1..1)
// and the mod wheel (0..1) are routed to. Pure: the same inputs always give a
// bit-identical record. With the pitch wheel routed to "Pitch" it leaves the
// record alone; the processor bends the voices instead.
[[nodiscard]] Controls applyWheels (Controls controls, float pitchWheel, float modWheel) noexcept;
} // namespace tsr
