/*
 * Keeps two process-wide lists, the registered tables and the IDs reported as unbound, and checks
 * specs against a tree. Both lists are function-local statics built on first use, so a static
 * RegisterTable elsewhere can append during static initialisation in any order. Neither list has a
 * lock.
 */
#include "ui/controls/ControlSpec.h"

#include "engine/processor/DiagnosticsLog.h"

namespace brevalon::specs
{
namespace
{
    std::vector<Table>& tableList()
    {
        static std::vector<Table> list;
        return list;
    }

    juce::StringArray& unbound()
    {
        static juce::StringArray ids;
        return ids;
    }

    bool given (const char* text)
    {
        return text != nullptr && *text != 0;
    }
} // namespace

const std::vector<Table>& tables()
{
    return tableList();
}

RegisterTable::RegisterTable (const char* name, std::span<const ControlSpec> specs)
{
    // Only the pointer and span are stored, so the name and the array must outlive the list.
    tableList().push_back ({ name, specs });
}

juce::StringArray missingParameterIds (const ControlSpec& spec, juce::AudioProcessorValueTreeState& tree)
{
    juce::StringArray missing;
    const auto check = [&] (const char* id)
    {
        if (given (id) && tree.getParameter (juce::String::fromUTF8 (id)) == nullptr)
            missing.addIfNotAlreadyThere (juce::String::fromUTF8 (id));
    };
    check (spec.parameterId);
    check (spec.gateParameterId);
    check (spec.syncParameterId);
    check (spec.captionFollowsId);
    check (spec.steppedPartnerId);
    return missing;
}

juce::StringArray unboundControlIds()
{
    return unbound();
}

void clearUnboundControlIds()
{
    unbound().clear();
}

void reportUnboundControl (const juce::String& parameterId)
{
    // Repeats are kept, so two reports of one ID give two entries.
    unbound().add (parameterId);
    DiagnosticsLog::writeLine ("ParameterControl: no such parameter - " + parameterId);
}
} // namespace brevalon::specs
