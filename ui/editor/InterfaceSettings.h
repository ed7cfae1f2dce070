#pragma once

#include <juce_data_structures/juce_data_structures.h>

// The editor's person-wide preferences in the settings file, read with their
// defaults when there is no file (and then never written).
namespace brevalon
{
// Whether the modulator panels draw the trail of their source's recent values
// ("uiTrails"); process-wide.
inline bool trailsEnabled = true;

namespace interfacesettings
{
    int readInt (const char* key, int fallback);
    bool readBool (const char* key, bool fallback);
    juce::String readText (const char* key);
    // Writes the value when a settings file is open; nothing otherwise.
    void write (const char* key, const juce::var& value);
} // namespace interfacesettings
} // namespace brevalon
