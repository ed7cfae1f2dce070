// Every factory sound rendered through the processor as its category is
// played (offline, 48 kHz): it sounds, stays finite and below the limiter,
// sits near its category's loudness, decays or sustains as its category
// should, its players play, and it shows what the cues of its name promise;
// no two sounds render alike or share their settings, no two of a category
// share a structure, none differs from another only in the final touch, each
// has its own description, and every sound has at least two macros that
// change it audibly. Sanitizer builds render every eighth sound of each
// category.

#include "library/FactorySounds.h"
#include "library/PatchStorage.h"
#include "tools/sound-design/Audition.h"
#include "tools/sound-design/Cues.h"
#include "tools/sound-design/Structure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#ifndef BREVALON_FACTORY_RENDER_STRIDE
 #define BREVALON_FACTORY_RENDER_STRIDE 1
#endif

namespace brevalon::sounddesign
{
namespace
{
struct Sound
{
    juce::String name;
    juce::String category;
    juce::String patchXml;
    juce::String description;
};

const char* const categories[] { "Arp", "Bass", "Chord", "FX", "Keys", "Lead", "Pad", "Percussion", "Pluck", "Sequence", "Texture" };

const std::vector<Sound>& factorySounds()
{
    static const std::vector<Sound> sounds = []
    {
        std::vector<Sound> list;
        for (const auto& s : patchstorage::bakedInFactorySounds())
        {
            const auto document = juce::parseXML (s.text);
            const auto* patch = document != nullptr ? patchstorage::storedPatch (*document) : nullptr;
            list.push_back ({ s.name, s.path.fromFirstOccurrenceOf ("/", false, false),
                              patch != nullptr ? patch->toString() : juce::String(),
                              document != nullptr ? document->getStringAttribute ("description") : juce::String() });
        }
        return list;
    }();
    return sounds;
}

// The sounds of a category that this build renders.
std::vector<const Sound*> rendered (const juce::String& category)
{
    std::vector<const Sound*> list;
    int index = 0;
    for (const auto& s : factorySounds())
        if (s.category == category && index++ % BREVALON_FACTORY_RENDER_STRIDE == 0)
            list.push_back (&s);
    return list;
}

class FactoryRender : public ::testing::TestWithParam<const char*>
{
};

TEST_P (FactoryRender, EverySoundOfTheCategoryPlaysAsItShould)
{
    const juce::String category (GetParam());
    const auto sounds = rendered (category);
    ASSERT_FALSE (sounds.empty());

    std::vector<Measures> measures;
    for (const auto* sound : sounds)
    {
        SCOPED_TRACE (sound->name.toStdString());
        ASSERT_TRUE (sound->patchXml.isNotEmpty());
        const auto audition = auditionPatch (sound->patchXml, category);
        ASSERT_EQ (audition.audio.getNumSamples(), (int) std::lround (audition.plan.totalSeconds * Audition::sampleRate))
            << "the patch did not load";
        const auto m = measure (audition);
        measures.push_back (m);

        EXPECT_TRUE (audition.finite);
        EXPECT_GT (m.rmsDb, -40.0f) << "it must sound";
        EXPECT_LT (m.peakDb, -0.5f) << "the peak before the limiter";
        if (category == "Pluck" || category == "Percussion")
        {
            EXPECT_LT (m.tailDb, -40.0f) << "it must die away within 3 s";
        }
        if (category == "Pad" || category == "Texture")
        {
            EXPECT_GT (m.sustainDb, -10.0f) << "it must hold while the keys are down";
        }
        if (category == "Arp" || category == "Sequence")
        {
            EXPECT_GT (audition.notesStarted, (int) audition.plan.notes.size()) << "its player must play";
        }

        // The name keeps its promises: every cue it carries, on this render.
        for (const auto& miss : missedCues (sound->name, category, audition))
            ADD_FAILURE() << sound->name << " misses the cue " << miss;
    }

    std::vector<float> loudness;
    for (const auto& m : measures)
        loudness.push_back (m.loudnessDb);
    std::nth_element (loudness.begin(), loudness.begin() + (long) loudness.size() / 2, loudness.end());
    const float median = loudness[loudness.size() / 2];
    for (size_t i = 0; i < sounds.size(); ++i)
        EXPECT_NEAR (measures[i].loudnessDb, median, 4.0f) << sounds[i]->name << " against the " << category << " median";
}

INSTANTIATE_TEST_SUITE_P (Categories, FactoryRender, ::testing::ValuesIn (categories));

class FactoryVariety : public ::testing::TestWithParam<const char*>
{
};

// Short renders of every sound of the category: no two render alike (the
// spectral pictures at least 2 dB apart), and at least two of each sound's
// macros move it audibly (the audit report's AUDIO DELTA rule: above the
// noise floor of two renders as stored).
TEST_P (FactoryVariety, EverySoundOfTheCategoryIsItsOwnAndItsMacrosMoveIt)
{
    const juce::String category (GetParam());
    const auto sounds = rendered (category);
    ASSERT_FALSE (sounds.empty());

    std::vector<std::vector<float>> pictures;
    for (const auto* sound : sounds)
    {
        const auto reference = auditionPatch (sound->patchXml, category, shortRenderSeconds);
        pictures.push_back (fingerprint (reference));

        const auto deltas = macroDeltas (sound->patchXml, category, reference);
        int audible = 0;
        juce::StringArray found;
        for (const auto& macro : deltas.macros)
        {
            EXPECT_TRUE (macro.name.isNotEmpty()) << sound->name << " has a macro without a name";
            audible += movesAudibly (macro, deltas.floorDb) ? 1 : 0;
            found.add (macro.name + " " + juce::String (macro.deltaDb, 1) + " dB / " + juce::String (macro.spectralDb, 1) + " dB");
        }
        EXPECT_GE (audible, 2) << sound->name << ": macros " << found.joinIntoString (", ") << " over a floor of "
                               << deltas.floorDb << " dB";
    }

    for (size_t i = 0; i < sounds.size(); ++i)
        for (size_t j = i + 1; j < sounds.size(); ++j)
        {
            const auto d = spectralDistance (pictures[i], pictures[j]);
            EXPECT_GT (d, 2.0f) << sounds[i]->name << " and " << sounds[j]->name << " render alike (" << d << " dB)";
        }
}

INSTANTIATE_TEST_SUITE_P (Categories, FactoryVariety, ::testing::ValuesIn (categories));

TEST (FactoryBankSounds, NoTwoRenderAlike)
{
    // Short renders of every sound, compared pair by pair.
    struct Picture
    {
        const Sound* sound;
        std::vector<float> bands;
    };
    std::vector<Picture> pictures;
    for (const char* category : categories)
        for (const auto* sound : rendered (category))
            pictures.push_back ({ sound, fingerprint (auditionPatch (sound->patchXml, category, 0.75)) });

    float closest = 1.0e9f;
    juce::String closestPair;
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
        {
            const auto d = spectralDistance (pictures[i].bands, pictures[j].bands);
            if (d < closest)
            {
                closest = d;
                closestPair = pictures[i].sound->name + " and " + pictures[j].sound->name;
            }
        }
    EXPECT_GT (closest, 0.5f) << closestPair << " render alike";
}

TEST (FactoryBankSounds, NoTwoShareTheirSettings)
{
    std::map<juce::String, juce::String> seen;
    for (const auto& sound : factorySounds())
    {
        const auto [at, fresh] = seen.emplace (sound.patchXml, sound.name);
        EXPECT_TRUE (fresh) << sound.name << " has the settings of " << at->second;
    }
    EXPECT_EQ (seen.size(), 542u);
}

TEST (FactoryBankSounds, NoTwoOfACategoryShareTheirStructure)
{
    std::map<juce::String, std::map<juce::String, juce::String>> seen; // category: structure, name
    for (const auto& sound : factorySounds())
    {
        const auto structure = structureOf (sound.patchXml);
        ASSERT_TRUE (structure.isNotEmpty()) << sound.name;
        const auto [at, fresh] = seen[sound.category].emplace (structure, sound.name);
        EXPECT_TRUE (fresh) << sound.name << " has the structure of " << at->second << ": " << structure;
    }
}

TEST (FactoryBankSounds, NoTwoDifferOnlyInTheFinalTouch)
{
    std::map<juce::String, juce::String> seen;
    for (const auto& sound : factorySounds())
    {
        const auto [at, fresh] = seen.emplace (untouchedSettings (sound.patchXml), sound.name);
        EXPECT_TRUE (fresh) << sound.name << " differs from " << at->second << " only in "
                            << touchParameters().joinIntoString (", ");
    }
}

TEST (FactoryBankSounds, EveryDescriptionIsItsOwn)
{
    std::map<juce::String, juce::String> seen;
    for (const auto& sound : factorySounds())
    {
        EXPECT_GE (sound.description.length(), 80) << sound.name << ": " << sound.description;
        const auto [at, fresh] = seen.emplace (sound.description, sound.name);
        EXPECT_TRUE (fresh) << sound.name << " has the description of " << at->second;
    }
    EXPECT_EQ (seen.size(), 542u);
}

// Every cue of the table is carried by some factory name (the render tests
// check each name's cues on its render).
TEST (FactoryBankSounds, EveryCueOfTheTableIsCarriedByAName)
{
    std::set<juce::String> carried;
    for (const auto& sound : factorySounds())
        for (const auto* cue : cuesOf (sound.name, sound.category))
            carried.insert (cue->name);
    for (const auto& cue : cueTable())
        EXPECT_EQ (carried.count (cue.name), 1u) << "no factory name carries the cue " << cue.name;
}
} // namespace
} // namespace brevalon::sounddesign
