#include "PerformancePanel.h"

namespace tsrui
{
PerformancePanel::Pages::Pages() : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    setName ("performanceTabs");
}

void PerformancePanel::Pages::currentTabChanged (int, const juce::String&)
{
    if (onTabChanged)
        onTabChanged();
}

PerformancePanel::PerformancePanel (TessaronProcessor& processor)
    : wheels (processor), rhythm (processor), acidPanel (processor)
{
    setName ("performancePanel");

    pages.setTabBarDepth (28);
    pages.setOutline (0);
    pages.addTab ("WHEELS", juce::Colours::transparentBlack, &wheels, false);
    pages.addTab ("LOOP / ACID / STABS", juce::Colours::transparentBlack, &rhythm, false);
    pages.addTab ("ACID SEQUENCE", juce::Colours::transparentBlack, &acidPanel, false);
    addAndMakeVisible (pages);
}

PerformancePanel::~PerformancePanel()
{
    pages.onTabChanged = nullptr;
}

void PerformancePanel::resized()
{
    pages.setBounds (getLocalBounds().reduced (1));
}
} // namespace tsrui
