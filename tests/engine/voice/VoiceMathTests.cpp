#include "engine/voice/VoiceMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace brevalon
{
TEST (VoiceMath, PowerOfTwoWithoutTheCallAtZeroIsTheCallsBitForBit)
{
    // The shortcut only at an exponent of exactly 0 (either sign): the
    // smallest exponents either side, NaN and the infinities still take the call.
    const float denormal = std::numeric_limits<float>::denorm_min();
    for (const float x : { 0.0f, -0.0f, denormal, -denormal, 1.0e-30f, -1.0e-30f, 1.0e-7f, -1.0e-7f, 0.5f, -3.0f, 30.0f,
                           std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity() })
    {
        SCOPED_TRACE (x);
        EXPECT_EQ (std::bit_cast<uint32_t> (voicemath::exp2OrOne (x)), std::bit_cast<uint32_t> (std::exp2 (x)));
    }
}
} // namespace brevalon
