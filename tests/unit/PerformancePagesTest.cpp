// The performance panel's tabs, the wheels page (spring and latch, the refresh
// that leaves a held wheel alone, the legacy engine), the rhythm page (enabled
// controls, tempo and loop status, the latch and stop requests, the step
// strip) and the panels' percentage sliders.

#include "unit/ComponentSearch.h"
#include "unit/PanelTestSupport.h"
#include "unit/ProcessorTestSupport.h"

#include "editor/Palette.h"
#include "editor/Percent.h"
#include "editor/PerformancePanel.h"
#include "engine/Patterns.h"

#include <gtest/gtest.h>

namespace
{
using kelotest::ProcessorHarness;

// findComponent yields null when the name is missing. Throwing turns that into a test error that
// names the component instead of a null dereference.
template <typename T>
T& child (juce::Component& root, const juce::String& name)
{
    auto* c = findComponent<T> (root, name);
    if (c == nullptr)
        throw std::runtime_error (("no component " + name).toStdString());
    return *c;
}

TEST (Percent, ShowsAndReadsWholePercent)
{
    juce::Slider slider;
    slider.setRange (0.0, 1.0);
    tsrui::percent (slider);

    // 0.126 is 12.6 %, which the text rounds to 13.
    EXPECT_EQ (slider.getTextFromValue (0.126), "13 %");
    EXPECT_EQ (slider.getTextFromValue (0.0), "0 %");
    EXPECT_EQ (slider.getTextFromValue (1.0), "100 %");
    // Text parses with or without the " %" suffix and is divided by 100.
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("40"), 0.4);
    EXPECT_DOUBLE_EQ (slider.getValueFromText ("40 %"), 0.4);
    EXPECT_EQ (slider.getTextBoxWidth(), 50);
    EXPECT_FALSE (slider.isScrollWheelEnabled());
    EXPECT_TRUE (slider.isTextBoxEditable());
}

struct WheelsPageTest : ::testing::Test
{
    // Members initialise in declaration order: h builds the processor, p refers to it, page is
    // built on p, and pitch and mod are looked up in page before this body runs. Reordering them
    // would read an unbuilt member.
    WheelsPageTest()
    {
        page.setVisible (true);
        page.setSize (560, 240);
    }

    ProcessorHarness h;
    TessaronProcessor& p = *h.processor;
    tsrui::Wheels page { p };
    juce::Slider& pitch = child<juce::Slider> (page, "pitchWheel");
    juce::Slider& mod = child<juce::Slider> (page, "modWheel");
};

TEST_F (WheelsPageTest, ThePitchWheelSpringsBackAndTheModWheelLatches)
{
    {
        kelotest::MouseGesture drag (pitch, kelotest::trackPoint (pitch, 0.5f));
        drag.dragTo (kelotest::trackPoint (pitch, 0.9f));
        // Dragging to 90% of the track pushes the value above 0.5. exchange(false) clears the
        // flag, so the later check proves that the release set it again.
        EXPECT_GT (p.uiPitchWheel.load(), 0.5f);
        EXPECT_TRUE (p.uiPitchWheelChanged.exchange (false));

        drag.releaseAt (kelotest::trackPoint (pitch, 0.9f));
        // On release the processor value and the slider both spring back to 0.
        EXPECT_EQ (p.uiPitchWheel.load(), 0.0f);
        EXPECT_TRUE (p.uiPitchWheelChanged.load());
        EXPECT_EQ (pitch.getValue(), 0.0);
    }
    {
        kelotest::MouseGesture drag (mod, kelotest::trackPoint (mod, 0.2f));
        drag.dragTo (kelotest::trackPoint (mod, 0.7f));
        drag.releaseAt (kelotest::trackPoint (mod, 0.7f));
        EXPECT_GT (p.uiModWheel.load(), 0.5f);
        EXPECT_TRUE (p.uiModWheelChanged.load());
        EXPECT_FLOAT_EQ (static_cast<float> (mod.getValue()), p.uiModWheel.load());
    }

    // The audio thread takes both as channel 1's wheels.
    h.run (ProcessorHarness::blockSize);
    EXPECT_EQ (p.pitchWheelDisplay.load(), 0.0f);
    EXPECT_GT (p.modWheelDisplay.load(), 0.5f);
}

TEST_F (WheelsPageTest, TheRefreshFollowsTheHardwareButNotAHeldWheel)
{
    kelotest::MouseGesture drag (pitch, kelotest::trackPoint (pitch, 0.5f));
    drag.dragTo (kelotest::trackPoint (pitch, 0.2f));
    const auto held = pitch.getValue();
    ASSERT_LT (held, -0.3);

    // Hardware wheels on channel 2 move the displays of both wheels.
    h.run (ProcessorHarness::blockSize, { kelotest::pitchWheel (0, 16383, 2), kelotest::controller (0, 1, 127, 2) });
    ASSERT_GT (p.pitchWheelDisplay.load(), 0.9f);
    // The refresh leaves the held pitch slider where the mouse put it but moves the free mod
    // slider to the hardware's 1.0.
    page.timerCallback();
    EXPECT_EQ (pitch.getValue(), held);
    EXPECT_EQ (mod.getValue(), 1.0);

    drag.releaseAt (kelotest::trackPoint (pitch, 0.2f));
    // Once released, the pitch slider takes the hardware value on the next refresh.
    h.run (ProcessorHarness::blockSize, { kelotest::pitchWheel (0, 16383, 2) });
    page.timerCallback();
    EXPECT_GT (pitch.getValue(), 0.9);
}

TEST_F (WheelsPageTest, ResetCentresBothWheelsAndAsksTheAudioThreadToo)
{
    // Both values are made non-zero first so that the reset has something to zero.
    mod.setValue (0.8, juce::sendNotificationSync);
    p.modWheelDisplay = 0.8f;
    child<juce::Button> (page, "resetWheels").onClick();

    EXPECT_TRUE (p.wheelsResetRequested.load());
    EXPECT_EQ (p.modWheelDisplay.load(), 0.0f);
    EXPECT_EQ (mod.getValue(), 0.0);
}

TEST_F (WheelsPageTest, ControlsFollowTheirParameters)
{
    auto& route = child<juce::ComboBox> (page, "modRoute");
    auto& range = child<juce::ComboBox> (page, "bendRange");
    auto& depth = child<juce::Slider> (page, "pitchDepth");

    EXPECT_EQ (route.getNumItems(), 7);
    EXPECT_EQ (route.getItemText (6), "Vibrato");
    EXPECT_EQ (range.getText(), "+/- 2 semitones");
    EXPECT_EQ (depth.getTextFromValue (depth.getValue()), "100 %"); // the percent text wins over the attachment's

    h.set ("bendRange", 12.0f);
    h.set ("modRoute", 6.0f);
    EXPECT_EQ (range.getText(), "+/- 12 semitones");
    EXPECT_EQ (route.getText(), "Vibrato");

    // Item ids equal semitones: id 24 sets bendRange to 24.
    range.setSelectedId (24, juce::sendNotificationSync);
    EXPECT_EQ (p.controls().bendRange, 24);
}

struct RhythmPageTest : ::testing::Test
{
    RhythmPageTest()
    {
        page.setVisible (true);
        page.setSize (500, 240);
    }

    juce::String text (const juce::String& name) { return child<juce::Label> (page, name).getText(); }

    ProcessorHarness h;
    TessaronProcessor& p = *h.processor;
    tsrui::Rhythm page { p };
};

TEST_F (RhythmPageTest, ThePatternBoxListsOffAndTheTwentyFourPatterns)
{
    auto& box = child<juce::ComboBox> (page, "pattern");
    // Off plus 24 patterns. The last item's text comes from tsr::patterns[23].
    EXPECT_EQ (box.getNumItems(), 25);
    EXPECT_EQ (box.getItemText (0), "Off / play normal notes");
    EXPECT_EQ (box.getItemText (1), "01  Chrome 303");
    EXPECT_EQ (box.getItemText (24), "24  " + juce::String (tsr::patterns[23].name));

    // Item ids are one above the pattern value: id 3 selects pattern 2.
    box.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (p.controls().pattern, 2);
}

TEST_F (RhythmPageTest, TheLegacyEngineDisablesTheSequencerAndSaysSo)
{
    tsrui::Wheels wheels { p };
    wheels.setVisible (true);

    // Both pages read the engine parameter only on their timer, so each refresh is called by hand.
    h.set ("engine", 0.0f);
    page.timerCallback();
    wheels.timerCallback();

    EXPECT_FALSE (child<juce::ComboBox> (page, "pattern").isEnabled());
    EXPECT_FALSE (child<juce::ComboBox> (page, "chord").isEnabled());
    EXPECT_FALSE (child<juce::Slider> (page, "acid").isEnabled());
    EXPECT_FALSE (child<juce::Button> (page, "loopLatch").isEnabled());
    EXPECT_EQ (page.footer(), "CHOOSE A NEW FACTORY SOUND TO USE THE SEQUENCER");
    EXPECT_FALSE (child<juce::ComboBox> (wheels, "bendRange").isEnabled());
    EXPECT_EQ (wheels.hint(), "Legacy v0.1 keeps its original +/-2 pitch range. Choose a factory sound for the new engine.");

    h.set ("engine", 1.0f);
    page.timerCallback();
    wheels.timerCallback();
    EXPECT_TRUE (child<juce::ComboBox> (page, "pattern").isEnabled());
    EXPECT_EQ (page.footer(), "HOLD A NOTE  /  ACCENTS + RESTS + SLIDES  /  16 STEPS");
    EXPECT_TRUE (child<juce::ComboBox> (wheels, "bendRange").isEnabled());
    EXPECT_EQ (wheels.hint(), "Hardware wheels work live. Routes, depths and range are saved; wheel positions are transient.");
}

TEST_F (RhythmPageTest, TheTempoLabelTellsAHostLockFromAnAudition)
{
    h.set ("sync", 0.0f);
    h.set ("tempo", 133.0f);
    // A block runs before the refresh so that the processor publishes the tempo the label shows.
    h.run (ProcessorHarness::blockSize);
    page.timerCallback();
    EXPECT_EQ (text ("rhythmTempo"), "AUDITION  133.0 BPM");
    EXPECT_TRUE (child<juce::Slider> (page, "tempo").isEnabled());

    h.set ("sync", 1.0f);
    // With sync on and a playing host, the label takes 128 from the play head and the tempo slider
    // is disabled.
    h.playHead.bpm = 128.0;
    h.playHead.playing = true;
    h.run (ProcessorHarness::blockSize);
    page.timerCallback();
    EXPECT_EQ (text ("rhythmTempo"), "HOST LOCK  128.0 BPM");
    EXPECT_FALSE (child<juce::Slider> (page, "tempo").isEnabled());
}

TEST_F (RhythmPageTest, TheLatchAndStopRequestTheLoopsEnd)
{
    auto& latch = child<juce::Button> (page, "loopLatch");
    auto& stop = child<juce::Button> (page, "stopLoop");

    // Sync off with a pattern chosen enables the latch. Stop stays disabled until a loop is
    // running.
    h.set ("sync", 0.0f);
    h.set ("pattern", 1.0f);
    page.timerCallback();
    ASSERT_TRUE (latch.isEnabled());
    EXPECT_FALSE (stop.isEnabled());

    latch.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (p.loopLatch.load());
    EXPECT_FALSE (p.sequenceReset.load());
    page.timerCallback();
    EXPECT_EQ (text ("rhythmStatus"), "PLAY A NOTE TO START");

    // Note on and note off go in separate blocks, and the latch keeps the pattern voice going
    // after the release.
    h.run (ProcessorHarness::blockSize, { kelotest::noteOn (0, 48) });
    h.run (ProcessorHarness::blockSize, { kelotest::noteOff (0, 48) });
    page.timerCallback();
    ASSERT_TRUE (p.patternVoiceActive.load());
    EXPECT_EQ (text ("rhythmStatus"), "LOOP LATCHED");
    EXPECT_TRUE (stop.isEnabled());

    stop.onClick();
    // exchange clears the request, so the check after unlatching sees the flag set afresh.
    EXPECT_TRUE (p.sequenceReset.exchange (false));

    latch.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (p.loopLatch.load());
    EXPECT_TRUE (p.sequenceReset.load());
    // The audio thread acts on the reset, the pattern voice stops and the status goes blank.
    h.run (ProcessorHarness::blockSize);
    page.timerCallback();
    EXPECT_FALSE (p.patternVoiceActive.load());
    EXPECT_EQ (text ("rhythmStatus"), "");
}

TEST_F (RhythmPageTest, StepCellsShareTheWidth)
{
    // Cells start at x 12 and are 29.75 apart, with 26.75 wide and a 3-pixel gap. Sixteen pitches
    // give 12 + 476 = 488 = 500 - 12, so the last cell ends at 485. The strip's top is 240 - 57 =
    // 183.
    const auto first = tsrui::Rhythm::stepCell (0, 500, 240);
    const auto second = tsrui::Rhythm::stepCell (1, 500, 240);
    EXPECT_FLOAT_EQ (first.getX(), 12.0f);
    EXPECT_FLOAT_EQ (second.getX() - first.getX(), 29.75f);
    EXPECT_FLOAT_EQ (first.getWidth(), 26.75f);
    EXPECT_FLOAT_EQ (first.getY(), 240.0f - 57.0f);
    EXPECT_FLOAT_EQ (tsrui::Rhythm::stepCell (15, 500, 240).getRight(), 500.0f - 12.0f - 3.0f);
}

TEST_F (RhythmPageTest, TheStripShowsRestsAndThePlayingStep)
{
    h.set ("pattern", 2.0f); // "Goa Slide": rests on steps 2 and 10
    p.displayStep = 4;
    page.timerCallback();

    const auto image = kelotest::snapshot (page);
    // y 176 lies above the strip's top at 183.
    const auto background = image.getPixelAt (250, 240 - 64); // between the controls and the strip
    const auto cellColour = [&] (int i)
    {
        const auto cell = tsrui::Rhythm::stepCell (i, 500, 240);
        // The sample is taken 3 pixels inside the cell, away from its edge.
        return image.getPixelAt (static_cast<int> (cell.getX()) + 3, static_cast<int> (cell.getY()) + 3);
    };
    const auto over = [&] (juce::Colour c, float alpha) { return background.overlaidWith (c.withAlpha (alpha)); };

    // Ordinary cell 0 gets purple at 0.14. Rest cells 1 and 9 get purple at 0.05. Playing cell 4
    // gets green at 0.45.
    EXPECT_TRUE (kelotest::closeColours (cellColour (0), over (tsrui::purple, 0.14f)));
    EXPECT_TRUE (kelotest::closeColours (cellColour (1), over (tsrui::purple, 0.05f)));
    EXPECT_TRUE (kelotest::closeColours (cellColour (9), over (tsrui::purple, 0.05f)));
    EXPECT_TRUE (kelotest::closeColours (cellColour (4), over (tsrui::green, 0.45f)));

    // With the pattern off every cell is a plain step.
    h.set ("pattern", 0.0f);
    // With the pattern off, rest positions such as cell 1 draw as ordinary cells.
    page.timerCallback();
    const auto plain = kelotest::snapshot (page);
    const auto cell = tsrui::Rhythm::stepCell (1, 500, 240);
    EXPECT_TRUE (kelotest::closeColours (plain.getPixelAt (static_cast<int> (cell.getX()) + 3, static_cast<int> (cell.getY()) + 3),
                                         over (tsrui::purple, 0.14f)));
}

TEST_F (RhythmPageTest, AMovingStepRedrawsTheCellsItLeavesAndEnters)
{
    // Records what the page asks to have redrawn, as a window would.
    struct Recorder final : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return false; }
        // Records each rectangle the page invalidates instead of drawing anything.
        bool invalidate (const juce::Rectangle<int>& area) override
        {
            asked.add (area);
            return true;
        }
        void releaseResources() override {}
        juce::RectangleList<int> asked;
    };
    auto* recorder = new Recorder();
    page.setCachedComponentImage (recorder); // the page owns it

    h.set ("pattern", 1.0f);
    p.displayStep = 4;
    page.timerCallback();
    // The first refresh's requests are cleared so that only the move from step 4 to 5 is recorded.
    recorder->asked.clear();

    p.displayStep = 5;
    page.timerCallback();
    const auto cell = [] (int i) { return tsrui::Rhythm::stepCell (i, 500, 240).getSmallestIntegerContainer(); };
    // Only the two cells involved are redrawn; distant cells 0 and 10 are left alone.
    EXPECT_TRUE (recorder->asked.containsRectangle (cell (4)));
    EXPECT_TRUE (recorder->asked.containsRectangle (cell (5)));
    EXPECT_FALSE (recorder->asked.intersectsRectangle (cell (0)));
    EXPECT_FALSE (recorder->asked.intersectsRectangle (cell (10)));

    // A new pattern redraws the whole strip.
    recorder->asked.clear();
    h.set ("pattern", 2.0f);
    page.timerCallback();
    EXPECT_TRUE (recorder->asked.containsRectangle (cell (0).getUnion (cell (15))));
}

TEST (PerformancePanel, ThreeTabsAndATabChangeCallback)
{
    TessaronProcessor processor;
    tsrui::PerformancePanel panel (processor);
    panel.setSize (940, 464);

    auto& pages = child<tsrui::PerformancePanel::Pages> (panel, "performanceTabs");
    EXPECT_EQ (pages.getTabNames(), (juce::StringArray { "WHEELS", "LOOP / ACID / STABS", "ACID SEQUENCE" }));
    EXPECT_EQ (pages.getCurrentTabIndex(), 0);
    EXPECT_EQ (pages.getTabbedButtonBar().getHeight(), 28);
    // The pages sit 1 pixel inside each edge of the 940 by 464 panel.
    EXPECT_EQ (pages.getBounds(), juce::Rectangle<int> (1, 1, 938, 462));

    int changes = 0;
    pages.onTabChanged = [&changes] { ++changes; };
    // Switching tabs calls onTabChanged exactly once.
    pages.setCurrentTabIndex (tsrui::PerformancePanel::acidTab);
    EXPECT_EQ (changes, 1);
    EXPECT_NE (findComponent (panel, "acidSequencePanel"), nullptr);
    EXPECT_EQ (findComponent (panel, "wheelPanel"), nullptr); // a hidden page leaves the tree
}

TEST (PerformancePanel, TheTabStripHasThePagesGround)
{
    TessaronProcessor processor;
    tsrui::PerformancePanel panel (processor);
    panel.setSize (940, 464);

    // Beyond the last tab, the strip is the pages' translucent ground, not
    // whatever lies behind the panel.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    // x 900 lies beyond the last tab, and y 15 falls inside the 28-pixel tab bar.
    const auto strip = image.getPixelAt (900, 15);
    EXPECT_EQ (strip.getAlpha(), tsrui::bg.getAlpha());
    // (within the rounding of premultiplied pixels)
    EXPECT_NEAR (strip.getRed(), tsrui::bg.getRed(), 2);
    EXPECT_NEAR (strip.getGreen(), tsrui::bg.getGreen(), 2);
    EXPECT_NEAR (strip.getBlue(), tsrui::bg.getBlue(), 2);
}
} // namespace
