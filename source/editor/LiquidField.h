#pragma once

#include "engine/Controls.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

class TessaronProcessor;

namespace tsrui
{
// The square of liquid in which the player drags the molecule: its side,
// centre and top-left corner in a field of the given size.
struct FieldSquare
{
    float side = 1.0f;
    juce::Point<float> centre, origin;
};

[[nodiscard]] FieldSquare fieldSquare (float width, float height, bool keyboardShown) noexcept;

// How far the molecule of the record (wheels applied) departs from its core,
// 0..depth, and which of the eight species it lies towards (0 straight above
// the centre, then clockwise every 45 degrees).
[[nodiscard]] float mutationOf (const tsr::Controls& w) noexcept;
[[nodiscard]] int speciesAt (float x, float y) noexcept;

// The line under the square: the species and the mutation, or why there is none.
[[nodiscard]] juce::String fieldCaption (const tsr::Controls& w);

// The field's animation: a phase that grows without bound and an energy that
// follows the output level, rising fast and falling slowly.
struct FieldMotion
{
    double phase = 0.0;
    float energy = 0.0f;
};

// One frame (1/24 s) on from `motion`, for the sounding record and output peak.
[[nodiscard]] FieldMotion nextFrame (FieldMotion motion, const tsr::Controls& w, float outputPeak) noexcept;

// The liquid mutation field: covers the whole window behind everything else.
// Dragging sets the molecule ("x" and "y") inside host gestures, Shift drags
// finely, a double click returns to the core, and a press auditions a preview
// note when nothing else sounds. It repaints at 24 Hz from the processor's
// display values and redraws its expensive background only when it changed.
class LiquidField final : public juce::Component,
                          public juce::Timer
{
public:
    explicit LiquidField (TessaronProcessor& processor);
    ~LiquidField() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    [[nodiscard]] static juce::String species (int i);

    // Read by the editor on every tick, which copies them into the knobs.
    [[nodiscard]] double getFlowPhase() const noexcept { return flowPhase; }
    [[nodiscard]] float getEnergy() const noexcept { return energy; }

    // Fixes the animation state, for a reproducible picture.
    void setMotion (double phase, float newEnergy);

    // Marks the end of a frame that began with the field's paint: the window
    // calls it once everything over the field is drawn, so that a frame's
    // whole cost decides when the machine is too busy for the next one.
    void frameFinished() noexcept;

    // Written by the editor: its AUDITION switch and whether its keyboard shows.
    void setAuditionEnabled (bool enabled) noexcept { auditionEnabled = enabled; }
    void setKeyboardShown (bool shown);

    // Called at the end of every release.
    std::function<void()> onRelease;

    // The part of the field an open panel hides all but a few per cent of,
    // in the field's coordinates (empty when none), set by the window. While
    // the field moves it repaints around that part on every frame and under
    // it once a second: a panel over the field then redraws only where it
    // changed, or along its edges.
    std::function<juce::Rectangle<int>()> coveredArea;

    // What one moving frame repaints: the whole field, or the field but the
    // covered part.
    [[nodiscard]] static juce::RectangleList<int> frameArea (juce::Rectangle<int> field, juce::Rectangle<int> covered, bool underPanelToo);
    static constexpr int framesBetweenCoveredRepaints = 24; // once a second

private:
    [[nodiscard]] tsr::Controls soundingControls() const;
    [[nodiscard]] static std::array<float, 8> keyOf (const tsr::Controls& w) noexcept;
    [[nodiscard]] juce::Rectangle<int> cursorArea (const tsr::Controls& w) const;
    [[nodiscard]] FieldSquare square() const noexcept;
    void moveTo (juce::Point<float> position);
    void setGestures (bool begin);
    void redrawPicture (const tsr::Controls& w, float physicalScale);
    void paintOrganism (juce::Graphics& g, const tsr::Controls& w, FieldSquare sq, float mutation, int nearest, juce::Colour tint) const;

    TessaronProcessor& processor;
    juce::Image light;
    juce::Image picture;

public:
    juce::ToggleButton still { "STILL" };

private:
    bool dragging = false;
    bool previewStarted = false;
    bool dirty = true;
    double flowPhase = 0.0;
    float energy = 0.0f;
    float startX = 0.0f;
    float startY = 0.0f;
    std::array<float, 8> cacheKey {};
    bool auditionEnabled = true;
    bool keyboardShown = false;
    double paintStarted = 0.0;      // when the last frame began, in ms
    double lastPaintEnd = 0.0;      // when it finished
    double lastPaintDuration = 0.0; // how long it took
    int framesSinceCoveredRepaint = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LiquidField)
};
} // namespace tsrui
