/*
 * Builds and holds the one processor that a fuzz run works on. A static record keeps the temporary
 * folder, JUCE and the processor; initialise fills it and registers its teardown for exit. The
 * processor accessor dereferences that record unchecked, so initialise has to come first. The
 * parameter check ends the process at the first bad value.
 */
#include "fuzz/FuzzSupport.h"

#include "platform/Platform.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace brevalon::fuzz
{
namespace
{
    struct Run
    {
        juce::File folder;
        juce::ScopedJuceInitialiser_GUI* juce = nullptr;
        BrevalonProcessor* processor = nullptr;
    };

    Run& run()
    {
        static Run r;
        return r;
    }

    // Registered after JUCE and the processor exist, so it runs before the
    // statics they rely on are destroyed.
    void shutDown()
    {
        auto& r = run();
        // Teardown reverses the order of creation: the processor goes while JUCE is still up, and
        // the folder goes last.
        delete r.processor;
        r.processor = nullptr;
        delete r.juce;
        r.juce = nullptr;
        r.folder.deleteRecursively();
    }

    [[noreturn]] void fail (const juce::String& what)
    {
        std::fprintf (stderr, "fuzz check failed: %s\n", what.toRawUTF8());
        // An abort skips the atexit handlers, so after a failed check the temporary folder stays
        // on disk.
        std::abort();
    }
} // namespace

void initialise()
{
    auto& r = run();
    // A second call changes nothing, so shutDown is registered once.
    if (r.juce != nullptr)
        return;

    r.folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("brevalon-fuzz-" + juce::String (juce::Time::currentTimeMillis()) + "-"
                                  + juce::String (juce::Random::getSystemRandom().nextInt (1 << 30)));
    const auto home = r.folder.getChildFile ("home");
    // The variables are set before JUCE and the processor are made, so both start with the
    // redirected folders. An empty sub stands for home itself; ".cache" gives home/.cache.
    for (const auto& [name, sub] : { std::pair { "HOME", "" }, std::pair { "XDG_CONFIG_HOME", ".config" },
                                     std::pair { "XDG_DATA_HOME", ".local/share" }, std::pair { "XDG_CACHE_HOME", ".cache" },
                                     std::pair { "XDG_STATE_HOME", ".local/state" } })
    {
        const auto dir = juce::String (sub).isEmpty() ? home : home.getChildFile (sub);
        dir.createDirectory();
        setenv (name, dir.getFullPathName().toRawUTF8(), 1);
    }
    unsetenv ("BREVALON_LOG");
    platform::testing::setDocumentsFolder (home.getChildFile ("Documents"));
    platform::testing::setApplicationDataFolder (home.getChildFile (".config"));

    r.juce = new juce::ScopedJuceInitialiser_GUI();
    r.processor = new BrevalonProcessor();
    r.processor->prepareToPlay (48000.0, 64);
    std::atexit (shutDown);
}

BrevalonProcessor& processor()
{
    return *run().processor;
}

void checkParameters (BrevalonProcessor& p)
{
    for (auto* parameter : p.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        const float normalised = ranged->getValue();
        // NaN compares false with both bounds, so the range tests alone would let it through.
        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            fail ("parameter " + ranged->paramID + " reads " + juce::String (normalised));

        const auto* raw = p.parameters.getRawParameterValue (ranged->paramID);
        const auto& range = ranged->getNormalisableRange();
        if (raw == nullptr)
            continue;
        const float value = raw->load();
        if (! std::isfinite (value) || value < range.start || value > range.end)
            fail ("parameter " + ranged->paramID + " holds " + juce::String (value));
    }
}
} // namespace brevalon::fuzz
