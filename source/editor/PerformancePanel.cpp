#include "PerformancePanel.h"

#include "Palette.h"

namespace tsrui
{
namespace
{
constexpr int tabBarDepth = 28;
} // namespace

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

    pages.setTabBarDepth (tabBarDepth);
    pages.setOutline (0);
    // The tabs themselves are transparent over their strip: the page shown is
    // the one whose name is lit.
    auto& tabs = pages.getTabbedButtonBar();
    tabs.setColour (juce::TabbedButtonBar::tabTextColourId, tsrui::dim);
    tabs.setColour (juce::TabbedButtonBar::frontTextColourId, tsrui::green);
    pages.addTab ("WHEELS", juce::Colours::transparentBlack, &wheels, false);
    pages.addTab ("LOOP / ACID / STABS", juce::Colours::transparentBlack, &rhythm, false);
    pages.addTab ("ACID SEQUENCE", juce::Colours::transparentBlack, &acidPanel, false);
    addAndMakeVisible (pages);
}

PerformancePanel::~PerformancePanel()
{
    pages.onTabChanged = nullptr;
}

// The tab strip gets the pages' translucent ground, so that the tab names
// stay readable over a bright field.
void PerformancePanel::paint (juce::Graphics& g)
{
    g.setColour (tsrui::bg);
    g.fillRoundedRectangle (pages.getBounds().removeFromTop (tabBarDepth).toFloat(), 10.0f);
}

void PerformancePanel::resized()
{
    pages.setBounds (getLocalBounds().reduced (1));
}
} // namespace tsrui
