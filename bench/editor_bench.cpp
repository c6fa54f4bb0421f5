// The editor stays open for hours: what a frame of the liquid field and a
// tick of the editor's refresh cost, and what that adds up to per second.

#include "editor/Editor.h"
#include "editor/LiquidLight.h"
#include "processor/TessaronProcessor.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace
{
constexpr int windowWidth = 1280;
constexpr int windowHeight = 860;
constexpr int fieldFrames = 24;   // the field's timer, per second
constexpr int editorRefreshes = 20; // the editor's timer, per second

// A window as a musician leaves it: a sound playing, so the meter and the
// cursor blob move, and the field mid-animation.
struct OpenWindow
{
    OpenWindow()
    {
        processor.outputPeak = 0.05f;
        editor.reset (dynamic_cast<Editor*> (processor.createEditorIfNeeded()));
        editor->field().setMotion (12.0, 0.4f);
    }

    ~OpenWindow() { editor.reset(); }

    void paintField() { editor->field().paint (graphics); }

    // Advances the field as its timer does: a new phase, a dirty picture.
    void moveField()
    {
        phase += 0.05;
        editor->field().setMotion (phase, 0.4f);
    }

    TessaronProcessor processor;
    std::unique_ptr<Editor> editor;
    juce::Image window { juce::Image::RGB, windowWidth, windowHeight, true };
    juce::Graphics graphics { window };
    double phase = 12.0;
};

void LiquidLightRender (benchmark::State& state)
{
    const tsr::Controls c;
    juce::Image light;
    float phase = 3.0f;
    for (auto _ : state)
    {
        tsrui::LiquidLight::render (light, c, phase, 0.4f);
        phase += 0.05f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK (LiquidLightRender)->Unit (benchmark::kMillisecond);

void LiquidLightCells (benchmark::State& state)
{
    const tsr::Controls c;
    juce::Image picture (juce::Image::RGB, windowWidth, windowHeight, true);
    float phase = 3.0f;
    for (auto _ : state)
    {
        tsrui::LiquidLight::cells (picture, picture.getBounds().toFloat(), c, phase, 0.4f);
        phase += 0.05f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK (LiquidLightCells)->Unit (benchmark::kMillisecond);

void LiquidLightStretch (benchmark::State& state)
{
    juce::Image light;
    tsrui::LiquidLight::render (light, {}, 3.0f, 0.4f);
    juce::Image picture (juce::Image::RGB, windowWidth, windowHeight, true);
    for (auto _ : state)
    {
        tsrui::LiquidLight::stretch (light, picture);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (LiquidLightStretch)->Unit (benchmark::kMillisecond);

void LiquidFieldDirtyPaint (benchmark::State& state)
{
    OpenWindow window;
    for (auto _ : state)
    {
        window.moveField();
        window.paintField();
        benchmark::ClobberMemory();
    }
}
BENCHMARK (LiquidFieldDirtyPaint)->Unit (benchmark::kMillisecond);

void LiquidFieldCleanPaint (benchmark::State& state)
{
    OpenWindow window;
    window.paintField();
    for (auto _ : state)
    {
        window.paintField();
        benchmark::ClobberMemory();
    }
}
BENCHMARK (LiquidFieldCleanPaint)->Unit (benchmark::kMillisecond);

void EditorRefresh (benchmark::State& state)
{
    OpenWindow window;
    for (auto _ : state)
    {
        window.moveField(); // the knobs take a new phase on every tick
        window.editor->timerCallback();
        benchmark::ClobberMemory();
    }
}
BENCHMARK (EditorRefresh)->Unit (benchmark::kMillisecond);

// The whole window as the screen gets it on every frame of the field: the
// field and every control drawn over it.
void EditorWindowDirtyPaint (benchmark::State& state)
{
    OpenWindow window;
    for (auto _ : state)
    {
        window.moveField();
        window.editor->paintEntireComponent (window.graphics, false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (EditorWindowDirtyPaint)->Unit (benchmark::kMillisecond);

// One second of an open editor: 24 field frames and 20 refreshes, with the
// field moving, and with "still" on (the field repaints without redrawing
// its background).
void EditorCostPerSecondWhileMoving (benchmark::State& state)
{
    OpenWindow window;
    for (auto _ : state)
    {
        for (int frame = 0; frame < fieldFrames; ++frame)
        {
            window.moveField();
            window.paintField();
        }
        for (int tick = 0; tick < editorRefreshes; ++tick)
            window.editor->timerCallback();
        benchmark::ClobberMemory();
    }
}
BENCHMARK (EditorCostPerSecondWhileMoving)->Unit (benchmark::kMillisecond);

void EditorCostPerSecondStill (benchmark::State& state)
{
    OpenWindow window;
    window.paintField();
    for (auto _ : state)
    {
        for (int frame = 0; frame < fieldFrames; ++frame)
            window.paintField();
        for (int tick = 0; tick < editorRefreshes; ++tick)
            window.editor->timerCallback();
        benchmark::ClobberMemory();
    }
}
BENCHMARK (EditorCostPerSecondStill)->Unit (benchmark::kMillisecond);

// One second of an open editor with the field moving and one page open, as
// the window repaints it: on each of the field's 24 frames the field and,
// where it repaints, the open panel over it (the field repaints under an
// open panel once a second, around it on every frame); 20 editor refreshes;
// the page's own timer ticks (20 Hz for the wheels and rhythm pages, 25 Hz
// for the acid page, with the playing step moving; the library's selection
// is part of the editor's refresh). Argument: 0 nothing open, 1 LIBRARY,
// 2 WHEELS, 3 LOOP / ACID / STABS, 4 ACID SEQUENCE. Target: no page adds more
// than 10 % to the figure with nothing open.
juce::Component* named (juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = named (*child, name))
            return found;
    }
    return nullptr;
}

void EditorCostPerSecondWithPage (benchmark::State& state)
{
    static const char* const labels[] { "nothing open", "library", "wheels", "rhythm", "acid sequence" };
    static const char* const pages[] { nullptr, "presetBrowser", "wheelPanel", "rhythmPanel", "acidSequencePanel" };
    const auto page = static_cast<int> (state.range (0));

    OpenWindow window;
    auto& editor = *window.editor;
    editor.setVisible (true); // as in a window: the pages refresh only when shown
    editor.setSize (windowWidth, windowHeight);

    const auto press = [&editor] (const juce::String& text)
    {
        for (auto* child : editor.getChildren())
            if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
                button->setToggleState (true, juce::sendNotificationSync);
    };
    if (page == 1)
        press ("LIBRARY");
    if (page >= 2)
    {
        press ("PERFORM");
        if (auto* tabs = dynamic_cast<juce::TabbedComponent*> (named (editor, "performanceTabs")))
            tabs->setCurrentTabIndex (page - 2);
    }

    juce::Component* panel = page == 1 ? named (editor, "presetBrowser") : page >= 2 ? named (editor, "performancePanel") : nullptr;
    auto* pageTimer = page >= 2 ? dynamic_cast<juce::Timer*> (named (editor, pages[page])) : nullptr;
    const auto pageTicks = page == 4 ? 25 : 20;
    if (page > 0 && (panel == nullptr || ! panel->isVisible() || (page >= 2 && pageTimer == nullptr)))
    {
        state.SkipWithError ("the page did not open");
        return;
    }

    window.processor.acidActive = true; // the playing step moves on every tick
    int step = 0;
    for (auto _ : state)
    {
        for (int frame = 1; frame <= fieldFrames; ++frame)
        {
            window.moveField();
            const auto covered = editor.field().coveredArea ? editor.field().coveredArea() : juce::Rectangle<int>();
            const auto area = tsrui::LiquidField::frameArea (editor.getLocalBounds(), covered,
                                                             frame % tsrui::LiquidField::framesBetweenCoveredRepaints == 0);
            juce::Graphics::ScopedSaveState saved (window.graphics);
            window.graphics.reduceClipRegion (area);
            window.paintField();
            if (panel != nullptr && window.graphics.clipRegionIntersects (panel->getBounds()))
            {
                window.graphics.setOrigin (panel->getPosition());
                panel->paintEntireComponent (window.graphics, false);
            }
        }
        for (int tick = 0; tick < editorRefreshes; ++tick)
            window.editor->timerCallback();
        for (int tick = 0; pageTimer != nullptr && tick < pageTicks; ++tick)
        {
            window.processor.displayStep = step++ % 16;
            pageTimer->timerCallback();
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel (labels[page]);
}
BENCHMARK (EditorCostPerSecondWithPage)->DenseRange (0, 4)->Unit (benchmark::kMillisecond);
} // namespace
