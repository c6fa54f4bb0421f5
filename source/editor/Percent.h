#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsrui
{
// The panels' percentage slider: horizontal, an editable box showing the
// nearest whole percent ("58 %"), typed numbers read as percent, no scroll
// wheel. A parameter attachment installs its own text functions, so call
// this before and again after attaching.
void percent (juce::Slider& slider);
} // namespace tsrui
