/*
 * Builds the wheels page, which reaches the processor in two ways. The depth, destination and bend
 * range controls go through parameter attachments, while the two wheel sliders write uiPitchWheel
 * and uiModWheel and raise their changed flags. A 20 Hz timer calls synchronise, which moves each
 * wheel to the reported display position unless the player is dragging it. synchronise also tracks
 * whether engine 0 is selected, which disables the bend range and switches the hint. The pitch
 * wheel returns to centre when a drag ends, while the mod wheel stays where it was left.
 */
#include "WheelsPage.h"

#include "OnScreen.h"
#include "PageStyle.h"
#include "Palette.h"
#include "Percent.h"

#include "engine/Destinations.h"
#include "processor/TessaronProcessor.h"

namespace tsrui
{
namespace
{
// Each wheel has a continuous range from minimum to 1 and no text box. A double-click returns it
// to 0, which is the centre of the pitch wheel and the bottom of the mod wheel.
void setUpWheel (juce::Slider& wheel, double minimum, juce::Colour thumb)
{
    wheel.setRange (minimum, 1.0, 0.0);
    wheel.setSliderStyle (juce::Slider::LinearVertical);
    wheel.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    wheel.setScrollWheelEnabled (false);
    wheel.setDoubleClickReturnValue (true, 0.0); // Alt-click too
    wheel.setColour (juce::Slider::thumbColourId, thumb);
}
} // namespace

Wheels::Wheels (TessaronProcessor& p) : processor (p)
{
    setName ("wheelPanel");

    pitchWheelSlider.setName ("pitchWheel");
    pitchWheelSlider.setTitle ("Pitch wheel");
    setUpWheel (pitchWheelSlider, -1.0, tsrui::green);
    pitchWheelSlider.setTooltip ("Live pitch wheel on MIDI channel 1. Springs to centre on release. Hardware pitch wheel is also supported per MIDI channel.");

    modWheelSlider.setName ("modWheel");
    modWheelSlider.setTitle ("Mod wheel");
    setUpWheel (modWheelSlider, 0.0, tsrui::purple);
    modWheelSlider.setTooltip ("Live mod wheel (CC1), channel 1. Latches on release. Double click resets to zero.");

    pitchDepthSlider.setName ("pitchDepth");
    pitchDepthSlider.setTitle ("Pitch wheel depth");
    modDepthSlider.setName ("modDepth");
    modDepthSlider.setTitle ("Mod wheel depth");
    percent (pitchDepthSlider);
    percent (modDepthSlider);

    pitchRouteBox.setName ("pitchRoute");
    pitchRouteBox.setTitle ("Pitch wheel destination");
    modRouteBox.setName ("modRoute");
    modRouteBox.setTitle ("Mod wheel destination");
    // Both destination boxes take numDestinations items with IDs one above their index, so ID 0,
    // which a ComboBox does not accept, is never used.
    for (int i = 0; i < tsr::numDestinations; ++i)
    {
        pitchRouteBox.addItem (tsr::pitchDestinations[static_cast<std::size_t> (i)], i + 1);
        modRouteBox.addItem (tsr::modDestinations[static_cast<std::size_t> (i)], i + 1);
    }

    bendRangeBox.setName ("bendRange");
    bendRangeBox.setTitle ("Pitch bend range");
    // The item IDs equal the semitone count, from 1 to 24.
    for (int n = 1; n <= 24; ++n)
        bendRangeBox.addItem ("+/- " + juce::String (n) + " semitones", n);

    resetWheelsButton.setName ("resetWheels");
    resetWheelsButton.setTooltip ("Centre transient wheels without releasing MIDI notes. Routes and depths are kept.");

    const char* captions[] { "PITCH WHEEL", "MOD WHEEL / CC1", "DESTINATION", "DESTINATION", "DEPTH", "DEPTH" };
    for (std::size_t i = 0; i < captionLabels.size(); ++i)
    {
        captionLabels[i].setText (captions[i], juce::dontSendNotification);
        styleCaption (captionLabels[i]);
        addAndMakeVisible (captionLabels[i]);
    }

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &pitchWheelSlider, &modWheelSlider, &pitchRouteBox, &modRouteBox, &pitchDepthSlider, &modDepthSlider,
             &bendRangeBox, &resetWheelsButton })
        addAndMakeVisible (c);

    using Attachments = juce::AudioProcessorValueTreeState;
    pitchDepthAttachment = std::make_unique<Attachments::SliderAttachment> (processor.parameters, "pitchDepth", pitchDepthSlider);
    modDepthAttachment = std::make_unique<Attachments::SliderAttachment> (processor.parameters, "modDepth", modDepthSlider);
    pitchRouteAttachment = std::make_unique<Attachments::ComboBoxAttachment> (processor.parameters, "pitchRoute", pitchRouteBox);
    modRouteAttachment = std::make_unique<Attachments::ComboBoxAttachment> (processor.parameters, "modRoute", modRouteBox);
    bendRangeAttachment = std::make_unique<Attachments::ComboBoxAttachment> (processor.parameters, "bendRange", bendRangeBox);
    // As on the rhythm page, percent runs again after the attachments have set the sliders up from
    // their parameters.
    percent (pitchDepthSlider);
    percent (modDepthSlider);

    // The value first, then the flag that tells the audio thread to take it.
    pitchWheelSlider.onValueChange = [this]
    {
        processor.uiPitchWheel = juce::jlimit (-1.0f, 1.0f, static_cast<float> (pitchWheelSlider.getValue()));
        processor.uiPitchWheelChanged = true;
    };
    modWheelSlider.onValueChange = [this]
    {
        processor.uiModWheel = juce::jlimit (0.0f, 1.0f, static_cast<float> (modWheelSlider.getValue()));
        processor.uiModWheelChanged = true;
    };

    // While a drag is held, synchronise leaves that wheel alone, so a position reported by the
    // audio thread cannot pull it out from under the mouse.
    pitchWheelSlider.onDragStart = [this] { pitchHeld = true; };
    pitchWheelSlider.onDragEnd = [this]
    {
        pitchHeld = false;
        pitchWheelSlider.setValue (0.0, juce::sendNotificationSync); // springs back, and sends the centre
    };
    modWheelSlider.onDragStart = [this] { modHeld = true; };
    // The mod wheel has no release action, so it stays where the drag left it.
    modWheelSlider.onDragEnd = [this] { modHeld = false; };

    resetWheelsButton.onClick = [this]
    {
        // The display atomics are zeroed along with the reset request, so the next synchronise
        // reads zero unless the audio thread has written a position since. The sliders move
        // without notification, so neither changed flag is raised.
        processor.wheelsResetRequested = true;
        processor.pitchWheelDisplay = 0.0f;
        processor.modWheelDisplay = 0.0f;
        pitchWheelSlider.setValue (0.0, juce::dontSendNotification);
        modWheelSlider.setValue (0.0, juce::dontSendNotification);
    };

    // synchronise sets the wheels and the legacy state before the first paint. legacyShown starts
    // false, so a legacy engine triggers the repaint here.
    synchronise();
    repaint();
    startTimerHz (20);
}

juce::String Wheels::hint() const
{
    return legacyShown ? "Legacy v0.1 keeps its original +/-2 pitch range. Choose a factory sound for the new engine."
                       : "Hardware wheels work live. Routes, depths and range are saved; wheel positions are transient.";
}

// The wheels follow what the audio thread reports (hardware wheels too),
// except the one the player holds.
void Wheels::synchronise()
{
    if (! pitchHeld)
        pitchWheelSlider.setValue (processor.pitchWheelDisplay.load(), juce::dontSendNotification);
    if (! modHeld)
        modWheelSlider.setValue (processor.modWheelDisplay.load(), juce::dontSendNotification);

    // Engine 0 fixes the bend range, so the box is disabled and the hint says why.
    const auto legacy = processor.controls().engine == 0;
    bendRangeBox.setEnabled (! legacy);

    // The sliders draw their own moves; the page itself changes only with the hint.
    if (legacy != legacyShown)
    {
        legacyShown = legacy;
        repaint();
    }
}

void Wheels::timerCallback()
{
    if (isOnScreen (*this))
        synchronise();
}

void Wheels::visibilityChanged()
{
    timerCallback();
}

void Wheels::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto middle = width / 2;

    paintPage (g, *this);

    g.setFont (juce::Font (9.0f));
    g.setColour (tsrui::dim);
    g.drawText ("SPRING", 6, height - 42, 58, 17, juce::Justification::centred);
    g.drawText ("LATCH", middle + 6, height - 42, 58, 17, juce::Justification::centred);

    // The divider separates the pitch half from the mod half and stops 30 px above the bottom,
    // clear of the hint.
    g.setColour (juce::Colour (0xff263449));
    g.drawVerticalLine (middle, 10.0f, static_cast<float> (height - 30));

    g.setColour (tsrui::dim);
    // The hint may wrap onto two lines within the bottom 22 px.
    g.drawFittedText (hint(), 10, height - 22, width - 20, 20, juce::Justification::centred, 2);
}

void Wheels::resized()
{
    const auto height = getHeight();
    const auto middle = getWidth() / 2;
    // Each half holds a 66 px wheel strip and then a control column ending 12 px before the half's
    // edge. At width 600, middle is 300 and column is 222, so the left column spans 66..288 and
    // the right spans 366..588.
    const auto column = middle - 78;

    captionLabels[0].setBounds (12, 3, middle - 24, 20);
    captionLabels[1].setBounds (middle + 12, 3, middle - 24, 20);
    // The wheels end 45 px above the bottom, just above the SPRING and LATCH captions painted at
    // height - 42.
    pitchWheelSlider.setBounds (14, 34, 40, height - 79);
    modWheelSlider.setBounds (middle + 14, 34, 40, height - 79);

    const auto placeColumn = [column] (int x, juce::Label& routeCaption, juce::ComboBox& route,
                                       juce::Label& depthCaption, juce::Slider& depth)
    {
        routeCaption.setBounds (x, 28, column, 17);
        route.setBounds (x, 47, column, 26);
        depthCaption.setBounds (x, 81, column, 18);
        depth.setBounds (x, 101, column, 29);
    };
    placeColumn (66, captionLabels[2], pitchRouteBox, captionLabels[4], pitchDepthSlider);
    placeColumn (middle + 66, captionLabels[3], modRouteBox, captionLabels[5], modDepthSlider);

    bendRangeBox.setBounds (66, 145, column, 28);
    resetWheelsButton.setBounds (middle + 66, 145, column, 28);
}
} // namespace tsrui
