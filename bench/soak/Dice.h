#pragma once

#include <cstdint>
#include <random>

namespace kelo::soak
{
// Seeded draws that come out the same with every standard library: the
// Mersenne Twister's output is fixed by the standard, and the mapping onto
// ranges is done here rather than by the library's distributions.
class Dice
{
public:
    explicit Dice (std::uint64_t seed) : engine (seed) {}

    // Uniform in 0 .. n - 1 (n > 0), by rejection so no value is favoured.
    [[nodiscard]] std::uint64_t below (std::uint64_t n)
    {
        const auto limit = engine.max() - engine.max() % n;
        auto draw = engine();
        while (draw >= limit)
            draw = engine();
        return draw % n;
    }

    // Uniform in lo .. hi, both included.
    [[nodiscard]] int between (int lo, int hi) { return lo + static_cast<int> (below (static_cast<std::uint64_t> (hi - lo) + 1)); }

    // Uniform in [0, 1), 53 bits.
    [[nodiscard]] double unit() { return static_cast<double> (engine() >> 11) * 0x1.0p-53; }

    [[nodiscard]] bool chance (double probability) { return unit() < probability; }

    template <typename Container>
    [[nodiscard]] const auto& pick (const Container& items)
    {
        return items[static_cast<std::size_t> (below (static_cast<std::uint64_t> (std::size (items))))];
    }

private:
    std::mt19937_64 engine;
};
} // namespace kelo::soak
