/*
 * Builds the instrument's window and keeps it in step with the processor. The constructor creates
 * every child, binds each knob to its parameter through an attachment and wires the buttons. The
 * panels and the keyboard start hidden, and their toggle buttons show them; the performance panel
 * and the library exclude each other. Layout comes from editorLayout on each resize, so anything
 * that changes the keyboard's visibility or the performance page calls resized(). A 20 Hz timer,
 * also run once before it starts and after each action, reads the name, seed, meter and undo state
 * back from the processor and repaints only what changed.
 */
#include "Editor.h"

#include "Knobs.h"
#include "Palette.h"
#include "Properties.h"

#include "library/FactoryTable.h"
#include "processor/TessaronProcessor.h"

namespace
{
// Ticks per second of timerCallback. With meterFall, a peak left alone drops to about 8 % after
// one second (0.88^20 ≈ 0.078).
constexpr int refreshRate = 20;

// The meter jumps up at once and falls by 12 % a tick; 65 pixels are full.
constexpr float meterFall = 0.88f;
constexpr float meterPixels = 160.0f;
// Above this level the bar turns amber instead of cyan. It lies well past the level that fills the
// bar, so the colour alone tells loud from full.
constexpr float meterLoud = 0.7f;

// The accessible title copies the caption; a null tooltip leaves the button without one.
void setUpButton (juce::Button& button, const char* tooltip)
{
    button.setTitle (button.getButtonText());
    if (tooltip != nullptr)
        button.setTooltip (tooltip);
}
} // namespace

Editor::Editor (TessaronProcessor& p)
    : juce::AudioProcessorEditor (p),
      processor (p),
      liquid (p),
      performance (p),
      browser (p),
      keyboard (p.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    setLookAndFeel (&look);

    addAndMakeVisible (liquid);
    // Hidden at start: the PERFORM, LIBRARY and KEYS toggles show these three.
    addChildComponent (performance);
    addChildComponent (browser);
    addChildComponent (keyboard);
    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        addAndMakeVisible (knobs[i]);
        addAndMakeVisible (knobLabels[i]);
    }
    for (auto* button : { &reseedButton, &captureButton, &undoButton, &homeButton, &panicButton, &saveButton, &loadButton,
                          &previousButton, &nextButton, &performButton, &libraryButton, &keysButton })
        addAndMakeVisible (button);
    addAndMakeVisible (auditionButton);
    addAndMakeVisible (nameLabel);
    addAndMakeVisible (infoLabel);
    setUpKeyboard();

    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        const auto& identity = knobIdentities[i];
        auto* parameter = processor.parameters.getParameter (identity.parameterId);
        jassert (parameter != nullptr);
        setUpKnob (knobs[i], knobLabels[i], identity, *parameter);
        // Made after setUpKnob, the attachment then sets the slider from its parameter. The
        // unique_ptr keeps it alive as long as the editor.
        knobAttachments[i] = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (processor.parameters, identity.parameterId, knobs[i]);
        showPercent (knobs[i]);
    }
    // The text is refreshed only once every knob is attached, so each knob shows its parameter's
    // value from the first frame.
    for (auto& knob : knobs)
        knob.updateText();

    setUpButtons();

    nameLabel.setName ("soundName");
    nameLabel.setFont (juce::Font (22.0f, juce::Font::bold));
    nameLabel.setColour (juce::Label::textColourId, palette::text);
    nameLabel.setJustificationType (juce::Justification::centred);
    infoLabel.setName ("soundInfo");
    infoLabel.setFont (juce::Font (10.0f));
    infoLabel.setColour (juce::Label::textColourId, palette::muted);
    infoLabel.setJustificationType (juce::Justification::centred);

    // The panels' grounds cover all but their rounded corners (the pages'
    // 20 pixels, inside a 1-pixel border; the library's 12): the translucent
    // pages leave the field a few per cent, the library nothing.
    liquid.coveredArea = [this]
    {
        if (performance.isVisible())
            return performance.getBounds().reduced (21);
        return browser.isVisible() ? browser.getBounds().reduced (12) : juce::Rectangle<int>();
    };

    // Typing on the computer keyboard keeps playing after a drag on the field.
    liquid.onRelease = [this]
    {
        if (keyboard.isVisible())
            keyboard.grabKeyboardFocus();
        else
            grabKeyboardFocus();
    };

    setResizable (true, true);
    setResizeLimits (900, 650, 1700, 1120);
    // At 1280 the window opens above the layout's 1049-pixel narrow limit, with the wide knobs;
    // the 900-pixel minimum can still reach the narrow ones.
    setSize (1280, 860);

    // One refresh before the timer starts, so the labels and the meter hold real values from the
    // first paint instead of after 50 ms.
    timerCallback();
    startTimerHz (refreshRate);
    // The layout caps the panel's height on the acid page, so a page change must lay the window
    // out again.
    performance.pages.onTabChanged = [this] { resized(); };

    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        deviceWatch = std::make_unique<DeviceWatch>();
}

Editor::~Editor()
{
    // No layout during teardown, no preview note left sounding, and the look
    // leaves before any child that draws with it.
    performance.pages.onTabChanged = nullptr;
    // The lambda reaches performance and browser, which are declared after liquid and so are
    // destroyed before it; clearing it here means it can never run against them.
    liquid.coveredArea = nullptr;
    processor.previewHeld.store (false);
    setLookAndFeel (nullptr);
}

void Editor::setUpKeyboard()
{
    keyboard.setName ("keyboard");
    keyboard.setTitle ("Keyboard");
    // 36 to 96 is five octaves from C to C, which is 36 white keys, the count editorLayout divides
    // the width by.
    keyboard.setAvailableRange (36, 96);
    // Opens scrolled to 48, an octave above the range's lowest C.
    keyboard.setLowestVisibleKey (48);
    keyboard.setOctaveForMiddleC (4); // its C labels name notes as the acid page does
    keyboard.setWantsKeyboardFocus (true);
    keyboard.setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xffc5cedb));
    keyboard.setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xff0d1520));
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, palette::cyan.withAlpha (0.6f));
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, palette::violet.withAlpha (0.2f));
}

void Editor::setUpButtons()
{
    setUpButton (reseedButton, "Generate new mutation paths around the same core seed. Move outward to hear them.");
    setUpButton (captureButton, "Keep this exact sound genome as the new central seed, then explore new organisms. Undo restores the previous organism.");
    setUpButton (undoButton, "Undo the last preset, capture, reseed or load action; click again to redo.");
    setUpButton (homeButton, "Return to the core seed.");
    setUpButton (panicButton, "Stop MIDI/preview voices and clear all effect tails.");
    setUpButton (saveButton, nullptr);
    setUpButton (loadButton, nullptr);
    setUpButton (previousButton, nullptr);
    setUpButton (nextButton, nullptr);
    setUpButton (performButton, "Open the editable Acid Sequence, held-note loops and wheel controls.");
    setUpButton (libraryButton, "Show or hide the searchable sound library.");
    setUpButton (keysButton, "Show or hide the playable piano keyboard. Hardware MIDI always remains live.");
    setUpButton (auditionButton, "When no MIDI notes are held, dragging the molecules auditions a separate C note. Release stops preview without releasing your MIDI notes.");

    // The arrows read poorly aloud.
    previousButton.setTitle ("Previous sound");
    nextButton.setTitle ("Next sound");

    libraryButton.setName ("libraryToggle");
    keysButton.setName ("keyboardToggle");
    // Flags CAPTURE with properties::primary, for drawing it as the main action.
    captureButton.getProperties().set (properties::primary, true);
    // Audition starts on without running onClick; the constructor's first timerCallback passes
    // this state to the field.
    auditionButton.setToggleState (true, juce::dontSendNotification);

    // Of the text buttons only these three keep a toggled state; the others act once per click.
    for (auto* toggle : { &performButton, &libraryButton, &keysButton })
        toggle->setClickingTogglesState (true);

    performButton.onClick = [this] { showPerformance(); };
    libraryButton.onClick = [this] { showLibrary(); };
    keysButton.onClick = [this] { showKeyboard(); };

    homeButton.onClick = [this]
    {
        // Both axes go to their middle, 0.5, which HOME's tooltip calls the core seed.
        processor.setPhysical ("x", 0.5f, true);
        processor.setPhysical ("y", 0.5f, true);
    };
    // This only raises an atomic flag; nothing here waits for the voices to stop.
    panicButton.onClick = [this] { processor.panicRequested.store (true); };
    setUpActions();
    auditionButton.onClick = [this]
    {
        liquid.setAuditionEnabled (auditionButton.getToggleState());
        // Turning audition off also lets go of any preview note still held.
        if (! auditionButton.getToggleState())
            processor.previewHeld.store (false);
    };
}

void Editor::showPerformance()
{
    const auto on = performButton.getToggleState();
    performance.setVisible (on);
    if (on)
    {
        // dontSendNotification keeps LIBRARY's onClick from running, so hiding the browser here
        // does not call showLibrary back.
        libraryButton.setToggleState (false, juce::dontSendNotification);
        browser.setVisible (false);
        // Raised without taking keyboard focus.
        performance.toFront (false);
    }
}

void Editor::showLibrary()
{
    browser.setVisible (libraryButton.getToggleState());
    if (browser.isVisible())
    {
        // The mirror of showPerformance: opening one panel closes the other, while closing one
        // leaves the other as it was.
        performButton.setToggleState (false, juce::dontSendNotification);
        performance.setVisible (false);
        browser.toFront (false);
    }
}

void Editor::showKeyboard()
{
    keyboard.setVisible (keysButton.getToggleState());
    liquid.setKeyboardShown (keyboard.isVisible());
    // The keyboard's reserve moves the effect row and the side knobs, so the whole window is laid
    // out again.
    resized();
}

EditorLayout Editor::currentLayout() const noexcept
{
    // Rebuilt from the current size on every call. paint, meterWidth and timerCallback call it
    // instead of keeping a copy, so the result cannot be stale after a resize.
    return editorLayout (getWidth(), getHeight(), keyboard.isVisible(),
                         performance.pages.getCurrentTabIndex() == tsrui::PerformancePanel::acidTab);
}

void Editor::paint (juce::Graphics& g)
{
    g.fillAll (palette::background);
}

void Editor::paintOverChildren (juce::Graphics& g)
{
    // Drawn over the children, so the title and the meter stay above the liquid field that covers
    // the whole window.
    g.setColour (palette::cyan);
    g.setFont (28.0f);
    g.drawText ("K E L O", 26, 15, 170, 35, juce::Justification::centredLeft, true);

    g.setColour (juce::Colour (0xffd6c7e5));
    g.setFont (9.0f);
    g.drawText ("LIQUID MATTER  /  v" JucePlugin_VersionString, 27, 49, 180, 18, juce::Justification::centredLeft, true);

    const auto meter = currentLayout().meter.toFloat();
    g.setColour (palette::edge);
    g.fillRoundedRectangle (meter, 1.0f);
    // The track is drawn first, then the bar from its left edge, amber once the level passes
    // meterLoud.
    g.setColour (meterLevel > meterLoud ? palette::amber : palette::cyan);
    g.fillRoundedRectangle (meter.withWidth (meterWidth()), 1.0f);

    // The field is told after every paint of the window, including the small ones the timer asks
    // for the meter.
    liquid.frameFinished();
}

float Editor::meterWidth() const noexcept
{
    // For example, a level of 0.2 gives 32 pixels, and 0.5 gives 80, held to the 65-pixel track.
    return std::min (meterPixels * meterLevel, static_cast<float> (currentLayout().meter.getWidth()));
}

void Editor::resized()
{
    const auto l = currentLayout();

    liquid.setBounds (l.liquid);
    performance.setBounds (l.performance);
    browser.setBounds (l.browser);
    keyboard.setBounds (l.keyboard);
    // The key width follows the window's width, so the 36 white keys always fill the strip.
    keyboard.setKeyWidth (l.keyWidth);

    for (std::size_t i = 0; i < knobs.size(); ++i)
    {
        knobs[i].setBounds (l.knobs[i]);
        knobLabels[i].setBounds (l.captions[i]);
    }

    reseedButton.setBounds (l.reseed);
    captureButton.setBounds (l.capture);
    undoButton.setBounds (l.undo);
    homeButton.setBounds (l.home);
    auditionButton.setBounds (l.audition);
    performButton.setBounds (l.perform);

    nameLabel.setBounds (l.name);
    previousButton.setBounds (l.previous);
    nextButton.setBounds (l.next);
    infoLabel.setBounds (l.info);

    saveButton.setBounds (l.save);
    loadButton.setBounds (l.load);
    panicButton.setBounds (l.panic);
    libraryButton.setBounds (l.library);
    keysButton.setBounds (l.keys);
}

void Editor::timerCallback()
{
    // Only what changed is repainted: the meter's strip and labels whose text
    // changed. The knobs' new phase shows with the field's next frame, which
    // repaints the whole window while the liquid moves (and nothing moves the
    // knobs while it is still), so no second timer paints the same pixels.
    const auto shownMeter = std::make_pair (meterWidth(), meterLevel > meterLoud);
    // The level decays by meterFall but jumps to any higher peak at once. For example, 0.5
    // followed by a peak of 0.3 gives max(0.44, 0.3) = 0.44.
    meterLevel = std::max (meterFall * meterLevel, processor.outputPeak.load());
    // Only the meter's rectangle is repainted, and only when its drawn width or colour differs, so
    // a silent, settled meter costs no painting.
    if (std::make_pair (meterWidth(), meterLevel > meterLoud) != shownMeter)
        repaint (currentLayout().meter);

    // The star marks the processor's parametersChanged flag.
    nameLabel.setText (processor.soundName() + (processor.parametersChanged.load() ? " *" : ""), juce::dontSendNotification);

    const auto c = processor.controls();
    // The factory parameter's raw value as an index. Any index outside the factory table is shown
    // as a sound of the player's own.
    const auto factory = static_cast<int> (processor.parameters.getRawParameterValue ("factory")->load());
    const auto family = factory >= 0 && factory < tsr::numPresets ? juce::String (tsr::presets[static_cast<std::size_t> (factory)].category)
                                                                   : juce::String ("Your own discovery");
    infoLabel.setText (family + "   /   SEED " + juce::String (c.seed), juce::dontSendNotification);

    // UNDO is enabled only once something has been recorded; CAPTURE is enabled only for a
    // non-zero engine.
    undoButton.setEnabled (history.isValid());
    captureButton.setEnabled (c.engine != 0);

    browser.selectCurrentSound();
    refreshKnobs();
    // Re-applied every tick, not only when the button is clicked.
    liquid.setAuditionEnabled (auditionButton.getToggleState());
}

void Editor::refreshKnobs()
{
    // Phase and energy become juce::var values so they compare directly with what each knob's
    // properties already hold.
    const juce::var phase (liquid.getFlowPhase());
    const juce::var energy (static_cast<double> (liquid.getEnergy()));

    for (auto& knob : knobs)
    {
        auto& props = knob.getProperties();
        if (props[properties::liquidPhase] == phase && props[properties::liquidEnergy] == energy)
            continue; // a still field: nothing moved

        props.set (properties::liquidPhase, phase);
        props.set (properties::liquidEnergy, energy);
        // A knob with a cached image would keep drawing the old phase; invalidating the cache
        // makes the field's next frame redraw it.
        if (auto* cache = knob.getCachedComponentImage())
            cache->invalidateAll();
    }
}
