// Input: a plug-in state block as a host hands it back. The state is restored,
// the parameters are checked, and the state is saved again, as a host saving
// the project would.

#include "fuzz/FuzzSupport.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    brevalon::fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = brevalon::fuzz::processor();
    p.setStateInformation (data, (int) size);
    brevalon::fuzz::checkParameters (p);

    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    return 0;
}
