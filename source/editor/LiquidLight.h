#pragma once

#include "engine/Controls.h"

#include <juce_graphics/juce_graphics.h>

// The liquid field's background: lit liquid ridges computed at a fixed low
// resolution and stretched over the window, and drifting cells drawn at full
// resolution on top. Pure functions of the sound's record (wheels applied),
// the field's animation phase and its smoothed energy.
namespace tsrui::LiquidLight
{
inline constexpr int width = 384;
inline constexpr int height = 256;
inline constexpr int numCandidateCells = 820;

// Fills the image with the lighting, creating it as a 384 x 256 RGB image
// when it is empty. A non-empty image must be that image; it is reused.
void render (juce::Image& image, const tsr::Controls& c, float phase, float energy);

// Draws the lighting (an RGB image of at least 2 x 2) stretched to fill the
// RGB picture exactly, smoothly: bilinear, sampled at pixel centres.
void stretch (const juce::Image& light, juce::Image& picture);

// Draws the cells into the area of an RGB picture. Some 500 small shapes a
// frame: they are drawn straight into the pixels, since the framework's
// renderer spends several microseconds setting up each one.
void cells (juce::Image& picture, juce::Rectangle<float> area, const tsr::Controls& c, float phase, float energy);

// The hue both operations start from.
[[nodiscard]] float baseHue (const tsr::Controls& c, float phase, float energy) noexcept;

// Cell sizes follow the area: 1 at 1280 x 860, the smaller ratio winning.
[[nodiscard]] float cellScale (juce::Rectangle<float> area) noexcept;

// A candidate cell is drawn when its gate value reaches 0.26, and is a dark
// cell rather than a bright dot when its size draw exceeds 0.58.
[[nodiscard]] constexpr bool gateOpen (float gate) noexcept { return gate >= 0.26f; }
[[nodiscard]] constexpr bool isDarkCell (float sizeDraw) noexcept { return sizeDraw > 0.58f; }

// One candidate cell as cells() draws it.
struct Cell
{
    bool drawn = false;
    bool dark = false;
    juce::Point<float> centre;
    float radius = 0.0f;
    int colour = 0; // index into the four-colour cell palette
};

[[nodiscard]] Cell cell (int n, juce::Rectangle<float> area, const tsr::Controls& c, float phase, float energy) noexcept;
} // namespace tsrui::LiquidLight
