/*
 * Builds the id records of the three oscillators once, on the first call, and hands out copies by
 * number.
 */
#include "ui/pages/sources/WaveformDisplaySpec.h"

#include "ui/lookandfeel/ComponentProps.h"

#include <array>

namespace brevalon
{
WaveformDisplaySpec waveformDisplaySpecFor (int oscillator)
{
    static const auto specs = []
    {
        std::array<WaveformDisplaySpec, 3> made {};
        for (int n = 1; n <= 3; ++n)
        {
            const auto prefix = "osc" + juce::String (n);
            // The joined text is a temporary, while the record holds plain pointers, so the text
            // has to be kept for the process.
            const auto id = [&prefix] (const char* control) { return keepString (prefix + control); };
            made[(size_t) n - 1] = { id ("-wave"),  id ("-position"), id ("-phase"),      id ("-pitch"),
                                     id ("-fixed"), id ("-jitter"),   id ("-morph-type"), id ("-morph-amount") };
        }
        return made;
    }();
    return oscillator >= 1 && oscillator <= 3 ? specs[(size_t) oscillator - 1] : WaveformDisplaySpec {};
}
} // namespace brevalon
