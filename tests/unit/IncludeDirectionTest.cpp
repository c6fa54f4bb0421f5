// One target builds every folder, so only this catches an include against
// the arrows editor -> processor -> library -> engine.

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

namespace
{
const juce::File sourceRoot { KELO_SOURCE_ROOT };

// Every #include line of the folder's files that names one of `forbidden`.
juce::StringArray includesOf (const juce::String& folder, const juce::StringArray& forbidden)
{
    juce::StringArray found;
    for (const auto& file : sourceRoot.getChildFile (folder).findChildFiles (juce::File::findFiles, true, "*.h;*.cpp"))
    {
        juce::StringArray lines;
        file.readLines (lines);
        for (const auto& line : lines)
            if (line.trimStart().startsWith ("#include"))
                for (const auto& name : forbidden)
                    if (line.contains (name))
                        found.add (file.getFileName() + ": " + line.trim());
    }
    return found;
}

TEST (IncludeDirection, NothingBelowTheEditorIncludesIt)
{
    ASSERT_TRUE (sourceRoot.getChildFile ("editor").isDirectory()) << sourceRoot.getFullPathName();

    for (const auto* folder : { "processor", "library", "engine" })
        EXPECT_EQ (includesOf (folder, { "editor/", "juce_gui_basics" }).joinIntoString ("\n"), "") << folder;

    EXPECT_EQ (includesOf ("library", { "processor/" }).joinIntoString ("\n"), "");
    EXPECT_EQ (includesOf ("engine", { "processor/", "library/", "juce_" }).joinIntoString ("\n"), "");
}
} // namespace
