#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The window's look: JUCE's dark scheme with the palette's colours, pill
// buttons, pill labels and living knobs whose outline moves with the liquid
// field. Drawing keeps no state: everything comes from the component and its
// properties (see Properties.h).
class LiquidLook final : public juce::LookAndFeel_V4
{
public:
    LiquidLook();
    ~LiquidLook() override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position,
                           float startAngle, float endAngle, juce::Slider&) override;
};
