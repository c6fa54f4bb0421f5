// Where the window puts its children: the layout's numbers at the sizes that
// decide them, and the real components standing where the layout says.

#include "EditorTestSupport.h"

#include "editor/EditorLayout.h"
#include "editor/Knobs.h"

#include <gtest/gtest.h>

namespace
{
// Checks the pure layout function editorLayout (width, height, keyboard, acid page) against fixed
// numbers, then checks that a live editor places its real children at exactly those rectangles.
// The layout tests are plain value checks with no editor and no shared state. The window tests
// open a kelotest::OpenEditor, resize it or flip its toggles, and look up children by component
// name. The two helpers read the effect row's top from the first caption after the side knobs, and
// the side pitch from captions 0 and 2, which stand one above the other in the left column.
int effectRowTop (const EditorLayout& l) { return l.captions[EditorLayout::numSideKnobs].getY(); }
int sidePitch (const EditorLayout& l) { return l.captions[2].getY() - l.captions[0].getY(); }

// One row of expected layout numbers for a window size and keyboard state, with the acid page off.
struct SizeCase
{
    int width, height;
    bool keyboard;
    // effectTop minus panelHeight is 150 in every row, for example 448 - 298 and 614 - 464, so the
    // panel ends a fixed distance above the effect row.
    int effectTop, panelHeight, pitch, knobHeight, knobWidth, browserWidth;
};

TEST (EditorLayout, DerivesEverySizeFromTheWindow)
{
    // The 1049 and 1050 rows differ only by one pixel of width, yet the knob width jumps from 112
    // to 138 and the browser from 236 to 260, so they pin the threshold between the narrow and
    // wide settings.
    const SizeCase cases[] {
        // The smallest window: reserve 202, side height 298.
        { 900, 650, false, 448, 298, 99, 78, 112, 236 },
        // The opening size with the keyboard: reserve 246, side height 464;
        // the side knobs reach their longest, 116.
        { 1280, 860, true, 614, 464, 154, 116, 138, 260 },
        // The narrow settings end at 1049.
        { 1049, 860, false, 658, 508, 169, 116, 112, 236 },
        { 1050, 860, false, 686, 536, 178, 116, 138, 260 },
        // A panel never shrinks below 240.
        { 900, 650, true, 404, 254, 84, 63, 112, 236 },
    };

    for (const auto& c : cases)
    {
        // Labels each failure with its case, because the loop runs every case even after one
        // fails.
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.keyboard ? " with keys" : ""));
        const auto l = editorLayout (c.width, c.height, c.keyboard, false);
        EXPECT_EQ (effectRowTop (l), c.effectTop);
        EXPECT_EQ (l.performance.getHeight(), c.panelHeight);
        EXPECT_EQ (sidePitch (l), c.pitch);
        EXPECT_EQ (l.knobs[0].getHeight(), c.knobHeight);
        EXPECT_EQ (l.knobs[0].getWidth(), c.knobWidth);
        // The caption is 16 narrower than its knob: 8 inside each edge, which matches the x
        // offsets checked in SideKnobsStandInTwoColumns.
        EXPECT_EQ (l.captions[0].getWidth(), c.knobWidth - 16);
        EXPECT_EQ (l.browser.getWidth(), c.browserWidth);
        // The browser keeps a fixed 154 pixels of the window's height, whatever the size or
        // keyboard, for example 860 - 154 = 706.
        EXPECT_EQ (l.browser.getHeight(), c.height - 154);
        // Knob 6 is the first effect knob, and it sits 20 below its caption row's top.
        EXPECT_EQ (l.knobs[6].getY(), c.effectTop + 20);
    }
}

TEST (EditorLayout, TheAcidPageLimitsThePanelTo295)
{
    // With the acid page on, 295 is a ceiling and not a fixed height: at 900 x 650 with the
    // keyboard the panel stays at its 254.
    EXPECT_EQ (editorLayout (900, 650, false, true).performance.getHeight(), 295);
    EXPECT_EQ (editorLayout (1280, 860, false, true).performance.getHeight(), 295);
    EXPECT_EQ (editorLayout (900, 650, true, true).performance.getHeight(), 254);
}

TEST (EditorLayout, TheEffectRowIsAtMost850WideAndCentred)
{
    const auto wide = editorLayout (1280, 860, true, false);
    // At width 1280 the 850-wide row starts at (1280 - 850) / 2 = 215. Captions 6 to 10 span it,
    // inset 9 at both outer ends.
    EXPECT_EQ (wide.captions[6].getX(), 215 + 9);
    EXPECT_EQ (wide.captions[10].getRight(), 215 + 850 - 9);
    // An effect knob is centred in a 170-wide slot (850 / 5); with a knob width of 110 that gives
    // an offset of 30.
    EXPECT_EQ (wide.knobs[6].getX(), 215 + (170 - 110) / 2);

    const auto narrow = editorLayout (900, 650, false, false);
    // At 900 wide, (900 - 850) / 2 = 25 centres the row, so the cap of 850 still applies below
    // 1050.
    EXPECT_EQ (narrow.captions[6].getX(), 25 + 9); // still 850 wide, from x 25
}

TEST (EditorLayout, SideKnobsStandInTwoColumns)
{
    const auto l = editorLayout (1280, 860, false, false);
    for (int i = 0; i < EditorLayout::numSideKnobs; ++i)
    {
        const auto& knob = l.knobs[static_cast<std::size_t> (i)];
        const auto& caption = l.captions[static_cast<std::size_t> (i)];
        // Even indices go to the left column at x 26. Odd indices mirror them on the right at 1280
        // - 138 - 26 = 1116, with 138 being the wide knob width.
        EXPECT_EQ (knob.getX(), i % 2 == 0 ? 26 : 1280 - 138 - 26) << i;
        // Each caption sits 8 inside its knob: 26 + 8 on the left, and 1116 + 8 = 1280 - 138 - 18
        // on the right.
        EXPECT_EQ (caption.getX(), i % 2 == 0 ? 34 : 1280 - 138 - 18) << i;
        // Each knob starts where its caption ends, so a caption heads its knob with no gap.
        EXPECT_EQ (knob.getY(), caption.getBottom()) << i;
    }
}

TEST (EditorLayout, ShowingTheKeyboardLiftsTheEffectRow)
{
    // The lift depends only on the width setting: 72 at 1050 and above, 44 at 1049 and below, at
    // the same height of 860.
    for (const auto& [width, lift] : { std::pair { 1280, 72 }, std::pair { 1050, 72 }, std::pair { 1049, 44 }, std::pair { 900, 44 } })
        EXPECT_EQ (effectRowTop (editorLayout (width, 860, false, false)) - effectRowTop (editorLayout (width, 860, true, false)), lift) << width;
}

TEST (EditorLayout, HeaderAndCornersFollowTheWidth)
{
    const auto l = editorLayout (1280, 860, false, false);
    // The 400-wide name box is centred, (1280 - 400) / 2 = 440. The arrows sit 6 outside it: 440 -
    // 6 - 30 = 404 and 840 + 6 = 846.
    EXPECT_EQ (l.name, juce::Rectangle<int> (440, 18, 400, 32));
    EXPECT_EQ (l.previous, juce::Rectangle<int> (404, 23, 30, 25));
    EXPECT_EQ (l.next, juce::Rectangle<int> (846, 23, 30, 25));
    EXPECT_EQ (l.reseed, juce::Rectangle<int> (424, 92, 70, 27));
    EXPECT_EQ (l.perform, juce::Rectangle<int> (778, 92, 78, 27));
    EXPECT_EQ (l.save, juce::Rectangle<int> (1102, 18, 72, 28));
    // The panic button's right edge is 1182 + 72 = 1254, which is 26 from the window's right edge,
    // the same margin as the side knobs.
    EXPECT_EQ (l.panic, juce::Rectangle<int> (1182, 56, 72, 27));
    // The keyboard spans the width less 20 on each side. Its key width divides that 1240 into 36
    // equal keys.
    EXPECT_EQ (l.keyboard, juce::Rectangle<int> (20, 766, 1240, 61));
    EXPECT_FLOAT_EQ (l.keyWidth, 1240.0f / 36.0f);
}

// The editor applies the layout to its real children, found by name.
TEST (EditorWindow, ChildrenStandWhereTheLayoutSays)
{
    kelotest::OpenEditor open;
    auto& editor = *open.editor;

    for (const auto& [width, height, keys] : { std::tuple { 900, 650, false }, std::tuple { 1280, 860, true }, std::tuple { 1049, 700, true } })
    {
        SCOPED_TRACE (juce::String (width) + " x " + juce::String (height));
        editor.setSize (width, height);
        // toggle flips the state, so it is pressed only when the current state differs from the
        // case; pressing it every time would undo the case's setting.
        if (open.find<juce::Button> ("keyboardToggle").getToggleState() != keys)
            open.toggle ("KEYS");

        // The expected rectangles come from the same function the editor uses, with the acid page
        // off, as it is after opening.
        const auto l = editorLayout (width, height, keys, false);
        for (std::size_t i = 0; i < knobIdentities.size(); ++i)
            EXPECT_EQ (open.find (knobIdentities[i].parameterId).getBounds(), l.knobs[i]) << knobIdentities[i].parameterId;

        EXPECT_EQ (open.find ("molecules").getBounds(), l.liquid);
        EXPECT_EQ (open.find ("performancePanel").getBounds(), l.performance);
        EXPECT_EQ (open.find ("presetBrowser").getBounds(), l.browser);
        EXPECT_EQ (open.find ("keyboard").getBounds(), l.keyboard);
        EXPECT_EQ (open.find ("libraryToggle").getBounds(), l.library);
        EXPECT_EQ (open.button ("AUDITION").getBounds(), l.audition);
    }
}

TEST (EditorWindow, OpensAt1280By860AndResizesWithinItsLimits)
{
    kelotest::OpenEditor open;
    auto& editor = *open.editor;
    EXPECT_EQ (editor.getWidth(), 1280);
    EXPECT_EQ (editor.getHeight(), 860);
    EXPECT_TRUE (editor.isResizable());

    auto* limits = editor.getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 900);
    EXPECT_EQ (limits->getMaximumWidth(), 1700);
    EXPECT_EQ (limits->getMinimumHeight(), 650);
    EXPECT_EQ (limits->getMaximumHeight(), 1120);

    // A request outside the limits on both axes is clamped to each one: 600 rises to the minimum
    // of 900, and 2000 falls to the maximum of 1120.
    editor.setBoundsConstrained ({ 0, 0, 600, 2000 });
    EXPECT_EQ (editor.getWidth(), 900);
    EXPECT_EQ (editor.getHeight(), 1120);
}

// The field lies under everything; the header labels on top.
TEST (EditorWindow, StacksTheFieldUnderThePanelsUnderTheControls)
{
    kelotest::OpenEditor open;
    auto& editor = *open.editor;
    // The child index gives the paint order: a lower index is drawn first and lies beneath a
    // higher one.
    const auto at = [&] (juce::Component& c) { return editor.getIndexOfChildComponent (&c); };

    // Index 0 means the field is drawn before every other child.
    EXPECT_EQ (at (open.find ("molecules")), 0);
    EXPECT_LT (at (open.find ("performancePanel")), at (open.find ("presetBrowser")));
    EXPECT_LT (at (open.find ("presetBrowser")), at (open.find ("keyboard")));
    EXPECT_LT (at (open.find ("keyboard")), at (open.find ("matter")));
    EXPECT_LT (at (open.find ("weird")), at (open.button ("RESEED")));
    EXPECT_LT (at (open.button ("KEYS")), at (open.button ("AUDITION")));
}
} // namespace
