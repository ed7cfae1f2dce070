#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

namespace brevalon
{
// The living instances of a component class that the whole process can reach
// (the popover, the selection panel). Instances register in their constructor
// and leave in their destructor; entries are weak, so a lookup never hands out
// a component that has gone. With several editors open, each finds the
// instance inside its own window.
template <class ComponentType>
class InstanceRegistry
{
public:
    void add (ComponentType& instance)
    {
        prune();
        entries.push_back (&instance);
    }

    void remove (const ComponentType& instance)
    {
        entries.erase (std::remove_if (entries.begin(), entries.end(),
                                       [&] (const auto& e) { return e == nullptr || e.getComponent() == &instance; }),
                       entries.end());
    }

    // The newest living instance, or null.
    ComponentType* newest() const
    {
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (auto* c = it->getComponent())
                return c;
        return nullptr;
    }

    // The newest living instance in the same window as `near`; the newest of
    // all when none shares it.
    ComponentType* nearestTo (const juce::Component& near) const
    {
        const auto* top = near.getTopLevelComponent();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it)
            if (auto* c = it->getComponent())
                if (c->getTopLevelComponent() == top)
                    return c;
        return newest();
    }

    template <class Function>
    void forEach (Function&& function) const
    {
        const auto copy = entries;
        for (const auto& e : copy)
            if (auto* c = e.getComponent())
                function (*c);
    }

    int size() const
    {
        return (int) std::count_if (entries.begin(), entries.end(), [] (const auto& e) { return e != nullptr; });
    }

private:
    void prune()
    {
        entries.erase (std::remove_if (entries.begin(), entries.end(), [] (const auto& e) { return e == nullptr; }),
                       entries.end());
    }

    std::vector<juce::Component::SafePointer<ComponentType>> entries;
};
} // namespace brevalon
