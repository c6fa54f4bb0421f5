// A sound file or host state nested far deeper than any patch must be
// refused before JUCE's XML parser, which recurses once per level, sees it.

#include "TemporaryFolder.h"

#include "processor/TessaronProcessor.h"
#include "processor/state/PatchState.h"
#include "processor/state/XmlNesting.h"

#include <gtest/gtest.h>

#include <pthread.h>

namespace
{
juce::String repeated (const juce::String& unit, int times)
{
    juce::MemoryOutputStream out;
    for (int i = 0; i < times; ++i)
        out << unit;
    return out.toString();
}

// A patch whose root holds `levels` more elements, each inside the last.
juce::String nestedPatch (int levels, const juce::String& inner = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TESSARON_V1>"
         + repeated ("<DEEP>", levels) + inner + repeated ("</DEEP>", levels) + "</TESSARON_V1>\n";
}

const juce::String deepPatch = nestedPatch (50000);

bool refusedByNesting (const juce::String& text)
{
    return kelo::patch::checkNesting (text.toRawUTF8(), text.getNumBytesAsUTF8()).failed();
}

juce::MemoryBlock hostState (const juce::String& text)
{
    // copyXmlToBinary's framing around any text: magic, length, text, zero.
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()) + 1);
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::String patchText (TessaronProcessor& processor) { return processor.capturePatch().toXmlString(); }

TEST (DeepNesting, FileIsRefusedByLoadPatchFileWithItsReason)
{
    kelotest::TemporaryFolder folder;
    const auto file = folder.write ("Deep.tessaron", deepPatch);
    ASSERT_LT (file.getSize(), kelo::patch::maximumSize);

    TessaronProcessor processor;
    const auto before = patchText (processor);

    EXPECT_FALSE (processor.loadPatchFile (file));
    EXPECT_EQ (processor.tryLoadPatchFile (file).getErrorMessage(),
               "not a KELO sound file: its elements nest deeper than 32 levels");
    EXPECT_EQ (patchText (processor), before);
}

TEST (DeepNesting, HostStateIsIgnored)
{
    TessaronProcessor processor;
    processor.parameters.getParameter ("x")->setValueNotifyingHost (0.8f);
    const auto before = patchText (processor);

    const auto state = hostState (deepPatch);
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    EXPECT_EQ (patchText (processor), before);
}

TEST (DeepNesting, KeloCliInfoRefusesTheFile)
{
    kelotest::TemporaryFolder folder;
    folder.write ("Deep.tessaron", deepPatch);

    juce::ChildProcess cli;
    ASSERT_TRUE (cli.start (juce::StringArray { KELO_CLI_PATH, "info", "--file",
                                                folder.get().getChildFile ("Deep.tessaron").getFullPathName() },
                            juce::ChildProcess::wantStdErr));
    const auto errors = cli.readAllProcessOutput();
    ASSERT_TRUE (cli.waitForProcessToFinish (60000));
    EXPECT_EQ (cli.getExitCode(), 3u);
    EXPECT_TRUE (errors.contains ("not a KELO sound file: its elements nest deeper than 32 levels")) << errors;
}

// At the limit, an otherwise valid patch loads (the unknown elements are
// skipped); one level more is refused.
TEST (DeepNesting, APatchAtTheLimitLoads)
{
    const juce::String x = "<PARAM id=\"x\" value=\"0.8\"/>";
    const std::vector<std::pair<int, bool>> cases { { kelo::patch::maximumNesting - 1, true },
                                                    { kelo::patch::maximumNesting, false } };

    const auto untouchedX = TessaronProcessor().controls().x;

    for (const auto& [levels, loads] : cases)
    {
        SCOPED_TRACE (juce::String (levels + 1) + " levels");
        kelotest::TemporaryFolder folder;
        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TESSARON_V1>" + x
                        + "<PARAM id=\"engine\" value=\"1\"/>" + nestedPatch (levels).fromFirstOccurrenceOf ("<TESSARON_V1>", false, false);
        const auto file = folder.write ("Limit.tessaron", text);

        TessaronProcessor processor;
        EXPECT_EQ (processor.loadPatchFile (file), loads);
        EXPECT_FLOAT_EQ (processor.controls().x, loads ? 0.8f : untouchedX);

        const auto state = hostState (text);
        TessaronProcessor restored;
        restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        EXPECT_FLOAT_EQ (restored.controls().x, loads ? 0.8f : untouchedX);
    }
}

// Markup that hides nesting from a simple count of tags: each is refused,
// whether it would hide the levels or not.
TEST (DeepNesting, MarkupThatHidesLevelsIsRefused)
{
    constexpr int levels = 50000;
    const std::vector<std::pair<const char*, juce::String>> documents {
        { "plain elements", repeated ("<a>", levels) },
        { "a quoted '/>'", repeated ("<a x=\"/>\">", levels) },
        { "a reference that swallows its closing quote", repeated ("<a x=\"&#x\"/>\">", levels) },
        { "a reference to an entity of no definition", repeated ("<a x=\"&e;\"/>;\">", levels) },
        { "a space after '<'", repeated ("< a>", levels) },
        { "a comment inside a tag", repeated ("<a <!-- \"/> -->>", levels) },
        { "closing tags inside comments", repeated ("<a><!-- </a> -->", levels) },
        { "closing tags inside CDATA", repeated ("<a><![CDATA[</a>]]>", levels) },
        { "a malformed reference before a closing tag", repeated ("<a>&#x</a>", levels) },
        { "a recursive entity", "<!DOCTYPE r [<!ENTITY e \"<a>&e;</a>\">]><r>&e;</r>" },
    };

    for (const auto& [what, body] : documents)
    {
        SCOPED_TRACE (what);
        const auto text = "<TESSARON_V1>" + body;
        EXPECT_TRUE (refusedByNesting (text));
        EXPECT_EQ (kelo::patch::parseXml (text.toRawUTF8(), static_cast<int> (text.getNumBytesAsUTF8())), nullptr);
    }
}

TEST (DeepNesting, WideDocumentsAndEveryFactoryPatchPass)
{
    EXPECT_FALSE (refusedByNesting ("<TESSARON_V1>" + repeated ("<PARAM id=\"x\" value=\"0.5\"/>", 30000) + "</TESSARON_V1>"));
    EXPECT_FALSE (refusedByNesting ("<a b='&lt;&AMP;&#60;&#x3c;' c=\"'\"><![CDATA[<<]]><!-- << --> &gt; </a>"));
    EXPECT_TRUE (refusedByNesting ("<a>" + repeated ("<b>", 31) + "<c/>"));
    EXPECT_FALSE (refusedByNesting ("<a>" + repeated ("<b>", 30) + "<c/>"));

    TessaronProcessor processor;
    for (int i = 0; i < TessaronProcessor::numFactorySounds; ++i)
    {
        processor.loadFactoryPreset (i, false);
        const auto text = processor.capturePatch().createXml()->toString();
        EXPECT_FALSE (refusedByNesting (text)) << i;
    }
}

// A host that restores state on a worker thread with a small stack: a
// refused deep input must not reach anything that recurses.
TEST (DeepNesting, IsRefusedOnAThreadWithA256KbStack)
{
    struct Job
    {
        juce::String text;
        bool parsed = true;
    };

    for (const auto levels : { 2000, 50000 })
    {
        Job job { nestedPatch (levels) };
        const auto run = [] (void* arg) -> void*
        {
            auto& j = *static_cast<Job*> (arg);
            j.parsed = kelo::patch::parseXml (j.text.toRawUTF8(), static_cast<int> (j.text.getNumBytesAsUTF8())) != nullptr;
            return nullptr;
        };

        pthread_attr_t attributes;
        pthread_attr_init (&attributes);
        pthread_attr_setstacksize (&attributes, 256 * 1024);
        pthread_t thread;
        ASSERT_EQ (pthread_create (&thread, &attributes, run, &job), 0);
        pthread_join (thread, nullptr);
        pthread_attr_destroy (&attributes);

        EXPECT_FALSE (job.parsed) << levels;
    }
}
} // namespace
