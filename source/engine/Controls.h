#pragma once

#include "Genome.h"
#include "Species.h"

#include <cstdint>

namespace tsr
{
// The control record: every setting of the instrument as plain numbers. The
// processor fills one from its parameters; the engine ticks on it, the genome
// is computed from it, the wheels bend a copy of it and the factory sounds are
// made as records. A default-constructed record carries the parameter defaults.
struct Controls
{
    float x = 0.5f;
    float y = 0.5f;
    float matter = 0.45f;
    float alien = 0.3f;
    float motion = 0.25f;
    float bloom = 0.45f;
    float space = 0.35f;
    float gain = 0.65f;
    std::int32_t seed = 1;
    float depth = 1.0f;
    float resonator = 0.25f;
    float shatter = 0.0f;
    float halo = 0.35f;
    std::int32_t engine = 1; // 0 selects the legacy engine
    float weird = 0.0f;
    float acid = 0.0f;
    float stepGate = 0.58f;
    float tempo = 145.0f;
    float pitchDepth = 1.0f;
    float modDepth = 0.85f;
    float vibrato = 0.0f;
    std::int32_t pattern = 0; // 0 off, k plays rhythm pattern k - 1
    std::int32_t chord = 0;
    std::int32_t pitchRoute = 0;
    std::int32_t modRoute = 0;
    std::int32_t bendRange = 2;
    bool sync = true;
    Genome core = defaultCore;

    [[nodiscard]] bool operator== (const Controls& other) const noexcept
    {
        return x == other.x && y == other.y && matter == other.matter && alien == other.alien
            && motion == other.motion && bloom == other.bloom && space == other.space && gain == other.gain
            && seed == other.seed && depth == other.depth && resonator == other.resonator
            && shatter == other.shatter && halo == other.halo && engine == other.engine
            && weird == other.weird && acid == other.acid && stepGate == other.stepGate
            && tempo == other.tempo && pitchDepth == other.pitchDepth && modDepth == other.modDepth
            && vibrato == other.vibrato && pattern == other.pattern && chord == other.chord
            && pitchRoute == other.pitchRoute && modRoute == other.modRoute
            && bendRange == other.bendRange && sync == other.sync && core == other.core;
    }

    [[nodiscard]] bool operator!= (const Controls& other) const noexcept { return ! (*this == other); }
};
} // namespace tsr
