// Gallery sheet of the play page: the whole page, each card with the settings
// its picture shows (bend range, transposition past the ruler's ends, glide
// times and curves, one to sixteen unison voices) and the play strip.

#include "support/ParameterOnlyProcessor.h"
#include "tools/gallery/Gallery.h"
#include "ui/pages/sources/PlayPage.h"

#include <initializer_list>
#include <utility>

namespace brevalon::gallery
{
namespace
{
    using Settings = std::initializer_list<std::pair<const char*, float>>;

    // The height serves the whole page and the cards made by card(). The width is only card()'s
    // default, and the voice cards replace it with 120.
    constexpr int cardWidth = 300, cardHeight = 174;

    // Turns a transposition into the normalised 0 to 1 value that the parameter takes, over a span
    // of 128 semitones starting at -64. So 0 gives 0.5, +40 gives 104 / 128 = 0.8125 and -30 gives
    // 34 / 128 = 0.2656. Nothing is clamped, so s has to stay within -64 to +64.
    float semitones (int s)
    {
        return (float) (s + 64) / 128.0f;
    }

    // A tree of the product's parameters with some of them set, kept by the sheet.
    juce::AudioProcessorValueTreeState& treeWith (Sheet& sheet, Settings settings)
    {
        // Each call makes a fresh set of parameters, so the settings of one card never show on
        // another.
        auto holder = std::make_shared<test::ProductParameterHolder>();
        // The function returns a reference into the holder, so the sheet has to share ownership
        // before the local pointer goes out of scope.
        sheet.keep (holder);
        // Values are normalised, not in the parameter's own units. An id the tree doesn't know is
        // skipped silently, so a misspelt one leaves its card at the default.
        for (const auto& [id, value] : settings)
            if (auto* p = holder->tree.getParameter (id))
                p->setValueNotifyingHost (value);
        return holder->tree;
    }

    // The stack card's parameters with a voice count of 1 to 16, which the
    // picture draws beyond the engine's own eight.
    struct SixteenVoices : test::ParameterOnlyProcessor
    {
        static juce::AudioProcessorValueTreeState::ParameterLayout layout()
        {
            juce::StringArray counts;
            // The choices read "1" to "16", so the index of a choice is one less than its voice
            // count.
            for (int n = 1; n <= 16; ++n)
                counts.add (juce::String (n));
            juce::AudioProcessorValueTreeState::ParameterLayout l;
            // The default index 15 is the choice "16", so the card shows sixteen voices without
            // anything being set.
            l.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "unison-voices", 1 }, "Voices", counts, 15));
            l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "unison-detune", 1 }, "Detune",
                                                                juce::NormalisableRange<float> (0.0f, 1.0f), 0.5f));
            l.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "unison-width", 1 }, "Width",
                                                                juce::NormalisableRange<float> (0.0f, 1.0f), 1.0f));
            return l;
        }
        // The tree is attached to this processor, whose base is already constructed when the
        // member initialisers run.
        juce::AudioProcessorValueTreeState tree { *this, nullptr, "PARAMS", layout() };
    };

    // Makes one card of the page by itself. The group is an index into playGroups() and isn't
    // checked; the sheet uses 0 for pitch, 1 for voice, 2 for glide and 3 for stack. The tree
    // comes in by reference, so callers pass one that the sheet keeps.
    std::unique_ptr<juce::Component> card (juce::AudioProcessorValueTreeState& tree, size_t group, int width = cardWidth)
    {
        auto c = std::make_unique<PlayPage::GroupCard> (tree, playGroups()[group]);
        c->setSize (width, cardHeight);
        return c;
    }

    std::unique_ptr<juce::Component> playPageSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Play page");

        sheet->row ("the page at the editor's width (defaults)");
        // Empty settings leave the parameters at their defaults.
        auto page = makePlayPage (treeWith (*sheet, {}));
        page->setSize (1232, cardHeight);
        sheet->add ("play page", std::move (page), Ground::drawer);

        sheet->row ("pitch: bend 0 and 1, transposition past +24 and -24");
        sheet->add ("bend 0", card (treeWith (*sheet, { { "pitch-bend-range", 0.0f } }), 0), Ground::drawer);
        sheet->add ("bend 1", card (treeWith (*sheet, { { "pitch-bend-range", 1.0f } }), 0), Ground::drawer);
        // 0.8125 is passed here for +40 semitones, well past the ruler's end at +24, so the card
        // has to show a value it has no room for.
        sheet->add ("bend 0.5, +40 st",
                    card (treeWith (*sheet, { { "pitch-bend-range", 0.5f }, { "semitones", semitones (40) } }), 0), Ground::drawer);
        sheet->add ("bend 1, -30 st",
                    card (treeWith (*sheet, { { "pitch-bend-range", 1.0f }, { "semitones", semitones (-30) } }), 0), Ground::drawer);

        sheet->row ("glide: time 0, then 0.25 and 1 with the linear, exponential and S curves");
        sheet->add ("0", card (treeWith (*sheet, { { "porta-amount", 0.0f } }), 2), Ground::drawer);
        const char* curves[] = { "linear", "exp", "s-curve" };
        // Two times with three curves each give six cards, labelled from "0.25 linear" to "1.00
        // s-curve". The curve value is the middle of its third: 0.167, 0.5 or 0.833. Rounded to
        // the nearest of three choices, these are 0, 1 and 2. The "porta-always" switch is on for
        // the S curve only, so both of its states appear.
        for (const float amount : { 0.25f, 1.0f })
            for (int c = 0; c < 3; ++c)
                sheet->add (juce::String (amount, 2) + " " + curves[c],
                            card (treeWith (*sheet, { { "porta-amount", amount }, { "porta-curve", ((float) c + 0.5f) / 3.0f },
                                                      { "porta-always", c == 2 ? 1.0f : 0.0f } }),
                                  2),
                            Ground::drawer);

        sheet->row ("stack: 1 voice, 4 voices, 16 voices, 16 voices without detune");
        sheet->add ("1 voice", card (treeWith (*sheet, { { "unison-voices", 0.0f }, { "unison-detune", 0.6f } }), 3), Ground::drawer);
        // With eight counts to choose from, 0.4 is 2.8 of the seven steps and rounds to index 3,
        // which is four voices.
        sheet->add ("4 voices", card (treeWith (*sheet, { { "unison-voices", 0.4f }, { "unison-detune", 0.4f }, { "unison-width", 0.6f } }), 3),
                    Ground::drawer);
        auto sixteen = std::make_shared<SixteenVoices>();
        sheet->keep (sixteen);
        sheet->add ("16 voices", card (sixteen->tree, 3), Ground::drawer);
        // A second holder is needed because changing the detune in the first would also change the
        // card before this one.
        auto flat = std::make_shared<SixteenVoices>();
        flat->tree.getParameter ("unison-detune")->setValueNotifyingHost (0.0f);
        sheet->keep (flat);
        sheet->add ("16 voices, detune 0", card (flat->tree, 3), Ground::drawer);

        sheet->row ("voice: poly, mono with legato; three rows at 206 px");
        sheet->add ("poly", card (treeWith (*sheet, {}), 1, 120), Ground::drawer);
        sheet->add ("mono, legato", card (treeWith (*sheet, { { "voice-mono", 1.0f }, { "voice-legato", 1.0f } }), 1, 120),
                    Ground::drawer);
        // Built directly because card() fixes the height at 174, and this card needs 206.
        auto tall = std::make_unique<PlayPage::GroupCard> (treeWith (*sheet, {}), playGroups()[1]);
        tall->setSize (120, 206);
        sheet->add ("three rows", std::move (tall), Ground::drawer);

        sheet->row ("play strip: defaults, mono with legato, glide and bend");
        auto strip = std::make_unique<PlayStrip> (treeWith (*sheet, {}));
        strip->setSize (205, 60);
        sheet->add ("poly", std::move (strip), Ground::backdrop);
        auto mono = std::make_unique<PlayStrip> (treeWith (
            *sheet, { { "voice-mono", 1.0f }, { "voice-legato", 1.0f }, { "porta-amount", 0.4f }, { "pitch-bend-range", 1.0f } }));
        mono->setSize (205, 60);
        sheet->add ("mono, legato", std::move (mono), Ground::backdrop);

        sheet->finish();
        return sheet;
    }

    // Constructing this object at namespace scope registers the sheet. It hands over the function
    // itself, so no sheet is built at this point.
    const Register playPageEntry { "play-page", "Play page", playPageSheet };
} // namespace
} // namespace brevalon::gallery
