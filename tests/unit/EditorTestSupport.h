#pragma once

#include "unit/ComponentSearch.h"
#include "unit/PanelTestSupport.h"

#include "editor/Editor.h"
#include "processor/TessaronProcessor.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace kelotest
{
// An editor for a fresh processor, as a host opens it; the editor goes first.
struct OpenEditor
{
    OpenEditor() : editor (dynamic_cast<Editor*> (processor.createEditorIfNeeded())) {}
    ~OpenEditor() { editor.reset(); }

    OpenEditor (const OpenEditor&) = delete;
    OpenEditor& operator= (const OpenEditor&) = delete;

    template <typename T = juce::Component>
    T& find (const juce::String& name)
    {
        auto* found = findComponent<T> (*editor, name);
        if (found == nullptr)
            throw std::runtime_error (("no component named " + name).toStdString());
        return *found;
    }

    // The editor's own button with this text.
    juce::Button& button (const juce::String& text)
    {
        for (auto* child : editor->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
                return *b;
        throw std::runtime_error (("no button " + text).toStdString());
    }

    // A click on a toggle button, with its handler run at once.
    void toggle (const juce::String& text)
    {
        auto& b = button (text);
        b.setToggleState (! b.getToggleState(), juce::sendNotificationSync);
    }

    // As a host does: the parameter set in its own range.
    void set (const juce::String& id, float value)
    {
        auto* p = processor.parameters.getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    [[nodiscard]] float value (const juce::String& id) const
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    TessaronProcessor processor;
    std::unique_ptr<Editor> editor;
};

// Counts the change gestures a host would see on one parameter.
class GestureCounter final : public juce::AudioProcessorParameter::Listener
{
public:
    GestureCounter (TessaronProcessor& processor, const juce::String& id) : parameter (*processor.parameters.getParameter (id))
    {
        parameter.addListener (this);
    }

    ~GestureCounter() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? begins : ends); }

    int begins = 0, ends = 0;

private:
    juce::AudioProcessorParameter& parameter;
};
} // namespace kelotest
