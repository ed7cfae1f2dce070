// Gallery sheets of the source cards of the standing panel: every page of each
// oscillator card, switched on and off (the X-MOD grid dimmed with its card),
// oscillator 2's TONE page with H.Sync in its bottom row, the sub card's two
// pages on and off, the noise card's three sources with one switched off, the
// filter cards on a basic type, a character model and Vowel, on and off, and
// the whole panel as the editor places it.

#include "engine/processor/BrevalonProcessor.h"
#include "engine/wavetables/WaveCatalogue.h"
#include "engine/wavetables/WavetableBank.h"
#include "tools/gallery/Gallery.h"
#include "ui/controls/ParameterFollower.h"
#include "engine/voice/dsp/FilterModels.h"
#include "ui/pages/sources/FilterCard.h"
#include "ui/pages/sources/OscCard.h"
#include "ui/pages/sources/StandingPanel.h"
#include "ui/pages/sources/SubNoiseCards.h"
#include "ui/pages/sources/WaveformWaterfall.h"

#include <initializer_list>
#include <utility>

namespace brevalon::gallery
{
namespace
{
    using Settings = std::initializer_list<std::pair<const char*, float>>;

    // Oscillator and filter cards share the width, noise and filter cards share noiseHeight, and
    // the sub and noise cards share subWidth.
    constexpr int cardWidth = 324, cardHeight = 178, noiseHeight = 176, subWidth = 254;
    // Kept as a float so that the wave settings below divide without integer truncation.
    constexpr float waveSlots = (float) waveSlotCount;

    // A processor with a sound of a few routes, kept by the sheet.
    BrevalonProcessor& soundFor (Sheet& sheet, Settings extra = {})
    {
        // These are the waves that osc1-wave to osc3-wave select below (2.5, 9.5 and 25.5 over the
        // slot count). Change the two lists together, so that each picture finds its table already
        // built.
        for (int wave : { 2, 9, 25 })
            WavetableBank::instance().buildNow (wave);
        auto processor = std::make_shared<BrevalonProcessor>();
        // The sheet shares ownership, which keeps the returned reference and the cards built on
        // its parameters valid after this function ends.
        sheet.keep (processor);
        // Values are normalised to 0..1. A choice is written as (index + 0.5) / count, the middle
        // of its step: 2.5 / 6 = 0.417 lies inside the third of six steps, clear of both borders,
        // so rounding cannot tip it into a neighbour.
        const Settings sound {
            { "osc1-wave", 2.5f / waveSlots },  { "osc2-wave", 9.5f / waveSlots }, { "osc3-wave", 25.5f / waveSlots },
            { "osc1-position", 0.3f },          { "osc2-position", 0.6f },         { "osc1-xmod-source", 0.5f },
            { "osc1-xmod-depth", 0.7f },        { "osc1-xmod-dest", 0.75f },       { "osc3-xmod-source", 5.0f / 6.0f },
            { "osc3-xmod-depth", 0.4f },        { "osc2-unison", 3.5f / 8.0f },    { "ring-level", 0.35f },
            { "osc2-on", 1.0f }, { "osc3-on", 1.0f }, { "noise-on", 1.0f }, { "noise2-on", 1.0f },             { "noise3-on", 1.0f },
            { "noise-type", 1.5f / 35.0f },     { "noise2-type", 12.5f / 35.0f },  { "noise3-type", 33.5f / 35.0f },
            { "noise3-sync", 1.0f },            { "sub-wave", 2.5f / 6.0f },       { "route-osc1-f1", 0.8f },
            { "route-osc1-f2", 0.3f },          { "route-sub-f1", 0.6f },
        };
        const auto apply = [&processor] (Settings settings)
        {
            // An id the tree does not know is skipped without a message, so a mistyped id shows up
            // only as a card left at its default.
            for (const auto& [id, value] : settings)
                if (auto* p = processor->parameters.getParameter (id))
                    p->setValueNotifyingHost (value);
        };
        apply (sound);
        // Applied second so that the caller's values win: osc2-on is first set to 1 by the common
        // sound and then to 0 for the switched-off processor.
        apply (extra);
        // Runs after both lists, so that changes from either are delivered before a card is built
        // on this processor.
        ParameterFollower::deliverPendingChanges();
        return *processor;
    }

    // The card refers to the processor's parameters, so the processor must outlive it; soundFor
    // sees to that through the sheet. Here n counts from 1 and page from 0.
    std::unique_ptr<juce::Component> oscCard (BrevalonProcessor& processor, int n, int page)
    {
        auto card = std::make_unique<standing::OscCard> (processor.parameters, n);
        card->setSize (cardWidth, cardHeight);
        card->selectPage (page);
        // Brings the wave picture up to date by hand once size and page are set, as the sheet
        // wants a still image of the current settings.
        card->getWaterfall().followLiveState();
        return card;
    }

    std::unique_ptr<juce::Component> subCard (BrevalonProcessor& processor, int page)
    {
        auto card = std::make_unique<standing::SubCard> (processor.parameters);
        card->setSize (subWidth, cardHeight);
        card->selectPage (page);
        return card;
    }

    // The page number picks the noise source, counted from 0: page 1 is source 2.
    std::unique_ptr<juce::Component> noiseCard (BrevalonProcessor& processor, int page)
    {
        auto card = std::make_unique<standing::NoiseCard> (processor.parameters);
        card->setSize (subWidth, noiseHeight);
        card->selectPage (page);
        return card;
    }

    std::unique_ptr<juce::Component> filterCard (BrevalonProcessor& processor, int n, int page)
    {
        auto card = std::make_unique<standing::FilterCard> (processor.parameters, n);
        card->setSize (cardWidth, noiseHeight);
        card->selectPage (page);
        return card;
    }

    // Gives the middle of model m's step as a normalised value, like the choices in soundFor;
    // model 8 becomes 8.5 / filterModelCount. m counts from 0 and must stay below
    // filterModelCount.
    float filterModel (int m) { return ((float) m + 0.5f) / (float) filterModelCount; }

    // Indexed by the number given to selectPage, so the order has to follow the card's own pages;
    // the loops up to 6 rely on there being six names.
    const char* const pageNames[] = { "WAVE", "X-MOD", "TONE", "UNI", "PITCH", "MORPH" };

    std::unique_ptr<juce::Component> oscillatorCardSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Oscillator cards");
        auto& on = soundFor (*sheet);
        // A processor holds one state of each switch, so cards shown on and off side by side need
        // two processors with otherwise equal sounds.
        auto& off = soundFor (*sheet, { { "osc1-on", 0.0f }, { "osc2-on", 0.0f } });

        sheet->row ("osc 1, every page, switched on");
        for (int page = 0; page < 6; ++page)
            sheet->add (pageNames[page], oscCard (on, 1, page));

        sheet->row ("osc 2 (H.Sync in the TONE page's bottom row, unison on) and osc 3");
        // X-MOD, TONE and UNI; the common sound gives oscillator 2 a unison setting for the last
        // of them.
        for (int page : { 1, 2, 3 })
            sheet->add (juce::String ("osc 2 ") + pageNames[page], oscCard (on, 2, page));
        // WAVE, X-MOD and PITCH; the X-MOD page shows the source and depth the common sound sets
        // for oscillator 3.
        for (int page : { 0, 1, 4 })
            sheet->add (juce::String ("osc 3 ") + pageNames[page], oscCard (on, 3, page));

        sheet->row ("switched off: the X-MOD grid dims with its card");
        for (int page = 0; page < 6; ++page)
            sheet->add (juce::String ("osc 1 off ") + pageNames[page], oscCard (off, 1, page));

        sheet->finish();
        return sheet;
    }

    std::unique_ptr<juce::Component> subNoiseCardSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Sub and noise cards");
        auto& on = soundFor (*sheet);
        // The sub wave moves to the top of its range, replacing the 2.5 / 6 of the common sound.
        // Only source 2 of the noise card is switched off, so source 1 can be shown running beside
        // it.
        auto& off = soundFor (*sheet, { { "sub-on", 0.0f }, { "noise2-on", 0.0f }, { "sub-wave", 1.0f } });

        sheet->row ("sub: WAVE and UNI, switched on and off (saw, wave 5, drawn muted)");
        sheet->add ("WAVE", subCard (on, 0));
        sheet->add ("UNI", subCard (on, 1));
        sheet->add ("off, WAVE", subCard (off, 0));
        sheet->add ("off, UNI", subCard (off, 1));

        sheet->row ("noise: Pink, Ride Bell, Cave Rumble synced; source 2 switched off (no tab dot)");
        for (int page = 0; page < 3; ++page)
            sheet->add ("source " + juce::String (page + 1), noiseCard (on, page));
        // Both cards come from the same processor and differ only in the page, which shows the
        // tabs from a running source as well as from the silent one.
        sheet->add ("source 2 off", noiseCard (off, 1));
        sheet->add ("source 1 beside it", noiseCard (off, 0));

        sheet->finish();
        return sheet;
    }

    std::unique_ptr<juce::Component> filterCardSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Filter cards");
        // Filter 1 a basic low-pass, filter 2 a character model (its Amount
        // relabelled), filter 3 Vowel (the cutoff as vowels).
        const Settings models { { "filter-on", 1.0f },       { "filter2-on", 1.0f },       { "filter3-on", 1.0f },
                                { "filter-type", filterModel (0) }, { "filter2-type", filterModel (8) },
                                { "filter3-type", filterModel (42) }, { "cutoff", 0.55f }, { "res", 0.6f },
                                { "filter2-cutoff", 0.4f }, { "filter2-res", 0.5f }, { "filter2-amount", 0.7f },
                                { "filter3-cutoff", 0.5f }, { "filter-attack", 0.2f }, { "filter-sustain", 0.6f } };
        // The list is a named initializer_list, so its values live until the function ends and
        // both calls can read them.
        auto& on = soundFor (*sheet, models);
        auto& off = soundFor (*sheet, models);
        // Switched off afterwards because models itself sets the three switches to 1; everything
        // else stays equal to the processor that is on.
        for (const char* id : { "filter-on", "filter2-on", "filter3-on" })
            off.parameters.getParameter (id)->setValueNotifyingHost (0.0f);
        // The delivery inside soundFor ran before these switches changed, so a second one is
        // needed before the cards are made.
        ParameterFollower::deliverPendingChanges();

        sheet->row ("switched on: low-pass, a character model (Amount relabelled), Vowel; the ENV page");
        for (int n = 1; n <= 3; ++n)
            sheet->add ("filter " + juce::String (n), filterCard (on, n, 0));
        // Page 1 of a filter card is its envelope; filter 1 is used because models gives it an
        // attack and a sustain.
        sheet->add ("filter 1 ENV", filterCard (on, 1, 1));

        sheet->row ("switched off: the curve and controls dimmed");
        for (int n = 1; n <= 3; ++n)
            sheet->add ("filter " + juce::String (n) + " off", filterCard (off, n, 0));
        sheet->add ("filter 1 off, ENV", filterCard (off, 1, 1));

        sheet->finish();
        return sheet;
    }

    std::unique_ptr<juce::Component> standingPanelSheet()
    {
        auto sheet = std::make_unique<Sheet> ("Standing panel");
        auto& on = soundFor (*sheet);
        auto panel = std::make_unique<StandingPanel> (on.parameters);
        panel->setSize (1232, 360);
        // Each card gets a page other than its neighbour's, using the same page numbers as the
        // single cards: 1 is X-MOD and 2 is TONE for an oscillator, 1 is ENV for a filter.
        panel->oscCard (2)->selectPage (1);
        panel->oscCard (3)->selectPage (2);
        panel->filterCard (2)->selectPage (1);
        // The same refresh that oscCard does for a single card, repeated since the panel makes its
        // own cards.
        for (int n = 1; n <= 3; ++n)
            panel->oscCard (n)->getWaterfall().followLiveState();
        sheet->row ("as the editor places it, 1232 px wide: osc 2 on X-MOD, osc 3 on TONE, filter 2 on ENV");
        // Ownership passes to the sheet here, so page choices and refreshes have to come before
        // this line.
        sheet->add ("standing panel", std::move (panel), Ground::backdrop);
        sheet->finish();
        return sheet;
    }

    // Registration happens in the constructor during static initialisation. It is handed the
    // function, not a finished sheet; the same holds for the three entries below.
    const Register oscillatorCardEntry { "oscillator-cards", "Oscillator cards", oscillatorCardSheet };
    const Register subNoiseCardEntry { "sub-noise-cards", "Sub and noise cards", subNoiseCardSheet };
    const Register filterCardEntry { "filter-cards", "Filter cards", filterCardSheet };
    const Register standingPanelEntry { "standing-panel", "Standing panel", standingPanelSheet };
} // namespace
} // namespace brevalon::gallery
