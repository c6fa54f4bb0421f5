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

    const auto xml = juce::XmlDocument::parse (file);
    if (xml == nullptr)
        return false;

    return restorePatch (juce::ValueTree::fromXml (*xml), true);
}
