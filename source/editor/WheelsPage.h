#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class TessaronProcessor;

namespace tsrui
{
// The "WHEELS" page: an on-screen pitch wheel that springs back and a mod
// wheel that latches, their destinations and depths, the bend range and a
// reset. The wheels write the processor's request atomics; a 20 Hz refresh
// shows the positions the audio thread reports, hardware wheels included.
class Wheels final : public juce::Component,
                     public juce::Timer
{
public:
    explicit Wheels (TessaronProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void visibilityChanged() override;

    // The line under the wheels: what is saved, or why the range is fixed.
    [[nodiscard]] juce::String hint() const;

private:
    void synchronise();

    TessaronProcessor& processor;
    juce::Slider pitchWheelSlider, modWheelSlider, pitchDepthSlider, modDepthSlider;
    juce::ComboBox pitchRouteBox, modRouteBox, bendRangeBox;
    juce::TextButton resetWheelsButton { "RESET WHEELS" };
    std::array<juce::Label, 6> captionLabels;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> pitchDepthAttachment, modDepthAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> pitchRouteAttachment, modRouteAttachment,
        bendRangeAttachment;

    // A wheel under the player's mouse is left where the player holds it.
    bool pitchHeld = false;
    bool modHeld = false;
    bool legacyShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Wheels)
};
} // namespace tsrui
