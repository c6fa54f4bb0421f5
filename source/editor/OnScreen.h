#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tsrui
{
// Whether a panel's refresh has anyone to show it to: the component and all
// its parents are visible and, once in a window, that window is not
// minimised. A tree with no window yet (a snapshot, the headless tests)
// counts by its visibility flags alone, where isShowing() would say no.
[[nodiscard]] inline bool isOnScreen (const juce::Component& component)
{
    if (component.getPeer() != nullptr)
        return component.isShowing();

    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;

    return true;
}
} // namespace tsrui
