/*
 * Defines the editor's eleven knob identities and two helpers that dress a JUCE rotary slider and
 * its caption label from one entry. setUpKnob sets the knob's look, accent property, drag modes,
 * tooltip and double-click default from the identity and the parameter. showPercent replaces the
 * slider's value text with whole percent, so it must run after any parameter attachment that
 * installs its own conversion.
 */
#include "Knobs.h"

#include "Palette.h"
#include "Properties.h"

// The order fixes each knob's place in the window: entries 0..5 stand at the sides and 6..10 in
// the effect row. The fields are parameter id, caption, ARGB accent and tooltip.
const std::array<KnobIdentity, 11> knobIdentities { {
    { "matter", "MATTER", palette::cyan.getARGB(), "Tone brightness. Double click resets; Shift drag for fine changes." },
    { "alien", "ALIEN", palette::violet.getARGB(), "FM, ring modulation and wavefold intensity." },
    { "motion", "MOTION", palette::amber.getARGB(), "Living pitch and rhythmic amplitude movement." },
    { "bloom", "BLOOM", palette::pink.getARGB(), "Attack and release scaling; each genome has its own ADSR shape." },
    { "space", "FLUID ECHO", 0xff86c8ff, "Modulated stereo cross-feedback echo amount." },
    { "gain", "OUTPUT", palette::cyan.getARGB(), "Master output. Kept unchanged when browsing factory sounds." },
    { "depth", "MUTATION", palette::amber.getARGB(), "How far the molecules can depart from the central seed. Start at 100% for dramatic changes." },
    { "resonator", "RESONATOR", palette::cyan.getARGB(), "Tuned cross-feedback comb resonator. Zero bypasses it." },
    { "shatter", "SHATTER", palette::pink.getARGB(), "Parallel rate and bit reduction; molecules DNA changes the damage character. Zero bypasses it." },
    { "halo", "HALO", palette::violet.getARGB(), "Diffuse four-line reverb with genetic decay and damping. Zero bypasses it." },
    { "weird", "WEIRDNESS", palette::violet.getARGB(), "Nonlinear DNA pressure, phase feedback and irregular frequency movement. Zero keeps v0.2 character." },
} };

void setUpKnob (juce::Slider& knob, juce::Label& caption, const KnobIdentity& identity, const juce::RangedAudioParameter& parameter)
{
    knob.setBufferedToImage (true);
    knob.setName (identity.parameterId);
    knob.setTitle (identity.caption);
    // The accent is stored as an int property so that drawing code can read it back; the cast
    // keeps the ARGB bits unchanged.
    knob.getProperties().set (properties::accent, static_cast<int> (identity.accent));
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The value box sits below the rotary, is editable (not read-only), and is 64 by 19 pixels.
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 64, 19);
    knob.setTextValueSuffix (" %");
    knob.setScrollWheelEnabled (false);
    // Shift (as well as JUCE's own Ctrl/Alt/Cmd) swaps to the slow, relative
    // velocity drag, so the tooltips' "Shift drag for fine changes" holds.
    knob.setVelocityModeParameters (1.0, 1, 0.0, true,
                                    static_cast<juce::ModifierKeys::Flags> (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlAltCommandModifiers));
    // The parameter's default is normalised 0..1, so it is converted back to the parameter's own
    // range before it becomes the slider's double-click value.
    knob.setDoubleClickReturnValue (true, parameter.convertFrom0to1 (parameter.getDefaultValue()));
    knob.setTooltip (identity.tooltip);

    // The flag marks the caption for pill-shaped drawing.
    caption.getProperties().set (properties::fluidLabel, true);
    caption.setText (identity.caption, juce::dontSendNotification);
    caption.setJustificationType (juce::Justification::centred);
    caption.setFont (juce::Font (10.5f, juce::Font::bold));
}

void showPercent (juce::Slider& knob)
{
    // The slider value 0.347 rounds to "35", and the slider adds its " %" suffix to show "35 %".
    knob.textFromValueFunction = [] (double value) { return juce::String (juce::roundToInt (100.0 * value)); };
    // getDoubleValue reads the leading number, so "35 %" gives 35 and then 0.35.
    knob.valueFromTextFunction = [] (const juce::String& text) { return text.getDoubleValue() / 100.0; };
}
