/*
 * Draws the window's controls with the palette's colours: the constructor sets JUCE's colour ids
 * once, and the overrides draw buttons as outlined pills, some labels as dark pills and rotary
 * knobs as a wobbling blob. A knob's motion comes from the slider's phase and energy properties
 * and its colour from its accent property, so whatever updates those properties and repaints the
 * slider drives the animation. No state is kept between calls.
 */
#include "LiquidLook.h"

#include "Palette.h"
#include "Properties.h"

#include <cmath>

namespace
{
// A missing property reads as 0.0, so a slider that was never given a phase or energy draws a
// still blob at rest.
float numberProperty (const juce::Component& component, const juce::Identifier& name)
{
    return static_cast<float> (static_cast<double> (component.getProperties().getWithDefault (name, 0.0)));
}

// A knob without an accent draws with a fully transparent one.
juce::Colour accentOf (const juce::Component& component)
{
    const auto* value = component.getProperties().getVarPointer (properties::accent);
    // The var is read as a 64-bit integer and narrowed to 32 bits, which become the colour's ARGB
    // value.
    return value != nullptr ? juce::Colour (static_cast<juce::uint32> (static_cast<juce::int64> (*value))) : juce::Colour();
}

// With angles of k * pi / 32, k runs from 0 to 64, so the last point lands back at 2 pi, on the
// first point.
constexpr int blobPoints = 65;
} // namespace

LiquidLook::LiquidLook()
{
    using namespace palette;

    setColour (juce::Slider::textBoxTextColourId, text);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff182333));
    setColour (juce::TextButton::textColourOffId, text);
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff22483f));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff141e2d));
    setColour (juce::ComboBox::outlineColourId, edge);
    setColour (juce::ComboBox::textColourId, text);
    setColour (juce::PopupMenu::backgroundColourId, panel);
    setColour (juce::PopupMenu::textColourId, text);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff0b111e));
    setColour (juce::TextEditor::outlineColourId, edge);
    setColour (juce::TextEditor::focusedOutlineColourId, cyan.withAlpha (0.65f));
    setColour (juce::TextEditor::textColourId, text);
    setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::ScrollBar::thumbColourId, muted.withAlpha (0.3f));
    setColour (juce::TooltipWindow::backgroundColourId, panel);
    setColour (juce::TooltipWindow::textColourId, text);
}

LiquidLook::~LiquidLook() = default;

void LiquidLook::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool highlighted, bool down)
{
    const auto bounds = button.getLocalBounds().toFloat();
    // The 0.6 px inset keeps the 1 px outline, centred on the area's edge, inside the bounds; the
    // size is clamped at zero for tiny buttons.
    const juce::Rectangle<float> area { bounds.getX() + 0.6f, bounds.getY() + 0.6f,
                                        std::max (bounds.getWidth() - 1.2f, 0.0f), std::max (bounds.getHeight() - 1.2f, 0.0f) };
    // A corner of half the height turns the rectangle into a pill.
    const auto corner = area.getHeight() / 2.0f;
    // The outline is cyan when the primary property is set or the button is toggled on; the
    // background colour argument is ignored.
    const auto lit = static_cast<bool> (button.getProperties()[properties::primary]) || button.getToggleState();

    // A pressed button takes precedence over a hovered one: 0.98, then 0.96, else 0.9 alpha.
    g.setColour (juce::Colour (0xff0b0713).withAlpha (down ? 0.98f : highlighted ? 0.96f : 0.9f));
    g.fillRoundedRectangle (area, corner);

    g.setColour (lit ? palette::cyan.withAlpha (0.8f) : palette::edge.withAlpha (highlighted ? 0.9f : 0.55f));
    g.drawRoundedRectangle (area, corner, 1.0f);
}

juce::Font LiquidLook::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // Eight pixels less than the button, capped at 12: a 18 px button gets 10, a 24 px button gets
    // 12.
    return { static_cast<float> (std::min (buttonHeight - 8, 12)), juce::Font::bold };
}

void LiquidLook::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // A label inside a Slider (its value box) is drawn liquid even without the property; every
    // other label falls back to the V4 drawing.
    const auto liquid = static_cast<bool> (label.getProperties()[properties::fluidLabel])
                     || dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr;
    if (! liquid)
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    const auto bounds = label.getLocalBounds();
    g.setColour (juce::Colour (0xee080510));
    g.fillRoundedRectangle (bounds.toFloat(), static_cast<float> (bounds.getHeight()) / 2.0f);

    // While editing, only the pill is drawn and the editor shows the text.
    if (label.isBeingEdited())
        return;

    g.setFont (label.getFont());
    g.setColour (juce::Colours::white.withAlpha (label.isEnabled() ? 1.0f : 0.4f));
    g.drawFittedText (label.getText(), bounds.withTrimmedLeft (3).withTrimmedRight (3), juce::Justification::centred, 1);
}

void LiquidLook::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float position,
                                   float startAngle, float endAngle, juce::Slider& slider)
{
    const juce::Rectangle<float> inner { static_cast<float> (x) + 9.0f, static_cast<float> (y) + 9.0f,
                                         std::max (static_cast<float> (width) - 18.0f, 0.0f),
                                         std::max (static_cast<float> (height) - 18.0f, 0.0f) };
    const auto c = inner.getCentre();
    // At zero energy the wobble terms can reach at most 0.13, so the outline stays within 0.42 *
    // 1.13, about 0.47 of the inner side.
    const auto r = 0.42f * std::min (inner.getWidth(), inner.getHeight());
    const auto p = numberProperty (slider, properties::liquidPhase);
    const auto e = numberProperty (slider, properties::liquidEnergy);
    const auto accent = accentOf (slider);

    const auto hue = 0.018f * p + accent.getHue() + 0.08f * e;
    // Wraps the hue into [0, 1): a raw hue of 1.3 becomes 0.3.
    const auto liquid = juce::Colour::fromHSV (hue - std::floor (hue), 0.62f, 0.95f, 1.0f);

    juce::Path blob;
    for (int k = 0; k < blobPoints; ++k)
    {
        const auto a = static_cast<float> (k) * juce::MathConstants<float>::pi / 32.0f;
        // A three-lobed wave turns with phase and by 4 radians across the knob's range, a
        // five-lobed wave turns against it, and energy swells the whole outline.
        const auto radius = (1.0f + 0.08f * std::sin (3.0f * a + p + 4.0f * position) + 0.05f * std::cos (5.0f * a - 0.7f * p) + 0.045f * e) * r;
        const auto point = c + juce::Point<float> (std::cos (a), std::sin (a)) * radius;
        if (k == 0)
            blob.startNewSubPath (point);
        else
            blob.lineTo (point);
    }
    blob.closeSubPath();

    g.setColour (juce::Colour (0xf006040b));
    g.fillPath (blob);
    g.setColour (accent.withMultipliedAlpha (0.14f));
    g.strokePath (blob, juce::PathStrokeType (8.0f));
    g.setColour (liquid);
    g.strokePath (blob, juce::PathStrokeType (1.6f));

    g.setColour (accent.withMultipliedAlpha (0.1f + 0.22f * position));
    // The inner copy is scaled by 0.76 about the centre, and its accent alpha rises from 0.1 at
    // the minimum to 0.32 at the maximum.
    g.fillPath (blob, juce::AffineTransform::scale (0.76f, 0.76f, c.x, c.y));

    const auto valueAngle = startAngle + position * (endAngle - startAngle);
    juce::Path arc;
    arc.addCentredArc (c.x, c.y, 0.55f * r, 0.55f * r, 0.0f, startAngle, valueAngle, true);
    g.setColour (accent.withMultipliedAlpha (0.8f));
    g.strokePath (arc, juce::PathStrokeType (2.4f));

    // Sin and minus cos measure the angle clockwise from twelve o'clock, the same convention
    // addCentredArc uses, so the dot sits at the arc's end.
    const auto pointer = c + juce::Point<float> (std::sin (valueAngle), -std::cos (valueAngle)) * (0.55f * r);
    g.setColour (juce::Colours::white);
    g.fillEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (pointer));

    g.setColour (accent.withMultipliedAlpha (0.7f));
    for (int j = 0; j < 4; ++j)
    {
        // The four dots are 1.55 radians apart and orbit at 0.86 r, turning 0.3 radians per unit
        // of phase.
        const auto b = 1.55f * static_cast<float> (j) + 0.3f * p;
        g.fillEllipse (juce::Rectangle<float> (2.8f, 2.8f).withCentre (c + juce::Point<float> (std::cos (b), std::sin (b)) * (0.86f * r)));
    }
}
