// Gallery sheets of the effect pictures, one sheet per family: each effect at
// its defaults and with each knob its picture reads at 0 and at 1, painted
// through the picture entry point at a fixed time and level, in a grid well
// as on a slot card.

#include "engine/effects/EffectTable.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "engine/voice/dsp/SlotHelpers.h"
#include "tools/gallery/Gallery.h"
#include "ui/pages/fxrack/FxPictures.h"
#include "ui/shared/PageDrawing.h"

#include <map>

namespace brevalon::gallery
{
namespace
{
    // Paints one effect picture many times over so that the influence of its knobs can be compared
    // side by side. familySheet reads an effect's default knobs from a processor, copies that list
    // for each variation, changes the copy and gives it to a PictureCell. The cell owns its values
    // and paints them at a fixed time and level, so repaints use the same inputs. The Register
    // constants at the end pair a gallery id and title with a lambda that calls familySheet for
    // that family's effect types.
    constexpr int pictureCellWidth = 150, pictureCellHeight = 96, cellsPerRow = 9;

    class PictureCell : public juce::Component
    {
    public:
        // Takes the knob list by value and moves it in, so the cell does not depend on the vector
        // it was built from. Position i in the list is the effect's parameter i.
        PictureCell (int type, std::vector<float> knobs, double time, float level)
            : effect (type), values (std::move (knobs)), seconds (time), slotLevel (level)
        {
            setSize (pictureCellWidth, pictureCellHeight);
        }

        // The knob lookup passed to the picture answers 0 for an index outside the list, so a
        // picture may ask for a knob the effect lacks without reading past the vector.
        void paint (juce::Graphics& g) override
        {
            const auto well = getLocalBounds().toFloat();
            paintGridWell (g, well, 6, 3);
            // The picture is inset within the well: in a 150 by 96 cell it starts at (8, 7) and is
            // 127 by 82, which leaves 15 px free on the right and 7 px below.
            fxpictures::paint (g, effect, { 8.0f, 7.0f, well.getWidth() - 23.0f, well.getHeight() - 14.0f },
                               fxpictures::effectHue (effect),
                               [this] (int i) { return i >= 0 && i < (int) values.size() ? values[(size_t) i] : 0.0f; },
                               seconds, slotLevel);
        }

    private:
        int effect;
        std::vector<float> values;
        double seconds;
        float slotLevel;
    };

    // The effect's knobs at their defaults (as the processor registers them).
    std::vector<float> defaultKnobs (BrevalonProcessor& processor, int type)
    {
        std::vector<float> values;
        for (int i = 0; i < fxrack::parameterCount (type); ++i)
        {
            // Parameter ids are made per slot; slot 0 stands in for the rest here. getDefaultValue
            // is normalised, so the list holds values from 0 to 1.
            auto* p = processor.parameters.getParameter (fxrack::slotParameterId (0, type, i));
            // A parameter that is not found still adds an entry, because skipping it would shift
            // the later knobs to wrong indices.
            values.push_back (p != nullptr ? p->getDefaultValue() : 0.0f);
        }
        return values;
    }

    // Settings beyond one knob at a time: DELAY's three modes and ping-pong
    // at its longest train, a FILTER that is heard.
    struct ExtraCell
    {
        // Compared with the type familySheet is working on, so an entry shows up only on the sheet
        // that lists this effect.
        int type;
        const char* caption;
        // Pairs of parameter index and normalised value, laid over the defaults; knobs not named
        // here keep their default.
        std::vector<std::pair<int, float>> knobs;
    };
    // The list is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    const std::vector<ExtraCell>& extraCells()
    {
        // The tape entry, for example, puts knob 7 at 0.5, 11 at 1, 12 at 0.6 and 2 at 1. Indices
        // must be below the effect's parameter count, since familySheet writes to them without a
        // check.
        static const std::vector<ExtraCell> cells {
            { 9, "digital, mix 1", { { 7, 0.0f }, { 2, 1.0f } } },
            { 9, "tape, wow 1", { { 7, 0.5f }, { 11, 1.0f }, { 12, 0.6f }, { 2, 1.0f } } },
            { 9, "BBD, noise 1", { { 7, 1.0f }, { 15, 1.0f }, { 14, 0.2f }, { 2, 1.0f } } },
            { 9, "ping-pong, feedback 0.95, time 0", { { 4, 1.0f }, { 1, 0.95f }, { 0, 0.0f }, { 2, 1.0f } } },
            { 9, "digital, 1 bit", { { 7, 0.0f }, { 9, 0.0f }, { 2, 1.0f } } },
            { 17, "mix 1, cutoff 0.5, res 0.7", { { 5, 1.0f }, { 1, 0.5f }, { 2, 0.7f } } },
            { 17, "mix 1, band pass", { { 5, 1.0f }, { 0, 0.05f }, { 1, 0.5f }, { 2, 0.6f } } },
        };
        return cells;
    }

    std::unique_ptr<juce::Component> familySheet (const juce::String& title, std::initializer_list<int> types)
    {
        auto sheet = std::make_unique<Sheet> (title);
        // One processor serves the whole family, as only default values are read from it.
        auto processor = std::make_shared<BrevalonProcessor>();
        for (const int type : types)
        {
            const juce::String name = fxrack::effectInfo[type].choiceName;
            const auto defaults = defaultKnobs (*processor, type);
            // Cells are collected before any is added to the sheet, so that the rows can be broken
            // by position alone.
            std::vector<std::pair<juce::String, std::vector<float>>> cells { { "defaults", defaults } };
            // Two cells per picture knob: four knobs give 1 + 8 = 9 cells, exactly one row, and a
            // fifth starts a second row.
            for (const int index : fxpictures::pictureParameters (type))
                for (const float v : { 0.0f, 1.0f })
                {
                    // Starts from the defaults again, so that a knob moved for the previous cell
                    // does not carry over.
                    auto knobs = defaults;
                    knobs[(size_t) index] = v;
                    cells.push_back ({ juce::String (fxrack::effectParameters[type].parameter[index]) + " " + juce::String ((int) v),
                                       knobs });
                }
            for (const auto& extra : extraCells())
                if (extra.type == type)
                {
                    auto knobs = defaults;
                    for (const auto& [index, v] : extra.knobs)
                        knobs[(size_t) index] = v;
                    cells.push_back ({ extra.caption, knobs });
                }
            for (size_t i = 0; i < cells.size(); ++i)
            {
                // Starts a row at cells 0, 9, 18 and so on; the first carries the effect's name
                // with the time and level, which must match the numbers given to PictureCell
                // below.
                if (i % cellsPerRow == 0)
                    sheet->row (i == 0 ? name + ": time 1.25 s, level 0.6" : name + " (continued)");
                sheet->add (cells[i].first, std::make_unique<PictureCell> (type, cells[i].second, 1.25, 0.6f), Ground::surface);
            }
        }
        sheet->keep (processor);
        sheet->finish();
        return sheet;
    }

    // The order of the types in the braces is the order in which the effects appear on the sheet.
    const Register distortion { "fx-pictures-distortion", "FX pictures: distortion and dynamics",
                                [] { return familySheet ("FX pictures: distortion and dynamics", { 1, 12, 7, 8, 16, 24 }); } };
    const Register modulation { "fx-pictures-modulation", "FX pictures: modulation and stereo",
                                [] { return familySheet ("FX pictures: modulation and stereo", { 2, 4, 5, 6, 15, 18, 25 }); } };
    const Register time { "fx-pictures-time", "FX pictures: time, space and spectral",
                          [] { return familySheet ("FX pictures: time, space and spectral", { 9, 10, 11, 3 }); } };
    const Register filters { "fx-pictures-filter", "FX pictures: filter, pitch and per note",
                             [] { return familySheet ("FX pictures: filter, pitch and per note", { 14, 17, 19, 22, 13, 20, 21, 23 }); } };
} // namespace
} // namespace brevalon::gallery
