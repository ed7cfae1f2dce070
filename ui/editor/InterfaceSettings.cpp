/*
 * Passes single values to and from settingsfile::current(), which is asked for again on each call
 * and tested for null, so callers need no check of their own and no pointer to the file is kept.
 */
#include "ui/editor/InterfaceSettings.h"

#include "engine/processor/SettingsFile.h"

namespace brevalon::interfacesettings
{
int readInt (const char* key, int fallback)
{
    auto* file = settingsfile::current();
    return file != nullptr ? file->getIntValue (key, fallback) : fallback;
}

bool readBool (const char* key, bool fallback)
{
    auto* file = settingsfile::current();
    return file != nullptr ? file->getBoolValue (key, fallback) : fallback;
}

juce::String readText (const char* key)
{
    auto* file = settingsfile::current();
    return file != nullptr ? file->getValue (key) : juce::String();
}

void write (const char* key, const juce::var& value)
{
    if (auto* file = settingsfile::current())
        file->setValue (key, value);
}
} // namespace brevalon::interfacesettings
