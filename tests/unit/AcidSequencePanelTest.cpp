// The acid sequence panel: edits of the live bank, what the refresh shows of
// the bank and of the playback, drags the refresh leaves alone, and the
// pad rows' height.

#include "unit/ComponentSearch.h"
#include "unit/PanelTestSupport.h"
#include "unit/ProcessorTestSupport.h"

#include "editor/AcidSequencePanel.h"
#include "editor/Palette.h"

#include <gtest/gtest.h>

namespace
{
using kelotest::ProcessorHarness;
using StepPad = tsrui::AcidSequencePanel::StepPad;

// With sharps, an octave number and middle C in octave 4, note 60 reads "C4", so the default root
// 36 reads "C2" as the panel shows it.
juce::String noteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 4);
}

// Each test gets a processor from the harness and a panel bound to it; the constructor shows and
// sizes the panel and runs one refresh, so the controls already show the bank when the test body
// starts.
struct AcidPanelTest : ::testing::Test
{
    AcidPanelTest()
    {
        panel.setVisible (true);
        panel.setSize (720, 295);
        // The refresh is called by hand rather than by a running timer; tests call it again after
        // each change made behind the panel.
        panel.timerCallback();
    }

    template <typename T = juce::Component>
    T& child (const juce::String& name)
    {
        // Controls are found by component name; throwing makes a renamed or missing control fail
        // the test instead of dereferencing null.
        auto* c = findComponent<T> (panel, name);
        if (c == nullptr)
            throw std::runtime_error (("no component " + name).toStdString());
        return *c;
    }

    StepPad& pad (int number) { return child<StepPad> ("acidStep" + juce::String (number)); }
    juce::Button& button (const juce::String& name) { return child<juce::Button> (name); }
    juce::ComboBox& box (const juce::String& name) { return child<juce::ComboBox> (name); }
    juce::Slider& slider (const juce::String& name) { return child<juce::Slider> (name); }
    juce::String text (const juce::String& labelName) { return child<juce::Label> (labelName).getText(); }

    void click (juce::Button& b)
    {
        // The handler is invoked directly, without mouse events; a missing handler fails the test
        // rather than calling an empty function.
        ASSERT_TRUE (b.onClick != nullptr);
        b.onClick();
    }

    // Returns a copy of the processor's bank, so each call sees the bank as stored at that moment.
    [[nodiscard]] tsr::AcidBank bank() const { return p.getAcidBank(); }
    // k is 0-based here, while pads and the step label count from 1: pad 3 is stepOf (b, 2).
    [[nodiscard]] const tsr::AcidStep& stepOf (const tsr::AcidBank& b, int k) const
    {
        return b.patterns[static_cast<std::size_t> (b.selected)].steps[static_cast<std::size_t> (k)];
    }

    ProcessorHarness h;
    TessaronProcessor& p = *h.processor;
    tsrui::AcidSequencePanel panel { p };
};

TEST_F (AcidPanelTest, ShowsTheDefaultBank)
{
    EXPECT_EQ (box ("acidSlot").getText(), "Pattern A");
    EXPECT_EQ (box ("acidLength").getText(), "16 steps");
    EXPECT_EQ (box ("acidRoot").getText(), "Root C2");
    // 61 root entries cover 24 to 84 and 49 pitch entries cover -24 to +24, the same limits the
    // processor keeps.
    EXPECT_EQ (box ("acidRoot").getNumItems(), 61);
    EXPECT_EQ (box ("acidPitch").getNumItems(), 49);
    EXPECT_EQ (box ("acidPitch").getText(), "C2");
    EXPECT_EQ (slider ("acidGate").getValue(), 70.0);
    EXPECT_EQ (slider ("acidGate").getTextFromValue (70.0), "70% gate");
    // The acid amount runs from 0 to 1 and is shown as a percentage: 0.37 reads "37% acid" and
    // "40% acid" parses back to 0.4.
    EXPECT_EQ (slider ("sequenceAcid").getTextFromValue (0.37), "37% acid");
    EXPECT_EQ (slider ("sequenceAcid").getValueFromText ("40% acid"), 0.4);
    EXPECT_EQ (text ("acidStepLabel"), "STEP 1");
    EXPECT_EQ (text ("acidStatus"), "MIDI notes transpose during playback");

    // Step 1 accented, step 2 an octave up, step 3 a rest, step 5 accented and slid.
    EXPECT_EQ (pad (1).noteText, "C2");
    EXPECT_EQ (pad (1).flagText, "A");
    EXPECT_EQ (pad (2).noteText, "C3");
    EXPECT_EQ (pad (3).noteText, "Rest");
    EXPECT_EQ (pad (5).flagText, "A  S");
    // Step 5 holds pitch 3, so its title names root 36 + 3 = 39 and then lists its flags.
    EXPECT_EQ (pad (5).getTitle(), "Step 5, " + noteName (36 + 3) + ", accent, slide");
    EXPECT_TRUE (pad (1).getToggleState());
    EXPECT_FALSE (pad (2).getToggleState());
}

TEST_F (AcidPanelTest, TheLegacyEngineDisablesRunAndSaysWhy)
{
    // With engine 0 the run button is disabled and the status line says why; setting engine 1 and
    // refreshing enables it again.
    h.set ("engine", 0.0f);
    panel.timerCallback();
    EXPECT_FALSE (button ("acidRun").isEnabled());
    EXPECT_EQ (text ("acidStatus"), "Choose a current KELO sound");

    h.set ("engine", 1.0f);
    panel.timerCallback();
    EXPECT_TRUE (button ("acidRun").isEnabled());
}

TEST_F (AcidPanelTest, RunStartsAndStopsTheFreeClock)
{
    // With sync off the sequencer runs on its own clock, so one processed block after the click is
    // enough for it to become active.
    h.set ("sync", 0.0f);
    click (button ("acidRun"));
    EXPECT_TRUE (p.acidRunning.load());
    EXPECT_EQ (button ("acidRun").getButtonText(), "STOP");
    EXPECT_TRUE (button ("acidRun").getToggleState());

    h.run (ProcessorHarness::blockSize);
    EXPECT_TRUE (p.acidActive.load());

    click (button ("acidRun"));
    EXPECT_FALSE (p.acidRunning.load());
    EXPECT_EQ (button ("acidRun").getButtonText(), "RUN");
}

TEST_F (AcidPanelTest, ChoosingANoteOnARestMakesItANote)
{
    click (pad (3));
    EXPECT_EQ (text ("acidStepLabel"), "STEP 3");
    ASSERT_TRUE (stepOf (bank(), 2).rest);

    // Pitch entries have ids 1 to 49 for pitches -24 to +24, so id 25 is pitch 0 and 25 + 5 picks
    // pitch 5; choosing a pitch also clears the rest.
    box ("acidPitch").setSelectedId (25 + 5, juce::sendNotificationSync);
    const auto b = bank();
    EXPECT_FALSE (stepOf (b, 2).rest);
    EXPECT_EQ (stepOf (b, 2).pitch, 5);
    EXPECT_EQ (pad (3).noteText, noteName (36 + 5));
}

TEST_F (AcidPanelTest, ARestKeepsItsFlagsButDisablesAndHidesThem)
{
    click (pad (5)); // accented and slid
    EXPECT_TRUE (button ("acidAccent").getToggleState());
    EXPECT_TRUE (button ("acidSlide").getToggleState());

    // The rest button only sets rest: the step's accent and slide stay in the bank, the pad hides
    // them and the flag buttons are disabled.
    click (button ("acidRest"));
    const auto b = bank();
    EXPECT_TRUE (stepOf (b, 4).rest);
    EXPECT_TRUE (stepOf (b, 4).accent);
    EXPECT_TRUE (button ("acidRest").getToggleState());
    EXPECT_FALSE (button ("acidAccent").isEnabled());
    EXPECT_FALSE (button ("acidSlide").isEnabled());
    EXPECT_EQ (pad (5).noteText, "Rest");
    EXPECT_EQ (pad (5).flagText, "");
    EXPECT_EQ (pad (5).getTitle(), "Step 5, Rest");

    // Clearing the rest brings the kept flags back onto the pad.
    click (button ("acidRest"));
    EXPECT_TRUE (button ("acidAccent").isEnabled());
    EXPECT_EQ (pad (5).flagText, "A  S");
}

TEST_F (AcidPanelTest, EveryEditChangesOneValueOfTheLiveBank)
{
    // Changed behind the panel's back: an edit must keep it.
    auto outside = bank();
    outside.root = 50;
    outside.patterns[0].steps[1].gate = 33;
    // The bank is changed outside the panel with no refresh; each following edit must change one
    // field of the processor's current bank, so root 50 and gate 33 must survive.
    p.setAcidBank (outside);

    click (pad (2));
    click (button ("acidAccent"));
    // The length entry's id equals its step count: id 9 is 9 steps.
    box ("acidLength").setSelectedId (9, juce::sendNotificationSync);
    slider ("acidSwing").setValue (12.7, juce::sendNotificationSync);

    auto expected = outside;
    expected.patterns[0].steps[1].accent = true;
    expected.patterns[0].length = 9;
    expected.patterns[0].swing = 13; // the slider's step of 1 rounds first
    EXPECT_EQ (bank(), expected);

    // Root ids 1 to 61 map to 24 to 84, so id 61 is root 84, and pad 1 (pitch 0) then shows C6.
    box ("acidRoot").setSelectedId (61, juce::sendNotificationSync);
    EXPECT_EQ (bank().root, 84);
    EXPECT_EQ (text ("acidStatus"), "MIDI notes transpose during playback");
    EXPECT_EQ (pad (1).noteText, "C6");
}

TEST_F (AcidPanelTest, SwitchingThePatternSelectsItsFirstStep)
{
    click (pad (7));
    // Slot id 2 selects the pattern at index 1, and the panel moves the step selection back to
    // step 1.
    box ("acidSlot").setSelectedId (2, juce::sendNotificationSync);

    EXPECT_EQ (bank().selected, 1);
    EXPECT_EQ (text ("acidStepLabel"), "STEP 1");
    EXPECT_TRUE (pad (1).getToggleState());
    EXPECT_FALSE (pad (7).getToggleState());
    EXPECT_EQ (pad (1).noteText, noteName (36 + 3)); // pattern B starts four steps later
}

TEST_F (AcidPanelTest, UnderHostSyncWithTheTransportStoppedTheRunSwitchArms)
{
    // Sync keeps its default here, and with the host's transport stopped the processor reports
    // that the host's clock is in charge.
    h.playHead.playing = false;
    h.run (ProcessorHarness::blockSize);
    ASSERT_TRUE (p.acidHostLocked.load());

    // Under host sync the click arms the run switch, but nothing plays until the transport starts;
    // the tempo slider is disabled meanwhile.
    click (button ("acidRun"));
    h.run (ProcessorHarness::blockSize);
    panel.timerCallback();

    EXPECT_FALSE (p.acidActive.load());
    EXPECT_EQ (text ("acidStatus"), juce::String (juce::CharPointer_UTF8 ("Armed  \xc2\xb7  Start DAW playback")));
    EXPECT_EQ (button ("acidRun").getButtonText(), "STOP");
    EXPECT_FALSE (slider ("acidTempo").isEnabled()); // the host's tempo rules

    // Pressing it again disarms: the switch that counts is the host's.
    click (button ("acidRun"));
    EXPECT_FALSE (p.hostRun.load());
    EXPECT_EQ (button ("acidRun").getButtonText(), "RUN");
}

TEST_F (AcidPanelTest, DuringPlaybackMidiTransposesTheNamesNotTheSteps)
{
    // Free clock at 150 BPM, then a note-on for 48 during playback: the displayed root moves to 48
    // while the stored bank keeps root 36.
    h.set ("sync", 0.0f);
    h.set ("tempo", 150.0f);
    click (button ("acidRun"));
    h.run (ProcessorHarness::blockSize);
    h.run (ProcessorHarness::blockSize, { kelotest::noteOn (0, 48) });
    panel.timerCallback();

    ASSERT_TRUE (p.acidActive.load());
    ASSERT_EQ (p.displayRoot.load(), 48);
    // Pitch 0 and pitch 12 are named from the displayed root 48 (C3 and C4), and the pitch list
    // starts at 48 - 24 = 24.
    EXPECT_EQ (pad (1).noteText, "C3");
    EXPECT_EQ (pad (2).noteText, "C4");
    EXPECT_EQ (box ("acidPitch").getText(), "C3");
    EXPECT_EQ (box ("acidPitch").getItemText (0), noteName (24));
    EXPECT_EQ (box ("acidRoot").getText(), "Root C2"); // the bank's own root
    EXPECT_EQ (bank(), tsr::AcidBank {});
    EXPECT_EQ (text ("acidStatus"), "C3" + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  ")) + "150.0 BPM");

    // The playing pad is lit, the others not.
    const auto playing = p.displayStep.load();
    ASSERT_GE (playing, 0);
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ (pad (k).playing, k - 1 == playing) << k;

    auto& lit = pad (playing + 1);
    const auto image = kelotest::snapshot (lit);
    // The pixel near the bottom-right corner must match the lit body colour.
    EXPECT_TRUE (kelotest::closeColours (image.getPixelAt (lit.getWidth() - 8, lit.getHeight() - 5), juce::Colour (0xff5b425a)));
    // The outline is centred on the body's edge: half of it covers the body's first row.
    EXPECT_TRUE (kelotest::closeColours (image.getPixelAt (lit.getWidth() / 2, 1),
                                         juce::Colour (0xff5b425a).overlaidWith (juce::Colour (0xffffbf88).withAlpha (0.46f))));
}

TEST_F (AcidPanelTest, PadsBeyondThePatternLengthAreDimmed)
{
    // Length id 8 keeps pads 1 to 8 in the pattern and marks 9 to 16 as outside it.
    box ("acidLength").setSelectedId (8, juce::sendNotificationSync);
    for (int k = 1; k <= 16; ++k)
        EXPECT_EQ (pad (k).inLength, k <= 8) << k;

    // A pad's body is drawn at 0.45 alpha past the length, opaque within.
    const auto inside = kelotest::snapshot (pad (2));
    const auto beyond = kelotest::snapshot (pad (10));
    // The body pixel is taken from the same spot on both pads, so only the alpha may differ.
    const juce::Point<int> body { pad (2).getWidth() - 8, pad (2).getHeight() - 5 };
    EXPECT_TRUE (kelotest::closeColours (inside.getPixelAt (body.x, body.y), juce::Colour (0xff251b38)));
    EXPECT_TRUE (kelotest::closeColours (beyond.getPixelAt (body.x, body.y), juce::Colour (0xff251b38).withAlpha (0.45f)));
}

TEST_F (AcidPanelTest, TheRefreshNeverFightsADrag)
{
    auto& gate = slider ("acidGate");
    // The drag starts at 20% of the gate track and moves to 30%; it holds the slider until
    // released.
    kelotest::MouseGesture drag (gate, kelotest::trackPoint (gate, 0.2f));
    drag.dragTo (kelotest::trackPoint (gate, 0.3f));
    const auto held = gate.getValue();
    ASSERT_NE (held, 70.0);
    EXPECT_EQ (static_cast<double> (stepOf (bank(), 0).gate), held); // the drag edits the bank

    // The bank changes elsewhere; the slider under the mouse keeps the player's value.
    auto other = bank();
    other.patterns[0].steps[0].gate = 90;
    p.setAcidBank (other);
    panel.timerCallback();
    // The refresh skips the slider while it is being dragged, so the bank's 90 is not shown yet.
    EXPECT_EQ (gate.getValue(), held);

    drag.releaseAt (kelotest::trackPoint (gate, 0.3f));
    panel.timerCallback();
    // After the release the next refresh shows the bank's value.
    EXPECT_EQ (gate.getValue(), 90.0);
}

TEST_F (AcidPanelTest, PadRowsGrowWithThePanel)
{
    struct Case
    {
        int height;
        int row;
    };

    // The cases agree with a row height of 30 + (height - 172) / 2 rounded down, held between 30
    // and 72: 200 gives 30 + 14 = 44 and 255 gives 30 + 41 = 71.
    for (const auto& c : { Case { 150, 30 }, Case { 171, 30 }, Case { 172, 30 }, Case { 200, 44 }, Case { 255, 71 },
                           Case { 256, 72 }, Case { 295, 72 } })
    {
        SCOPED_TRACE (c.height);
        panel.setSize (720, c.height);
        // A pad is two pixels shorter than its row, which leaves the gap between the two rows.
        EXPECT_EQ (pad (1).getHeight(), c.row - 2);
        EXPECT_EQ (pad (9).getY(), pad (1).getY() + c.row);
        // The first row's top does not move with the panel height: 7 + 27 + 4 + 1 = 39.
        EXPECT_EQ (pad (1).getY(), 7 + 27 + 4 + 1);

        // From 171 pixels on, both rows and the two rows of controls under them fit.
        if (c.height >= 171)
        {
            EXPECT_LE (box ("acidRoot").getBottom(), c.height - 7);
        }
    }

    // Eight cells share the width: the last pad ends at the right margin.
    panel.setSize (720, 295);
    // 720 wide minus the 10-pixel margin and the 2-pixel gap after the cell.
    EXPECT_EQ (pad (8).getRight(), 720 - 10 - 2);
    EXPECT_EQ (pad (16).getRight(), 720 - 10 - 2);
}

TEST_F (AcidPanelTest, AHiddenPanelDoesNotRefresh)
{
    // While hidden, the refresh leaves a control that no longer matches the bank as it is.
    panel.setVisible (false);
    box ("acidLength").setSelectedId (3, juce::dontSendNotification);
    panel.timerCallback();
    EXPECT_EQ (box ("acidLength").getSelectedId(), 3);

    panel.setVisible (true); // becoming visible refreshes at once
    EXPECT_EQ (box ("acidLength").getSelectedId(), 16);
}
} // namespace
