#include "editor/AcidSequencePanel.h"
#include "editor/PresetBrowser.h"
#include "editor/RhythmPage.h"
#include "editor/WheelsPage.h"
#include "processor/TessaronProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

// The editor panels' refreshes (20 and 25 Hz timers), the browser's rebuild
// for a search, and a full paint of each panel at the size it has in a
// 1280 x 860 window. Targets: each refresh at most 0.3 ms, a rebuild at most
// 1 ms.
namespace
{
// The pages and the panels in the window at 1280 x 860, keyboard hidden.
constexpr int pageWidth = 938;
constexpr int pageHeight = 506;
constexpr int acidPageHeight = 265;

template <typename Panel>
std::unique_ptr<Panel> shown (TessaronProcessor& processor, int width, int height)
{
    auto panel = std::make_unique<Panel> (processor);
    panel->setVisible (true);
    panel->setSize (width, height);
    return panel;
}

void browserSelection (benchmark::State& state)
{
    TessaronProcessor processor;
    auto browser = shown<PresetBrowser> (processor, 260, 706);
    for (auto _ : state)
        browser->selectCurrentSound();
}
BENCHMARK (browserSelection)->Unit (benchmark::kMicrosecond);

void browserRebuildWithSearch (benchmark::State& state)
{
    TessaronProcessor processor;
    auto browser = shown<PresetBrowser> (processor, 260, 706);
    if (auto* search = dynamic_cast<juce::TextEditor*> (browser->getChildComponent (0)))
        search->setText ("acid", false);

    for (auto _ : state)
        browser->rebuild();
    state.counters["rows"] = browser->getNumRows();
}
BENCHMARK (browserRebuildWithSearch)->Unit (benchmark::kMicrosecond);

// The refreshes with the playing step moving at every tick, as while a
// pattern or the acid sequence plays.
template <typename Page>
void pageRefresh (benchmark::State& state, int height)
{
    TessaronProcessor processor;
    auto page = shown<Page> (processor, pageWidth, height);
    processor.acidActive = true;

    int tick = 0;
    for (auto _ : state)
    {
        processor.displayStep = tick++ % 16;
        page->timerCallback();
    }
}

void wheelsRefresh (benchmark::State& state) { pageRefresh<tsrui::Wheels> (state, pageHeight); }
void rhythmRefresh (benchmark::State& state) { pageRefresh<tsrui::Rhythm> (state, pageHeight); }
void acidRefresh (benchmark::State& state) { pageRefresh<tsrui::AcidSequencePanel> (state, acidPageHeight); }
BENCHMARK (wheelsRefresh)->Unit (benchmark::kMicrosecond);
BENCHMARK (rhythmRefresh)->Unit (benchmark::kMicrosecond);
BENCHMARK (acidRefresh)->Unit (benchmark::kMicrosecond);

// A panel drawn with its children (framework look) inside a clip: the whole
// panel, or what a tick invalidates while the step moves.
template <typename Panel, typename Clip>
void panelPaint (benchmark::State& state, int width, int height, Clip&& clip)
{
    TessaronProcessor processor;
    auto panel = shown<Panel> (processor, width, height);
    juce::Image image (juce::Image::ARGB, width, height, true);
    const juce::Rectangle<int> area = clip (*panel);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        panel->paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (area.getCentreX(), area.getCentreY()));
    }
}

template <typename Panel>
void panelPaint (benchmark::State& state, int width, int height)
{
    panelPaint<Panel> (state, width, height, [] (juce::Component& c) { return c.getLocalBounds(); });
}

void browserPaint (benchmark::State& state) { panelPaint<PresetBrowser> (state, 260, 706); }
void wheelsPaint (benchmark::State& state) { panelPaint<tsrui::Wheels> (state, pageWidth, pageHeight); }
void rhythmPaint (benchmark::State& state) { panelPaint<tsrui::Rhythm> (state, pageWidth, pageHeight); }
void acidPaint (benchmark::State& state) { panelPaint<tsrui::AcidSequencePanel> (state, pageWidth, acidPageHeight); }
BENCHMARK (browserPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (wheelsPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (rhythmPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (acidPaint)->Unit (benchmark::kMicrosecond);

// The strip and footer of the rhythm page; the two pads whose light moved.
void rhythmStripPaint (benchmark::State& state)
{
    panelPaint<tsrui::Rhythm> (state, pageWidth, pageHeight,
                               [] (juce::Component& c) { return c.getLocalBounds().removeFromBottom (57); });
}
void acidStepPaint (benchmark::State& state)
{
    panelPaint<tsrui::AcidSequencePanel> (state, pageWidth, acidPageHeight, [] (juce::Component& c)
                                          { return c.getChildComponent (0)->getBounds().getUnion (c.getChildComponent (1)->getBounds()); });
}
BENCHMARK (rhythmStripPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (acidStepPaint)->Unit (benchmark::kMicrosecond);
} // namespace
