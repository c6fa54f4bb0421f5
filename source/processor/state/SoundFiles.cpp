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
    if (! file.existsAsFile() || file.getSize() > kelo::patch::maximumSize)
        return false;

    // Reads no further than the limit: a device or a pipe reports no size
    // and may never end.
    juce::FileInputStream stream (file);
    juce::MemoryBlock data;
    if (! stream.openedOk() || static_cast<juce::int64> (stream.readIntoMemoryBlock (data, kelo::patch::maximumSize + 1)) > kelo::patch::maximumSize)
        return false;

    const auto xml = kelo::patch::parseXml (static_cast<const char*> (data.getData()), static_cast<int> (data.getSize()));
    if (xml == nullptr)
        return false;

    return restorePatch (juce::ValueTree::fromXml (*xml), true);
}
