#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace kelotest
{
// One mouse event on `component` at `position` as the window would deliver
// it, for a press at `downAt` with `held` keys (and the button while down).
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downAt,
                                    juce::ModifierKeys held = {}, bool buttonDown = false, bool dragged = false,
                                    juce::Time downTime = juce::Time::getCurrentTime())
{
    const auto mods = buttonDown ? held.withFlags (juce::ModifierKeys::leftButtonModifier) : held;
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods,
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, juce::Time::getCurrentTime(),
             downAt, downTime, 1, dragged };
}

// A mouse press, drag and release delivered straight to one component, as
// the window would deliver them, without a display; `held` keys (Shift, say)
// stay down throughout.
class MouseGesture
{
public:
    MouseGesture (juce::Component& target, juce::Point<float> start, juce::ModifierKeys held = {})
        : component (target), downAt (start), keys (held)
    {
        component.mouseDown (event (start, true, false));
    }

    void dragTo (juce::Point<float> position) { component.mouseDrag (event (position, true, true)); }

    void releaseAt (juce::Point<float> position) { component.mouseUp (event (position, false, true)); }

private:
    juce::MouseEvent event (juce::Point<float> position, bool buttonDown, bool dragged) const
    {
        return mouseEvent (component, position, downAt, keys, buttonDown, dragged, downTime);
    }

    juce::Component& component;
    juce::Point<float> downAt;
    juce::ModifierKeys keys;
    juce::Time downTime = juce::Time::getCurrentTime();
};

// Where a linear slider's track sits at a fraction 0..1 of its length.
inline juce::Point<float> trackPoint (juce::Slider& slider, float fraction)
{
    const auto track = slider.getLookAndFeel().getSliderLayout (slider).sliderBounds.toFloat();
    if (slider.isVertical())
        return { track.getCentreX(), track.getBottom() - fraction * track.getHeight() };
    return { track.getX() + fraction * track.getWidth(), track.getCentreY() };
}

// The component drawn on its own into an image at scale 1.
inline juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

// Colours equal within a few steps per channel (anti-aliasing, premultiplying).
inline ::testing::AssertionResult closeColours (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}
} // namespace kelotest
