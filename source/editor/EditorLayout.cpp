/*
 * Computes every child's rectangle from the window's size alone, with two switches: the keyboard
 * and the acid page. A bottom reserve (246 with the keyboard, otherwise 174 when wide or 202 when
 * narrow) fixes the effect row's top. The span from sideTop down to that row is split into three
 * rows for the six side knobs and sets the performance panel's height. The action row, the name
 * header and the effect row are centred on the window, while the save, load, panic and meter
 * cluster hangs from the right edge.
 */
#include "EditorLayout.h"

#include <algorithm>

namespace
{
// Windows wider than this get the wide knobs and browser and a lower effect row.
constexpr int narrowUpTo = 1049;

constexpr int sideTop = 150;        // first side caption
constexpr int actionRowY = 92;
constexpr int actionRowHeight = 27;
constexpr int captionHeight = 20;
constexpr int effectKnobWidth = 110;
constexpr int effectKnobHeight = 108;
constexpr int longestSideKnob = 116;
constexpr int shortestPanel = 240;
constexpr int tallestAcidPanel = 295;
constexpr int widestEffectRow = 850;
} // namespace

EditorLayout editorLayout (int width, int height, bool keyboardVisible, bool acidPage) noexcept
{
    // At 1280 the window is wide; at 1049 or less it is narrow.
    const auto wide = width > narrowUpTo;
    const auto reserve = keyboardVisible ? 246 : wide ? 174 : 202;
    const auto effectTop = height - reserve;
    const auto side = effectTop - sideTop;
    const auto centre = width / 2;

    EditorLayout l;
    l.liquid = { 0, 0, width, height };

    // Example at 1280 × 860 without the keyboard: effectTop is 686 and side 536, so the panel is
    // 536 tall, or 295 on the acid page. It is never under 240, even when side is smaller.
    auto panelHeight = std::max (side, shortestPanel);
    if (acidPage)
        panelHeight = std::min (panelHeight, tallestAcidPanel);
    l.performance = { 170, 145, width - 340, panelHeight };
    l.browser = { 18, 117, wide ? 260 : 236, height - 154 };

    // Six buttons with 4- and 5-pixel gaps span from centre − 216 to centre + 216.
    l.reseed = { centre - 216, actionRowY, 70, actionRowHeight };
    l.capture = { centre - 141, actionRowY, 70, actionRowHeight };
    l.undo = { centre - 66, actionRowY, 52, actionRowHeight };
    l.home = { centre - 9, actionRowY, 52, actionRowHeight };
    l.audition = { centre + 48, actionRowY, 86, actionRowHeight };
    l.perform = { centre + 138, actionRowY, 78, actionRowHeight };

    const auto knobWidth = wide ? 138 : 112;
    const auto pitch = side / 3;
    // At 860 high, a pitch of 178 gives min(157, 116) = 116. At 650 high with the keyboard, side
    // is 254 and pitch 84, which gives 63.
    const auto knobHeight = std::min (pitch - 21, longestSideKnob);
    for (int i = 0; i < EditorLayout::numSideKnobs; ++i)
    {
        const auto row = i / 2;
        const auto left = i % 2 == 0;
        const auto index = static_cast<std::size_t> (i);
        l.captions[index] = { left ? 34 : width - knobWidth - 18, sideTop + row * pitch, knobWidth - 16, captionHeight };
        l.knobs[index] = { left ? 26 : width - knobWidth - 26, sideTop + captionHeight + row * pitch, knobWidth, knobHeight };
    }

    const auto rowWidth = std::min (width - 40, widestEffectRow);
    const auto rowX = width / 2 - rowWidth / 2;
    // At a width of 1280, rowWidth is 850, rowX is 215 and each of the five cells is 170 wide,
    // with the 110-pixel knob centred 30 pixels in.
    const auto cellWidth = rowWidth / 5;
    for (int j = 0; j < EditorLayout::numKnobs - EditorLayout::numSideKnobs; ++j)
    {
        const auto cellX = rowX + j * cellWidth;
        const auto index = static_cast<std::size_t> (EditorLayout::numSideKnobs + j);
        l.captions[index] = { cellX + 9, effectTop, cellWidth - 18, captionHeight };
        l.knobs[index] = { cellX + (cellWidth - effectKnobWidth) / 2, effectTop + captionHeight, effectKnobWidth, effectKnobHeight };
    }

    l.keyboard = { 20, height - 94, width - 40, 61 };
    l.keyWidth = static_cast<float> (width - 40) / 36.0f; // the range's 36 white keys fill the width

    l.name = { centre - 200, 18, 400, 32 };
    // The arrows flank the 400-pixel name box with 6-pixel gaps.
    l.previous = { centre - 236, 23, 30, 25 };
    l.next = { centre + 206, 23, 30, 25 };
    l.info = { centre - 205, 54, 410, 23 };

    l.save = { width - 178, 18, 72, 28 };
    l.load = { width - 98, 18, 72, 28 };
    l.panic = { width - 98, 56, 72, 27 };
    l.library = { 26, 75, 88, 28 };
    l.keys = { 122, 75, 64, 28 };
    // A 65 × 3 track, the width meterWidth clamps the bar to.
    l.meter = { width - 174, 68, 65, 3 };
    return l;
}
