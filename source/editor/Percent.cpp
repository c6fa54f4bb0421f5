/*
 * Makes a slider a horizontal percentage control, converting between its 0 to 1 value and
 * whole-percent text.
 */
#include "Percent.h"

namespace tsrui
{
void percent (juce::Slider& slider)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 50, 20);
    slider.setScrollWheelEnabled (false);
    // 0.575 becomes 57.5, rounds to 58 and shows "58 %".
    slider.textFromValueFunction = [] (double value) { return juce::String (juce::roundToInt (100.0 * value)) + " %"; };
    slider.valueFromTextFunction = [] (const juce::String& text) { return text.getDoubleValue() / 100.0; };
    slider.updateText();
}
} // namespace tsrui
