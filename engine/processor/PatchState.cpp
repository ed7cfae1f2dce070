// The plug-in state and patch XML of the processor: save, restore, patch text
// capture and application, the init patch.

#include "engine/processor/PatchState.h"

#include "engine/modulation/CurveStore.h"
#include "engine/modulation/FiniteNumbers.h"
#include "engine/params/ChoiceLists.h"
#include "engine/params/ParameterIds.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/processor/DiagnosticsLog.h"
#include "engine/voice/dsp/SlotHelpers.h"
#include "engine/wavetables/WaveCatalogue.h"
#include "library/UntrustedInput.h"

#include <cmath>
#include <optional>
#include <unordered_map>
#include <unordered_set>

using namespace brevalon;

namespace
{
const juce::Identifier idKey { "id" };
const juce::Identifier valueKey { "value" };
const juce::Identifier choiceKey { "choice" };
const juce::Identifier indexKey { "index" };
const juce::Identifier nameKey { "name" };
const juce::Identifier patternKey { "pattern" };
const juce::Identifier sourceBypassKey { "srcbyp" };

constexpr const char* oscillatorKeys[3] = { "osc1", "osc2", "osc3" };

// Where each effect-slot parameter ID sits: its slot and its position among
// the slot's 159 effect parameters. Built once, then only read.
struct SlotParameterPosition
{
    int slot = 0;
    int position = 0;
};

const std::unordered_map<juce::String, SlotParameterPosition>& slotParameterPositions()
{
    static const auto table = []
    {
        std::unordered_map<juce::String, SlotParameterPosition> positions;
        for (int s = 0; s < fxrack::slotCount; ++s)
            for (int k = 0; k < fxrack::slotParameterCount; ++k)
                positions.emplace (juce::String (fxrack::slotParameterIdTable[s][k]), SlotParameterPosition { s, k });
        return positions;
    }();
    return table;
}

// The effect type whose parameters occupy each of a slot's 159 positions.
const std::array<int, fxrack::slotParameterCount>& typeOfPosition()
{
    static const auto table = []
    {
        std::array<int, fxrack::slotParameterCount> types {};
        for (int type = 1; type < fxrack::effectTypeCount; ++type)
            for (int i = 0; i < fxrack::parameterCount (type); ++i)
                types[(size_t) (fxrack::parameterOffset (type) + i)] = type;
        return types;
    }();
    return table;
}

// A macro index from an attribute: a whole number 0..7, otherwise -1.
int macroIndexFromVar (const juce::var& value)
{
    if (value.isVoid())
        return -1;
    float d = 0.0f;
    if (! finiteFloatFromVar (value, d) || d < 0.0f || d > 7.0f)
        return -1;
    return static_cast<int> (d);
}

bool readBool (const juce::var& value)
{
    if (value.isString())
    {
        const auto text = value.toString().trim();
        return text.equalsIgnoreCase ("true") || readSaturatingInt (text) != 0;
    }
    return static_cast<bool> (value);
}
} // namespace

//==============================================================================
namespace brevalon
{
void addMissingParams (juce::AudioProcessor& processor, juce::ValueTree& tree)
{
    std::unordered_set<juce::String> present;
    for (const auto& child : tree)
        if (child.hasType (patchstate::param))
            present.insert (child[idKey].toString());

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || present.count (ranged->paramID) != 0)
            continue;

        juce::ValueTree param (patchstate::param);
        param.setProperty (idKey, ranged->paramID, nullptr);
        param.setProperty (valueKey, ranged->convertFrom0to1 (ranged->getDefaultValue()), nullptr);
        tree.appendChild (param, nullptr);
    }
}

float paramNormalisedFromXml (const juce::ValueTree& param)
{
    if (param.hasProperty (choiceKey))
    {
        const auto* names = choiceNamesFor (param[idKey].toString());
        if (names == nullptr || names->isEmpty())
            return -1.0f;
        const int index = names->indexOf (param[choiceKey].toString());
        if (index < 0)
            return -1.0f;
        return ((float) index + 0.5f) / (float) names->size();
    }

    float value = 0.0f;
    if (! finiteFloatFromVar (param[valueKey], value))
        return -1.0f;
    return value;
}

void removeChildrenNamed (juce::ValueTree& tree, const juce::Identifier& type)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i).hasType (type))
            tree.removeChild (i, nullptr);
}

juce::var propertiesToObject (const juce::ValueTree& tree)
{
    auto* object = new juce::DynamicObject();
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        object->setProperty (name, tree[name]);
    }
    return juce::var (object);
}

juce::Array<juce::Identifier> curvePropertyNames()
{
    juce::Array<juce::Identifier> names;
    for (int l = 0; l < curvestore::lfoCount; ++l)
        names.add (curvestore::lfoShapeKey (l));
    for (int t = 0; t < curvestore::trackerCount; ++t)
        names.add (curvestore::trackerShapeKey (t));
    for (int e = 0; e < curvestore::envelopeCount; ++e)
        names.add (curvestore::envelopeNodesKey (e));
    return names;
}
} // namespace brevalon

//==============================================================================
void BrevalonProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // What the host stores is what plays: a route parameter that rose since
    // the last poll (a host that sets parameters and saves at once) has its
    // route added first on the message thread, and is stored with it from any
    // other thread, where the poll adds the same route a moment later. A
    // restore is no rise, so without this the restored sound would lack it.
    const juce::ScopedLock held (stateLock);
    if (juce::MessageManager::existsAndIsCurrentThread())
        applyRouteRises();

    if (auto xml = createStateXml (true))
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> BrevalonProcessor::createStateXml (bool withPendingRoutes)
{
    auto state = parameters.copyState();

    if (withPendingRoutes && routeRises.hasPendingRise())
    {
        Graph graph;
        graph.fromText (state.getProperty (Graph::stateKey()).toString());
        if (routeRises.addPendingRises (graph))
            state.setProperty (Graph::stateKey(), graph.toText(), nullptr);
    }

    // Parameters of effect types a slot does not hold are left out.
    std::array<int, fxrack::slotCount> slotTypes {};
    for (int s = 0; s < fxrack::slotCount; ++s)
    {
        const auto* type = fxBusParameters.slotType[(size_t) s];
        slotTypes[(size_t) s] = type != nullptr ? fxrack::effectFromValue (type->load()) : 0;
    }
    const auto& positions = slotParameterPositions();
    const auto& types = typeOfPosition();

    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild (i);
        if (! child.hasType (patchstate::param))
            continue;

        const auto id = child[idKey].toString();
        if (const auto found = positions.find (id); found != positions.end())
        {
            if (types[(size_t) found->second.position] != slotTypes[(size_t) found->second.slot])
            {
                state.removeChild (i, nullptr);
                continue;
            }
        }

        const auto* names = choiceNamesFor (id);
        const bool isChoice = names != nullptr && ! names->isEmpty();
        const double value = static_cast<double> (child[valueKey]);

        if (auto* parameter = parameters.getParameter (id))
        {
            const double defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
            bool atDefault = std::abs (value - defaultValue) <= juce::jmax (std::abs (defaultValue), 1.0) * 1.0e-6;

            // A choice is saved by name and restored at its centre, so one that
            // picks its default's choice is at its default: leaving it out keeps
            // a save of the restored sound equal to the first save.
            if (isChoice)
                atDefault = atDefault
                         || choiceIndexFromNormalised ((float) value, names->size())
                                == choiceIndexFromNormalised ((float) defaultValue, names->size());

            if (atDefault)
            {
                state.removeChild (i, nullptr);
                continue;
            }
        }

        if (isChoice)
        {
            child.setProperty (choiceKey, (*names)[choiceIndexFromNormalised ((float) value, names->size())], nullptr);
            child.removeProperty (valueKey, nullptr);
        }
    }

    juce::ValueTree macros (stateids::macros);
    for (int m = 0; m < (int) macroNames.size(); ++m)
    {
        const auto name = getMacroName (m);
        if (name.isEmpty())
            continue;
        juce::ValueTree macro (patchstate::macro);
        macro.setProperty (indexKey, m, nullptr);
        macro.setProperty (nameKey, name, nullptr);
        macros.appendChild (macro, nullptr);
    }
    state.appendChild (macros, nullptr);

    const std::array<int, 3> waves { selectedWaves[0].load(), selectedWaves[1].load(), selectedWaves[2].load() };
    const auto modulation = captureModulationState (matrix, getSequencerPattern(), waves,
                                                    [] (int index) { return juce::String (waveIds[(size_t) index]); });

    juce::ValueTree sequencerTree (stateids::sequencer);
    sequencerTree.setProperty (patternKey, juce::JSON::toString (modulation["sequence"], true), nullptr);
    state.appendChild (sequencerTree, nullptr);

    juce::ValueTree matrixTree (stateids::modMatrix);
    if (const auto* routes = modulation["matrix"].getArray())
    {
        for (const auto& routeObject : *routes)
        {
            juce::ValueTree routeTree (patchstate::route);
            if (auto* object = routeObject.getDynamicObject())
                for (const auto& property : object->getProperties())
                    routeTree.setProperty (property.name, property.value, nullptr);
            matrixTree.appendChild (routeTree, nullptr);
        }
    }
    if (const auto bypassed = matrix.getSourceBypassList(); ! bypassed.isEmpty())
        matrixTree.setProperty (sourceBypassKey, bypassed.joinIntoString (","), nullptr);
    state.appendChild (matrixTree, nullptr);

    juce::ValueTree waveTree (stateids::waveforms);
    const auto waveforms = modulation["waveforms"];
    for (const auto* key : oscillatorKeys)
    {
        const auto name = waveforms[key].toString();
        waveTree.setProperty (key, name.isEmpty() ? juce::String ("sine") : name, nullptr);
    }
    state.appendChild (waveTree, nullptr);

    const auto identity = getPatchIdentity();
    juce::ValueTree loaded (stateids::loaded);
    loaded.setProperty ("have", identity.have, nullptr);
    loaded.setProperty ("name", identity.name, nullptr);
    loaded.setProperty ("bank", identity.bank, nullptr);
    loaded.setProperty ("folder", identity.folder, nullptr);
    loaded.setProperty ("edited", identity.edited, nullptr);
    state.appendChild (loaded, nullptr);

    return state.createXml();
}

void BrevalonProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A host restores from its own thread. Until the host hands the plug-in its
    // run loop (on Linux, when an editor first opens), that is not the message
    // thread, whose timers meanwhile write the same state tree (parameter values
    // flushed into it, route rises, curves) and call its listeners: two threads
    // in one tree's listener lists corrupt them. The restore waits for the
    // message thread to pause between messages and keeps it paused until done.
    std::optional<juce::MessageManagerLock> messageThreadPaused;
    if (auto* messages = juce::MessageManager::getInstanceWithoutCreating();
        messages != nullptr && ! messages->isThisTheMessageThread())
        messageThreadPaused.emplace();

    // A host's state may be damaged or hostile: it is read with the checked parser.
    auto xml = untrusted::parseXmlFromBinary (data, sizeInBytes);
    if (xml == nullptr)
    {
        DiagnosticsLog::writeLine ("setStateInformation: failed to parse " + juce::String (sizeInBytes) + " bytes");
        return;
    }
    untrusted::removeTextContent (*xml);
    const juce::ScopedLock held (stateLock);
    restoreState (*xml, sizeInBytes);
}

void BrevalonProcessor::restoreState (const juce::XmlElement& xml, int sizeInBytes)
{
    const auto type = parameters.state.getType();
    if (! xml.getTagName().equalsIgnoreCase (type.toString()))
    {
        DiagnosticsLog::writeLine ("setStateInformation: ignored XML with unexpected tag " + xml.getTagName());
        return;
    }

    auto tree = juce::ValueTree::fromXml (xml);
    if (tree.getType() != type)
    {
        juce::ValueTree renamed (type);
        renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
        tree = renamed;
    }

    // Macro names.
    for (int m = 0; m < (int) macroNames.size(); ++m)
        setMacroName (m, {});
    for (const auto& macro : tree.getChildWithName (stateids::macros))
        setMacroName (macroIndexFromVar (macro.getProperty (indexKey)), macro[nameKey].toString());
    removeChildrenNamed (tree, stateids::macros);

    // Pattern, routes, waves and identity are read first and applied after
    // the parameters.
    SequencerPattern pattern;
    if (const auto sequencerTree = tree.getChildWithName (stateids::sequencer); sequencerTree.isValid())
        pattern = SequencerPattern::fromVar (untrusted::parseJson (sequencerTree[patternKey].toString()));

    juce::StringArray bypassNames;
    juce::Array<juce::var> routes;
    if (const auto matrixTree = tree.getChildWithName (stateids::modMatrix); matrixTree.isValid())
    {
        bypassNames = juce::StringArray::fromTokens (matrixTree[sourceBypassKey].toString(), ",", "");
        for (const auto& routeTree : matrixTree)
            routes.add (propertiesToObject (routeTree));
    }

    juce::var waveforms;
    if (const auto waveTree = tree.getChildWithName (stateids::waveforms); waveTree.isValid())
    {
        auto* object = new juce::DynamicObject();
        for (const auto* key : oscillatorKeys)
            object->setProperty (key, waveTree[key].toString());
        waveforms = juce::var (object);
    }

    if (const auto loaded = tree.getChildWithName (stateids::loaded); loaded.isValid())
    {
        PatchInfo identity;
        identity.have = readBool (loaded["have"]);
        identity.name = loaded["name"].toString();
        identity.bank = loaded["bank"].toString();
        identity.folder = loaded["folder"].toString();
        identity.edited = readBool (loaded["edited"]);
        setPatchIdentity (identity);
    }

    for (const auto& section : { stateids::loaded, stateids::sequencer, stateids::modMatrix, stateids::waveforms })
        removeChildrenNamed (tree, section);

    // Parameters: choice names become their centre values; a choice name that
    // is not in the list, and a value that is not a finite number, drop the
    // PARAM so that the parameter takes its default. Values are limited to
    // their parameter's range.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);
        if (! child.hasType (patchstate::param))
            continue;

        const auto id = child[idKey].toString();
        auto* parameter = parameters.getParameter (id);

        if (child.hasProperty (choiceKey))
        {
            const auto* names = choiceNamesFor (id);
            if (names != nullptr)
            {
                const float normalised = paramNormalisedFromXml (child);
                if (normalised < 0.0f)
                {
                    tree.removeChild (i, nullptr);
                    continue;
                }
                child.setProperty (valueKey, normalised, nullptr);
                child.removeProperty (choiceKey, nullptr);
            }
            else
            {
                float value = 0.0f;
                if (child.hasProperty (valueKey) && ! finiteFloatFromVar (child[valueKey], value))
                    value = -1.0f;
                child.removeProperty (choiceKey, nullptr);
                if (value < 0.0f)
                {
                    tree.removeChild (i, nullptr);
                    continue;
                }
                child.setProperty (valueKey, value, nullptr);
            }
        }

        if (parameter != nullptr && child.hasProperty (valueKey))
        {
            float value = 0.0f;
            if (! finiteFloatFromVar (child[valueKey], value))
            {
                tree.removeChild (i, nullptr);
                continue;
            }
            const float limited = parameter->convertFrom0to1 (parameter->convertTo0to1 (value));
            if (limited != value || ! child[valueKey].isDouble())
                child.setProperty (valueKey, limited, nullptr);
        }
    }

    addMissingParams (*this, tree);
    parameters.replaceState (tree);

    curveStore.readLfoShapesFromState();
    curveStore.readTrackerShapesFromState();
    curveStore.readEnvelopeCurvesFromState();

    setSequencerPattern (pattern, false);
    matrix.applyRouteList (juce::var (routes));
    matrix.setSourceBypassList (bypassNames);

    if (waveforms.isObject())
        restoreWaveforms (waveforms);

    if (parameters.state.hasProperty (Graph::stateKey()))
    {
        Graph graph;
        graph.readFromState (parameters);
        publishPatchGraph (graph);
    }
    else
    {
        writeDefaultPatchGraph();
    }
    // The restored values are where the route parameters start, not a rise.
    routeRises.reset();

    resetPlaybackState();

    DiagnosticsLog::writeLine ("setStateInformation: patch restored (" + juce::String (sizeInBytes) + " bytes)");
}

bool BrevalonProcessor::restoreWaveforms (const juce::var& waveforms)
{
    std::array<int, 3> indices {};
    for (size_t n = 0; n < 3; ++n)
    {
        indices[n] = waveSlotForId (waveforms[oscillatorKeys[n]].toString().toRawUTF8());
        if (indices[n] < 0)
            return false;
    }

    bool changed = false;
    for (size_t n = 0; n < 3; ++n)
    {
        changed = (selectedWaves[n].exchange (indices[n]) != indices[n]) || changed;
        WavetableBank::instance().request (indices[n]);
    }
    if (changed)
        revisions.stateRevision.fetch_add (1);
    return true;
}

void BrevalonProcessor::resetPlaybackState()
{
    playTick.exchange (-1.0);
    // The notes and the note processing's lists belong to the audio thread: at
    // the start of its next block it stops every note and empties the lists in
    // one step, so that no note a player starts meanwhile is forgotten sounding.
    playbackResetPending.store (true);
    revisions.modulationRevision.fetch_add (1);
    revisions.routeRevision.fetch_add (1);
}

//==============================================================================
juce::String BrevalonProcessor::capturePatchXml()
{
    // The same document getStateInformation writes, taken before it is packed.
    auto xml = createStateXml();
    if (xml == nullptr)
    {
        DiagnosticsLog::writeLine ("capturePatchXml: the state did not come back as XML");
        return {};
    }

    for (auto* child = xml->getFirstChildElement(); child != nullptr;)
    {
        auto* next = child->getNextElement();
        if (child->getTagName().equalsIgnoreCase (stateids::loaded.toString()))
            xml->removeChildElement (child, true);
        child = next;
    }

    return xml->toString();
}

bool BrevalonProcessor::applyPatchXml (const juce::String& patchXml)
{
    const auto xml = untrusted::parseXml (patchXml);
    if (xml == nullptr)
    {
        DiagnosticsLog::writeLine ("applyPatchXml: the patch is not XML");
        return false;
    }

    // Only a parameter-tree document is a patch; anything else would be
    // ignored by the restore, so it is refused here.
    if (! xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
    {
        DiagnosticsLog::writeLine ("applyPatchXml: ignored XML with unexpected tag " + xml->getTagName());
        return false;
    }

    // The editor's own settings survive a patch load; the curves come from the patch.
    const auto curves = curvePropertyNames();
    juce::NamedValueSet kept;
    {
        const auto current = parameters.state;
        for (int i = 0; i < current.getNumProperties(); ++i)
        {
            const auto name = current.getPropertyName (i);
            if (name.toString().startsWith ("ui") && ! curves.contains (name))
                kept.set (name, current[name]);
        }
    }

    // Restored straight from the parsed element: a patch from a file may mix
    // text with its elements, which JUCE's one-line writer cannot write.
    untrusted::removeTextContent (*xml);
    restoreState (*xml, (int) patchXml.getNumBytesAsUTF8());

    for (const auto& property : kept)
        parameters.state.setProperty (property.name, property.value, nullptr);
    return true;
}

void BrevalonProcessor::loadInitPatch()
{
    if (initPatch.isEmpty())
    {
        DiagnosticsLog::writeLine ("loadInitPatch: there is no init patch to go back to");
        return;
    }
    applyPatchXml (initPatch);
}
