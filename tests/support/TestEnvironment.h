#pragma once

#include <juce_core/juce_core.h>

namespace brevalon::test
{
// The private folder a test program uses in place of the user's home. HOME and
// the XDG folders point beneath it for the whole run.
juce::File testRoot();

// Points HOME and the XDG variables at a fresh folder below the test root, where
// the factory bank counts as installed (its shelf holds no sounds). Called by
// the test main before anything else runs.
void isolateHome();

// A new empty folder below the test root, removed when the object goes.
class ScopedTempFolder
{
public:
    ScopedTempFolder();
    ~ScopedTempFolder();
    const juce::File& folder() const noexcept { return dir; }

private:
    juce::File dir;
};
} // namespace brevalon::test
