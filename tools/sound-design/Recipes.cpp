// The recipes of the factory sounds: each sound has its own design, written
// with the builder's vocabulary on its category's voice (Designs*.cpp), and
// the words of its description come from that design. Applying a design sets
// the processor from its init sound.

#include "tools/sound-design/Recipes.h"

#include "engine/modulation/Graph.h"
#include "engine/processor/BrevalonProcessor.h"
#include "tools/sound-design/Designs.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace brevalon::sounddesign
{
namespace
{
    float unit (float x) { return std::clamp (x, 0.0f, 1.0f); }

    const std::vector<Recipe>& recipesOf (const juce::String& category)
    {
        static const std::map<juce::String, const std::vector<Recipe>* (*) ()> tables {
            { "Arp", [] { return &arpRecipes(); } },
            { "Bass", [] { return &bassRecipes(); } },
            { "Chord", [] { return &chordRecipes(); } },
            { "FX", [] { return &fxRecipes(); } },
            { "Keys", [] { return &keysRecipes(); } },
            { "Lead", [] { return &leadRecipes(); } },
            { "Pad", [] { return &padRecipes(); } },
            { "Percussion", [] { return &percussionRecipes(); } },
            { "Pluck", [] { return &pluckRecipes(); } },
            { "Sequence", [] { return &sequenceRecipes(); } },
            { "Texture", [] { return &textureRecipes(); } },
        };
        const auto found = tables.find (category);
        if (found == tables.end())
            throw std::runtime_error (("no recipes for the category " + category).toStdString());
        return *found->second();
    }

    // The normalised value whose text reads as the wanted number (seconds for
    // times, Hz for frequencies), by bisection over the parameter's own text.
    float valueForNumber (const juce::RangedAudioParameter& parameter, double wanted)
    {
        const auto numberOf = [&parameter] (float v)
        {
            const auto text = parameter.getText (v, 64).trim();
            double x = text.getDoubleValue();
            if (text.endsWith ("kHz"))
                x *= 1000.0;
            else if (text.endsWith ("ms"))
                x *= 0.001;
            return x;
        };
        float low = 0.0f, high = 1.0f;
        if (wanted <= numberOf (low))
            return low;
        if (wanted >= numberOf (high))
            return high;
        for (int i = 0; i < 40; ++i)
        {
            const float mid = 0.5f * (low + high);
            (numberOf (mid) < wanted ? low : high) = mid;
        }
        return 0.5f * (low + high);
    }
} // namespace

Design designSound (const juce::String& name, const juce::String& category)
{
    for (const auto& recipe : recipesOf (category))
        if (name == recipe.name)
        {
            Builder b (name, category);
            recipe.design (b);
            return b.finish();
        }
    throw std::runtime_error (("no recipe for " + category + "/" + name).toStdString());
}

void applyDesign (BrevalonProcessor& processor, const Design& design, float levelScale)
{
    processor.loadInitPatch();
    const auto setValue = [&processor, &design] (const juce::String& id, float value)
    {
        auto* parameter = processor.parameters.getParameter (id);
        if (parameter == nullptr)
            throw std::runtime_error (("the recipe of " + design.entry.name + " names no parameter " + id).toStdString());
        parameter->setValueNotifyingHost (value);
    };

    for (const auto& [id, value] : design.values)
    {
        if (id.startsWith ("="))
        {
            const auto realId = id.substring (1);
            auto* parameter = processor.parameters.getParameter (realId);
            if (parameter == nullptr)
                throw std::runtime_error (("the recipe of " + design.entry.name + " names no parameter " + realId).toStdString());
            parameter->setValueNotifyingHost (valueForNumber (*parameter, value));
        }
        else
        {
            setValue (id, value);
        }
    }

    // The patch graph follows the sources' filter routes: each source reaches
    // the filters it feeds, and one that feeds none goes straight on to the
    // effects.
    {
        Graph graph;
        graph.buildDefault (processor.parameters);
        processor.parameters.state.setProperty (Graph::stateKey(), graph.toText(), nullptr);
        processor.publishPatchGraph (graph);
    }

    // The calibration's gain: a boost goes into the voice gain (0 to +24 dB)
    // first; a cut, or what is left of a boost, into the master level (a gain
    // of level squared).
    {
        float db = levelScale > 0.0f ? 20.0f * std::log10 (levelScale) : -120.0f;
        if (db > 0.0f)
        {
            const float boost = std::min (db, 24.0f);
            setValue ("voice-gain", boost / 24.0f);
            db -= boost;
        }
        const float level = processor.parameters.getParameter ("level")->getValue();
        setValue ("level", unit (level * std::pow (10.0f, db / 40.0f)));
    }

    for (const auto& route : design.routes)
        if (! processor.matrix.setRouteAmount (route.source, route.destination, route.amount))
            throw std::runtime_error (("the recipe of " + design.entry.name + " routes " + route.source + " to "
                                       + route.destination + ", which the matrix refuses")
                                          .toStdString());

    for (size_t m = 0; m < design.macroNames.size(); ++m)
        processor.setMacroName ((int) m, design.macroNames[m]);

    processor.setSequencerPattern (design.pattern, false);
}

juce::String patchDocument (const FactoryEntry& entry, const juce::String& patchXml)
{
    juce::XmlElement document ("BREVALONPATCH");
    document.setAttribute ("version", "1");
    document.setAttribute ("name", entry.name);
    document.setAttribute ("path", entry.shelfPath());
    document.setAttribute ("category", entry.category);
    document.setAttribute ("author", factoryAuthor);
    document.setAttribute ("description", entry.description);
    document.setAttribute ("notes", juce::String());
    document.setAttribute ("rating", juce::String (entry.rating));
    document.setAttribute ("favourite", "0");
    document.setAttribute ("tags", entry.tags.joinIntoString ("|"));

    auto patch = juce::parseXML (patchXml);
    if (patch == nullptr)
        throw std::runtime_error (("the processor's patch of " + entry.name + " is not XML").toStdString());
    document.createNewChildElement ("STATE")->addChildElement (patch.release());
    return document.toString();
}
} // namespace brevalon::sounddesign
