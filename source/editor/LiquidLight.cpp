#include "LiquidLight.h"

#include "engine/Hash.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

// The lighting costs about seven sines and three colour conversions per pixel.
// Written plainly (std::sin, juce::Colour::fromHSV, interpolatedWith) a frame
// takes far longer than the field's 24 Hz allows, so this is the same sum in a
// form the compiler vectorises: sines from a short polynomial, and the
// colours in whole numbers exactly as juce::Colour computes them. Only the
// sines differ from the library's (by about 1e-7), so no channel is ever more
// than one level away from the plain evaluation.
namespace tsrui::LiquidLight
{
namespace
{
// Adding and subtracting 1.5 * 2^23 rounds to the nearest integer, ties to
// even, as juce::roundToInt does (for |x| < 2^22).
constexpr float roundingMagic = 12582912.0f;

inline float nearest (float x) noexcept { return (x + roundingMagic) - roundingMagic; }

inline float floorOf (float x) noexcept
{
    const auto truncated = static_cast<float> (static_cast<std::int32_t> (x));
    return truncated - static_cast<float> (x < truncated);
}

inline float frac (float x) noexcept { return x - floorOf (x); }

inline float smooth (float z) noexcept { return z * z * (3.0f - 2.0f * z); }

inline float clampUnit (float z) noexcept { return std::min (std::max (z, 0.0f), 1.0f); }

// sin(a) for |a| <= pi/2, Taylor to the 11th power: error below 1e-7.
inline float sinNear (float a) noexcept
{
    const auto a2 = a * a;
    return a + a * a2 * (-1.66666667e-1f + a2 * (8.33333333e-3f + a2 * (-1.98412698e-4f + a2 * (2.75573192e-6f + a2 * -2.50521084e-8f))));
}

// x less the nearest multiple of 2 pi, in -pi..pi. The multiple is taken in two
// parts, the first short enough to multiply exactly.
inline float reduced (float x) noexcept
{
    constexpr float inverseTwoPi = 0.159154943f;
    constexpr float twoPiHigh = 6.28125f;
    constexpr float twoPiLow = 1.93530717958647692e-3f;
    const auto q = nearest (x * inverseTwoPi);
    return (x - q * twoPiHigh) - q * twoPiLow;
}

constexpr float pi = 3.14159265f;
constexpr float halfPi = 1.57079633f;

inline float fastSin (float x) noexcept
{
    const auto r = reduced (x);
    const auto a = std::fabs (r);
    return std::copysign (sinNear (std::min (a, pi - a)), r);
}

inline float fastCos (float x) noexcept { return sinNear (halfPi - std::fabs (reduced (x))); }

// One 8-bit channel of juce::Colour::fromHSV: v is the brightness times 255,
// w the channel's share of the saturation (0, f, 1 - f or 1 by hue sector).
inline std::int32_t channel (float v, float s, float w) noexcept
{
    return static_cast<std::int32_t> (nearest (v * (1.0f - s * w)));
}

struct Rgb
{
    std::int32_t r, g, b;
};

// Whether the sector is one of two, as 0 or 1: the selections below are
// sums of products, which the compiler vectorises where branches would stop it.
inline float in (std::int32_t sector, std::int32_t a, std::int32_t b) noexcept
{
    return static_cast<float> ((sector == a) | (sector == b));
}

// juce::Colour::fromHSV (h, s, v, 1), channel by channel without branches.
inline Rgb hsv (float h, float s, float v) noexcept
{
    const auto vv = std::min (std::max (v * 255.0f, 0.0f), 255.0f);
    const auto hh = ((h - floorOf (h)) * 360.0f) / 60.0f;
    const auto whole = static_cast<std::int32_t> (hh);
    const auto f = hh - static_cast<float> (whole);
    const auto sector = std::min (whole, 5);
    const auto g = 1.0f - f;

    const auto wr = in (sector, 1, 1) * f + in (sector, 4, 4) * g + in (sector, 2, 3);
    const auto wg = in (sector, 0, 0) * g + in (sector, 3, 3) * f + in (sector, 4, 5);
    const auto wb = in (sector, 2, 2) * g + in (sector, 5, 5) * f + in (sector, 0, 1);
    return { channel (vv, s, wr), channel (vv, s, wg), channel (vv, s, wb) };
}

// juce::Colour::interpolatedWith between opaque colours, as a weight of
// 0..256: none at or below 0, the other colour whole at or above 1.
inline std::int32_t tweenAmount (float proportion) noexcept
{
    const auto weight = static_cast<std::int32_t> (nearest (std::min (std::max (proportion, 0.0f), 1.0f) * 255.0f));
    return weight + static_cast<std::int32_t> (proportion >= 1.0f);
}

inline std::int32_t tween (std::int32_t from, std::int32_t to, std::int32_t amount) noexcept
{
    return from + (((to - from) * amount) >> 8);
}

inline Rgb tween (Rgb from, Rgb to, std::int32_t amount) noexcept
{
    return { tween (from.r, to.r, amount), tween (from.g, to.g, amount), tween (from.b, to.b, amount) };
}

constexpr Rgb ink { 5, 4, 9 }; // 0xff050409

struct Frame
{
    float k1, k2, k3, k4, k5, k6, lift, base, weird, rowAmplitude, columnAmplitude;
};

// Four of the six sines have arguments that split into a part of the row and
// a part of the column: sin (r + c) = sin r cos c + cos r sin c, with the
// column parts' sines and cosines computed once a frame.
enum Split
{
    fold,  // 1.4 o
    twist, // 2.3 t
    ripple, // 2.7 t + 4.2 o + k5
    wave,  // 1.3 o - 1.9 t + k6
    numSplits
};

struct Columns
{
    std::array<float, width> u, term;
    std::array<std::array<float, width>, numSplits> sine, cosine;
};

// One row of packed 0x00rrggbb pixels. The clones' resolver runs before a
// sanitizer's runtime has started, so sanitized builds keep the plain form.
#if defined(__GNUC__) && defined(__x86_64__) && ! defined(__clang__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
__attribute__ ((target_clones ("avx2", "default")))
#endif
void renderRow (const Frame& fr, int i, const Columns& columns, std::uint32_t* out) noexcept
{
    const auto v = static_cast<float> (i) / 255.0f;
    const auto ra = fr.rowAmplitude * fastSin (8.1f * v + fr.k1);
    const auto rt = 5.6f * v;
    const std::array<float, numSplits> rowPart { 1.4f * ra, 2.3f * rt, 2.7f * rt + 4.2f * ra + fr.k5, 1.3f * ra - 1.9f * rt + fr.k6 };
    std::array<float, numSplits> rs {}, rc {};
    for (std::size_t k = 0; k < numSplits; ++k)
    {
        rs[k] = fastSin (rowPart[k]);
        rc[k] = fastCos (rowPart[k]);
    }

    const auto vignette = 0.85f * (1.0f - smooth (std::min (v / 0.22f, 1.0f))) + 0.78f * smooth (std::max ((v - 0.76f) / 0.24f, 0.0f));
    const auto darken = tweenAmount (vignette);
    const auto deepAmount = tweenAmount (0.38f);
    const auto split = [&] (Split k, std::size_t j) { return rs[k] * columns.cosine[k][j] + rc[k] * columns.sine[k][j]; };

    for (std::size_t j = 0; j < width; ++j)
    {
        const auto o = ra + columns.u[j];
        const auto t = columns.term[j] + rt;

        const auto a = fastCos (split (fold, j) + 2.6f * t - fr.k4)
                     + fastSin (split (twist, j) + 2.2f * o + fr.k3)
                     + 0.17f * split (ripple, j);

        const auto e = smooth (clampUnit (4.0f * (a + 0.25f)));
        const auto crest = 1.0f - smooth (std::min (std::fabs (a - 0.09f) / 0.14f, 1.0f));
        const auto c = split (wave, j);
        const auto h = frac (0.07f * a + 0.074f * o + fr.base + 0.065f * t + 0.07f * c * fr.weird);
        const auto b = clampUnit (0.35f * smooth (clampUnit ((c + 1.0f) / 2.0f)) + 0.38f + fr.lift + 0.25f * crest);

        const auto glow = tween (hsv (h, 0.88f, b), hsv (frac (h + 0.17f), 0.55f, 1.0f), tweenAmount (0.5f * crest));
        const auto deep = tween (ink, hsv (frac (h + 0.4f), 0.84f, 0.13f), deepAmount);
        const auto lit = tween (tween (deep, glow, tweenAmount (e)), ink, darken);

        out[j] = static_cast<std::uint32_t> ((lit.r << 16) | (lit.g << 8) | lit.b);
    }
}
} // namespace

float baseHue (const tsr::Controls& c, float phase, float energy) noexcept
{
    return tsr::unitDraw (c.seed, 72, 3) + 0.18f * c.x + 0.15f * c.y + 0.12f * c.matter + 0.028f * phase + 0.1f * energy;
}

void render (juce::Image& image, const tsr::Controls& c, float phase, float energy)
{
    if (image.isNull())
        image = juce::Image (juce::Image::RGB, width, height, false);

    jassert (image.getWidth() == width && image.getHeight() == height);

    const Frame frame { 0.34f * phase, 0.26f * phase, 0.29f * phase, 0.21f * phase, 0.45f * phase, 0.17f * phase,
                        0.18f * energy, baseHue (c, phase, energy), c.weird,
                        0.13f * c.weird + 0.34f, 0.16f * c.alien + 0.36f };

    Columns columns {};
    for (std::size_t j = 0; j < width; ++j)
    {
        const auto u = 7.2f * static_cast<float> (j) / 383.0f;
        const auto term = frame.columnAmplitude * fastSin (u - frame.k2);
        const std::array<float, numSplits> part { 1.4f * u, 2.3f * term, 2.7f * term + 4.2f * u, 1.3f * u - 1.9f * term };
        columns.u[j] = u;
        columns.term[j] = term;
        for (std::size_t k = 0; k < numSplits; ++k)
        {
            columns.sine[k][j] = fastSin (part[k]);
            columns.cosine[k][j] = fastCos (part[k]);
        }
    }

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    std::array<std::uint32_t, width> row {};
    for (int i = 0; i < height; ++i)
    {
        renderRow (frame, i, columns, row.data());

        auto* line = pixels.getLinePointer (i);
        for (int j = 0; j < width; ++j)
        {
            auto* pixel = reinterpret_cast<juce::PixelRGB*> (line + j * pixels.pixelStride);
            const auto argb = row[static_cast<std::size_t> (j)];
            pixel->setARGB (0xff, static_cast<juce::uint8> (argb >> 16), static_cast<juce::uint8> (argb >> 8), static_cast<juce::uint8> (argb));
        }
    }
}

float cellScale (juce::Rectangle<float> area) noexcept
{
    return std::min (area.getHeight() / 860.0f, area.getWidth() / 1280.0f);
}

Cell cell (int n, juce::Rectangle<float> area, const tsr::Controls& c, float phase, float energy) noexcept
{
    const auto wobble = 0.026f * c.motion + 0.024f + 0.02f * energy;
    const auto a = tsr::unitDraw (c.seed, 201 + n, 2);
    const auto b = tsr::unitDraw (c.seed, 201 + n, 3);
    const auto px = frac (a + wobble * std::sin (10.0f * b + 0.39f * phase + 0.03f * static_cast<float> (n)));
    const auto py = frac (b + wobble * std::cos (8.0f * px - 0.31f * phase));

    Cell result;
    result.drawn = gateOpen (0.5f + 0.5f * std::sin (13.0f * px - 8.0f * py + std::sin (9.0f * py) + 0.13f * phase));
    if (! result.drawn)
        return result;

    const auto d = tsr::unitDraw (c.seed, 201 + n, 4);
    result.dark = isDarkCell (d);
    result.radius = (11.0f * d * d * d + 0.85f) * (1.0f + 0.2f * energy) * cellScale (area);
    result.centre = { area.getX() + px * area.getWidth(), area.getY() + py * area.getHeight() };
    result.colour = n % 4;
    return result;
}

namespace
{
constexpr int channels = 3;

// For each pixel of a stretched axis: the first of the two source pixels
// around its centre, and the weight of the second (0..256).
struct Tap
{
    int first, weight;
};

std::vector<Tap> taps (int targetSize, int sourceSize)
{
    std::vector<Tap> result (static_cast<std::size_t> (targetSize));
    const auto ratio = static_cast<float> (sourceSize) / static_cast<float> (targetSize);
    for (int i = 0; i < targetSize; ++i)
    {
        const auto position = juce::jlimit (0.0f, static_cast<float> (sourceSize - 1), (static_cast<float> (i) + 0.5f) * ratio - 0.5f);
        const auto first = std::min (static_cast<int> (position), std::max (sourceSize - 2, 0));
        result[static_cast<std::size_t> (i)] = { first, juce::roundToInt ((position - static_cast<float> (first)) * 256.0f) };
    }
    return result;
}

#if defined(__GNUC__) && defined(__x86_64__) && ! defined(__clang__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
__attribute__ ((target_clones ("avx2", "default")))
#endif
void blendRows (const juce::uint8* upper, const juce::uint8* lower, std::uint16_t weight, juce::uint8* out, std::size_t length) noexcept
{
    const auto keep = static_cast<std::uint16_t> (256 - weight);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<juce::uint8> ((upper[i] * keep + lower[i] * weight + 128) >> 8);
}

// Anti-aliased shapes over an RGB picture. Coverage falls off linearly over
// one pixel across the edge, measured from each pixel's centre.
class Painter
{
public:
    explicit Painter (juce::Image& picture) : pixels (picture, juce::Image::BitmapData::readWrite)
    {
        jassert (pixels.pixelFormat == juce::Image::RGB);
    }

    // A disc of radius r filled with `fill` at fillAlpha, then, when
    // ringAlpha > 0, a ring of the given width on its edge in `ring`.
    void disc (juce::Point<float> centre, float r, juce::Colour fill, float fillAlpha,
               juce::Colour ring = {}, float ringAlpha = 0.0f, float ringWidth = 0.0f)
    {
        const auto halfRing = ringAlpha > 0.0f ? ringWidth / 2.0f : 0.0f;
        const auto reach = std::max (r, r + halfRing) + 0.5f;
        // Inside this radius the fill covers the pixel whole and the ring not at all.
        const auto solid = fillAlpha >= 1.0f ? r - halfRing - 0.5f : -1.0f;
        juce::PixelRGB solidPixel;
        solidPixel.set (fill.getPixelARGB());

        const auto y0 = std::max (0, static_cast<int> (std::floor (centre.y - reach)));
        const auto y1 = std::min (pixels.height - 1, static_cast<int> (std::ceil (centre.y + reach)));
        for (int y = y0; y <= y1; ++y)
        {
            const auto dy = static_cast<float> (y) + 0.5f - centre.y;
            const auto span = reach * reach - dy * dy;
            if (span <= 0.0f)
                continue;

            // Only the pixels whose centres lie within reach on this row.
            const auto half = std::sqrt (span);
            const auto x0 = std::max (0, static_cast<int> (std::floor (centre.x - half - 0.5f)));
            const auto x1 = std::min (pixels.width - 1, static_cast<int> (std::ceil (centre.x + half - 0.5f)));
            auto* pixel = pixels.getPixelPointer (x0, y);
            for (int x = x0; x <= x1; ++x, pixel += pixels.pixelStride)
            {
                auto& target = *reinterpret_cast<juce::PixelRGB*> (pixel);
                const auto dx = static_cast<float> (x) + 0.5f - centre.x;
                const auto distance = std::sqrt (dx * dx + dy * dy);
                if (distance <= solid)
                {
                    target = solidPixel;
                    continue;
                }

                blend (target, fill, fillAlpha * clampUnit (r + 0.5f - distance));
                if (ringAlpha > 0.0f)
                    blend (target, ring, ringAlpha * clampUnit (halfRing + 0.5f - std::fabs (distance - r)));
            }
        }
    }

private:
    static juce::uint8 mix (juce::uint8 from, juce::uint8 to, float amount) noexcept
    {
        return static_cast<juce::uint8> (static_cast<float> (from) + (static_cast<float> (to) - static_cast<float> (from)) * amount + 0.5f);
    }

    static void blend (juce::PixelRGB& pixel, juce::Colour colour, float amount) noexcept
    {
        if (amount <= 0.0f)
            return;
        pixel.setARGB (0xff, mix (pixel.getRed(), colour.getRed(), amount), mix (pixel.getGreen(), colour.getGreen(), amount),
                       mix (pixel.getBlue(), colour.getBlue(), amount));
    }

    juce::Image::BitmapData pixels;
};
} // namespace

void cells (juce::Image& picture, juce::Rectangle<float> area, const tsr::Controls& c, float phase, float energy)
{
    const auto base = baseHue (c, phase, energy);
    std::array<juce::Colour, 4> palette, dots;
    for (std::size_t q = 0; q < palette.size(); ++q)
    {
        palette[q] = juce::Colour::fromHSV (frac (base + 0.17f * static_cast<float> (q)), 0.62f, 0.96f, 1.0f);
        dots[q] = palette[q].interpolatedWith (juce::Colours::white, 0.32f);
    }

    const auto outline = std::max (0.7f, 1.15f * cellScale (area));
    const juce::Colour darkFill { 0xff080411 };
    Painter painter (picture);

    for (int n = 0; n < numCandidateCells; ++n)
    {
        const auto k = cell (n, area, c, phase, energy);
        const auto colour = static_cast<std::size_t> (k.colour);
        if (! k.drawn)
            continue;

        if (k.dark)
            painter.disc (k.centre, k.radius, darkFill, 1.0f, palette[colour], 0.76f, outline);
        else
            painter.disc (k.centre, 0.75f * k.radius, dots[colour], 0.83f);
    }
}

void stretch (const juce::Image& light, juce::Image& picture)
{
    const juce::Image::BitmapData source (light, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData target (picture, juce::Image::BitmapData::writeOnly);
    jassert (source.pixelFormat == juce::Image::RGB && target.pixelFormat == juce::Image::RGB);
    jassert (source.width >= 2 && source.height >= 2);

    const auto columns = taps (target.width, source.width);
    const auto rows = taps (target.height, source.height);

    const auto rowLength = static_cast<std::size_t> (target.width * channels);
    std::vector<juce::uint8> upper (rowLength), lower (rowLength);
    int upperRow = -1, lowerRow = -1;

    // Where each target pixel reads its left source pixel, and the weight of
    // the one on its right.
    std::vector<int> offsets (columns.size());
    std::vector<int> weights (columns.size());
    for (std::size_t x = 0; x < columns.size(); ++x)
    {
        offsets[x] = columns[x].first * channels;
        weights[x] = columns[x].weight;
    }

    // A source row stretched to the target's width.
    const auto widen = [&] (int row, std::vector<juce::uint8>& wide)
    {
        const auto* line = source.getLinePointer (row);
        auto* out = wide.data();
        for (std::size_t x = 0; x < offsets.size(); ++x, out += channels)
        {
            const auto* a = line + offsets[x];
            const auto w = weights[x];
            const auto keep = 256 - w;
            out[0] = static_cast<juce::uint8> ((a[0] * keep + a[3] * w + 128) >> 8);
            out[1] = static_cast<juce::uint8> ((a[1] * keep + a[4] * w + 128) >> 8);
            out[2] = static_cast<juce::uint8> ((a[2] * keep + a[5] * w + 128) >> 8);
        }
    };

    for (int y = 0; y < target.height; ++y)
    {
        const auto tap = rows[static_cast<std::size_t> (y)];
        const auto second = std::min (tap.first + 1, source.height - 1);
        if (upperRow != tap.first)
        {
            if (lowerRow == tap.first)
                std::swap (upper, lower);
            else
                widen (tap.first, upper);
            upperRow = tap.first;
            lowerRow = -1;
        }
        if (lowerRow != second)
        {
            widen (second, lower);
            lowerRow = second;
        }

        blendRows (upper.data(), lower.data(), static_cast<std::uint16_t> (tap.weight), target.getLinePointer (y), rowLength);
    }
}
} // namespace tsrui::LiquidLight
