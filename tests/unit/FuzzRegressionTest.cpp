// Inputs the fuzz targets found, kept as tests: each once crashed, hung or
// read out of bounds inside JUCE's text and XML handling, and must now be
// refused whole while patches that merely look alike still load.

#include "LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace kelotest;

// copyXmlToBinary's framing around a text of any bytes.
juce::MemoryBlock hostBlock (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.size()));
    out.write (text.data(), text.size());
    return out.getMemoryBlock();
}

std::string patchText (TessaronProcessor& processor)
{
    return processor.capturePatch().createXml()->toString().toStdString();
}

// The patch text with `insert` placed right after the root's start tag.
std::string insertedInRoot (const std::string& patch, const std::string& insert)
{
    const auto at = patch.find ("<TESSARON_V1>") + std::string ("<TESSARON_V1>").size();
    return patch.substr (0, at) + insert + patch.substr (at);
}

enum class Fault
{
    none,
    truncatedUtf8,
    instructionBeforeText,
    infiniteValue
};

struct Case
{
    const char* what;
    Fault fault;
    std::string (*make) (const std::string& patch);
};

const Case cases[] {
    // JUCE's parser stepped over the string's end on a lead byte whose
    // continuation was missing (found by fuzz_state).
    { "a lead byte cut off at the end", Fault::truncatedUtf8,
      [] (const std::string&) { return std::string ("<TESSARON_V1><PARAM id=\"x\" value=\"0.2\"/>\xc3"); } },
    // The same holds for any malformed UTF-8, so all of it is refused.
    { "a lone continuation byte", Fault::truncatedUtf8,
      [] (const std::string& p) { return insertedInRoot (p, "<PARAM id=\"\x80\" value=\"1\"/>"); } },

    // JUCE's parser rolled back to a processing instruction followed by text
    // and stopped there again, for ever (found by fuzz_patch_file; the first
    // text is the fuzzer's, minimised).
    { "the minimised instruction", Fault::instructionBeforeText,
      [] (const std::string&) { return std::string ("<?x-8?>\r\r\n<1>\r<?xml 8\"?>\r\na\r\n<Tt"); } },
    { "an instruction before text in a patch", Fault::instructionBeforeText,
      [] (const std::string& p) { return insertedInRoot (p, "<?kelo?>text"); } },

    // JUCE read the exponent into an int that overflowed (found by
    // fuzz_patch_file); so long an exponent makes the value infinite.
    { "an exponent of eleven digits", Fault::infiniteValue,
      [] (const std::string& p) { return insertedInRoot (p, "<PARAM id=\"x\" value=\"1e39147483648\"/>"); } },

    // What the refusals must leave alone.
    { "a whole patch", Fault::none, [] (const std::string& p) { return p; } },
    { "a patch after a byte order mark", Fault::none, [] (const std::string& p) { return "\xef\xbb\xbf" + p; } },
    { "a patch with text and non-ASCII letters", Fault::none,
      [] (const std::string& p) { return insertedInRoot (p, "Kl\xc3\xa4nge <!-- \xe2\x99\xaa -->"); } },
};

struct FuzzRegression : ::testing::Test
{
    TessaronProcessor source;
    TessaronProcessor processor;
    std::string patch;

    void SetUp() override
    {
        makeUnusual (source);
        patch = patchText (source);
    }
};

TEST_F (FuzzRegression, HostStateBlocksAreRefusedWholeOrRestored)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.loadFactoryPreset (3, false);
        const auto before = snapshot (processor);

        const auto block = hostBlock (c.make (patch));
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        EXPECT_TRUE (snapshot (processor) == (c.fault == Fault::none ? snapshot (source) : before));
    }
}

TEST_F (FuzzRegression, SoundFilesAreRefusedWholeOrLoaded)
{
    const juce::TemporaryFile temporary (".tessaron");
    const auto& file = temporary.getFile();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        processor.loadFactoryPreset (3, false);
        const auto before = snapshot (processor);

        const auto text = c.make (patch);
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

        EXPECT_EQ (processor.loadPatchFile (file), c.fault == Fault::none);
        EXPECT_TRUE (snapshot (processor) == (c.fault == Fault::none ? snapshot (source) : before));
    }
}

TEST_F (FuzzRegression, LongExponentsReadAsZeroOrByTheirValue)
{
    struct Reading
    {
        const char* text;
        float x;
    };

    const Reading readings[] {
        { "1e-39147483648", 0.0f },
        { "-1e-39147483648", 0.0f },
        { "25e-0000000000000000002", 0.25f },
        { "0.5E+000000000000000000", 0.5f },
    };

    for (const auto& r : readings)
    {
        SCOPED_TRACE (r.text);
        const auto block = hostBlock ("<TESSARON_V1><PARAM id=\"engine\" value=\"1\"/><PARAM id=\"x\" value=\""
                                      + std::string (r.text) + "\"/></TESSARON_V1>");
        processor.loadFactoryPreset (3, false);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        EXPECT_EQ (raw (processor, "x"), snapped (processor, "x", r.x));
    }
}

// A device reports no size and never ends: reading it whole never returned.
TEST_F (FuzzRegression, AnEndlessFileIsRefusedAfterTheSizeLimit)
{
    const auto before = snapshot (processor);
    EXPECT_FALSE (processor.loadPatchFile (juce::File ("/dev/zero")));
    EXPECT_TRUE (snapshot (processor) == before);
}
} // namespace
