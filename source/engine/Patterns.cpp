/*
 * Builds at compile time the table of built-in rhythm patterns that the step clock reads. Each row
 * holds a name, sixteen semitone offsets with R for rests, an accent mask, a legato mask and the
 * steps per beat. Masks are written as one-based step numbers and packed by stepMask, so a row
 * reads the way it would be counted; the clock plays step s & 15 of row r − 1.
 */
#include "Patterns.h"

#include <initializer_list>

namespace tsr
{
namespace
{
// Step numbers as the patterns were written, counted from 1.
constexpr std::uint16_t stepMask (std::initializer_list<int> stepNumbers) noexcept
{
    // Each number n sets bit n − 1: { 1, 5, 9, 13 } gives bits 0, 4, 8 and 12, which is 0x1111. A
    // repeated number changes nothing; numbers must lie in 1 to 16 for their bit to fit in the 16
    // bits.
    std::uint16_t mask = 0;
    for (const auto step : stepNumbers)
        mask = static_cast<std::uint16_t> (mask | (1u << (step - 1)));
    return mask;
}

// A one-letter alias makes rests stand out among the offsets; -99 fits in std::int8_t.
constexpr std::int8_t R = rhythmRest;
} // namespace

// Rows follow the struct's order: name, offsets, accent mask, legato mask, steps per beat. A
// legato mask of 0 gives no legato steps. Steps per beat is 6 only for the three triplet rows and
// 4 elsewhere. The array's size is numRhythmPatterns, which the clock also uses as the highest
// valid pattern value.
const std::array<RhythmPattern, numRhythmPatterns> patterns {{
    { "Chrome 303",        { 0, 0, 12, 0, 3, 0, 7, 0, 10, 0, 12, 0, 7, 3, 0, 0 },   stepMask ({ 1, 5, 9, 13 }),               stepMask ({ 3, 11, 15 }),      4 },
    { "Goa Slide",         { 0, R, 0, 12, 0, 0, 10, 7, 3, R, 0, 0, 12, 7, 10, 0 },   stepMask ({ 1, 7, 9, 15 }),               stepMask ({ 4, 8, 13, 14 }),   4 },
    { "Octave Razor",      { 0, 12, 0, 12, 0, 12, 7, 12, 0, 12, 0, 12, 10, 7, 12, 0 }, stepMask ({ 1, 3, 5, 7, 9, 11, 13, 15 }), stepMask ({ 8, 14, 16 }),      4 },
    { "Spiral Acid",       { 0, 3, 7, 12, 10, 7, 3, 0, 0, 7, 10, 12, 15, 12, 7, 3 }, stepMask ({ 1, 4, 8, 12, 16 }),           stepMask ({ 3, 7, 11, 14 }),   4 },
    { "Rubber Neuron",     { 0, 0, R, 0, 7, 0, 0, 12, 0, R, 3, 0, 10, 0, 7, 0 },     stepMask ({ 1, 5, 9, 11, 15 }),           stepMask ({ 8, 16 }),          4 },
    { "Venom Steps",       { 0, 1, 0, 12, 0, 7, 6, 0, 0, 10, 0, 3, 12, 10, 7, 0 },   stepMask ({ 1, 4, 7, 10, 15 }),           stepMask ({ 4, 7, 12 }),       4 },
    { "Liquid Triplets",   { 0, 0, 12, 0, 7, 0, 3, 0, 10, 0, 12, 7, 0, 3, 0, 0 },    stepMask ({ 1, 4, 7, 10, 13, 16 }),       stepMask ({ 8, 11, 14 }),      6 },
    { "Mind Coil",         { 0, R, 12, 0, 19, 0, 7, 0, R, 3, 10, 0, 12, 7, 3, 0 },   stepMask ({ 1, 6, 11, 16 }),              stepMask ({ 4, 6, 12, 14 }),   4 },
    { "Rolling Entity",    { 0, 0, 0, 12, 0, 7, 0, 0, 3, 0, 10, 0, 0, 12, 7, 0 },    stepMask ({ 1, 5, 9, 13 }),               0,                             4 },
    { "Forest Ticks",      { 0, R, 0, 7, 0, 3, R, 0, 12, 0, 7, 0, R, 10, 0, 3 },     stepMask ({ 1, 7, 11, 16 }),              stepMask ({ 11 }),             4 },
    { "Quantum Gallop",    { 0, 0, 12, 0, R, 0, 7, 0, 3, 0, R, 10, 0, 12, 7, 0 },    stepMask ({ 1, 4, 6, 9, 12, 14 }),        stepMask ({ 6, 13 }),          4 },
    { "Psy Circuit",       { 0, 7, 0, 12, 0, 3, 10, 0, 12, 0, 7, 0, 3, 10, 0, 19 },  stepMask ({ 1, 7, 9, 15 }),               stepMask ({ 4, 8 }),           4 },
    { "Triplet Prism",     { 0, 0, 7, 12, 0, 3, 0, 10, 0, 7, 12, 0, 3, 0, 19, 0 },   stepMask ({ 1, 4, 7, 10, 13, 16 }),       stepMask ({ 9, 15 }),          6 },
    { "Insect Language",   { 0, 12, R, 7, 3, 0, 15, R, 10, 0, 12, 3, 0, 19, 7, 0 },  stepMask ({ 1, 4, 7, 12, 15 }),           stepMask ({ 10 }),             4 },
    { "Fractal Engine",    { 0, 3, 0, 7, 0, 10, 12, 0, 7, 0, 15, 12, 3, 0, 19, 10 }, stepMask ({ 1, 5, 8, 11, 14 }),           stepMask ({ 6, 12, 16 }),      4 },
    { "Darkprog Pulse",    { 0, R, 0, 0, 7, R, 0, 0, 3, R, 0, 10, 0, 0, 7, 0 },      stepMask ({ 1, 5, 9, 13 }),               0,                             4 },
    { "Alien Morse",       { 0, R, 12, R, 0, 7, 0, R, 3, 0, R, 10, 12, R, 7, 0 },    stepMask ({ 1, 3, 11, 15 }),              stepMask ({ 7 }),              4 },
    { "Hyperdimensional",  { 0, 7, 12, 19, 0, 3, 10, 15, 0, 12, 7, 24, 19, 10, 3, 0 }, stepMask ({ 1, 4, 8, 12, 16 }),         stepMask ({ 10, 14, 16 }),     4 },
    { "Synaptic Cascade",  { 0, 12, 7, 3, 0, 15, 10, 7, 0, 19, 12, 10, 7, 3, 12, 0 }, stepMask ({ 1, 4, 7, 10, 15 }),          stepMask ({ 7, 9, 14 }),       4 },
    { "Warp Drive",        { 0, 0, 7, 0, 12, 0, 19, 0, 3, 0, 10, 0, 24, 19, 12, 7 }, stepMask ({ 1, 3, 5, 7, 9, 11, 13, 15 }), stepMask ({ 8, 13 }),          4 },
    { "Bioluminescent",    { 0, 3, 7, 10, 0, 7, 12, 15, 0, 10, 12, 19, 7, 3, 10, 0 }, stepMask ({ 1, 6, 11, 16 }),             stepMask ({ 3, 7, 11 }),       4 },
    { "Broken Euclid",     { 0, R, 7, 0, R, 12, 0, 3, R, 10, 0, R, 19, 7, 0, 12 },   stepMask ({ 1, 3, 6, 10, 13 }),           stepMask ({ 14 }),             4 },
    { "Clockwork Shaman",  { 0, 0, 12, 7, 0, 3, 0, 10, 0, 7, 19, 0, 12, 3, 10, 0 },  stepMask ({ 1, 4, 7, 10, 13, 16 }),       stepMask ({ 8, 11 }),          6 },
    { "Event Spiral",      { 0, 19, 0, 12, 3, 0, 24, 7, 0, 10, 15, 0, 19, 12, 7, 0 }, stepMask ({ 1, 4, 7, 11, 14, 16 }),      stepMask ({ 2, 7, 10, 15 }),   4 },
}};
} // namespace tsr
