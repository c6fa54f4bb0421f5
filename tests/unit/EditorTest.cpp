// The editor shell: what it shows at start, its panel and keyboard toggles,
// the 20 Hz refresh, teardown, accessibility and drawing at display scales.

#include "EditorTestSupport.h"

#include "editor/EditorLayout.h"
#include "editor/Knobs.h"
#include "editor/Palette.h"
#include "library/FactoryTable.h"

#include <gtest/gtest.h>

namespace
{
using kelotest::OpenEditor;

// Drives the editor shell through kelotest::OpenEditor, which owns a processor and its editor. It
// reaches controls by component name or button text, presses toggles, sets parameters, and reads
// values back. The editor refreshes from the processor only in timerCallback, so each refresh test
// changes processor state and then calls it directly instead of waiting for the 20 Hz timer. Panel
// tests rely on PERFORM and LIBRARY excluding each other and KEYS standing apart from both.
// Drawing tests take snapshots at several scales and compare pixels with palette colours at
// logical positions.
TEST (EditorShell, StartsWithTheFieldAloneAndAuditionOn)
{
    OpenEditor open;
    EXPECT_TRUE (open.find ("molecules").isVisible());
    EXPECT_FALSE (open.find ("performancePanel").isVisible());
    EXPECT_FALSE (open.find ("presetBrowser").isVisible());
    EXPECT_FALSE (open.find ("keyboard").isVisible());

    for (const auto* toggle : { "PERFORM", "LIBRARY", "KEYS" })
        EXPECT_FALSE (open.button (toggle).getToggleState()) << toggle;
    EXPECT_TRUE (open.button ("AUDITION").getToggleState());
    // UNDO starts disabled, while CAPTURE is available from the start.
    EXPECT_FALSE (open.button ("UNDO").isEnabled());
    EXPECT_TRUE (open.button ("CAPTURE").isEnabled());
    EXPECT_TRUE (open.editor->getWantsKeyboardFocus());
}

TEST (EditorShell, ThePanelsShareTheirPlace)
{
    OpenEditor open;
    auto& performance = open.find ("performancePanel");
    auto& browser = open.find ("presetBrowser");

    open.toggle ("LIBRARY");
    EXPECT_TRUE (browser.isVisible());

    // Opening the performance panel over an open library closes the library and also clears the
    // LIBRARY button's toggle, so the buttons never show two panels as open.
    open.toggle ("PERFORM");
    EXPECT_TRUE (performance.isVisible());
    EXPECT_FALSE (browser.isVisible());
    EXPECT_FALSE (open.button ("LIBRARY").getToggleState());

    open.toggle ("LIBRARY");
    EXPECT_TRUE (browser.isVisible());
    EXPECT_FALSE (performance.isVisible());
    EXPECT_FALSE (open.button ("PERFORM").getToggleState());

    // Both may be closed; the keyboard is independent of them.
    open.toggle ("LIBRARY");
    open.toggle ("KEYS");
    EXPECT_FALSE (browser.isVisible());
    EXPECT_FALSE (performance.isVisible());
    EXPECT_TRUE (open.find ("keyboard").isVisible());
}

TEST (EditorShell, TheOpenedPanelComesToTheFront)
{
    OpenEditor open;
    auto& editor = *open.editor;
    open.toggle ("PERFORM");
    const auto top = editor.getIndexOfChildComponent (&open.find ("performancePanel"));
    // A higher child index puts the newly opened panel in front of the keyboard toggle.
    EXPECT_GT (top, editor.getIndexOfChildComponent (&open.find ("keyboardToggle")));
}

TEST (EditorShell, TheKeyboardMovesTheEffectRowAndTheField)
{
    OpenEditor open;
    // The depth knob stands in the effect row, so its y tracks the row's lift.
    auto& mutation = open.find ("depth");
    const auto before = mutation.getY();

    open.toggle ("KEYS");
    EXPECT_EQ (before - mutation.getY(), 72);

    // The field's square follows: its centre moves from y 390 to 354.
    auto& field = open.find<tsrui::LiquidField> ("molecules");
    // With the keyboard shown the field's centre is at y 354, which is 36 above 390, half of the
    // 72 lift. A press and release at that centre should give y exactly 0.5.
    kelotest::MouseGesture (field, { 640.0f, 354.0f }).releaseAt ({ 640.0f, 354.0f });
    EXPECT_FLOAT_EQ (open.value ("y"), 0.5f);

    // At width 1000, below the 1050 threshold, the lift is 44. KEYS is still on here, so the first
    // toggle hides the keyboard before the height is read.
    open.editor->setSize (1000, 860);
    open.toggle ("KEYS");
    const auto hidden = mutation.getY();
    open.toggle ("KEYS");
    EXPECT_EQ (hidden - mutation.getY(), 44);
}

TEST (EditorShell, TheKeyboardNamesNotesAsTheAcidPageDoes)
{
    OpenEditor open;
    auto& keyboard = open.find<juce::MidiKeyboardComponent> ("keyboard");
    // The name is built with the keyboard's own octave numbering for middle C, so note 60 reads C4
    // as it does on the acid page.
    EXPECT_EQ (juce::MidiMessage::getMidiNoteName (60, true, true, keyboard.getOctaveForMiddleC()), "C4");
}

TEST (EditorShell, TheAcidPageShortensThePanel)
{
    OpenEditor open;
    open.toggle ("PERFORM");
    auto& panel = open.find ("performancePanel");
    // 536 is the panel's height on its first page at 1280 x 860 without the keyboard.
    EXPECT_EQ (panel.getHeight(), 536);

    auto& pages = open.find<juce::TabbedComponent> ("performanceTabs");
    pages.setCurrentTabIndex (tsrui::PerformancePanel::acidTab);
    // Choosing the acid tab resizes the panel at once, with no timer tick, and choosing page 0
    // restores the full height.
    EXPECT_EQ (panel.getHeight(), 295);
    pages.setCurrentTabIndex (0);
    EXPECT_EQ (panel.getHeight(), 536);
}

TEST (EditorShell, TheLibraryOpensOnTheCurrentSound)
{
    OpenEditor open;
    auto& list = open.find<juce::ListBox> ("presetList");
    const auto onScreen = [&list] (int row)
    { return list.getLocalBounds().contains (list.getRowPosition (row, true)); };

    // The sound at start (96) and one chosen while the library was closed,
    // far from it, each in view as the library opens.
    for (const auto sound : { 96, 3, 159 })
    {
        // The preset is loaded on the processor side. Only the timer tick makes the editor aware
        // of the new sound before the library opens.
        open.processor.loadFactoryPreset (sound, true);
        open.editor->timerCallback();
        open.toggle ("LIBRARY");
        EXPECT_EQ (list.getSelectedRow(), sound);
        EXPECT_TRUE (onScreen (sound)) << sound;
        // The library is closed again, so the next sound is chosen while it is closed.
        open.toggle ("LIBRARY");
    }

    // Scrolled away by the player, then closed and opened again.
    open.toggle ("LIBRARY");
    // Scrolling to the top moves sound 159 out of view. Reopening must scroll it back, because it
    // is still the current sound.
    list.getViewport()->setViewPosition (0, 0);
    open.toggle ("LIBRARY");
    open.toggle ("LIBRARY");
    EXPECT_TRUE (onScreen (159));
}

TEST (EditorShell, TheFieldKnowsWhatAnOpenPanelCovers)
{
    OpenEditor open;
    auto& field = open.find<tsrui::LiquidField> ("molecules");
    // coveredArea is a callable that the editor installs. It reports an empty area while no panel
    // is open.
    ASSERT_TRUE (field.coveredArea);
    EXPECT_TRUE (field.coveredArea().isEmpty());

    // Wherever the field is said to be covered, the open panel's ground lies
    // over it: the translucent pages' or the library's opaque one.
    const auto checkCovered = [&field] (juce::Component& panel, juce::uint8 alpha, const char* what)
    {
        const auto covered = field.coveredArea();
        ASSERT_FALSE (covered.isEmpty()) << what;
        // The covered area must lie wholly inside the panel, so every pixel checked below falls
        // within the panel's snapshot.
        ASSERT_TRUE (panel.getBounds().contains (covered)) << what;

        // All along the covered part's edges the ground is there.
        const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
        // Converts the covered area from the editor's coordinates to the panel's own, to index the
        // panel's snapshot.
        const auto local = covered - panel.getPosition();
        for (int x = local.getX(); x < local.getRight(); ++x)
            for (const auto y : { local.getY(), local.getBottom() - 1 })
                ASSERT_GE (image.getPixelAt (x, y).getAlpha(), alpha) << what << " at " << x << ", " << y;
        for (int y = local.getY(); y < local.getBottom(); ++y)
            for (const auto x : { local.getX(), local.getRight() - 1 })
                ASSERT_GE (image.getPixelAt (x, y).getAlpha(), alpha) << what << " at " << x << ", " << y;
    };

    auto& performance = open.find ("performancePanel");
    open.toggle ("PERFORM");
    // The performance pages draw the translucent bg colour, so their required alpha is bg's own,
    // not 255.
    checkCovered (performance, tsrui::bg.getAlpha(), "wheels");
    open.find<juce::TabbedComponent> ("performanceTabs").setCurrentTabIndex (tsrui::PerformancePanel::acidTab);
    checkCovered (performance, tsrui::bg.getAlpha(), "acid sequence");

    open.toggle ("LIBRARY");
    // Opening the library also closes the performance panel, so the covered area now comes from
    // the library. Its opaque ground must reach 255.
    checkCovered (open.find ("presetBrowser"), 255, "library");

    open.toggle ("LIBRARY");
    // Closing the library leaves no panel open, and the covered area returns to empty.
    EXPECT_TRUE (field.coveredArea().isEmpty());
}

TEST (EditorRefresh, MarksTheNameWithinOneTickOfAHostChange)
{
    OpenEditor open;
    auto& name = open.find<juce::Label> ("soundName");
    EXPECT_EQ (name.getText(), "First Breath");

    // Setting a parameter directly bypasses the editor, so only the next timer tick can mark the
    // sound as edited with " *".
    open.set ("matter", 0.9f); // as a host's automation
    open.editor->timerCallback();
    EXPECT_EQ (name.getText(), "First Breath *");

    open.processor.loadFactoryPreset (3, true);
    open.editor->timerCallback();
    // Loading a preset replaces the marked name with the preset's own, dropping the " *".
    EXPECT_EQ (name.getText(), juce::String (tsr::presets[3].name));
}

TEST (EditorRefresh, TheInformationLineNamesTheFamilyAndSeed)
{
    OpenEditor open;
    auto& info = open.find<juce::Label> ("soundInfo");
    const auto seed = juce::String (open.processor.controls().seed);
    EXPECT_EQ (info.getText(), juce::String (tsr::presets[96].category) + "   /   SEED " + seed);

    // A factory value of -1 names no factory preset, so the family falls back to the text for a
    // sound of your own. The seed part stays unchanged.
    open.set ("factory", -1.0f);
    open.editor->timerCallback();
    EXPECT_EQ (info.getText(), "Your own discovery   /   SEED " + seed);
}

TEST (EditorRefresh, CaptureWaitsForTheCurrentEngine)
{
    OpenEditor open;
    open.set ("engine", 0.0f);
    open.editor->timerCallback();
    // Under engine 0 both CAPTURE and UNDO are disabled after the tick.
    EXPECT_FALSE (open.button ("CAPTURE").isEnabled());
    EXPECT_FALSE (open.button ("UNDO").isEnabled());

    open.set ("engine", 1.0f);
    open.editor->timerCallback();
    EXPECT_TRUE (open.button ("CAPTURE").isEnabled());
}

TEST (EditorRefresh, KnobsTakeTheFieldsMotion)
{
    OpenEditor open;
    // The phase and energy pass to the knobs only on the next timer tick, where they are stored as
    // component properties for drawing.
    open.editor->field().setMotion (7.5, 0.25f);
    open.editor->timerCallback();
    for (const auto& identity : knobIdentities)
    {
        const auto& properties = open.find (identity.parameterId).getProperties();
        EXPECT_DOUBLE_EQ (static_cast<double> (properties["liquidPhase"]), 7.5) << identity.parameterId;
        EXPECT_DOUBLE_EQ (static_cast<double> (properties["liquidEnergy"]), 0.25) << identity.parameterId;
    }
}

TEST (EditorControls, KnobsEditTheirParametersInPercent)
{
    OpenEditor open;
    auto& output = open.find<juce::Slider> ("gain");
    // The default of 0.65 shows as whole percent, and 0.126 rounds to 13.
    EXPECT_EQ (output.getTextFromValue (output.getValue()), "65 %");
    EXPECT_EQ (output.getTextFromValue (0.126), "13 %");
    // Typed text is read as a percent, so 40 becomes 0.4.
    EXPECT_DOUBLE_EQ (output.getValueFromText ("40"), 0.4);
    // A double-click returns the knob to the default of 0.65.
    EXPECT_FLOAT_EQ (static_cast<float> (output.getDoubleClickReturnValue()), 0.65f);

    // A synchronous notification makes the change reach the parameter before the next line reads
    // it.
    output.setValue (0.3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (open.value ("gain"), 0.3f);

    for (std::size_t i = 0; i < knobIdentities.size(); ++i)
    {
        auto& knob = open.find<juce::Slider> (knobIdentities[i].parameterId);
        // The accent is stored as an int property, so it is cast back to uint32 before comparison
        // with the identity's colour.
        EXPECT_EQ (static_cast<juce::uint32> (static_cast<int> (knob.getProperties()["accent"])), knobIdentities[i].accent);
        EXPECT_TRUE (knob.isRotary());
    }
}

TEST (EditorControls, ShiftDraggingAKnobMakesFineChanges)
{
    // The same upward drag, plain and with Shift held, from the same value.
    const auto dragUp = [] (juce::ModifierKeys held)
    {
        // Each drag gets a fresh editor, so the plain and Shift runs start from the same state and
        // the same value of 0.5.
        OpenEditor open;
        auto& matter = open.find<juce::Slider> ("matter");
        matter.setValue (0.5, juce::sendNotificationSync);
        const juce::Point<float> centre { matter.getWidth() * 0.5f, matter.getHeight() * 0.4f };
        kelotest::MouseGesture drag (matter, centre, held);
        for (int step = 1; step <= 8; ++step)
            drag.dragTo (centre.translated (0.0f, -20.0f * static_cast<float> (step)));
        drag.releaseAt (centre.translated (0.0f, -160.0f));
        return matter.getValue() - 0.5;
    };

    const auto plain = dragUp ({});
    const auto fine = dragUp (juce::ModifierKeys::shiftModifier);
    EXPECT_GT (plain, 0.1);
    EXPECT_GT (fine, 0.0);
    // The Shift drag must move the value, but by less than a fifth of what the plain drag moved.
    EXPECT_LT (fine, plain * 0.2);
}

TEST (EditorControls, HomeIsOneGesturePerCoordinate)
{
    OpenEditor open;
    open.set ("x", 0.9f);
    open.set ("y", 0.2f);
    kelotest::GestureCounter x (open.processor, "x"), y (open.processor, "y");

    // Calling onClick directly runs the handler without simulating a mouse press.
    open.button ("HOME").onClick();
    EXPECT_FLOAT_EQ (open.value ("x"), 0.5f);
    EXPECT_FLOAT_EQ (open.value ("y"), 0.5f);
    // Each coordinate sees exactly one begin and one end, so HOME records as a single gesture for
    // each coordinate and not a stream of edits.
    EXPECT_EQ (x.begins, 1);
    EXPECT_EQ (x.ends, 1);
    EXPECT_EQ (y.begins, 1);
    EXPECT_EQ (y.ends, 1);
}

TEST (EditorControls, PanicAsksTheAudioThreadToReset)
{
    OpenEditor open;
    open.button ("PANIC").onClick();
    // The button only raises an atomic flag on the processor, which the audio thread reads.
    EXPECT_TRUE (open.processor.panicRequested.load());
}

TEST (EditorControls, SwitchingAuditionOffStopsThePreview)
{
    OpenEditor open;
    open.processor.previewHeld = true;
    open.toggle ("AUDITION");
    EXPECT_FALSE (open.processor.previewHeld.load());

    // The field no longer raises one.
    kelotest::MouseGesture press (open.find ("molecules"), { 640.0f, 390.0f });
    EXPECT_FALSE (open.processor.previewHeld.load());
    press.releaseAt ({ 640.0f, 390.0f });
}

TEST (EditorTeardown, ClosingStopsTheFieldsPreviewAndLeavesNoCallback)
{
    OpenEditor open;
    kelotest::MouseGesture press (open.find ("molecules"), { 640.0f, 390.0f });
    // A held press on the field starts a preview before the editor is destroyed.
    ASSERT_TRUE (open.processor.previewHeld.load());

    auto& pages = open.find<tsrui::PerformancePanel::Pages> ("performanceTabs");
    // The tab callback is set while the editor lives, so the teardown below must leave no callback
    // pointing at a destroyed editor.
    EXPECT_TRUE (static_cast<bool> (pages.onTabChanged));

    // Destroying the editor mid-press must clear the preview and detach from the processor.
    open.editor.reset();
    EXPECT_FALSE (open.processor.previewHeld.load());
    EXPECT_EQ (open.processor.getActiveEditor(), nullptr);

    // A second editor starts afresh.
    open.editor.reset (dynamic_cast<Editor*> (open.processor.createEditorIfNeeded()));
    // The new editor shows the starting state again, with the keyboard hidden.
    EXPECT_FALSE (open.find ("keyboard").isVisible());
}

TEST (EditorAccessibility, EveryControlWithATextHasATitle)
{
    OpenEditor open;
    for (const auto& identity : knobIdentities)
        EXPECT_EQ (open.find (identity.parameterId).getTitle(), identity.caption);

    for (auto* child : open.editor->getChildren())
    {
        // Only buttons among the editor's direct children are checked here.
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            EXPECT_FALSE (button->getTitle().isEmpty()) << button->getButtonText();
        }
    }

    auto& field = open.find<tsrui::LiquidField> ("molecules");
    EXPECT_EQ (field.getTitle(), "Living molecular mutation surface");
    EXPECT_TRUE (field.getDescription().startsWith ("Drag the liquid outward"));
    EXPECT_EQ (open.find ("stillVisuals").getTitle(), "STILL");

    // Handlers exist only for a window on screen; the field's reads its caption.
    const auto handler = field.createAccessibilityHandler();
    ASSERT_NE (handler, nullptr);
    ASSERT_NE (handler->getValueInterface(), nullptr);
    // The field's value interface reports the caption of the current sound.
    EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), "CORE ORGANISM");
}

// Regions of the picture whose colours are known, at display scales 1, 1.5
// and 2: the header title, the meter's track, and the window's background
// where nothing covers it.
TEST (EditorDrawing, KnownColoursHoldAtEveryDisplayScale)
{
    OpenEditor open;
    auto& editor = *open.editor;
    const auto meter = editorLayout (1280, 860, false, false).meter;

    for (const auto scale : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE (scale);
        // Each snapshot is rendered at the given scale, so its size is the logical 1280 x 860
        // times that scale.
        const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, scale);
        ASSERT_EQ (image.getWidth(), juce::roundToInt (1280 * scale));
        ASSERT_EQ (image.getHeight(), juce::roundToInt (860 * scale));

        // Reads the pixel at a logical position by scaling it and rounding to the nearest image
        // pixel.
        const auto at = [&] (float x, float y) { return image.getPixelAt (juce::roundToInt (x * scale), juce::roundToInt (y * scale)); };
        // The meter's track at its centre x and y 69.5 must be exactly the edge colour at every
        // scale.
        EXPECT_EQ (at (static_cast<float> (meter.getCentreX()), 69.5f).getARGB(), palette::edge.getARGB());

        // The title's strokes are drawn in cyan.
        auto closest = 255 * 3;
        for (int y = 18; y < 48; ++y)
            for (int x = 28; x < 60; ++x)
            {
                const auto p = at (static_cast<float> (x), static_cast<float> (y));
                closest = std::min (closest, std::abs (p.getRed() - palette::cyan.getRed()) + std::abs (p.getGreen() - palette::cyan.getGreen())
                                                 + std::abs (p.getBlue() - palette::cyan.getBlue()));
            }
        // The closest pixel in the title's box, x 28 to 59 and y 18 to 47, must lie within a
        // summed RGB distance of 6 from cyan.
        EXPECT_LE (closest, 6);
    }

    // The field normally covers this spot, so it is hidden to expose the window's own background.
    open.find ("molecules").setVisible (false);
    const auto bare = editor.createComponentSnapshot ({ 300, 300, 10, 10 });
    EXPECT_EQ (bare.getPixelAt (5, 5).getARGB(), palette::background.getARGB());
}

// A host on a 2x display scales the whole window; the layout stays in
// logical pixels.
TEST (EditorDrawing, FollowsTheHostsDisplayScale)
{
    OpenEditor open;
    auto& editor = *open.editor;
    editor.setScaleFactor (2.0f);
    // The host's scale becomes a transform on the editor, so its width stays at the logical 1280.
    EXPECT_EQ (editor.getTransform(), juce::AffineTransform::scale (2.0f));
    EXPECT_EQ (editor.getWidth(), 1280);
    // The knob keeps its logical rectangle from the unscaled layout at 1280 x 860.
    EXPECT_EQ (open.find ("depth").getBounds(), editorLayout (1280, 860, false, false).knobs[6]);
}
} // namespace
