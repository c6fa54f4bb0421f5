#pragma once

#include "engine/AcidBank.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class TessaronProcessor;

namespace tsrui
{
// The acid sequencer's editor: sixteen step pads, the selected step's pitch,
// gate and flags, the pattern's slot, root, length and swing, the run switch,
// host sync, the free tempo and the acid amount. It keeps no sequence of its
// own: every edit reads the live bank, changes one value and writes the whole
// bank back, and a 25 Hz refresh mirrors the bank and the playback into the
// controls.
class AcidSequencePanel final : public juce::Component,
                                public juce::Timer
{
public:
    // One step of the pattern: its number, note and accent/slide flags, lit
    // while it plays, dimmed beyond the pattern's length.
    class StepPad final : public juce::Button
    {
    public:
        StepPad();

        juce::String numberText, noteText, flagText;
        bool playing = false;
        bool inLength = true;

    protected:
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    };

    explicit AcidSequencePanel (TessaronProcessor& processor);

    // The display refresh: the bank and the playback state into the controls.
    // Does nothing while the panel is not on screen.
    void timerCallback() override;

    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // The height of each of the two pad rows in a panel this high.
    [[nodiscard]] static int padRowHeight (int panelHeight) noexcept;

private:
    template <typename Change>
    void edit (Change&& change);

    // The selected pattern and step of a bank, for an edit.
    [[nodiscard]] tsr::AcidPattern& pattern (tsr::AcidBank& bank) const noexcept;
    [[nodiscard]] tsr::AcidStep& step (tsr::AcidBank& bank) const noexcept;

    void fillPitchBox (int root);
    void showPads (const tsr::AcidPattern& shown, int root, int playingStep);

    TessaronProcessor& processor;
    std::array<StepPad, tsr::acidSteps> pads;
    juce::ComboBox slotBox, pitchBox, lengthBox, rootBox;
    juce::Slider gateSlider, swingSlider, tempoSlider, acidSlider;
    juce::TextButton runButton { "RUN" }, restButton { "REST" }, accentButton { "ACCENT" }, slideButton { "SLIDE" };
    juce::ToggleButton syncToggle { "HOST SYNC" };
    juce::Label statusLabel, stepLabel;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> tempoAttachment, acidAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> syncAttachment;
    int selectedStep = 0;
    int pitchListRoot = -1;

    // A slider the player is dragging keeps the player's value.
    bool gateHeld = false;
    bool swingHeld = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AcidSequencePanel)
};
} // namespace tsrui
