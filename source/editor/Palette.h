#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's named colours. The window's own nine live at file scope of the
// editor; the panels' five in tsrui.
namespace palette
{
inline const juce::Colour background { 0xff080f13 };
inline const juce::Colour panel { 0xff111c21 };
inline const juce::Colour edge { 0xff2a3c40 };
inline const juce::Colour text { 0xffe5edf6 };
inline const juce::Colour muted { 0xff8d9db1 };
inline const juce::Colour cyan { 0xffb3f7d0 };
inline const juce::Colour violet { 0xffb29aff };
inline const juce::Colour pink { 0xffee9edb };
inline const juce::Colour amber { 0xffffcf99 };
} // namespace palette

namespace tsrui
{
inline const juce::Colour bg { 0xed0c0717 };
inline const juce::Colour fg { 0xffe5edf6 };
inline const juce::Colour dim { 0xff8d9db1 };
inline const juce::Colour green { 0xff8af5dc };
inline const juce::Colour purple { 0xffb29aff };
} // namespace tsrui
