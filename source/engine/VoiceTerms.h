#pragma once

#include <cstdint>

namespace tsr
{
// What every voice of one output sample shares: the smoothed controls, the
// genome's coefficients and the per-sample modulations (vibrato, tremolo, the
// step's glide target), each formed once per sample exactly as a voice would
// form it. The scalar voice and the voice lanes read the same record, so both
// do the same arithmetic in the same order.
//
// A plain record without member functions: the lanes' object file is built
// for AVX2 and must not lend any code of its own to the rest of the program.
struct VoiceTerms
{
    double twiceRate;     // 2·sr, the oversampled rate
    double motionDrift;   // 0.004·motion: each note's slow pitch drift
    double lfoPhase;
    bool sequenceActive;
    float glideTarget;    // 2^(step note/12), the pattern's transposition
    float tremoloGain;    // 1 − (0.5·tremolo + 0.5)·tremolo depth
    bool vibrato;
    double vibratoFactor; // 2^(vibrato·sin(vibrato phase)·0.5/12)
    bool weird;
    double weirdDepth;    // weird²·0.14: the pitch wobble from the modulator
    double weirdOffset;   // 7·g10
    float feedbackDepth;  // 7·weird: the FM sine's self-feedback

    bool acid;
    float acidAmount;
    float ladderSpan;     // 4200·matter² + 70
    float ladderAccent;   // 0.45·step gain + 0.7
    float ladderCap;      // 0.25·sr
    float ladderDrive;    // 3·alien + 1.4
    float ladderFeedback; // 3.75·g9
    float ladderGain;     // 1.8 + g9

    double detuneRatio;
    double modRatio;
    double ringRatio;     // 7·g4 + 1.5
    float fmIndex;
    float mixNorm;
    float g0, g1, g2, g3;
    float sawBlend;       // 0.45·g15
    float pulseWidth;
    bool chord;
    double chordRatio[3];
    double chordDepth;    // 0.3·fmIndex
    float subLevel;       // 1 − g23
    float foldGain;
    float foldAmount;
    float ringDepth;
    float g7;
    float toneFilter[4];
    float formantLow[4];
    float formantHigh[4];
    float morph;
    float g16;
};
} // namespace tsr
