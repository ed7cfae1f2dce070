#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What the standalone program takes from its command line.
namespace brevalon::standalone
{
// The desktop scale factors "--scale=" accepts. Values outside this range (and
// anything that is not a finite decimal number) are ignored: a tiny factor makes
// the window unusable and a huge one overflows the window's pixel sizes.
inline constexpr double minimumScale = 0.25;
inline constexpr double maximumScale = 4.0;

// The desktop scale factor the command line asks for: the last token of the form
// "--scale=<number>" (case-sensitive) whose number is finite and within
// [minimumScale, maximumScale]. Tokens are separated by blanks, tabs, carriage
// returns and line feeds; double quotes group a token and are dropped. Nothing
// when no token qualifies.
std::optional<double> scaleFromCommandLine (const juce::String& commandLine);
} // namespace brevalon::standalone
