// The editor stays open for hours: what a frame of the liquid field and a
// tick of the editor's refresh cost, and what that adds up to per second.

#include "editor/Editor.h"
#include "editor/LiquidLight.h"
#include "processor/TessaronProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>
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

const char* const pageLabels[] { "nothing open", "library", "wheels", "rhythm", "acid sequence" };

// The window with page `page` open (the argument of the benchmarks below):
// its panel and the page's own timer, if it has them.
struct OpenPage
{
    juce::Component* panel = nullptr;
    juce::Timer* timer = nullptr;
    int ticks = 0; // of the page's timer per second
    bool opened = false;
};

OpenPage openPage (Editor& editor, int page)
{
    static const char* const pages[] { nullptr, "presetBrowser", "wheelPanel", "rhythmPanel", "acidSequencePanel" };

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

    OpenPage open;
    open.panel = page == 1 ? named (editor, "presetBrowser") : page >= 2 ? named (editor, "performancePanel") : nullptr;
    open.timer = page >= 2 ? dynamic_cast<juce::Timer*> (named (editor, pages[page])) : nullptr;
    open.ticks = page == 4 ? 25 : 20;
    open.opened = page == 0 || (open.panel != nullptr && open.panel->isVisible() && (page == 1 || open.timer != nullptr));
    return open;
}

void EditorCostPerSecondWithPage (benchmark::State& state)
{
    const auto page = static_cast<int> (state.range (0));
    OpenWindow window;
    auto& editor = *window.editor;
    const auto open = openPage (editor, page);
    if (! open.opened)
    {
        state.SkipWithError ("the page did not open");
        return;
    }
    auto* panel = open.panel;
    auto* pageTimer = open.timer;
    const auto pageTicks = open.ticks;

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
    state.SetLabel (pageLabels[page]);
}
BENCHMARK (EditorCostPerSecondWithPage)->DenseRange (0, 4)->Unit (benchmark::kMillisecond);

// Records what the window's children ask to have repainted, as a window's
// peer would, so that a benchmark paints just that.
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return false; }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        dirty.add (area);
        return true;
    }
    void releaseResources() override {}

    juce::RectangleList<int> dirty;
};

// A window with one page open (the argument as above) living through its
// seconds: the field's 24 frames (around an open panel, and under it once a
// second), the editor's 20 refreshes and the page's own ticks with the
// playing step moving, in the order of their times; at every field frame
// the window paints everything asked for since the last one, the field, the
// knobs and the panel included.
struct LivingWindow
{
    explicit LivingWindow (int page) : open (openPage (*window.editor, page))
    {
        window.editor->setCachedComponentImage (recorder); // owned by the editor from here
        window.processor.acidActive = true;
        window.processor.outputPeak = 0.3f; // the meter moves too
    }

    // One second of it; returns the processor time it took this thread.
    double second()
    {
        const auto started = threadSeconds();
        auto& editor = *window.editor;
        auto& field = editor.field();
        for (int ms = 0; ms < 1000; ++ms)
        {
            if (ms * editorRefreshes % 1000 == 0)
                editor.timerCallback();
            if (open.timer != nullptr && ms * open.ticks % 1000 == 0)
            {
                window.processor.displayStep = step++ % 16;
                open.timer->timerCallback();
            }
            if (ms * fieldFrames % 1000 < fieldFrames)
            {
                // The field's frame: a new phase, then its repaint (not the
                // whole field's, which setting the phase asks for).
                const auto asked = recorder->dirty;
                window.moveField();
                recorder->dirty = asked;
                ++fieldFrame;
                const auto covered = field.coveredArea ? field.coveredArea() : juce::Rectangle<int>();
                for (const auto& area : tsrui::LiquidField::frameArea (field.getLocalBounds(), covered,
                                                                       fieldFrame % tsrui::LiquidField::framesBetweenCoveredRepaints == 0))
                    field.repaint (area);

                juce::Graphics::ScopedSaveState saved (window.graphics);
                window.graphics.reduceClipRegion (recorder->dirty);
                editor.paintEntireComponent (window.graphics, false);
                recorder->dirty.clear();
            }
        }
        return threadSeconds() - started;
    }

    static double threadSeconds() noexcept
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double> (t.tv_sec) + 1.0e-9 * static_cast<double> (t.tv_nsec);
    }

    OpenWindow window;
    OpenPage open;
    RepaintRecorder* recorder = new RepaintRecorder();
    int step = 0, fieldFrame = 0;
};

// One second of the whole window as the screen gets it, with one page open.
// Each iteration also lives a second of a window with nothing open, so that
// the counter "rise" (per cent over that window, the target being at most
// 10) compares seconds run side by side, the fastest of each, on a machine
// whose load changes.
void EditorWindowSecondWithPage (benchmark::State& state)
{
    const auto page = static_cast<int> (state.range (0));
    LivingWindow paged (page), bare (0);
    if (! paged.open.opened)
    {
        state.SkipWithError ("the page did not open");
        return;
    }

    auto pagedSeconds = std::numeric_limits<double>::max(), bareSeconds = pagedSeconds;
    for (auto _ : state)
    {
        pagedSeconds = std::min (pagedSeconds, paged.second());
        state.PauseTiming();
        bareSeconds = std::min (bareSeconds, bare.second());
        state.ResumeTiming();
        benchmark::ClobberMemory();
    }
    state.counters["rise"] = 100.0 * (pagedSeconds / bareSeconds - 1.0);
    state.SetLabel (pageLabels[page]);
}
BENCHMARK (EditorWindowSecondWithPage)->DenseRange (0, 4)->Unit (benchmark::kMillisecond);
} // namespace
