#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TessaronProcessor;

// The "SOUND LIBRARY" panel: a searchable, family-filtered list of the
// factory sounds. It only filters, draws and reports the player's choice.
class PresetBrowser final : public juce::Component,
                            public juce::ListBoxModel
{
public:
    explicit PresetBrowser (TessaronProcessor& processor);

    // Recomputes the rows, the count line and the selection.
    void rebuild();

    // Selects the row of the current factory sound (none for a captured or
    // filtered-out sound) without taking it for the player's choice.
    void selectCurrentSound();

    // Called with a factory index when the player picks a row.
    std::function<void (int)> onChoose;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

    // The colour a family's rows are marked with.
    [[nodiscard]] static juce::Colour familyColour (int family) noexcept;

    // The factory indices of the rows shown, ascending.
    [[nodiscard]] const juce::Array<int>& getRows() const noexcept { return rows; }

private:
    TessaronProcessor& processor;
    juce::TextEditor searchBox;
    juce::ComboBox familyBox;
    juce::ListBox list;
    juce::Label countLabel;
    juce::Array<int> rows;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
