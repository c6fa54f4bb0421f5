#pragma once

#include <juce_core/juce_core.h>

namespace kelotest
{
// A folder of one test's own, removed with it. ctest runs test processes side
// by side, so the name is unique: two of them must never share (and then
// delete) the same folder.
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("kelo-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    TemporaryFolder (const TemporaryFolder&) = delete;
    TemporaryFolder& operator= (const TemporaryFolder&) = delete;

    [[nodiscard]] const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;
};
} // namespace kelotest
