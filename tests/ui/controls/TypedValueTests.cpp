#include "ControlTestSupport.h"

#include "ui/controls/ControlPainting.h"
#include "ui/controls/ParameterControl.h"

#include <gtest/gtest.h>

namespace brevalon
{
namespace
{
    // The first number of a text and what surrounds it.
    struct NumberInText
    {
        bool found = false;
        juce::String before, after;
        double number = 0.0;
    };

    NumberInText splitNumber (const juce::String& text)
    {
        NumberInText r;
        int start = 0;
        while (start < text.length() && ! juce::CharacterFunctions::isDigit (text[start]) && text[start] != '-' && text[start] != '+')
            ++start;
        int end = start;
        if (end < text.length() && (text[end] == '-' || text[end] == '+'))
            ++end;
        const int digitsFrom = end;
        while (end < text.length() && (juce::CharacterFunctions::isDigit (text[end]) || text[end] == '.'))
            ++end;
        if (end == digitsFrom)
            return r;
        r.found = true;
        r.before = text.substring (0, start);
        r.after = text.substring (end);
        r.number = text.substring (start, end).getDoubleValue();
        return r;
    }

    std::vector<juce::RangedAudioParameter*> floatParameters (juce::AudioProcessorValueTreeState& tree)
    {
        std::vector<juce::RangedAudioParameter*> list;
        for (auto* p : tree.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (p))
                list.push_back (ranged);
        return list;
    }
} // namespace

class TypedValueTest : public test::UiTest
{
protected:
    test::ProductParameterHolder holder;
};

// Every value text that the parameter model reads back as itself, typed,
// reads as a value with that text: every unit and every list of names, ends
// included. (A few units have no reading of their own: the framework reads a
// plain normalised number there, and a page gives such a control a parser.)
TEST_F (TypedValueTest, EveryTextTheModelGivesReadsBack)
{
    const auto parameters = floatParameters (holder.tree);
    ASSERT_GT (parameters.size(), 1500u);
    int checked = 0;
    const auto readsItself = [] (juce::RangedAudioParameter& p, float v)
    {
        const auto text = p.getText (v, 64);
        return p.getText (p.getValueForText (text), 64) == text;
    };
    for (auto* p : parameters)
    {
        if (! readsItself (*p, 0.5f) || ! readsItself (*p, 0.77f))
            continue;
        for (float v : { 0.0f, 0.13f, 0.5f, 0.77f, 1.0f })
        {
            const auto text = p->getText (v, 64);
            if (! readsItself (*p, v))
                continue;
            const auto read = readTypedValue (*p, text);
            ASSERT_TRUE (read.has_value()) << p->getParameterID() << " \"" << text << "\"";
            EXPECT_EQ (p->getText (*read, 64), text) << p->getParameterID();
            ++checked;
        }
    }
    EXPECT_GT (checked, 6000);
}

// Text that reads as no value, as a number that is not finite or as a number
// past an end of the range leaves every parameter as it was.
TEST_F (TypedValueTest, GarbageNonFiniteAndOutOfRangeTextIsRefused)
{
    const juce::StringArray refused { "", "   ", "garbage#", "nan", "NaN dB", "inf", "-inf", "1e999", "-1e999 Hz",
                                      "99999999999999999999", "-99999999999999999999", "1e39", "123456789012345678901234567890" };
    for (auto* p : floatParameters (holder.tree))
    {
        p->setValueNotifyingHost (0.4321f);
        const float before = p->getValue();
        for (const auto& text : refused)
        {
            test::GestureCounter gestures (*p);
            EXPECT_FALSE (applyTypedValue (*p, text) && p->getValue() != before) << p->getParameterID() << " \"" << text << "\"";
            EXPECT_EQ (p->getValue(), before) << p->getParameterID() << " \"" << text << "\"";
            EXPECT_TRUE (gestures.balanced());
        }

        // Past either end, in the unit the ends are written in.
        const auto low = splitNumber (p->getText (0.0f, 64)), high = splitNumber (p->getText (1.0f, 64));
        if (low.found && high.found && low.after == high.after && low.before == high.before && low.number != high.number)
        {
            const double span = high.number - low.number;
            for (double beyond : { high.number + span, low.number - span })
            {
                const auto text = low.before + juce::String (beyond, 3) + low.after;
                const float reading = p->getValueForText (text);
                if (reading > 0.0f && reading < 1.0f)
                    continue; // the model reads it as a value inside (a magnitude, an index)
                EXPECT_FALSE (readTypedValue (*p, text).has_value()) << p->getParameterID() << " \"" << text << "\"";
            }
        }
    }
}

TEST_F (TypedValueTest, PercentTextsByHand)
{
    auto* level = holder.tree.getParameter ("level");
    ASSERT_NE (level, nullptr);
    const struct
    {
        const char* text;
        float expected; // -1: refused
    } cases[] = { { "50", 0.5f },   { "  42  ", 0.42f }, { "12.5", 0.125f }, { "100", 1.0f }, { "0", 0.0f },
                  { "150", -1.0f }, { "-5", -1.0f },     { "abc", -1.0f },   { "nan", -1.0f } };
    for (const auto& c : cases)
    {
        const auto read = readTypedValue (*level, c.text);
        if (c.expected < 0.0f)
        {
            EXPECT_FALSE (read.has_value()) << c.text;
        }
        else
        {
            ASSERT_TRUE (read.has_value()) << c.text;
            EXPECT_NEAR (*read, c.expected, 1.0e-4f) << c.text;
        }
    }
}

// Typing into a control: the text is trimmed, the ControlSpec's parser reads it while
// the sync switch is on, the parameter otherwise, and whatever is refused
// leaves the value as it was; each accepted value is one gesture.
TEST_F (TypedValueTest, ControlCommitsTypedTextThroughParserOrParameter)
{
    ControlSpec spec;
    spec.parameterId = "lfo1-rate";
    spec.label = "Rate";
    spec.syncParameterId = "lfo1-sync";
    spec.textParser = [] (const juce::String& text) -> float
    {
        if (text == "1/8")
            return 0.25f;
        if (text == "huge")
            return 2.0f; // past the end
        if (text == "odd")
            return std::numeric_limits<float>::quiet_NaN();
        return -1.0f;
    };
    auto* rate = holder.tree.getParameter ("lfo1-rate");
    auto* sync = holder.tree.getParameter ("lfo1-sync");
    ASSERT_NE (rate, nullptr);
    ASSERT_NE (sync, nullptr);

    ParameterControl control (holder.tree, spec);
    control.setSize (64, 60);
    const auto type = [&control] (const juce::String& text)
    {
        control.openTypedValue ({});
        ASSERT_NE (control.getValueEntry(), nullptr);
        control.getValueEntry()->setText (text, false);
        control.getValueEntry()->onReturnKey();
    };

    test::GestureCounter gestures (*rate);
    sync->setValueNotifyingHost (1.0f);
    type ("  1/8 ");
    EXPECT_NEAR (rate->getValue(), 0.25f, 1.0e-6f);
    EXPECT_EQ (gestures.begins, 1);

    const float before = rate->getValue();
    type ("huge");
    EXPECT_EQ (rate->getValue(), before);
    type ("99999999999999999999 Hz");
    EXPECT_EQ (rate->getValue(), before);

    // The parser says no (or gives no number): the parameter reads the text
    // (the rate has no reading of its own: a plain normalised number).
    type ("0.6");
    EXPECT_NEAR (rate->getValue(), 0.6f, 1.0e-4f);
    type ("odd");
    EXPECT_NEAR (rate->getValue(), 0.6f, 1.0e-4f);
    type ("2.5 Hz"); // read as 2.5 of 0..1: past the end
    EXPECT_NEAR (rate->getValue(), 0.6f, 1.0e-4f);

    // Sync off: the parameter's own reading, even of "1/8".
    sync->setValueNotifyingHost (0.0f);
    type ("1/8");
    EXPECT_NE (rate->getValue(), 0.25f);
    EXPECT_TRUE (gestures.balanced());
    test::pumpMessages (30);
}
} // namespace brevalon
