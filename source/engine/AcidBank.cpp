/*
 * Clamps every number of a bank copy into its range, e.g. selected 7 becomes 3, root 100 becomes
 * 84 and a gate of 0 becomes 5.
 */
#include "AcidBank.h"

#include <algorithm>

namespace tsr
{
AcidBank limited (AcidBank bank) noexcept
{
    bank.selected = std::clamp (bank.selected, 0, acidPatterns - 1);
    bank.root = std::clamp (bank.root, 24, 84);

    for (auto& pattern : bank.patterns)
    {
        pattern.length = std::clamp (pattern.length, 1, acidSteps);
        pattern.swing = std::clamp (pattern.swing, 0, 50);

        for (auto& step : pattern.steps)
        {
            step.pitch = std::clamp (step.pitch, -24, 24);
            step.gate = std::clamp (step.gate, 5, 100);
        }
    }

    return bank;
}
} // namespace tsr
