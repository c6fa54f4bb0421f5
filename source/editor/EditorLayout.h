#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where every child of the editor stands, from the window's size, whether the
// keyboard is shown and whether the performance panel shows its acid page.
// Geometry only: the editor's resized() applies it.
struct EditorLayout
{
    static constexpr int numKnobs = 11;
    static constexpr int numSideKnobs = 6;

    juce::Rectangle<int> liquid, performance, browser, keyboard;
    float keyWidth = 0.0f;

    // Knobs 0..5 at the sides (even left, odd right, rows from the top),
    // 6..10 in the effect row from left to right.
    std::array<juce::Rectangle<int>, numKnobs> knobs, captions;

    juce::Rectangle<int> reseed, capture, undo, home, audition, perform;
    juce::Rectangle<int> name, previous, next, info;
    juce::Rectangle<int> save, load, panic, library, keys;
    juce::Rectangle<int> meter; // the level meter's track
};

[[nodiscard]] EditorLayout editorLayout (int width, int height, bool keyboardVisible, bool acidPage) noexcept;
