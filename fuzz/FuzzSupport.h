#pragma once

// What the fuzz targets share: a private home for the run (no fuzz input ever
// reaches the user's folders), JUCE started once, one processor that every
// input is applied to, and the check that it stayed sound.

#include "engine/processor/BrevalonProcessor.h"

#include <juce_core/juce_core.h>

namespace brevalon::fuzz
{
// Points HOME, the XDG folders, Documents and the application-data folder at a
// fresh folder below the system's temporary folder, starts JUCE and makes the
// processor; all of it is taken down again at exit. Call from
// LLVMFuzzerInitialize.
void initialise();

// The processor the inputs are applied to.
BrevalonProcessor& processor();

// Stops the run (so that libFuzzer reports the input) when any parameter of the
// processor, as the host or the audio thread reads it, is not a finite number
// in 0..1 (normalised) or in its range (raw).
void checkParameters (BrevalonProcessor& p);
} // namespace brevalon::fuzz
