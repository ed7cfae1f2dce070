/*
 * Edits, stores and examines the routes between a fixed set of modules. Every route made here
 * passes through add(), which refuses repeats, self-routes and a full list; text loading and the
 * parameter-derived default both rely on that. The switch flags are held apart from the routes and
 * refreshed from the parameter tree, so they are only as recent as the last readModuleSwitches().
 * The static lookups turn module numbers into keys, labels and parameter IDs, and depend on
 * moduleTable having the order of the Module enum.
 */
#include "engine/modulation/Graph.h"

#include "engine/modulation/FiniteNumbers.h"

#include <cmath>

namespace brevalon
{
namespace
{
struct ModuleInfo
{
    const char* key;
    const char* label;
    const char* switchId;
    const char* prefix;
};

constexpr ModuleInfo moduleTable[Graph::moduleCount] = {
    { "osc1", "OSC 1", "osc1-on", "osc1" },
    { "osc2", "OSC 2", "osc2-on", "osc2" },
    { "osc3", "OSC 3", "osc3-on", "osc3" },
    { "nse1", "NSE 1", "noise-on", "noise" },
    { "nse2", "NSE 2", "noise2-on", "noise2" },
    { "nse3", "NSE 3", "noise3-on", "noise3" },
    { "sub", "SUB", "sub-on", "sub" },
    { "flt1", "FLT 1", "filter-on", "" },
    { "flt2", "FLT 2", "filter2-on", "" },
    { "flt3", "FLT 3", "filter3-on", "" },
    { "fxser", "FX SER", "", "" },
    { "fxa", "FX BUS A", "", "" },
    { "fxb", "FX BUS B", "", "" },
    { "mflt", "M.FLT", "", "" },
    { "out", "OUT", "", "" },
};

bool isModule (int module) noexcept
{
    return module >= 0 && module < Graph::moduleCount;
}

bool isSource (int module) noexcept
{
    return module >= Graph::osc1 && module <= Graph::sub;
}

bool isFilter (int module) noexcept
{
    return module >= Graph::filter1 && module <= Graph::filter3;
}

// The normalised value of a parameter; false when the tree lacks it.
bool parameterValue (const juce::AudioProcessorValueTreeState& tree, const juce::String& id, float& value)
{
    if (id.isEmpty())
        return false;

    if (auto* parameter = tree.getParameter (id))
    {
        value = parameter->getValue();
        return true;
    }

    return false;
}
} // namespace

// The amount is stored as given: the 0..1 limit is applied by setAmount and fromText, not here.
// Repeats are found by a linear scan, which the route limit keeps short.
bool Graph::add (int from, int to, float amount)
{
    if (! isModule (from) || ! isModule (to) || from == to)
        return false;

    if ((int) routes.size() >= maxRoutes || ! std::isfinite (amount))
        return false;

    for (const auto& route : routes)
        if (route.from == from && route.to == to)
            return false;

    routes.push_back ({ from, to, amount });
    return true;
}

void Graph::remove (int index)
{
    if (index >= 0 && index < (int) routes.size())
        routes.erase (routes.begin() + index);
}

void Graph::setAmount (int index, float amount)
{
    if (index >= 0 && index < (int) routes.size() && std::isfinite (amount))
        routes[(size_t) index].amount = juce::jlimit (0.0f, 1.0f, amount);
}

bool Graph::isModuleOff (int module) const noexcept
{
    return isModule (module) && moduleOff[(size_t) module];
}

// Searches depth first with fixed arrays, so nothing is allocated. visited stops a loop in the
// graph from being followed forever.
bool Graph::reaches (int a, int b) const noexcept
{
    std::array<int, moduleCount> stack {};
    std::array<bool, moduleCount> visited {};
    int depth = 0;
    stack[(size_t) depth++] = a;

    while (depth > 0)
    {
        const int c = stack[(size_t) --depth];

        // The comparison comes before the range check, so a == b is true without any route.
        if (c == b)
            return true;

        if (! isModule (c) || visited[(size_t) c])
            continue;

        visited[(size_t) c] = true;

        for (const auto& route : routes)
        {
            if (route.from != c || ! isModule (route.to) || visited[(size_t) route.to])
                continue;

            if (depth < moduleCount)
                stack[(size_t) depth++] = route.to;
        }
    }

    return false;
}

// Works in two independent passes: forwards from the sources that are on, then backwards from the
// output. A module lies on a live path when both of its flags are true. Both arrays must have room
// for moduleCount entries and are overwritten completely.
void Graph::traceSignal (bool fed[moduleCount], bool feedsOutput[moduleCount]) const noexcept
{
    for (int m = 0; m < moduleCount; ++m)
    {
        fed[m] = false;
        feedsOutput[m] = false;
    }

    std::array<int, moduleCount> stack {};
    int depth = 0;

    for (int source = osc1; source <= sub; ++source)
    {
        // The switches matter for starting points only. A filter that is off still gets marked and
        // passes the mark on along its routes.
        if (moduleOff[(size_t) source])
            continue;

        fed[source] = true;
        stack[(size_t) depth++] = source;
    }

    while (depth > 0)
    {
        const int c = stack[(size_t) --depth];

        for (const auto& route : routes)
        {
            if (route.from != c || ! isModule (route.to) || fed[route.to])
                continue;

            // Marking on push rather than on pop lets each module enter the stack once at most, so
            // moduleCount slots are enough.
            fed[route.to] = true;

            if (depth < moduleCount)
                stack[(size_t) depth++] = route.to;
        }
    }

    feedsOutput[output] = true;

    // Repeats until a pass marks nothing, because routes are in insertion order. With osc1 to
    // fxser, fxser to mflt and mflt to out stored in that order, the first pass marks mflt, the
    // second fxser, the third osc1, and the fourth ends the loop.
    for (bool markedAny = true; markedAny;)
    {
        markedAny = false;

        for (const auto& route : routes)
        {
            if (isModule (route.from) && isModule (route.to) && feedsOutput[route.to] && ! feedsOutput[route.from])
            {
                feedsOutput[route.from] = true;
                markedAny = true;
            }
        }
    }
}

bool Graph::readModuleSwitches (const juce::AudioProcessorValueTreeState& tree)
{
    bool changed = false;

    for (int m = 0; m < moduleCount; ++m)
    {
        bool off = false;

        if (const auto id = moduleSwitchId (m); id.isNotEmpty())
        {
            float value = 0.0f;
            // A switch ID that the tree lacks counts as off, whereas a module with no switch ID at
            // all stays on.
            off = ! parameterValue (tree, id, value) || value <= 0.5f;
        }

        // The old flag has to be compared before the next line overwrites it.
        changed = changed || off != moduleOff[(size_t) m];
        moduleOff[(size_t) m] = off;
    }

    return changed;
}

// Starts from an empty list, since add() would refuse pairs left from an earlier graph. Parameters
// decide only whether a route exists; every route gets defaultAmount, whatever the parameter's
// value.
void Graph::buildDefault (const juce::AudioProcessorValueTreeState& tree)
{
    routes.clear();
    readModuleSwitches (tree);

    for (const auto& pair : parameterRoutes())
    {
        float value = 0.0f;
        if (parameterValue (tree, pair.parameterId, value) && value > 0.0f)
            add (pair.from, pair.to, defaultAmount);
    }

    for (int source = osc1; source <= sub; ++source)
    {
        // Adds up the source's three filter amounts. With 0.5 and 0.25 the sum is 0.75, below
        // 0.999, so the source keeps its filter routes and gets a direct one as well; a single
        // amount of 1.0 prevents the direct route.
        float sum = 0.0f;

        for (int filter = filter1; filter <= filter3; ++filter)
        {
            float value = 0.0f;
            if (parameterValue (tree, routeParameterId (source, filter), value))
                sum += value;
        }

        // A source sent to no filter goes straight to the FX series lane.
        if (sum < 0.999f)
            add (source, fxSeries, defaultAmount);
    }

    for (int filter = filter1; filter <= filter3; ++filter)
        add (filter, fxSeries, defaultAmount);

    if (float send = 0.0f; parameterValue (tree, "fx-send", send) && send > 0.0f)
    {
        add (fxSeries, fxLaneA, defaultAmount);
        add (fxSeries, fxLaneB, defaultAmount);
    }

    add (fxSeries, masterFilter, defaultAmount);
    add (fxLaneA, masterFilter, defaultAmount);
    add (fxLaneB, masterFilter, defaultAmount);
    add (masterFilter, output, defaultAmount);
}

// Writes one from:to:amount entry per route, such as osc1:flt1:0.3400, in insertion order. Amounts
// are rounded to four decimals, so a round trip through fromText can shift them slightly.
juce::String Graph::toText() const
{
    juce::StringArray entries;

    for (const auto& route : routes)
        entries.add (moduleKey (route.from) + ":" + moduleKey (route.to) + ":" + juce::String (route.amount, 4));

    return entries.joinIntoString (";");
}

// The old routes are dropped before parsing, so empty text gives an empty graph. Malformed entries
// do not stop the ones after them.
void Graph::fromText (const juce::String& text, juce::StringArray* errors)
{
    routes.clear();

    if (text.isEmpty())
        return;

    const auto entries = juce::StringArray::fromTokens (text, ";", "");

    auto report = [errors] (const juce::String& entry, const char* reason)
    {
        if (errors != nullptr)
            errors->add ("\"" + entry + "\" " + reason);
    };

    for (const auto& entry : entries)
    {
        const auto fields = juce::StringArray::fromTokens (entry, ":", "");

        // The amount is optional, and fields after the third are ignored.
        if (fields.size() < 2)
        {
            report (entry, "is not from:to[:amount]");
            continue;
        }

        const int from = moduleIndex (fields[0]);
        const int to = moduleIndex (fields[1]);

        if (from < 0 || to < 0)
        {
            report (entry, from < 0 ? "names an unknown source key" : "names an unknown destination key");
            continue;
        }

        // Amounts from text are limited as setAmount limits them; a number that is
        // not finite counts as missing and takes the default amount.
        float amount = defaultAmount;
        if (fields.size() > 2)
        {
            if (float parsed = 0.0f; readFiniteFloat (fields[2], parsed))
                amount = juce::jlimit (0.0f, 1.0f, parsed);
        }

        // Both modules are known and the amount is finite by now, so a refusal can only mean a
        // self-route, a repeat or a full list. The scan below tells these apart.
        if (add (from, to, amount))
            continue;

        bool repeated = false;
        for (const auto& route : routes)
            repeated = repeated || (route.from == from && route.to == to);

        if (from == to)
            report (entry, "routes a module into itself");
        else if (repeated)
            report (entry, "repeats a route already made");
        else
            report (entry, "was refused by Graph::add (route limit reached)");
    }
}

// A state without the property yields empty text and so leaves no routes; the default graph is not
// built here. The switches are read in either case.
void Graph::readFromState (const juce::AudioProcessorValueTreeState& tree, juce::StringArray* errors)
{
    juce::String text;

    if (tree.state.isValid())
        text = tree.state.getProperty (stateKey()).toString();

    fromText (text, errors);
    readModuleSwitches (tree);
}

const juce::Identifier& Graph::stateKey()
{
    static const juce::Identifier key ("patchGraph");
    return key;
}

// Keys must match exactly, including case; -1 means unknown.
int Graph::moduleIndex (const juce::String& key)
{
    for (int m = 0; m < moduleCount; ++m)
        if (key == moduleTable[m].key)
            return m;

    return -1;
}

juce::String Graph::moduleKey (int module)
{
    return isModule (module) ? juce::String (moduleTable[module].key) : juce::String();
}

juce::String Graph::moduleLabel (int module)
{
    return isModule (module) ? juce::String (moduleTable[module].label) : juce::String();
}

juce::String Graph::moduleSwitchId (int module)
{
    return isModule (module) ? juce::String (moduleTable[module].switchId) : juce::String();
}

// Anything outside osc1..noise3 gets the prefix "sub", so callers must check that the module is a
// source first, as routeParameterId does.
juce::String Graph::moduleParameterPrefix (int module)
{
    return (module >= osc1 && module <= noise3) ? juce::String (moduleTable[module].prefix) : juce::String ("sub");
}

// Filters are modules 7 to 9, so subtracting 6 numbers them 1 to 3. osc2 to filter1 gives
// route-osc2-f1, and filter2 to fxLaneB gives filter2-fx-send-b. Pairs without a parameter give an
// empty string.
juce::String Graph::routeParameterId (int from, int to)
{
    if (isSource (from) && isFilter (to))
        return "route-" + moduleParameterPrefix (from) + "-f" + juce::String (to - 6);

    const char* send = to == fxLaneA ? "-fx-send-a" : (to == fxLaneB ? "-fx-send-b" : nullptr);

    if (send == nullptr)
        return {};

    if (isSource (from))
        return moduleParameterPrefix (from) + send;

    if (isFilter (from))
        return "filter" + juce::String (from - 6) + send;

    return {};
}

const std::vector<ParameterRoute>& Graph::parameterRoutes()
{
    // Built on the first call and kept, so the returned reference stays valid. It holds 41 pairs:
    // 21 from sources to filters, 14 from sources to FX lanes and 6 from filters to FX lanes.
    static const std::vector<ParameterRoute> pairs = []
    {
        std::vector<ParameterRoute> result;

        for (int from = 0; from < moduleCount; ++from)
            for (int to = 0; to < moduleCount; ++to)
                if (auto id = routeParameterId (from, to); id.isNotEmpty())
                    result.push_back ({ from, to, id });

        return result;
    }();

    return pairs;
}
} // namespace brevalon
