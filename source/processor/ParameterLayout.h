#pragma once

#include <array>

namespace kelo::parameterIds
{
// The parameters behind the control record, in the order the record's scalar
// fields are read (the genes "g0".."g23" are separate).
inline constexpr std::array<const char*, 28> controls {
    "x", "y", "matter", "alien", "motion", "bloom", "space", "gain", "seed", "depth",
    "resonator", "shatter", "halo", "engine", "factory", "weird", "acid", "chord", "pattern",
    "tempo", "sync", "stepGate", "pitchRoute", "modRoute", "bendRange", "pitchDepth",
    "modDepth", "vibrato"
};

// Indices into `controls`, so the record is filled without looking names up.
enum Control
{
    x, y, matter, alien, motion, bloom, space, gain, seed, depth,
    resonator, shatter, halo, engine, factory, weird, acid, chord, pattern,
    tempo, sync, stepGate, pitchRoute, modRoute, bendRange, pitchDepth,
    modDepth, vibrato
};

inline constexpr std::array<const char*, 24> genes {
    "g0", "g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8", "g9", "g10", "g11",
    "g12", "g13", "g14", "g15", "g16", "g17", "g18", "g19", "g20", "g21", "g22", "g23"
};
} // namespace kelo::parameterIds
