#pragma once

// Shared pieces of the processor tests: building processors (also over a
// layout that lacks some IDs), switching the diagnostics log on for a test and
// reading what it wrote, and setting parameters by ID.

#include "engine/params/ParameterLayout.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/DiagnosticsLog.h"
#include "platform/Platform.h"
#include "support/ParameterOnlyProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <set>
#include <utility>

namespace brevalon::test
{
inline std::unique_ptr<BrevalonProcessor> makeProcessor()
{
    return std::make_unique<BrevalonProcessor>();
}

// The product's layout without the given IDs (every other parameter keeps its
// ID, range and default).
inline juce::AudioProcessorValueTreeState::ParameterLayout layoutWithout (const std::set<juce::String>& missing)
{
    ProductParameterHolder full;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (auto* parameter : full.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || missing.count (ranged->paramID) != 0)
            continue;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { ranged->paramID, 1 }, ranged->paramID,
                                                                 ranged->getNormalisableRange(),
                                                                 ranged->convertFrom0to1 (ranged->getDefaultValue())));
    }
    return layout;
}

// Makes BREVALON_LOG read as the given value (unset when empty) and hides every
// other environment variable.
inline void setLogVariable (std::optional<juce::String> value)
{
    platform::testing::setEnvironmentLookup ([value] (const juce::String& name) -> std::optional<juce::String>
    {
        if (name == "BREVALON_LOG")
            return value;
        return std::nullopt;
    });
}

// Turns the diagnostics log on (or keeps it off) for one test, with BREVALON_LOG
// reading as the given value, and starts from an empty log file.
class ScopedLogging
{
public:
    explicit ScopedLogging (std::optional<juce::String> value)
    {
        DiagnosticsLog::resetForTesting();
        logFile().deleteFile();
        setLogVariable (std::move (value));
    }

    ~ScopedLogging()
    {
        DiagnosticsLog::resetForTesting();
        platform::testing::setEnvironmentLookup ({});
        logFile().deleteFile();
    }

    static juce::File logFile() { return DiagnosticsLog::logFolder().getChildFile ("brevalon.log"); }

    static juce::StringArray lines()
    {
        DiagnosticsLog::flushAudioEvents();
        juce::StringArray result;
        result.addLines (logFile().loadFileAsString());
        return result;
    }

    static int countLinesContaining (const juce::String& text)
    {
        int n = 0;
        for (const auto& line : lines())
            if (line.contains (text))
                ++n;
        return n;
    }

    ScopedLogging (const ScopedLogging&) = delete;
    ScopedLogging& operator= (const ScopedLogging&) = delete;
};

inline juce::RangedAudioParameter& parameter (BrevalonProcessor& processor, const juce::String& id)
{
    auto* p = processor.parameters.getParameter (id);
    jassert (p != nullptr);
    return *p;
}

// Sets a parameter's normalised value as the host would.
inline void setNormalised (BrevalonProcessor& processor, const juce::String& id, float value)
{
    parameter (processor, id).setValueNotifyingHost (value);
}

// Stores a value straight into a parameter's live value, the one the audio code
// reads, without the parameter's range or steps.
inline void setRaw (BrevalonProcessor& processor, const juce::String& id, float value)
{
    processor.parameters.getRawParameterValue (id)->store (value);
}

inline float normalised (BrevalonProcessor& processor, const juce::String& id)
{
    return parameter (processor, id).getValue();
}
} // namespace brevalon::test
