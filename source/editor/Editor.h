#pragma once

#include "DeviceWatch.h"
#include "EditorLayout.h"
#include "LiquidField.h"
#include "LiquidLook.h"
#include "PerformancePanel.h"
#include "PresetBrowser.h"
#include "SoundFileDialogs.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <memory>

class TessaronProcessor;

// The instrument's window. The liquid field covers all of it; the knobs, the
// action buttons, the sound-name header with its level meter, the two panels
// (performance and library) and the on-screen keyboard stand over it. A 20 Hz
// refresh reads everything it shows back from the processor.
class Editor final : public juce::AudioProcessorEditor,
                     public juce::Timer
{
public:
    explicit Editor (TessaronProcessor& processor);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // The liquid field, for fixing its animation state in a snapshot.
    [[nodiscard]] tsrui::LiquidField& field() noexcept { return liquid; }

    // Opens the dialog that saves (true) or loads (false) a sound file.
    void fileDialog (bool save);

    // How the sound-file dialogs reach the player (native ones by default).
    void setFileDialogs (FileDialogs replacement) { dialogs = std::move (replacement); }

private:
    [[nodiscard]] EditorLayout currentLayout() const noexcept;
    [[nodiscard]] float meterWidth() const noexcept;
    void setUpKeyboard();
    void setUpButtons();
    void showPerformance();
    void showLibrary();
    void showKeyboard();
    void refreshKnobs();

    // The one-slot history and the actions that record into it.
    void setUpActions();
    void record();
    void undo();
    void loadFactorySound (int index);
    void fileChosen (bool save, const juce::File& file);

    TessaronProcessor& processor;
    LiquidLook look;
    juce::TooltipWindow tooltipWindow { this, 400 };
    tsrui::LiquidField liquid;
    tsrui::PerformancePanel performance;
    PresetBrowser browser;
    juce::MidiKeyboardComponent keyboard;
    std::array<juce::Slider, EditorLayout::numKnobs> knobs;
    std::array<juce::Label, EditorLayout::numKnobs> knobLabels;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, EditorLayout::numKnobs> knobAttachments;
    juce::TextButton reseedButton { "RESEED" }, captureButton { "CAPTURE" }, undoButton { "UNDO" }, homeButton { "HOME" },
        panicButton { "PANIC" }, saveButton { "SAVE" }, loadButton { "LOAD" }, previousButton { "<" }, nextButton { ">" },
        performButton { "PERFORM" }, libraryButton { "LIBRARY" }, keysButton { "KEYS" };
    juce::ToggleButton auditionButton { "AUDITION" };
    juce::Label nameLabel, infoLabel;
    juce::ValueTree history;
    std::unique_ptr<juce::FileChooser> chooser;
    float meterLevel = 0.0f;
    FileDialogs dialogs = FileDialogs::native();
    // Only in the standalone application, which owns its audio device.
    std::unique_ptr<DeviceWatch> deviceWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
