#include "Arguments.h"
#include "Commands.h"
#include "Interruption.h"
#include "ParameterSettings.h"
#include "SoundFileInput.h"

#include "editor/Editor.h"
#include "processor/TessaronProcessor.h"

#include <iostream>

namespace kelo::cli
{
namespace
{
constexpr auto usage = "snapshot [--sound N | --file PATH] [--set ID=VALUE]... [--size WxH] [--show library|perform|keys]...\n"
                       "                  [--phase P] [--energy E] [--still] --out FILE.png";

constexpr int minimumWidth = 900, maximumWidth = 1700;
constexpr int minimumHeight = 650, maximumHeight = 1120;
constexpr double longestPhase = 100000.0;

juce::Rectangle<int> sizeFrom (const juce::ArgumentList& args)
{
    const auto text = optionValue (args, "--size").value_or ("1280x860");
    const auto parts = juce::StringArray::fromTokens (text, "x", {});
    if (parts.size() != 2)
        failWith ("--size must read WIDTHxHEIGHT, not '" + text + "'", badArguments);

    return { parseInteger (parts[0], "the width of --size", minimumWidth, maximumWidth),
             parseInteger (parts[1], "the height of --size", minimumHeight, maximumHeight) };
}

juce::StringArray panelsFrom (const juce::ArgumentList& args)
{
    juce::StringArray panels;
    for (const auto& panel : optionValues (args, "--show"))
    {
        if (! juce::StringArray { "library", "perform", "keys" }.contains (panel))
            failUnknownName ("panel", panel, { "library", "perform", "keys" });
        panels.addIfNotAlreadyThere (panel);
    }

    if (panels.contains ("library") && panels.contains ("perform"))
        failWith ("the library and the performance panel share their place: show one of them", badArguments);
    return panels;
}

double numberIn (const juce::ArgumentList& args, const juce::String& option, double fallback, double highest)
{
    const auto text = optionValue (args, option);
    if (! text.has_value())
        return fallback;

    const auto value = parseNumber (*text, option);
    if (value < 0.0 || value > highest)
        failWith (option + " must lie in 0.." + juce::String (highest) + ", not '" + *text + "'", badArguments);
    return value;
}

juce::File outputFile (const juce::ArgumentList& args)
{
    const auto path = optionValue (args, "--out");
    if (! path.has_value() || path->isEmpty())
        failWith ("snapshot needs --out FILE.png", badArguments);

    // The finished picture is moved over the target, which would replace a
    // device or a pipe rather than write into it.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (*path);
    if (file.exists() && ! isRegularFile (file))
        failWith ("cannot write '" + file.getFullPathName() + "'", unwritableOutput);
    return file;
}

// Switches a toggle on as a click would, so its own handler shows the panel.
void switchOn (juce::Component& root, const juce::String& buttonText)
{
    for (auto* child : root.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == buttonText)
            button->setToggleState (true, juce::sendNotificationSync);
}

void snapshot (const juce::ArgumentList& args)
{
    checkOptions (args, { "--still" }, { "--sound", "--file", "--set", "--size", "--show", "--phase", "--energy", "--out" });
    checkAtMostOnce (args, { "--still", "--sound", "--file", "--size", "--phase", "--energy", "--out" });

    const auto size = sizeFrom (args);
    const auto panels = panelsFrom (args);
    const auto phase = numberIn (args, "--phase", 0.0, longestPhase);
    const auto energy = numberIn (args, "--energy", 0.0, 1.0);
    const auto target = outputFile (args);

    TessaronProcessor processor;
    const auto settings = parseSettings (processor.parameters, args);
    loadSound (processor, args);
    applySettings (settings);

    std::unique_ptr<juce::AudioProcessorEditor> window (processor.createEditorIfNeeded());
    auto* editor = dynamic_cast<Editor*> (window.get());
    jassert (editor != nullptr);

    editor->setSize (size.getWidth(), size.getHeight());
    for (const auto& panel : panels)
        switchOn (*editor, panel.toUpperCase());

    editor->field().setMotion (phase, static_cast<float> (energy));
    if (args.containsOption ("--still"))
        editor->field().still.setToggleState (true, juce::sendNotificationSync);
    editor->timerCallback(); // the knobs take the field's phase and energy

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());

    juce::TemporaryFile temporary (target);
    const RemoveOnInterrupt removeOnInterrupt (temporary.getFile());
    auto written = false;
    if (auto stream = temporary.getFile().createOutputStream())
    {
        juce::PNGImageFormat png;
        written = png.writeImageToStream (image, *stream);
        stream->flush();
        written = written && stream->getStatus().wasOk();
    }

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
        failWith ("cannot write '" + target.getFullPathName() + "'", unwritableOutput);

    std::cout << "snapshot " << size.getWidth() << "x" << size.getHeight() << " to " << target.getFullPathName() << std::endl;
}
} // namespace

juce::ConsoleApplication::Command snapshotCommand()
{
    return { "snapshot", usage, "Draws the editor window for a sound to a PNG file, no display needed", {}, snapshot };
}
} // namespace kelo::cli
