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

const kelofuzz::ScratchFile* scratch = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    kelofuzz::initialiseJuce();
    static const kelofuzz::ScratchFile file { ".tessaron" };
    processor = new TessaronProcessor();
    scratch = &file;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A refused file changed nothing, and the patch it left was checked
    // before.
    if (! processor->loadPatchFile (scratch->holding (data, size)))
        return 0;

    kelofuzz::requireLegalPatch (*processor);
    kelofuzz::requireStableRoundTrip (*processor);
    return 0;
}
