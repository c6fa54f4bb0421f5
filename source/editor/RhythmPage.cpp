/*
 * Builds the rhythm page, which reaches the processor in two ways: the combo boxes, sliders and
 * sync toggle go through parameter attachments, while the latch and stop buttons write loopLatch
 * and sequenceReset directly. A 20 Hz timer calls refresh. refresh reads the processor's controls
 * and its atomics for voice activity, latch, host tempo and the playing step, then enables
 * controls and rewrites the status and tempo lines. refresh also stores a Strip snapshot. paint
 * draws the sixteen cells and the footer only from that snapshot, so a change reaches the screen
 * only after refresh has stored it and asked for a repaint.
 */
#include "RhythmPage.h"

#include "OnScreen.h"
#include "PageStyle.h"
#include "Palette.h"
#include "Percent.h"

#include "engine/Patterns.h"
#include "processor/TessaronProcessor.h"

namespace tsrui
{
Rhythm::Rhythm (TessaronProcessor& p) : processor (p)
{
    setName ("rhythmPanel");

    patternBox.addItem ("Off / play normal notes", 1);
    // Item IDs run one above the pattern number, so Off holds ID 1 and pattern k holds ID k + 1.
    // Each label carries a two-digit number, so pattern 3 reads "03  " followed by its name.
    for (int k = 1; k <= tsr::numRhythmPatterns; ++k)
        patternBox.addItem (juce::String (k).paddedLeft ('0', 2) + "  " + tsr::patterns[static_cast<std::size_t> (k - 1)].name, k + 1);
    // addItemList numbers these from 1, giving Off through Dominant 7 the IDs 1 to 4.
    chordBox.addItemList ({ "Off", "Minor", "Suspended", "Dominant 7" }, 1);

    patternBox.setName ("pattern");
    patternBox.setTitle ("Held-note pattern");
    chordBox.setName ("chord");
    chordBox.setTitle ("Chord");
    tempoSlider.setName ("tempo");
    tempoSlider.setTitle ("Tempo");
    gateSlider.setName ("stepGate");
    gateSlider.setTitle ("Pattern gate");
    acidSlider.setName ("acid");
    acidSlider.setTitle ("Acid");
    syncButton.setName ("sync");
    latchButton.setName ("loopLatch");
    stopButton.setName ("stopLoop");
    statusLabel.setName ("rhythmStatus");
    tempoLabel.setName ("rhythmTempo");

    addAndMakeVisible (patternBox);
    addAndMakeVisible (chordBox);
    addAndMakeVisible (syncButton);
    addAndMakeVisible (latchButton);
    addAndMakeVisible (stopButton);

    // These four captions fill captionLabels in order, and the array has exactly four slots, so a
    // new caption needs a slot in the header as well.
    const char* captions[] { "HELD-NOTE PATTERN", "GATE", "ACID", "CHORD" };
    for (std::size_t i = 0; i < captionLabels.size(); ++i)
    {
        captionLabels[i].setText (captions[i], juce::dontSendNotification);
        addAndMakeVisible (captionLabels[i]);
    }
    for (auto* label : { &statusLabel, &captionLabels[0], &captionLabels[1], &captionLabels[2], &captionLabels[3], &tempoLabel })
        styleCaption (*label);
    addAndMakeVisible (statusLabel);
    addAndMakeVisible (tempoLabel);

    addAndMakeVisible (tempoSlider);
    addAndMakeVisible (gateSlider);
    addAndMakeVisible (acidSlider);

    percent (gateSlider);
    percent (acidSlider);
    tempoSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    tempoSlider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 62, 20);
    tempoSlider.setTextValueSuffix (" BPM");
    tempoSlider.setScrollWheelEnabled (false);

    using Attachments = juce::AudioProcessorValueTreeState;
    patternAttachment = std::make_unique<Attachments::ComboBoxAttachment> (processor.parameters, "pattern", patternBox);
    chordAttachment = std::make_unique<Attachments::ComboBoxAttachment> (processor.parameters, "chord", chordBox);
    tempoAttachment = std::make_unique<Attachments::SliderAttachment> (processor.parameters, "tempo", tempoSlider);
    gateAttachment = std::make_unique<Attachments::SliderAttachment> (processor.parameters, "stepGate", gateSlider);
    acidAttachment = std::make_unique<Attachments::SliderAttachment> (processor.parameters, "acid", acidSlider);
    syncAttachment = std::make_unique<Attachments::ButtonAttachment> (processor.parameters, "sync", syncButton);
    // percent is applied again after the attachments. An attachment sets its slider up from the
    // parameter when it is made, including the slider's text conversion, so this second call comes
    // after all of that.
    percent (gateSlider);
    percent (acidSlider);

    patternBox.setTooltip ("Hold a MIDI/preview note to play a 16-step pitch/gate/accent/slide pattern. No audio samples or MIDI output.");
    tempoSlider.setTooltip ("Manual/fallback BPM. Host BPM overrides when Sync is on and the host supplies tempo. Disable Sync to use this value.");
    syncButton.setTooltip ("Lock to host BPM and PPQ when transport runs. Stopped/no-host notes audition freely at host/fallback tempo.");
    latchButton.setTooltip ("Play a note to start the loop. It keeps playing after release. Play another note to change the root.");
    stopButton.setTooltip ("Release the latched loop. Play another note to restart.");

    // Turning the latch off also raises sequenceReset, so a loop kept going by the latch is
    // stopped. Turning it on only stores the flag.
    latchButton.onClick = [this]
    {
        const auto latched = latchButton.getToggleState();
        processor.loopLatch = latched;
        if (! latched)
            processor.sequenceReset = true; // stops a latched loop
    };
    // STOP raises sequenceReset but leaves loopLatch as it is.
    stopButton.onClick = [this] { processor.sequenceReset = true; };

    // Running refresh once before the timer starts sets the enables, the texts and the strip
    // snapshot for the first paint.
    refresh();
    startTimerHz (20);
}

// The sixteen cells share the width minus 12 px on each side. For width 424 the pitch is 25, so
// cell 3 starts at x = 87, is 22 wide after the 3 px gap, and its top sits 57 px above the bottom,
// the top of stripArea.
juce::Rectangle<float> Rhythm::stepCell (int index, int width, int height) noexcept
{
    const auto pitch = static_cast<float> (width - 24) / 16.0f;
    return { 12.0f + static_cast<float> (index) * pitch, static_cast<float> (height - 57), pitch - 3.0f, 25.0f };
}

juce::Rectangle<int> Rhythm::stripArea() const noexcept
{
    // The cells and the footer under them.
    return { 0, getHeight() - 57, getWidth(), 57 };
}

// The footer reads the snapshot rather than the processor, so it always matches the cells drawn
// above it.
juce::String Rhythm::footer() const
{
    return strip.sounding ? "HOLD A NOTE  /  ACCENTS + RESTS + SLIDES  /  16 STEPS"
                          : "CHOOSE A NEW FACTORY SOUND TO USE THE SEQUENCER";
}

void Rhythm::refresh()
{
    const auto c = processor.controls();
    // An engine value of 0 disables the pattern, chord and acid controls. A pattern only counts as
    // on when the engine is non-zero and an item other than Off is chosen.
    const auto sounding = c.engine != 0;
    const auto patternOn = sounding && c.pattern > 0;
    const auto voiceActive = processor.patternVoiceActive.load();
    const auto latched = processor.loopLatch.load();

    // The manual tempo is greyed out only while sync is on and the host supplies a tempo. If
    // either is missing, it stays editable.
    tempoSlider.setEnabled (! (c.sync && processor.hostTempoAvailable.load()));
    patternBox.setEnabled (sounding);
    chordBox.setEnabled (sounding);
    acidSlider.setEnabled (sounding);
    latchButton.setEnabled (patternOn);
    stopButton.setEnabled (voiceActive);
    latchButton.setToggleState (latched, juce::dontSendNotification);

    // A sounding pattern voice shows LOOP LATCHED, and a latched pattern still waiting for a note
    // shows the prompt. Any other state clears the line.
    statusLabel.setText (voiceActive ? "LOOP LATCHED" : (patternOn && latched ? "PLAY A NOTE TO START" : ""),
                         juce::dontSendNotification);
    // The tempo shows one decimal, e.g. "HOST LOCK  120.0 BPM" or "AUDITION  98.5 BPM".
    tempoLabel.setText ((processor.hostLocked.load() ? "HOST LOCK  " : "AUDITION  ")
                            + juce::String (processor.tempoDisplay.load(), 1) + " BPM",
                        juce::dontSendNotification);

    // The controls draw their own changes; the strip is drawn again only
    // when its step, pattern or engine changed.
    const Strip now { static_cast<int> (processor.displayStep.load()), c.pattern, sounding };
    // Strip starts at step -1, pattern 0 and sounding true, so the first tick repaints whenever
    // the processor reports anything else.
    if (now != strip)
    {
        // While a pattern plays only the step moves: its old and new cells.
        const auto stepOnly = now.pattern == strip.pattern && now.sounding == strip.sounding;
        // The old step is kept before the snapshot is replaced, because both the cell losing the
        // light and the cell gaining it must be redrawn. A move from 3 to 4 repaints just those
        // two cells, each grown by a pixel to cover the rounding of its float rectangle. A step
        // outside 0..15, such as -1, has no cell and is skipped.
        const auto before = strip.step;
        strip = now;
        if (! stepOnly)
            repaint (stripArea());
        else
            for (const auto step : { before, now.step })
                if (juce::isPositiveAndBelow (step, 16))
                    repaint (stepCell (step, getWidth(), getHeight()).getSmallestIntegerContainer().expanded (1));
    }
}

void Rhythm::timerCallback()
{
    // While isOnScreen is false, ticks do nothing, so the snapshot may be stale until the page
    // shows again.
    if (isOnScreen (*this))
        refresh();
}

void Rhythm::visibilityChanged()
{
    // A page that has just become visible is brought up to date at once, not at the next tick.
    timerCallback();
}

void Rhythm::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    paintPage (g, *this);

    // With no pattern chosen there are no steps to consult, so no cell is drawn as a rest.
    const auto* shown = strip.pattern > 0 ? &tsr::patterns[static_cast<std::size_t> (strip.pattern - 1)] : nullptr;
    g.setFont (juce::Font (9.0f));
    for (int i = 0; i < 16; ++i)
    {
        const auto cell = stepCell (i, width, height);
        const auto current = i == strip.step;
        const auto rest = shown != nullptr && shown->steps[static_cast<std::size_t> (i)] == tsr::rhythmRest;

        // A rest outweighs the playing highlight. A current rest keeps the green hue at alpha
        // 0.05, any other current step uses 0.45, and non-current steps are purple at 0.14.
        g.setColour ((current ? tsrui::green : tsrui::purple).withAlpha (rest ? 0.05f : (current ? 0.45f : 0.14f)));
        g.fillRoundedRectangle (cell, 3.0f);

        g.setColour (current ? tsrui::fg : tsrui::dim);
        // Cells are labelled 1 to 16, while step indices run 0 to 15.
        g.drawText (juce::String (i + 1),
                    juce::roundToInt (cell.getX()), juce::roundToInt (cell.getY()), juce::roundToInt (cell.getWidth()), 25,
                    juce::Justification::centred, true);
    }

    g.setColour (tsrui::dim);
    g.drawText (footer(), 8, height - 24, width - 16, 19, juce::Justification::centred, true);
}

void Rhythm::resized()
{
    const auto width = getWidth();
    const auto middle = width / 2;

    // Rows sit at fixed heights from the top. The gate and acid row and the chord and tempo row
    // split at the middle, leaving a 12 px outer margin on each side.
    captionLabels[0].setBounds (12, 3, width - 24, 17);
    patternBox.setBounds (12, 23, width - 24, 27);
    syncButton.setBounds (12, 58, 104, 27);
    tempoSlider.setBounds (120, 58, width - 132, 27);
    captionLabels[1].setBounds (12, 93, 48, 20);
    gateSlider.setBounds (62, 90, middle - 73, 28);
    captionLabels[2].setBounds (middle + 8, 93, 42, 20);
    acidSlider.setBounds (middle + 50, 90, middle - 62, 28);
    captionLabels[3].setBounds (12, 127, 54, 20);
    chordBox.setBounds (68, 124, middle - 79, 26);
    tempoLabel.setBounds (middle + 5, 125, middle - 17, 24);
    latchButton.setBounds (12, 157, 122, 28);
    stopButton.setBounds (142, 157, 72, 28);
    statusLabel.setBounds (226, 157, width - 238, 28);
}
} // namespace tsrui
