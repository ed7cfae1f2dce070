#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <span>
#include <vector>

// The record with which a page asks for a parameter control: which parameter,
// which presentation, which texts, which companion parameters and callbacks. It
// holds only numbers, flags, text pointers and plain function pointers, so pages
// declare constant tables of them; the control reads it once, in its
// constructor, and copies what it keeps.
namespace brevalon
{
// A group of named stops, shown under its heading by the selection panel.
struct StopGroup
{
    juce::String heading;
    juce::StringArray labels;
};

// The named stops of a control, in groups; no groups means no stops given.
struct StopSet
{
    juce::String title;
    std::vector<StopGroup> groups;
};

struct ControlSpec
{
    // Text fields point to NUL-terminated UTF-8 that outlives the constructor
    // call (literals, or keepString). parameterId and label are never null; the
    // others may be, which means "not given".
    const char* parameterId = "";
    const char* label = "";
    bool centred = false;
    // 0 knob or stepper, 1 pie knob or stepper, 2 row stepper, 3 stepped knob,
    // 4 stepped pie knob, 5 field dragged through its stops, 6 field clicked to
    // the next stop, 7 field dragged over the range (right drag: route depth).
    std::int32_t kind = 0;
    bool captionShowsValue = false;
    bool styleFlag = false; // not read by the control
    bool keepCaption = false;
    bool hoverCaption = false;
    bool valueBar = false;
    bool compact = false;
    bool fillPie = false;
    bool newGroup = false;  // read by the owning card's layout, not by the control
    bool bottomRow = false; // read by the owning card's layout, not by the control
    bool plainCase = false;
    bool macroCaption = false;
    StopSet (*stopsProvider)() = nullptr;
    bool (*stopFilter) (int stopIndex) = nullptr;
    bool groupStops = false;
    // The family of each choice (by its index in the parameter's list); with
    // groupedChoices the choices are listed family by family, each family in
    // the parameter's own order.
    int (*choiceFamily) (int choice) = nullptr;
    bool groupedChoices = false;
    const char* gateParameterId = nullptr;
    std::int32_t gateCount = 0;
    std::int32_t moduleOffMask = 0;
    juce::String (*valueTextProvider) (juce::AudioProcessorValueTreeState&) = nullptr;
    const char* syncParameterId = nullptr;
    juce::String (*captionProvider) (juce::AudioProcessorValueTreeState&) = nullptr;
    const char* captionFollowsId = nullptr;
    // Typed text -> normalised value; a negative result leaves the text to the
    // parameter's own reading.
    float (*textParser) (const juce::String& text) = nullptr;
    const char* steppedPartnerId = nullptr;
    std::int32_t steppedCount = 0;
    std::int32_t ownerTag = -1;
    const char* longTitle = nullptr;
    const char* offText = nullptr;
    const char* onText = nullptr;
    const char* switchText = nullptr;
};

namespace specs
{
    // Every constant table of specs the program builds registers itself, so a
    // test can hold each one against the parameter layout:
    //
    //     static const specs::RegisterTable registered { "filter card", filterSpecs };
    struct Table
    {
        const char* name;
        std::span<const ControlSpec> specs;
    };
    const std::vector<Table>& tables();

    struct RegisterTable
    {
        RegisterTable (const char* name, std::span<const ControlSpec> specs);
    };

    // The IDs a spec names (its parameter and its gate, sync, caption-follow and
    // stepped-partner parameters) that the tree does not hold. An empty
    // parameter ID (a deliberate placeholder) is not reported.
    juce::StringArray missingParameterIds (const ControlSpec& spec, juce::AudioProcessorValueTreeState& tree);

    // The parameter IDs of the controls built in this process whose parameter
    // the tree did not hold (each also logged); a built program has none.
    juce::StringArray unboundControlIds();
    void clearUnboundControlIds();
    void reportUnboundControl (const juce::String& parameterId);
} // namespace specs
} // namespace brevalon
