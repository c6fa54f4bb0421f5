#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The editor's eleven knobs: the parameter each one edits (also its
// component name), its caption, accent and tooltip. Knobs 0..5 stand at the
// sides, 6..10 in the effect row.
struct KnobIdentity
{
    const char* parameterId;
    const char* caption;
    juce::uint32 accent;
    const char* tooltip;
};

extern const std::array<KnobIdentity, 11> knobIdentities;

// Sets a knob and its caption up as the window shows them: a rotary with its
// value in percent below it, returning to the parameter's default on a double
// click, and a caption drawn as a pill.
void setUpKnob (juce::Slider& knob, juce::Label& caption, const KnobIdentity& identity, const juce::RangedAudioParameter& parameter);

// The knob's value text: the nearest whole percent, and back. Set after the
// attachment, which installs its own.
void showPercent (juce::Slider& knob);
