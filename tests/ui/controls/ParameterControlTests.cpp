/*
 * Checks which presentation a ParameterControl takes from a parameter and a ControlSpec, and what
 * it then shows. The fixture holds a parameter tree built by kindLayout(); a test fills in a spec
 * with specFor(), builds the control with make(), then moves parameters through the tree and reads
 * the control back. A changed spec is tried by building a new control, not by updating an old one.
 * The ControlSpecTables tests at the end need no control: they compare the parameter IDs in specs
 * with the product's own layout.
 */
#include "ControlTestSupport.h"

#include "engine/params/ValueText.h"
#include "ui/controls/ControlSpec.h"
#include "ui/controls/ParameterControl.h"
#include "ui/lookandfeel/ComponentProps.h"
#include "ui/lookandfeel/Palette.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    using Presentation = ParameterControl::Presentation;

    juce::AudioProcessorValueTreeState::ParameterLayout kindLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "switch", 1 }, "switch", false));
        layout.add (test::bandParameter ("bands4", 4, 0.1f));
        layout.add (test::bandParameter ("bands48", 48));
        // One band more than "bands48": KindDecision expects 48 texts to give a stepper and 49 to
        // give a knob without stops, so this pair pins the limit.
        layout.add (test::bandParameter ("bands49", 49));
        layout.add (test::textParameter ("continuous", [] (float v) { return juce::String (v, 4); }));
        // The empty text covers only samples 308 to 312 of a 512-step grid (0.6 * 512 = 307.2,
        // 0.61 * 512 = 312.3). KindDecision expects that small gap to cost the parameter all its
        // stops.
        layout.add (test::textParameter ("holey", [] (float v) { return v > 0.6f && v < 0.61f ? juce::String() : juce::String ("A"); }));
        // A run of three samples (from 0.25 to just under 0.255) in the middle of wide ones.
        layout.add (test::textParameter ("narrow", [] (float v)
        {
            // Rounding turns the value back into its sample index: 0.25 gives 128, so "thin"
            // covers 128, 129 and 130. KindDecision expects no stops here, although there are just
            // three texts.
            const int i = juce::roundToInt (v * 512.0f);
            return i < 128 ? "low" : i < 131 ? "thin" : "high";
        }));
        // The product's plain percent texts ("37.00").
        layout.add (std::make_unique<FloatParameter> (juce::ParameterID { "percent", 1 }, "percent",
                                                      juce::NormalisableRange<float> (0.0f, 1.0f), 0.37f, percentAttributes));
        // The default index 1 matters: the value text test expects "Saw" untouched, and the gate
        // test starts from an option its mask leaves on.
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "mode", 1 }, "mode",
                                                                  juce::StringArray { "Sine", "Saw", "Square", "Noise" }, 1));
        return layout;
    }

    // Kind 0 leaves the choice of presentation to the parameter. Tests set further fields on the
    // returned spec before they pass it to make().
    ControlSpec specFor (const char* id, std::int32_t kind = 0, const char* label = "Label")
    {
        ControlSpec spec;
        spec.parameterId = id;
        spec.label = label;
        spec.kind = kind;
        return spec;
    }
} // namespace

class ParameterControlTest : public test::UiTest
{
protected:
    // GoogleTest builds a new fixture for each test, so a parameter moved in one test is back at
    // its default in the next.
    test::LayoutHolder holder { kindLayout() };

    // The caller owns the control, which is bound to holder's tree and so must go first. Locals of
    // a test body do, as they are destroyed before the fixture.
    std::unique_ptr<ParameterControl> make (const ControlSpec& spec, int w = 64, int h = 60)
    {
        auto c = std::make_unique<ParameterControl> (holder.tree, spec);
        c->setSize (w, h);
        styled (*c);
        return c;
    }
};

// The presentation follows the parameter's type, the ControlSpec's kind and the
// parameter's texts.
TEST_F (ParameterControlTest, KindDecision)
{
    struct Case
    {
        // A stops value of 0 means that the control has no stop list at all.
        const char* id;
        std::int32_t kind;
        Presentation expected;
        int stops;
    };
    // Kinds 3 and 4 force a knob and 5 to 7 a field, yet the four stops remain known. The unknown
    // kind 42 gives the same result as 0. Kind 2 asks for a row stepper, but "continuous" has no
    // stops to step through and stays a knob.
    const Case cases[] = {
        { "bands4", 0, Presentation::stepper, 4 },     { "bands4", 1, Presentation::stepper, 4 },
        { "bands4", 2, Presentation::rowStepper, 4 },  { "bands4", 3, Presentation::knob, 4 },
        { "bands4", 4, Presentation::knob, 4 },        { "bands4", 5, Presentation::field, 4 },
        { "bands4", 6, Presentation::field, 4 },       { "bands4", 7, Presentation::field, 4 },
        { "bands4", 42, Presentation::stepper, 4 },    { "bands48", 0, Presentation::stepper, 48 },
        { "bands49", 0, Presentation::knob, 0 },       { "continuous", 0, Presentation::knob, 0 },
        { "continuous", 2, Presentation::knob, 0 },    { "holey", 0, Presentation::knob, 0 },
        { "narrow", 0, Presentation::knob, 0 },        { "mode", 0, Presentation::stepper, 4 },
        { "switch", 0, Presentation::toggle, 0 },      { "continuous", 5, Presentation::field, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " kind " + juce::String (c.kind));
        auto control = make (specFor (c.id, c.kind));
        EXPECT_EQ (control->presentation(), c.expected);
        EXPECT_EQ (control->getStopNames().size(), c.stops);
        // Names and values are parallel lists, so an index into one must be valid in the other.
        EXPECT_EQ (control->getStopValues().size(), (size_t) c.stops);
        EXPECT_EQ (control->parameterId(), c.id);
        if (c.expected == Presentation::field)
        {
            EXPECT_EQ (control->getNumChildComponents(), 2) << "only the caption and the value label";
            EXPECT_FALSE (control->getValueLabel().isVisible());
            EXPECT_TRUE (control->getCaptionLabel().isVisible());
        }
    }

    // Stops sit in the middle of their runs.
    auto four = make (specFor ("bands4", 0));
    ASSERT_EQ (four->getStopValues().size(), 4u);
    // "Band 1" fills samples 0 to 127 of 512, so its stop is 63.5 / 512, about 0.124, and not the
    // run's edge at 0.
    EXPECT_NEAR (four->getStopValues()[0], (0 + 127) / 2.0f / 512.0f, 1.0e-6f);
    EXPECT_EQ (four->getStopNames()[3], "Band 4");

    // A stepped knob on four options snaps to four evenly spaced values.
    auto stepped = make (specFor ("bands4", 3));
    ASSERT_NE (stepped->getKnob(), nullptr);
    // Four options have three gaps, hence positions 0, 1/3, 2/3 and 1. These are not the mid-run
    // stop values checked above.
    EXPECT_NEAR (stepped->getKnob()->getInterval(), 1.0 / 3.0, 1.0e-6);
}

// The order of precedence is: a switch text first, then an on and off text together, then a plain
// toggle with its own "ON" and "OFF".
TEST_F (ParameterControlTest, BooleanParametersBecomeSwitches)
{
    auto named = specFor ("switch");
    named.switchText = "SYNC";
    named.onText = "ON";
    named.offText = "OFF";
    auto control = make (named);
    EXPECT_EQ (control->presentation(), Presentation::namedSwitch) << "the switch text wins";
    EXPECT_EQ (control->getButton()->getButtonText(), "SYNC");

    auto twoState = specFor ("switch");
    twoState.offText = "Sec";
    twoState.onText = "Bar";
    control = make (twoState);
    ASSERT_EQ (control->presentation(), Presentation::switchStack);
    EXPECT_EQ (control->getSwitchStack()->entries[0].onText, "Bar");
    EXPECT_FALSE (control->getValueLabel().isVisible());

    auto half = specFor ("switch");
    half.offText = "Sec"; // without an on text neither is taken
    control = make (half);
    ASSERT_EQ (control->presentation(), Presentation::toggle);
    EXPECT_EQ (control->getButton()->getButtonText(), "OFF");
    // No messages are pumped before the next check, so the button text must have changed by the
    // time this call returns.
    holder.tree.getParameter ("switch")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (control->getButton()->getButtonText(), "ON") << "the text follows automation";
}

// An unknown parameter is a disabled placeholder showing "--", and the
// program learns of it; an empty ID is a deliberate placeholder.
TEST_F (ParameterControlTest, UnknownParameterIsAReportedPlaceholder)
{
    // The list of unbound IDs lives outside the fixture and may hold entries from earlier tests,
    // while the comparison below expects exactly one.
    specs::clearUnboundControlIds();
    auto spec = specFor ("no-such-parameter");
    // This gate would work on a bound control: "switch" exists, and mask 3 sets the bits of both
    // options, so any value would mark the module off. A missing moduleOff property therefore
    // shows that the gate was skipped.
    spec.gateParameterId = "switch";
    spec.gateCount = 2;
    spec.moduleOffMask = 3;
    auto control = make (spec);
    EXPECT_EQ (control->presentation(), Presentation::placeholder);
    EXPECT_EQ (control->parameterId(), "<missing>");
    EXPECT_FALSE (control->isEnabled());
    EXPECT_EQ (control->getValueLabel().getText(), "--");
    // The cast selects the withAlpha overload that takes 0 to 255; 178 is about 70 percent
    // opacity.
    EXPECT_EQ (control->getValueLabel().findColour (juce::Label::textColourId),
               palette::get().destructive.withAlpha ((juce::uint8) 178));
    EXPECT_FALSE (control->getCaptionLabel().isVisible());
    EXPECT_FALSE (control->getProperties().contains (props::moduleOff)) << "companions have no effect";
    EXPECT_EQ (specs::unboundControlIds(), juce::StringArray { "no-such-parameter" });

    auto empty = make (specFor (""));
    EXPECT_EQ (empty->presentation(), Presentation::placeholder);
    EXPECT_EQ (specs::unboundControlIds().size(), 1);
    specs::clearUnboundControlIds();
}

// Every kind shows its parameter's value text as the parameter gives it.
TEST_F (ParameterControlTest, ValueTextIsTheParameters)
{
    // A whole percentage shows no decimals (0.37 reads "37%"), while 0.125 keeps its one as
    // "12.5%". The label is read after a refresh() each time.
    auto percent = make (specFor ("percent", 0));
    percent->refresh ({});
    EXPECT_EQ (percent->getValueLabel().getText(), "37%");
    holder.tree.getParameter ("percent")->setValueNotifyingHost (0.125f);
    percent->refresh ({});
    EXPECT_EQ (percent->getValueLabel().getText(), "12.5%");

    auto* bands = holder.tree.getParameter ("bands4");
    for (int kind : { 5, 6, 7 })
    {
        auto field = make (specFor ("bands4", kind));
        EXPECT_EQ (field->shownFieldText(), bands->getCurrentValueAsText());
    }
    auto row = make (specFor ("bands4", 2));
    EXPECT_EQ (row->shownFieldText(), bands->getCurrentValueAsText());
    auto stepper = make (specFor ("mode", 0));
    EXPECT_EQ (stepper->getStepper()->getText(), "Saw");

    auto shows = specFor ("continuous", 0);
    // The value takes the place of the caption "Label" and is drawn in the primary text colour.
    shows.captionShowsValue = true;
    auto caption = make (shows);
    EXPECT_EQ (caption->getCaptionLabel().getText(), holder.tree.getParameter ("continuous")->getCurrentValueAsText());
    EXPECT_EQ (caption->getCaptionLabel().findColour (juce::Label::textColourId), palette::get().textPrimary);

    auto provided = specFor ("continuous", 5);
    // A provider's text wins over the parameter's, but an empty result falls back to the
    // parameter's own text, as the second provider shows.
    provided.valueTextProvider = [] (juce::AudioProcessorValueTreeState&) { return juce::String ("1/8 D"); };
    EXPECT_EQ (make (provided)->shownFieldText(), "1/8 D");
    provided.valueTextProvider = [] (juce::AudioProcessorValueTreeState&) { return juce::String(); };
    EXPECT_EQ (make (provided)->shownFieldText(), holder.tree.getParameter ("continuous")->getCurrentValueAsText());
}

TEST_F (ParameterControlTest, StopProvidersFiltersAndGroups)
{
    auto spec = specFor ("continuous", 0);
    // "continuous" has no stops of its own, so the stepper here comes from the provider alone. Its
    // groups are joined in order into one list, and the filters below receive indices into that
    // list.
    spec.stopsProvider = []
    {
        return StopSet { "Shapes", { StopGroup { "Basic", { "Sine", "Saw" } }, StopGroup { "More", { "Pulse" } } } };
    };
    auto control = make (spec);
    EXPECT_EQ (control->presentation(), Presentation::stepper);
    EXPECT_EQ (control->getStopNames(), (juce::StringArray { "Sine", "Saw", "Pulse" }));
    EXPECT_NEAR (control->getStopValues()[1], 0.5f, 1.0e-6f);

    spec.stopFilter = [] (int i) { return i == 1; }; // keeps one: all stay
    EXPECT_EQ (make (spec)->getStopNames().size(), 3);
    spec.stopFilter = [] (int i) { return i != 1; };
    EXPECT_EQ (make (spec)->getStopNames(), (juce::StringArray { "Sine", "Pulse" }));

    // The spec is reused, so a filter left in place would also drop index 1 of the next stop set.
    spec.stopFilter = nullptr;
    spec.stopsProvider = []
    {
        // The bytes c2 b7 are a middle dot in UTF-8. juce::String's plain const char* constructor
        // expects ASCII, so the texts go through fromUTF8.
        const auto u = [] (const char* t) { return juce::String::fromUTF8 (t); };
        return StopSet { {}, { StopGroup { {}, { u ("b \xc2\xb7 one"), u ("a \xc2\xb7 two"), u ("b \xc2\xb7 three"), "a" } } } };
    };
    spec.groupStops = true;
    // Stops are grouped by the text before the dot, and a bare "a" joins group a. Group a comes
    // first although b was listed first; inside a group the given order stays, "one" before
    // "three".
    EXPECT_EQ (make (spec)->getStopNames(),
               (juce::StringArray { juce::String::fromUTF8 ("a \xc2\xb7 two"), "a", juce::String::fromUTF8 ("b \xc2\xb7 one"),
                                    juce::String::fromUTF8 ("b \xc2\xb7 three") }));

    // A knob with a filter gets the kept values as its only stops.
    auto knobSpec = specFor ("bands4", 3);
    knobSpec.stopFilter = [] (int i) { return i != 2; };
    auto knob = make (knobSpec);
    ASSERT_NE (knob->getKnob(), nullptr);
    EXPECT_EQ (knob->getKnob()->getAllowedStops().size(), 3u);
}

TEST_F (ParameterControlTest, GateMarksTheModuleOff)
{
    auto spec = specFor ("percent");
    spec.gateParameterId = "mode";
    spec.gateCount = 4;
    // Bit n stands for option n, so options 1 and 2 leave the module on.
    spec.moduleOffMask = 0b1001; // off at options 0 and 3
    auto control = make (spec);
    EXPECT_FALSE (getFlag (*control, props::moduleOff)) << "mode starts at option 1";
    auto* mode = holder.tree.getParameter ("mode");
    // convertTo0to1 maps the option index to the normalised value: 3 of 0 to 3 gives 1.0. The flag
    // must follow without a refresh().
    mode->setValueNotifyingHost (mode->convertTo0to1 (3.0f));
    EXPECT_TRUE (getFlag (*control, props::moduleOff));
    mode->setValueNotifyingHost (mode->convertTo0to1 (2.0f));
    EXPECT_FALSE (getFlag (*control, props::moduleOff));

    spec.gateCount = 1;
    // Option 3 has its mask bit set, so a working gate would mark the new control off from the
    // start. Checking contains() rather than the flag's value shows that the property was never
    // set.
    mode->setValueNotifyingHost (mode->convertTo0to1 (3.0f));
    EXPECT_FALSE (make (spec)->getProperties().contains (props::moduleOff)) << "one option: no gate";
}

TEST_F (ParameterControlTest, PlainCaseAndLayoutOfAKnob)
{
    auto spec = specFor ("continuous", 0, "Cutoff");
    spec.plainCase = true;
    auto control = make (spec, 64, 66);
    // make() sets the size before it applies the style, so the layout is run once more with the
    // style in place.
    control->resized();
    EXPECT_TRUE (getFlag (control->getValueLabel(), props::plainCase));
    // A 40 px knob with a 12 px caption below, centred in the body.
    const auto body = control->bodyBounds();
    // 52 is the 40 px knob plus the 12 px caption; the other 14 of the control's 66 px lie outside
    // the body.
    EXPECT_EQ (body.getHeight(), 52);
    EXPECT_EQ (control->getKnob()->getBounds().getWidth(), 40);
    EXPECT_EQ (control->getCaptionLabel().getBottom(), body.getBottom());

    // Kind 1 on a parameter without stops is also a knob, but a smaller one with both labels
    // hidden.
    auto pie = make (specFor ("continuous", 1));
    pie->resized();
    EXPECT_FALSE (pie->getCaptionLabel().isVisible());
    EXPECT_FALSE (pie->getValueLabel().isVisible());
    EXPECT_EQ (pie->getKnob()->getWidth(), 29);
}
} // namespace brevalon

namespace brevalon
{
// Every table of specs the program registers names only parameters of the
// product's layout (a wrong ID fails here, not as a dead control on a page).
TEST (ControlSpecTables, EveryRegisteredSpecNamesParametersOfTheLayout)
{
    test::ProductParameterHolder holder;
    // GoogleTest evaluates the streamed message only on failure, so the second search for missing
    // IDs costs nothing on a good row.
    for (const auto& table : specs::tables())
        for (size_t i = 0; i < table.specs.size(); ++i)
            EXPECT_TRUE (specs::missingParameterIds (table.specs[i], holder.tree).isEmpty())
                << table.name << " row " << i << ": "
                << specs::missingParameterIds (table.specs[i], holder.tree).joinIntoString (", ");
}

TEST (ControlSpecTables, MissingIdsOfASpecAreFound)
{
    test::ProductParameterHolder holder;
    ControlSpec good;
    good.parameterId = "cutoff";
    good.syncParameterId = "lfo1-sync";
    EXPECT_TRUE (specs::missingParameterIds (good, holder.tree).isEmpty());

    // The copy keeps the valid "lfo1-sync", which must not be reported. The comparison below also
    // fixes the order of the result: parameter, gate, then caption.
    ControlSpec bad = good;
    bad.parameterId = "cutof";
    bad.gateParameterId = "filter-typ";
    bad.steppedPartnerId = "";
    bad.captionFollowsId = "osc9-wave";
    EXPECT_EQ (specs::missingParameterIds (bad, holder.tree), (juce::StringArray { "cutof", "filter-typ", "osc9-wave" }));

    ControlSpec placeholder;
    EXPECT_TRUE (specs::missingParameterIds (placeholder, holder.tree).isEmpty());

    // A table registered is a table checked by the test above.
    static const ControlSpec table[] = { good, placeholder };
    // The table and its registration are static because tables() is read by the other test too,
    // which may run later in the same process. Both rows name no missing parameter, so that test
    // passes in either order. A repeated run registers nothing twice.
    const specs::RegisterTable registered { "test table", table };
    // back() on an empty container is undefined, so the test must stop here if nothing was
    // registered.
    ASSERT_FALSE (specs::tables().empty());
    EXPECT_STREQ (specs::tables().back().name, "test table");
    EXPECT_EQ (specs::tables().back().specs.size(), 2u);
}
} // namespace brevalon
