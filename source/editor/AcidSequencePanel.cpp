/*
 * Edits a bank of step-sequencer patterns held by the processor and shows its playback state.
 * Every control change goes through edit, which copies the whole bank, applies one change, writes
 * it back and redraws. A 25 Hz timer, plus visibilityChanged and edit, run timerCallback. It polls
 * the processor's atomics and bank and pushes the values into the controls without notifications,
 * so no onChange handler fires back. Panel state shared between these paths is selectedStep (which
 * step the step controls edit), pitchListRoot (the root the pitch list was built for) and the two
 * drag flags that keep the timer off a slider being dragged.
 */
#include "AcidSequencePanel.h"

#include "OnScreen.h"
#include "PageStyle.h"
#include "Palette.h"

#include "processor/TessaronProcessor.h"

namespace tsrui
{
namespace
{
// Sharps, with octave, middle C in octave 4: note 60 gives "C4".
juce::String noteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (note, true, true, 4);
}

// "·" between the parts of the status line.
const juce::String dot { juce::CharPointer_UTF8 ("  \xc2\xb7  ") };

// The text box sits to the right, is editable, and is 22 pixels high at the given width.
void setUpSlider (juce::Slider& slider, int textBoxWidth)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, textBoxWidth, 22);
}
} // namespace

// Taking keyboard focus lets paintButton light the outline of the focused pad.
AcidSequencePanel::StepPad::StepPad() : juce::Button ("Step")
{
    setWantsKeyboardFocus (true);
}

void AcidSequencePanel::StepPad::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The playing colour wins over the selected one; hovering or pressing only brightens whichever
    // was chosen.
    auto base = playing ? juce::Colour (0xff5b425a) : (getToggleState() ? juce::Colour (0xff245249) : juce::Colour (0xff251b38));
    if (highlighted || down)
        base = base.brighter (0.12f);

    const auto box = getLocalBounds().toFloat().reduced (1.0f);
    // Steps at or past the pattern length are faded to 45% opacity.
    g.setColour (base.withAlpha (inLength ? 1.0f : 0.45f));
    g.fillRoundedRectangle (box, 6.0f);

    // The outline is bright when the pad is selected, playing or focused, and faint otherwise.
    const auto lit = getToggleState() || playing || hasKeyboardFocus (false);
    g.setColour ((playing ? juce::Colour (0xffffbf88) : tsrui::green).withAlpha (lit ? 0.92f : 0.25f));
    g.drawRoundedRectangle (box, 6.0f, 1.0f);

    auto text = getLocalBounds().reduced (6, 2);
    // A 13-pixel header holds the step number on the left and the accent and slide flags on the
    // right; the note fills the rest.
    const auto header = text.removeFromTop (13);
    g.setFont (juce::Font (10.0f));
    g.setColour (tsrui::dim);
    g.drawText (numberText, header, juce::Justification::centredLeft);
    g.setColour (juce::Colour (0xffffcb97));
    g.drawText (flagText, header, juce::Justification::centredRight);

    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.setColour (inLength ? tsrui::fg : tsrui::dim);
    g.drawText (noteText, text, juce::Justification::centredLeft);
}

AcidSequencePanel::AcidSequencePanel (TessaronProcessor& p) : processor (p)
{
    setName ("acidSequencePanel");

    for (int k = 0; k < tsr::acidSteps; ++k)
    {
        auto& pad = pads[static_cast<std::size_t> (k)];
        pad.setName ("acidStep" + juce::String (k + 1));
        // Calling timerCallback directly shows the newly selected step at once instead of on the
        // next tick.
        pad.onClick = [this, k]
        {
            selectedStep = k;
            timerCallback();
        };
        addAndMakeVisible (pad);
    }

    slotBox.setName ("acidSlot");
    // Item ids are slot index + 1, because a combo box id of 0 means nothing is selected; i = 0
    // gives "Pattern A" with id 1.
    for (int i = 0; i < tsr::acidPatterns; ++i)
        slotBox.addItem ("Pattern " + juce::String::charToString (static_cast<juce::juce_wchar> ('A' + i)), i + 1);
    slotBox.setTooltip ("Select one of four editable patterns. All four are saved with the session.");

    pitchBox.setName ("acidPitch");
    pitchBox.setTitle ("Step note");

    lengthBox.setName ("acidLength");
    // The item id is the step count itself.
    for (int n = 1; n <= tsr::acidSteps; ++n)
        lengthBox.addItem (juce::String (n) + " steps", n);

    rootBox.setName ("acidRoot");
    // Roots 24 to 84 get ids 1 to 61 (note - 23); note 60 is id 37, "Root C4". The root handler
    // and timerCallback use the same offset.
    for (int note = 24; note <= 84; ++note)
        rootBox.addItem ("Root " + noteName (note), note - 23);

    gateSlider.setName ("acidGate");
    setUpSlider (gateSlider, 66);
    gateSlider.setTextValueSuffix ("% gate");
    gateSlider.setRange (5.0, 100.0, 1.0);
    gateSlider.setTooltip ("Length of this note, as a percentage of its step.");

    swingSlider.setName ("acidSwing");
    setUpSlider (swingSlider, 70);
    swingSlider.setTextValueSuffix ("% swing");
    swingSlider.setRange (0.0, 50.0, 1.0);

    tempoSlider.setName ("acidTempo");
    setUpSlider (tempoSlider, 66);
    tempoSlider.setTextValueSuffix (" BPM");

    acidSlider.setName ("sequenceAcid");
    setUpSlider (acidSlider, 55);

    runButton.setName ("acidRun");
    runButton.getProperties().set ("primary", true);
    runButton.setTooltip ("Run immediately with the internal clock. In a host with sync enabled, arm the pattern for DAW playback.");
    restButton.setName ("acidRest");
    accentButton.setName ("acidAccent");
    accentButton.setTooltip ("Emphasise this step and open the acid filter further.");
    slideButton.setName ("acidSlide");
    slideButton.setTooltip ("Glide out of this step into the next non-rest step when they are adjacent.");
    syncToggle.setName ("acidSync");

    statusLabel.setName ("acidStatus");
    styleCaption (statusLabel);
    stepLabel.setName ("acidStepLabel");
    styleCaption (stepLabel);
    stepLabel.setText ("STEP 1", juce::dontSendNotification);

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &slotBox, &pitchBox, &lengthBox, &rootBox, &gateSlider, &swingSlider, &tempoSlider, &acidSlider,
             &runButton, &restButton, &accentButton, &slideButton, &syncToggle, &statusLabel, &stepLabel })
        addAndMakeVisible (c);

    using Attachments = juce::AudioProcessorValueTreeState;
    // The attachments tie these controls to the "tempo", "acid" and "sync" parameters, so they
    // read and write the parameters, not the bank.
    tempoAttachment = std::make_unique<Attachments::SliderAttachment> (processor.parameters, "tempo", tempoSlider);
    acidAttachment = std::make_unique<Attachments::SliderAttachment> (processor.parameters, "acid", acidSlider);
    syncAttachment = std::make_unique<Attachments::ButtonAttachment> (processor.parameters, "sync", syncToggle);

    // Over the attachment's own text: the amount as whole percent.
    acidSlider.setTextValueSuffix ("% acid");
    // A value of 0.37 shows as "37% acid", and typing 37 gives back 0.37.
    acidSlider.textFromValueFunction = [] (double value) { return juce::String (juce::roundToInt (100.0 * value)); };
    acidSlider.valueFromTextFunction = [] (const juce::String& text) { return text.getDoubleValue() / 100.0; };
    acidSlider.updateText();

    slotBox.onChange = [this]
    {
        // Id 0 comes from an empty selection and is ignored.
        if (slotBox.getSelectedId() <= 0)
            return;
        // The edited step goes back to the first step of the newly chosen pattern before the bank
        // is written and redrawn.
        selectedStep = 0;
        edit ([this] (tsr::AcidBank& bank) { bank.selected = slotBox.getSelectedId() - 1; });
    };
    rootBox.onChange = [this]
    {
        if (rootBox.getSelectedId() > 0)
            edit ([this] (tsr::AcidBank& bank) { bank.root = rootBox.getSelectedId() + 23; });
    };
    lengthBox.onChange = [this]
    {
        if (lengthBox.getSelectedId() > 0)
            edit ([this] (tsr::AcidBank& bank) { pattern (bank).length = lengthBox.getSelectedId(); });
    };
    pitchBox.onChange = [this]
    {
        if (pitchBox.getSelectedId() > 0)
            edit ([this] (tsr::AcidBank& bank)
                  {
                      // Ids 1 to 49 map to offsets -24 to +24 from the root, the same list
                      // fillPitchBox builds; id 25 is the root itself.
                      step (bank).pitch = pitchBox.getSelectedId() - 25;
                      step (bank).rest = false; // choosing a note turns a rest into a note
                  });
    };
    swingSlider.onValueChange = [this]
    { edit ([this] (tsr::AcidBank& bank) { pattern (bank).swing = static_cast<int> (swingSlider.getValue()); }); };
    gateSlider.onValueChange = [this]
    { edit ([this] (tsr::AcidBank& bank) { step (bank).gate = static_cast<int> (gateSlider.getValue()); }); };

    // While a slider is dragged, timerCallback leaves its value alone, so a redraw during the drag
    // does not pull the thumb back.
    gateSlider.onDragStart = [this] { gateHeld = true; };
    gateSlider.onDragEnd = [this] { gateHeld = false; };
    swingSlider.onDragStart = [this] { swingHeld = true; };
    swingSlider.onDragEnd = [this] { swingHeld = false; };

    // Each toggle flips the value read from the bank, not the button's own state, so it stays
    // right even if the button is out of date.
    restButton.onClick = [this] { edit ([this] (tsr::AcidBank& bank) { step (bank).rest = ! step (bank).rest; }); };
    accentButton.onClick = [this] { edit ([this] (tsr::AcidBank& bank) { step (bank).accent = ! step (bank).accent; }); };
    slideButton.onClick = [this] { edit ([this] (tsr::AcidBank& bank) { step (bank).slide = ! step (bank).slide; }); };

    runButton.onClick = [this]
    {
        // Same choice of flag as timerCallback, so the button always toggles the state it shows:
        // the host run flag when host-locked, the panel's own flag otherwise.
        const auto running = processor.acidHostLocked.load() ? processor.hostRun.load() : processor.acidRunning.load();
        processor.setAcidRun (! running);
        timerCallback();
    };

    startTimerHz (25);
}

// Short panels get 30-pixel rows; otherwise half the height minus 56, at most 72. Heights 172, 200
// and 300 give 30, 44 and 72.
int AcidSequencePanel::padRowHeight (int panelHeight) noexcept
{
    return panelHeight < 172 ? 30 : juce::jmin (panelHeight / 2 - 56, 72);
}

tsr::AcidPattern& AcidSequencePanel::pattern (tsr::AcidBank& bank) const noexcept
{
    return bank.patterns[static_cast<std::size_t> (bank.selected)];
}

// Combines the bank's selected pattern with the panel's own selectedStep, so the step edited
// follows the last pad clicked.
tsr::AcidStep& AcidSequencePanel::step (tsr::AcidBank& bank) const noexcept
{
    return pattern (bank).steps[static_cast<std::size_t> (selectedStep)];
}

// Read the whole bank, change one value, write the whole bank back (which
// brings every value into its range) and show the result.
template <typename Change>
void AcidSequencePanel::edit (Change&& change)
{
    auto bank = processor.getAcidBank();
    change (bank);
    processor.setAcidBank (bank);
    // Redrawing from the bank after writing shows the values the processor kept, not the ones the
    // control asked for.
    timerCallback();
}

void AcidSequencePanel::timerCallback()
{
    // Hidden panels skip the work; visibilityChanged runs this again when the panel appears, so
    // nothing is missed.
    if (! isOnScreen (*this))
        return;

    auto bank = processor.getAcidBank();
    const auto active = processor.acidActive.load();
    const auto hostLocked = processor.acidHostLocked.load();
    const auto running = hostLocked ? processor.hostRun.load() : processor.acidRunning.load();
    const auto c = processor.controls();

    // While the sequence plays, MIDI notes transpose what it shows.
    const auto root = active ? static_cast<int> (processor.displayRoot.load()) : bank.root;
    // -1 matches no pad, so no step is shown as playing when the sequence is inactive.
    const auto playingStep = active ? static_cast<int> (processor.displayStep.load()) : -1;
    const auto& shown = pattern (bank);
    const auto& edited = step (bank);

    runButton.setEnabled (c.engine != 0);
    runButton.setToggleState (running, juce::dontSendNotification);
    runButton.setButtonText (running ? "STOP" : "RUN");
    // With sync on and a host tempo available, the tempo comes from the host, so the slider is
    // disabled.
    tempoSlider.setEnabled (! (c.sync && processor.hostTempoAvailable.load()));

    // Checked in order: a playing sequence shows root and tempo; then a missing engine; then a run
    // armed for host playback.
    juce::String status;
    if (active)
        status = noteName (root) + dot + juce::String (processor.tempoDisplay.load(), 1) + " BPM";
    else if (c.engine == 0)
        status = "Choose a current KELO sound";
    else if (hostLocked && running)
        status = "Armed" + dot + "Start DAW playback";
    else
        status = "MIDI notes transpose during playback";
    statusLabel.setText (status, juce::dontSendNotification);

    // Sent without notification so the onChange handlers, which would call edit, do not fire.
    slotBox.setSelectedId (bank.selected + 1, juce::dontSendNotification);
    lengthBox.setSelectedId (shown.length, juce::dontSendNotification);
    rootBox.setSelectedId (bank.root - 23, juce::dontSendNotification);

    // The pitch list names notes relative to the root, so it is rebuilt only when the root shown
    // changes, which happens as MIDI transposes during playback.
    if (root != pitchListRoot)
        fillPitchBox (root);
    pitchBox.setSelectedId (edited.pitch + 25, juce::dontSendNotification);

    if (! gateHeld)
        gateSlider.setValue (edited.gate, juce::dontSendNotification);
    if (! swingHeld)
        swingSlider.setValue (shown.swing, juce::dontSendNotification);

    restButton.setToggleState (edited.rest, juce::dontSendNotification);
    accentButton.setToggleState (edited.accent, juce::dontSendNotification);
    slideButton.setToggleState (edited.slide, juce::dontSendNotification);
    // Accent and slide mean nothing on a rest, so they are disabled there; showPads also hides
    // their flags.
    accentButton.setEnabled (! edited.rest);
    slideButton.setEnabled (! edited.rest);

    stepLabel.setText ("STEP " + juce::String (selectedStep + 1), juce::dontSendNotification);
    showPads (shown, root, playingStep);
}

void AcidSequencePanel::fillPitchBox (int root)
{
    pitchListRoot = root;
    pitchBox.clear (juce::dontSendNotification);
    // Ids 1 to 49 name notes root - 24 to root + 24; with root 48, id 1 is note 24 and id 49 is
    // note 72.
    for (int id = 1; id <= 49; ++id)
        pitchBox.addItem (noteName (root - 25 + id), id);
}

void AcidSequencePanel::showPads (const tsr::AcidPattern& shown, int root, int playingStep)
{
    for (int k = 0; k < tsr::acidSteps; ++k)
    {
        auto& pad = pads[static_cast<std::size_t> (k)];
        const auto& s = shown.steps[static_cast<std::size_t> (k)];

        const auto number = juce::String (k + 1);
        const auto note = s.rest ? juce::String ("Rest") : noteName (root + s.pitch);
        const auto accent = ! s.rest && s.accent;
        const auto slide = ! s.rest && s.slide;
        // Gives "A", "  S", "A  S" or an empty string.
        const auto flags = juce::String (accent ? "A" : "") + (slide ? "  S" : "");
        const auto playing = k == playingStep;
        const auto inLength = k < shown.length;

        // Only a pad whose looks changed is drawn again.
        if (number != pad.numberText || note != pad.noteText || flags != pad.flagText || playing != pad.playing
            || inLength != pad.inLength)
        {
            pad.numberText = number;
            pad.noteText = note;
            pad.flagText = flags;
            pad.playing = playing;
            pad.inLength = inLength;
            pad.setTitle ("Step " + number + ", " + note + (accent ? ", accent" : "") + (slide ? ", slide" : ""));
            pad.repaint();
        }

        // Set on every tick, outside the change check, because selection is not part of the
        // compared fields.
        pad.setToggleState (k == selectedStep, juce::dontSendNotification);
    }
}

void AcidSequencePanel::visibilityChanged()
{
    // Brings the controls up to date as soon as the panel is shown, since the timer skips hidden
    // panels.
    timerCallback();
}

void AcidSequencePanel::paint (juce::Graphics& g)
{
    paintPage (g, *this);
}

void AcidSequencePanel::resized()
{
    // Top row, from the left: run button, pattern slot and sync toggle; the status label takes
    // what is left.
    auto area = getLocalBounds().reduced (10, 7);

    auto top = area.removeFromTop (27);
    runButton.setBounds (top.removeFromLeft (61));
    top.removeFromLeft (6);
    slotBox.setBounds (top.removeFromLeft (102));
    top.removeFromLeft (8);
    syncToggle.setBounds (top.removeFromLeft (96));
    statusLabel.setBounds (top);

    area.removeFromTop (4);
    const auto rowHeight = padRowHeight (getHeight());
    for (int row = 0; row < 2; ++row)
    {
        auto cells = area.removeFromTop (rowHeight);
        // Each pad gets the remaining width divided by the cells still to place, which spreads
        // rounding. Width 700 gives 87, then 613 / 7 = 87, and so on, with the last cell taking
        // the rest. Index row * 8 + 8 - n runs 0 to 7 in the first row and 8 to 15 in the second.
        for (int n = 8; n >= 1; --n)
            pads[static_cast<std::size_t> (row * 8 + 8 - n)].setBounds (cells.removeFromLeft (cells.getWidth() / n).reduced (2, 1));
    }

    area.removeFromTop (4);
    auto stepRow = area.removeFromTop (28);
    stepLabel.setBounds (stepRow.removeFromLeft (58));
    pitchBox.setBounds (stepRow.removeFromLeft (83));
    stepRow.removeFromLeft (5);
    // Placed from the right, so slide ends up rightmost, then accent, then rest; the gate slider
    // fills the gap.
    slideButton.setBounds (stepRow.removeFromRight (69).reduced (2, 0));
    accentButton.setBounds (stepRow.removeFromRight (69).reduced (2, 0));
    restButton.setBounds (stepRow.removeFromRight (69).reduced (2, 0));
    gateSlider.setBounds (stepRow.reduced (2, 0));

    area.removeFromTop (4);
    auto patternRow = area.removeFromTop (28);
    rootBox.setBounds (patternRow.removeFromLeft (100).reduced (2, 0));
    lengthBox.setBounds (patternRow.removeFromLeft (90).reduced (2, 0));
    // Swing and tempo each get a third of the width; the acid slider takes the remainder,
    // including any rounding left over.
    const auto third = patternRow.getWidth() / 3;
    swingSlider.setBounds (patternRow.removeFromLeft (third));
    tempoSlider.setBounds (patternRow.removeFromLeft (third));
    acidSlider.setBounds (patternRow);
}
} // namespace tsrui
