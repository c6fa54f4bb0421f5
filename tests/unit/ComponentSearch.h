#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The first component named `name` below `root`, depth first, cast to T;
// nullptr when there is none or it is not a T. findChildWithID matches IDs,
// not names, so the editor tests look components up with this.
template <typename T = juce::Component>
T* findComponent (juce::Component& root, const juce::String& name)
{
    for (auto* child : root.getChildren())
    {
        if (child->getName() == name)
            if (auto* found = dynamic_cast<T*> (child))
                return found;

        if (auto* found = findComponent<T> (*child, name))
            return found;
    }
    return nullptr;
}
