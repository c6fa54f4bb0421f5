// Host session blocks of any content through setStateInformation: the block
// is applied or ignored whole, and the processor always ends with a legal
// patch that saves and restores to itself.

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <limits>

namespace
{
TessaronProcessor* processor = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    kelofuzz::initialiseJuce();
    processor = new TessaronProcessor();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // A host never hands over more than an int's worth of bytes.
    if (size > static_cast<std::size_t> (std::numeric_limits<int>::max()))
        return -1;

    // Every restore that applies a patch asks for a snap; a refused block
    // changed nothing, and the patch it left was checked before.
    processor->snapRequested = false;
    processor->setStateInformation (data, static_cast<int> (size));
    if (! processor->snapRequested.load())
        return 0;

    kelofuzz::requireLegalPatch (*processor);
    kelofuzz::requireStableRoundTrip (*processor);
    return 0;
}
