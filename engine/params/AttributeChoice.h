#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace brevalon
{
// The text attributes of a generic or effect parameter, decided from its ID
// alone: a frequency, time, decibel, ratio, pan, choice or percentage display.
// For an effect-slot parameter pass the effect parameter ID without the slot
// prefix ("delay-time" for "fx-slot2-delay-time") and inFxSlot true; that flag
// changes only the range of "eq-mid-freq".
juce::AudioParameterFloatAttributes attributesForId (const juce::String& id, bool inFxSlot);
} // namespace brevalon
