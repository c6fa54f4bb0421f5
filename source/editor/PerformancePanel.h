#pragma once

#include "AcidSequencePanel.h"
#include "RhythmPage.h"
#include "WheelsPage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TessaronProcessor;

namespace tsrui
{
// The tabbed panel PERFORM opens over the field: "WHEELS",
// "LOOP / ACID / STABS" and "ACID SEQUENCE".
class PerformancePanel final : public juce::Component
{
public:
    static constexpr int acidTab = 2;

    explicit PerformancePanel (TessaronProcessor& processor);
    ~PerformancePanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    class Pages final : public juce::TabbedComponent
    {
    public:
        Pages();
        void currentTabChanged (int newIndex, const juce::String& name) override;

        // Set by the editor, which lays itself out again on every tab change.
        std::function<void()> onTabChanged;
    };

private:
    Wheels wheels;
    Rhythm rhythm;
    AcidSequencePanel acidPanel;

public:
    Pages pages;
};
} // namespace tsrui
