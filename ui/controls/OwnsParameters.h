#pragma once

#include <juce_core/juce_core.h>

namespace brevalon::audit
{
// A component that drives parameters without a parameter control says which.
class OwnsParameters
{
public:
    virtual ~OwnsParameters() = default;
    virtual juce::StringArray ownedParameterIds() const = 0;
};
} // namespace brevalon::audit
