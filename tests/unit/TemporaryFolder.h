#pragma once

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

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

    // A text file in the folder; fails the test if it cannot be written.
    juce::File write (const char* name, const juce::String& text) const
    {
        auto file = folder.getChildFile (name);
        if (! file.replaceWithText (text, false, false, nullptr))
            ADD_FAILURE() << "cannot write " << file.getFullPathName();
        return file;
    }

private:
    juce::File folder;
};
} // namespace kelotest
