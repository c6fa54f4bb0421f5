// Sound files of any content through loadPatchFile: the file is applied or
// refused whole, and the processor always ends with a legal patch that saves
// and restores to itself.

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace
{
TessaronProcessor* processor = nullptr;

// One file per process, rewritten for every input and removed at exit.
struct ScratchFile
{
    juce::File file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("kelo-fuzz-patch", ".tessaron", false);

    ~ScratchFile() { file.deleteFile(); }
};

ScratchFile* scratch = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    kelofuzz::initialiseJuce();
    static ScratchFile file;
    processor = new TessaronProcessor();
    scratch = &file;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto* out = std::fopen (scratch->file.getFullPathName().toRawUTF8(), "wb");
    kelofuzz::require (out != nullptr, "cannot write the scratch sound file");
    const auto written = std::fwrite (data, 1, size, out);
    kelofuzz::require (std::fclose (out) == 0 && written == size, "cannot write the scratch sound file");

    processor->loadPatchFile (scratch->file);
    kelofuzz::requireLegalPatch (*processor);
    kelofuzz::requireStableRoundTrip (*processor);
    return 0;
}
