#include "app/standalone/CommandLine.h"

#include <gtest/gtest.h>

namespace
{
using brevalon::standalone::scaleFromCommandLine;

struct ScaleCase
{
    const char* commandLine;
    std::optional<double> scale;
};

class ScaleFromCommandLine : public ::testing::TestWithParam<ScaleCase>
{
};

TEST_P (ScaleFromCommandLine, TakesTheLastFiniteScaleWithinRange)
{
    const auto& c = GetParam();
    EXPECT_EQ (scaleFromCommandLine (c.commandLine), c.scale) << "command line: " << c.commandLine;
}

INSTANTIATE_TEST_SUITE_P (
    Tokens,
    ScaleFromCommandLine,
    ::testing::Values (
        ScaleCase { "", std::nullopt },
        ScaleCase { "--scale=1.5", 1.5 },
        ScaleCase { "--scale=1.5 --scale=2", 2.0 },
        ScaleCase { "--scale=2 --scale=1.5", 1.5 },
        // Not a number above 0, or not a number at all: the earlier value stays.
        ScaleCase { "--scale=1.5 --scale=0", 1.5 },
        ScaleCase { "--scale=1.5 --scale=-2", 1.5 },
        ScaleCase { "--scale=1.5 --scale=nan", 1.5 },
        ScaleCase { "--scale=1.5 --scale=inf", 1.5 },
        ScaleCase { "--scale=1.5 --scale=-inf", 1.5 },
        ScaleCase { "--scale=1.5 --scale=1e999", 1.5 },
        ScaleCase { "--scale=1.5 --scale=", 1.5 },
        ScaleCase { "--scale=1.5 --scale=2x", 1.5 },
        ScaleCase { "--scale=1.5 --scale=1,25", 1.5 },
        ScaleCase { "--scale=0", std::nullopt },
        ScaleCase { "--scale=nan --scale=inf --scale=1e999 --scale=-2", std::nullopt },
        // A finite factor outside 0.25 ... 4 is refused like a non-number.
        ScaleCase { "--scale=1.5 --scale=0.1", 1.5 },
        ScaleCase { "--scale=1.5 --scale=4.5", 1.5 },
        ScaleCase { "--scale=1.5 --scale=1e300", 1.5 },
        ScaleCase { "--scale=1e-300", std::nullopt },
        ScaleCase { "--scale=0.25", 0.25 },
        ScaleCase { "--scale=4", 4.0 },
        ScaleCase { "--scale=2.5e-1", 0.25 },
        // The prefix is case-sensitive and must start the token.
        ScaleCase { "--Scale=2", std::nullopt },
        ScaleCase { "x--scale=2", std::nullopt },
        ScaleCase { "--scale 2", std::nullopt },
        // Every kind of separator, other tokens in between, and quoted tokens.
        ScaleCase { "-v\t--scale=1.25\r\n--other=3 file.txt", 1.25 },
        ScaleCase { "\"--scale=3\"", 3.0 },
        ScaleCase { "\"some file\" --scale=\"2\"", 2.0 },
        ScaleCase { "\"--scale=2 --scale=3\"", std::nullopt }));
} // namespace
