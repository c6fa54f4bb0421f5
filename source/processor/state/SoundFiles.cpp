#include "PatchState.h"

#include "processor/TessaronProcessor.h"

bool TessaronProcessor::savePatchFile (const juce::File& file)
{
    const auto xml = capturePatch().createXml();

    // writeTo goes through a temporary file beside the target and replaces the
    // target only once the whole document is written.
    return xml != nullptr && xml->writeTo (file);
}

bool TessaronProcessor::loadPatchFile (const juce::File& file)
{
    return tryLoadPatchFile (file).wasOk();
}

juce::Result TessaronProcessor::tryLoadPatchFile (const juce::File& file)
{
    if (file.isDirectory())
        return juce::Result::fail ("it is a folder");
    if (! file.existsAsFile())
        return juce::Result::fail ("not found");
    if (file.getSize() > kelo::patch::maximumSize)
        return juce::Result::fail ("it is larger than 1 MB (" + juce::String (file.getSize()) + " bytes)");

    // Reads no further than the limit: a device or a pipe reports no size
    // and may never end.
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return juce::Result::fail (stream.getStatus().getErrorMessage());

    juce::MemoryBlock data;
    if (static_cast<juce::int64> (stream.readIntoMemoryBlock (data, kelo::patch::maximumSize + 1)) > kelo::patch::maximumSize)
        return juce::Result::fail ("it holds more than 1 MB");

    juce::String whyNot;
    const auto xml = kelo::patch::parseXml (static_cast<const char*> (data.getData()), static_cast<int> (data.getSize()), &whyNot);
    if (xml == nullptr)
        return juce::Result::fail ("not a KELO sound file: " + whyNot);

    const auto tree = juce::ValueTree::fromXml (*xml);
    if (const auto problem = checkPatch (tree); problem.failed())
        return juce::Result::fail ((tree.hasType (stateType) ? "" : "not a KELO sound file: ") + problem.getErrorMessage());

    restorePatch (tree, true);
    return juce::Result::ok();
}
