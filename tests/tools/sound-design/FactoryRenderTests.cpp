// Every factory sound rendered through the processor as its category is
// played (offline, 48 kHz): it sounds, stays finite and below the limiter,
// sits near its category's loudness, decays or sustains as its category
// should, and its players play; no two sounds render alike or share their
// settings. Sanitizer builds render every eighth sound of each category.

#include "library/FactorySounds.h"
#include "library/PatchStorage.h"
#include "tools/sound-design/Audition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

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
};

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
                              patch != nullptr ? patch->toString() : juce::String() });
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
    }

    std::vector<float> loudness;
    for (const auto& m : measures)
        loudness.push_back (m.loudnessDb);
    std::nth_element (loudness.begin(), loudness.begin() + (long) loudness.size() / 2, loudness.end());
    const float median = loudness[loudness.size() / 2];
    for (size_t i = 0; i < sounds.size(); ++i)
        EXPECT_NEAR (measures[i].loudnessDb, median, 4.0f) << sounds[i]->name << " against the " << category << " median";
}

INSTANTIATE_TEST_SUITE_P (Categories, FactoryRender,
                          ::testing::Values ("Arp", "Bass", "Chord", "FX", "Keys", "Lead", "Pad", "Percussion", "Pluck",
                                             "Sequence", "Texture"));

TEST (FactoryBankSounds, NoTwoRenderAlike)
{
    // Short renders of every sound, compared pair by pair.
    struct Picture
    {
        const Sound* sound;
        std::vector<float> bands;
    };
    std::vector<Picture> pictures;
    for (const char* category : { "Arp", "Bass", "Chord", "FX", "Keys", "Lead", "Pad", "Percussion", "Pluck", "Sequence", "Texture" })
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
} // namespace
} // namespace brevalon::sounddesign
