// The liquid light: the fast renderer against a direct evaluation of its
// formulas, determinism, the image it fills, and the cells.

#include "editor/LiquidLight.h"

#include "engine/Hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
namespace light = tsrui::LiquidLight;

// Smoothstep, 3z^2 - 2z^3: 0 at 0, 1 at 1, and smooth(0.5) = 0.5.
float smooth (float z) { return z * z * (3.0f - 2.0f * z); }
// Uses floor, so negative input wraps upward: frac(-0.25) = 0.75.
float frac (float z) { return z - std::floor (z); }

// One pixel of the lighting, written plainly: the library's sines and JUCE's
// own colour conversions and blends, in the formulas' order.
juce::Colour directPixel (const tsr::Controls& c, float phase, float energy, int i, int j)
{
    // Six drift rates, one per wave term, so the layers move against each other as phase grows.
    const auto k1 = 0.34f * phase, k2 = 0.26f * phase, k3 = 0.29f * phase, k4 = 0.21f * phase, k5 = 0.45f * phase, k6 = 0.17f * phase;
    const auto lift = 0.18f * energy;
    // The base hue starts from a seeded draw and shifts with position and matter, then drifts with
    // phase and energy.
    const auto base = tsr::unitDraw (c.seed, 72, 3) + 0.18f * c.x + 0.15f * c.y + 0.12f * c.matter + 0.028f * phase + 0.1f * energy;

    // v runs 0 to 1 down the 256 rows, and u runs 0 to 7.2 across the 384 columns.
    const auto v = static_cast<float> (i) / 255.0f;
    const auto ra = (0.13f * c.weird + 0.34f) * std::sin (8.1f * v + k1);
    const auto rt = 5.6f * v;
    const auto u = 7.2f * static_cast<float> (j) / 383.0f;
    const auto o = ra + u;
    const auto t = (0.16f * c.alien + 0.36f) * std::sin (u - k2) + rt;

    const auto a = std::cos (std::sin (1.4f * o) + 2.6f * t - k4) + std::sin (std::sin (2.3f * t) + 2.2f * o + k3)
                 + 0.17f * std::sin (2.7f * t + 4.2f * o + k5);
    // Glow mask: 0 for a up to -0.25, 1 from a = 0, smoothed in between.
    const auto e = smooth (std::clamp (4.0f * (a + 0.25f), 0.0f, 1.0f));
    // Crest is 1 where a = 0.09 and falls to 0 once a is 0.14 or more away from it.
    const auto crest = 1.0f - smooth (std::min (std::abs (a - 0.09f) / 0.14f, 1.0f));
    const auto wave = std::sin (1.3f * o - 1.9f * t + k6);
    const auto h = frac (0.07f * a + 0.074f * o + base + 0.065f * t + 0.07f * wave * c.weird);
    // Brightness is built from the wave, a fixed 0.38, the energy lift and the crest, then clamped
    // to 0..1.
    const auto b = std::clamp (0.35f * smooth (std::clamp ((wave + 1.0f) / 2.0f, 0.0f, 1.0f)) + 0.38f + lift + 0.25f * crest, 0.0f, 1.0f);

    const auto ink = juce::Colour (0xff050409);
    const auto glow = juce::Colour::fromHSV (h, 0.88f, b, 1.0f).interpolatedWith (juce::Colour::fromHSV (frac (h + 0.17f), 0.55f, 1.0f, 1.0f), 0.5f * crest);
    const auto deep = ink.interpolatedWith (juce::Colour::fromHSV (frac (h + 0.4f), 0.84f, 0.13f, 1.0f), 0.38f);
    // The vignette pulls the top 22% of rows up to 0.85 toward ink (at v = 0) and the bottom 24%
    // up to 0.78 (at v = 1).
    const auto vignette = 0.85f * (1.0f - smooth (std::min (v / 0.22f, 1.0f))) + 0.78f * smooth (std::max ((v - 0.76f) / 0.24f, 0.0f));
    // Blends in the formulas' order: deep toward glow by the mask, then the result toward ink by
    // the vignette.
    return deep.interpolatedWith (glow, e).interpolatedWith (ink, vignette);
}

// The largest of the three colour-channel differences, in levels; alpha is ignored.
int channelDifference (juce::Colour a, juce::Colour b)
{
    return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue()) });
}

struct Frame
{
    tsr::Controls c;
    float phase, energy;
};

// Sets only the fields the lighting reads; the rest keep the record's defaults.
tsr::Controls record (float x, float y, float matter, float alien, float weird, std::int32_t seed)
{
    tsr::Controls c;
    c.x = x;
    c.y = y;
    c.matter = matter;
    c.alien = alien;
    c.weird = weird;
    c.seed = seed;
    return c;
}

TEST (LiquidLight, TheFastRendererIsWithinOneLevelOfTheFormulas)
{
    // Covers the default record, all controls at their extremes, a large phase of 1234.5 where
    // float rounding grows, and a negative seed.
    const Frame frames[] {
        { tsr::Controls(), 0.0f, 0.0f },
        { record (0.9f, 0.1f, 1.0f, 1.0f, 1.0f, 12345), 37.3f, 0.8f },
        { record (0.0f, 1.0f, 0.2f, 0.0f, 0.4f, 7), 1234.5f, 1.0f },
        { record (0.5f, 0.5f, 0.45f, 0.3f, 0.0f, -99), 3.0f, 0.2f },
    };

    for (const auto& f : frames)
    {
        SCOPED_TRACE (f.phase);
        juce::Image image;
        light::render (image, f.c, f.phase, f.energy);

        int worst = 0, differing = 0;
        for (int i = 0; i < light::height; ++i)
            for (int j = 0; j < light::width; ++j)
            {
                // Rows are i and columns j, so getPixelAt takes the column first.
                const auto d = channelDifference (image.getPixelAt (j, i), directPixel (f.c, f.phase, f.energy, i, j));
                worst = std::max (worst, d);
                differing += d > 0 ? 1 : 0;
            }

        EXPECT_LE (worst, 1);
        // Fewer than 1% of pixels may differ at all.
        EXPECT_LT (differing, light::width * light::height / 100); // and rarely even that
    }
}

TEST (LiquidLight, RenderCreatesItsImageOnceAndReusesIt)
{
    juce::Image image;
    light::render (image, {}, 1.0f, 0.0f);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 384);
    EXPECT_EQ (image.getHeight(), 256);
    EXPECT_EQ (image.getFormat(), juce::Image::RGB);

    // An unchanged pixel pointer shows that the second render drew into the existing buffer
    // instead of reallocating it.
    const auto* pixels = image.getPixelData();
    light::render (image, {}, 2.0f, 0.5f);
    EXPECT_EQ (image.getPixelData(), pixels);
}

// Walks a's size only, so b must be at least as large.
bool sameImages (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

TEST (LiquidLight, TheSameRecordPhaseAndEnergyGiveTheSamePicture)
{
    const auto c = record (0.3f, 0.8f, 0.6f, 0.5f, 0.7f, 4242);
    juce::Image first, second;
    light::render (first, c, 5.5f, 0.3f);
    light::render (second, c, 5.5f, 0.3f);
    EXPECT_TRUE (sameImages (first, second));

    // Two identical cleared canvases, so any difference can only come from the cell drawing.
    juce::Image cellsA (juce::Image::RGB, 640, 430, true), cellsB (juce::Image::RGB, 640, 430, true);
    light::cells (cellsA, cellsA.getBounds().toFloat(), c, 5.5f, 0.3f);
    light::cells (cellsB, cellsB.getBounds().toFloat(), c, 5.5f, 0.3f);
    EXPECT_TRUE (sameImages (cellsA, cellsB));

    // A phase step of 0.1 is enough to change the picture.
    light::render (second, c, 5.6f, 0.3f);
    EXPECT_FALSE (sameImages (first, second));
}

TEST (LiquidLight, AtRestTheBaseHueFollowsOnlySeedPositionAndMatter)
{
    auto c = record (0.2f, 0.7f, 0.4f, 0.1f, 0.0f, 99);
    const auto hue = light::baseHue (c, 0.0f, 0.0f);
    c.alien = 0.9f;
    c.weird = 1.0f;
    c.motion = 1.0f;
    c.depth = 0.1f;
    // Alien, weird, motion and depth leave the resting hue unchanged, while a change in matter or
    // seed below moves it.
    EXPECT_EQ (light::baseHue (c, 0.0f, 0.0f), hue);

    EXPECT_NE (light::baseHue (record (0.2f, 0.7f, 0.5f, 0.1f, 0.0f, 99), 0.0f, 0.0f), hue);
    EXPECT_NE (light::baseHue (record (0.2f, 0.7f, 0.4f, 0.1f, 0.0f, 98), 0.0f, 0.0f), hue);
}

TEST (LiquidLight, CellThresholds)
{
    // The gate opens at 0.26 inclusive, and a cell is dark only above 0.58.
    EXPECT_TRUE (light::gateOpen (0.26f));
    EXPECT_FALSE (light::gateOpen (0.2599f));
    EXPECT_FALSE (light::isDarkCell (0.58f)); // a bright dot
    EXPECT_TRUE (light::isDarkCell (0.5801f));

    // About three candidates in four pass the gate; of those, four in ten are dark.
    const tsr::Controls c;
    int drawn = 0, dark = 0;
    for (int n = 0; n < light::numCandidateCells; ++n)
    {
        const auto k = light::cell (n, { 1280.0f, 860.0f }, c, 0.0f, 0.0f);
        drawn += k.drawn ? 1 : 0;
        dark += k.drawn && k.dark ? 1 : 0;
    }
    EXPECT_GT (drawn, 450);
    EXPECT_LT (drawn, 700);
    // Dark cells must make up between a quarter and a half of the drawn ones.
    EXPECT_GT (dark, drawn / 4);
    EXPECT_LT (dark, drawn / 2);
}

TEST (LiquidLight, CellsScaleWithTheirArea)
{
    EXPECT_FLOAT_EQ (light::cellScale ({ 1280.0f, 860.0f }), 1.0f);
    // Halving the width halves the scale even though the height stays at 860.
    EXPECT_FLOAT_EQ (light::cellScale ({ 640.0f, 860.0f }), 0.5f);
    EXPECT_FLOAT_EQ (light::cellScale ({ 2560.0f, 1720.0f }), 2.0f);

    const tsr::Controls c;
    for (int n = 0; n < 40; ++n)
    {
        const auto full = light::cell (n, { 1280.0f, 860.0f }, c, 1.0f, 0.5f);
        const auto half = light::cell (n, { 640.0f, 860.0f }, c, 1.0f, 0.5f);
        ASSERT_EQ (full.drawn, half.drawn);
        // At half width both the radius and the x of the centre halve, and the same cells are
        // drawn.
        EXPECT_FLOAT_EQ (half.radius, full.radius / 2.0f);
        EXPECT_FLOAT_EQ (half.centre.x, full.centre.x / 2.0f);
    }
}

// The fast drawing of the cells and of the stretched light, against what the
// framework draws from the same shapes: equal but for anti-aliasing.
struct Comparison
{
    double meanDifference = 0.0; // levels per channel
    double farOff = 0.0;         // the share of pixels more than 32 levels apart
};

// The mean is the summed channel differences over three channels per pixel; farOff is the share of
// pixels with any channel more than 32 levels apart. Both images must be the same size.
Comparison compare (const juce::Image& a, const juce::Image& b)
{
    double sum = 0.0;
    int far = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen()) + std::abs (p.getBlue() - q.getBlue());
            far += channelDifference (p, q) > 32 ? 1 : 0;
        }
    const auto pixels = static_cast<double> (a.getWidth() * a.getHeight());
    return { sum / (3.0 * pixels), far / pixels };
}

TEST (LiquidLight, CellsLookAsTheFrameworkDrawsThem)
{
    const auto c = record (0.7f, 0.4f, 0.5f, 0.3f, 0.2f, 321);
    juce::Image light;
    light::render (light, c, 4.0f, 0.6f);
    juce::Image fast (juce::Image::RGB, 1280, 860, false), framework (juce::Image::RGB, 1280, 860, false);
    // Both canvases get the same stretched light, so only the cell drawing differs between them.
    light::stretch (light, fast);
    light::stretch (light, framework);
    const auto area = fast.getBounds().toFloat();

    light::cells (fast, area, c, 4.0f, 0.6f);

    juce::Graphics g (framework);
    const auto base = light::baseHue (c, 4.0f, 0.6f);
    for (int n = 0; n < light::numCandidateCells; ++n)
    {
        const auto k = light::cell (n, area, c, 4.0f, 0.6f);
        if (! k.drawn)
            continue;
        // Each colour index steps the hue by 0.17 from the base hue, wrapping past 1.
        const auto colour = juce::Colour::fromHSV (frac (base + 0.17f * static_cast<float> (k.colour)), 0.62f, 0.96f, 1.0f);
        const auto disc = [&k] (float r) { return juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (k.centre); };
        if (k.dark)
        {
            g.setColour (juce::Colour (0xff080411));
            g.fillEllipse (disc (k.radius));
            g.setColour (colour.withAlpha (0.76f));
            // The outline is 1.15 px at the 1280-wide scale of 1 and never thinner than 0.7 px.
            g.drawEllipse (disc (k.radius), std::max (0.7f, 1.15f * light::cellScale (area)));
        }
        else
        {
            g.setColour (colour.interpolatedWith (juce::Colours::white, 0.32f).withAlpha (0.83f));
            // Bright cells are filled discs of three quarters of the radius, 32% toward white, at
            // alpha 0.83.
            g.fillEllipse (disc (0.75f * k.radius));
        }
    }

    const auto difference = compare (fast, framework);
    EXPECT_LT (difference.meanDifference, 0.5);
    EXPECT_LT (difference.farOff, 0.002);
}

TEST (LiquidLight, TheStretchLooksAsTheFrameworksImageDrawing)
{
    juce::Image light;
    light::render (light, record (0.2f, 0.3f, 0.9f, 0.8f, 0.6f, 5), 9.0f, 0.4f);

    // Both sizes stretch the 384 x 256 light by factors that are not whole numbers, about 3.33 and
    // 2.34 across.
    for (const auto& [width, height] : { std::pair { 1280, 860 }, std::pair { 900, 650 } })
    {
        juce::Image fast (juce::Image::RGB, width, height, false), framework (juce::Image::RGB, width, height, false);
        light::stretch (light, fast);
        juce::Graphics (framework).drawImage (light, framework.getBounds().toFloat());

        const auto difference = compare (fast, framework);
        EXPECT_LT (difference.meanDifference, 1.0) << width;
        // Not one pixel may be more than 32 levels away from the framework's drawing.
        EXPECT_EQ (difference.farOff, 0.0) << width;
    }
}
} // namespace
