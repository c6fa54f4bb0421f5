#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class TessaronProcessor;

namespace tsrui
{
// The "LOOP / ACID / STABS" page: the held-note pattern, chord voicing, gate,
// acid, tempo and host sync, the loop latch and its stop, and a strip of the
// pattern's sixteen steps with the one playing lit. A 20 Hz refresh shows what
// the audio thread reports.
class Rhythm final : public juce::Component,
                     public juce::Timer
{
public:
    explicit Rhythm (TessaronProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    void visibilityChanged() override;

    // Where step cell `index` (0..15) of the strip stands in a page this big.
    [[nodiscard]] static juce::Rectangle<float> stepCell (int index, int width, int height) noexcept;

    // The line under the strip.
    [[nodiscard]] juce::String footer() const;

private:
    void refresh();
    [[nodiscard]] juce::Rectangle<int> stripArea() const noexcept;

    // What the strip and the footer show, so that a tick repaints them only
    // when it changed.
    struct Strip
    {
        int step = -1;
        int pattern = 0;
        bool sounding = true;

        [[nodiscard]] bool operator!= (const Strip& o) const noexcept
        {
            return step != o.step || pattern != o.pattern || sounding != o.sounding;
        }
    };

    TessaronProcessor& processor;
    juce::ComboBox patternBox, chordBox;
    juce::Slider tempoSlider, gateSlider, acidSlider;
    juce::ToggleButton syncButton { "HOST SYNC" }, latchButton { "LATCH LOOP" };
    juce::TextButton stopButton { "STOP" };
    juce::Label statusLabel;
    std::array<juce::Label, 4> captionLabels;
    juce::Label tempoLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> patternAttachment, chordAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> tempoAttachment, gateAttachment, acidAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
    Strip strip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Rhythm)
};
} // namespace tsrui
