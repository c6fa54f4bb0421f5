#pragma once

#include "Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsrui
{
// The performance pages' shared looks: a translucent rounded page, and small
// dim captions and status lines.
inline void paintPage (juce::Graphics& g, const juce::Component& page)
{
    g.setColour (tsrui::bg);
    g.fillRoundedRectangle (page.getLocalBounds().toFloat(), 20.0f);
}

inline void styleCaption (juce::Label& label)
{
    label.setFont (juce::Font (10.5f));
    label.setColour (juce::Label::textColourId, tsrui::dim);
}
} // namespace tsrui
