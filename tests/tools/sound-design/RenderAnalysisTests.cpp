// The measures the cue table reads, on signals made here whose answers are
// known: a pitch and its vibrato, a tremolo, onsets and bursts, trends of the
// centroid, partials off and on the harmonics, the low and high energy, and
// the stereo side signal.

#include "tools/sound-design/Analysis.h"
#include "tools/sound-design/Audition.h"
#include "tools/sound-design/Cues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace brevalon::sounddesign
{
namespace
{
constexpr double rate = Audition::sampleRate;
constexpr double pi = 3.141592653589793;

// A render of seconds made sample by sample (left, right) from t in seconds.
Audition made (double seconds, double hold, const std::function<std::pair<float, float> (double)>& at, std::vector<int> notes = { 60 })
{
    Audition a;
    a.plan.notes = notes;
    a.plan.holdSeconds = hold;
    a.plan.totalSeconds = seconds;
    a.notes = notes;
    a.audio.setSize (2, (int) (seconds * rate));
    for (int i = 0; i < a.audio.getNumSamples(); ++i)
    {
        const auto [l, r] = at (i / rate);
        a.audio.setSample (0, i, l);
        a.audio.setSample (1, i, r);
    }
    return a;
}

std::pair<float, float> both (double x) { return { (float) x, (float) x }; }

// A saw-like tone of a few harmonics whose phase follows phase(t).
double harmonics (double phase, int count = 6)
{
    double x = 0.0;
    for (int n = 1; n <= count; ++n)
        x += std::sin (2.0 * pi * n * phase) / n;
    return 0.2 * x;
}

float median (std::vector<float> x)
{
    std::vector<float> kept;
    for (auto v : x)
        if (v > 0.0f)
            kept.push_back (v);
    std::nth_element (kept.begin(), kept.begin() + (long) kept.size() / 2, kept.end());
    return kept[kept.size() / 2];
}

TEST (RenderAnalysis, FollowsThePitchOfAToneToACent)
{
    for (double hz : { 65.41, 130.81, 261.63, 523.25 })
    {
        const auto a = made (1.0, 1.0, [hz] (double t) { return both (harmonics (hz * t)); });
        const RenderAnalysis analysis (a);
        EXPECT_NEAR (centsBetween (median (analysis.pitchHz()), hz), 0.0, 1.0) << hz;
    }
}

TEST (RenderAnalysis, FindsTheRateAndDepthOfATremoloAndAVibrato)
{
    // 6 Hz tremolo of 6 dB on a 261.6 Hz tone.
    const auto tremolo = made (1.4, 1.2, [] (double t)
    {
        const double gain = std::pow (10.0, (3.0 * std::sin (2.0 * pi * 6.0 * t)) / 20.0);
        return both (gain * harmonics (261.63 * t));
    });
    const RenderAnalysis a (tremolo);
    const auto m = strongestModulation (a.levelDb(), a.frameAt (0.1), a.frameAt (1.2), 3.0, 10.0, 0.4);
    EXPECT_NEAR (m.rateHz, 6.0, 0.2);
    EXPECT_NEAR (m.depth, 5.5, 1.0);

    // 5 Hz vibrato of +-30 cents.
    const auto vibrato = made (1.4, 1.2, [] (double t)
    {
        const double depth = 30.0 / 1200.0 * std::log (2.0);
        const double phase = 261.63 * (t - depth / (2.0 * pi * 5.0) * std::cos (2.0 * pi * 5.0 * t));
        return both (harmonics (phase));
    });
    const RenderAnalysis v (vibrato);
    auto track = v.partialTrack (261.63, 0.1, 1.2);
    std::vector<float> cents ((size_t) v.frames(), 0.0f);
    for (size_t i = 0; i < track.size(); ++i)
        cents[(size_t) v.frameAt (0.1) + i] = (float) centsBetween (track[i], 261.63);
    const auto p = strongestModulation (cents, v.frameAt (0.1), v.frameAt (1.2), 4.0, 8.0, 0.4);
    EXPECT_NEAR (p.rateHz, 5.0, 0.2);
    EXPECT_GT (p.depth, 30.0f);
    EXPECT_LT (p.depth, 60.0f);
}

TEST (RenderAnalysis, CountsOnsetsAndNotTheSlowRiseOfASwell)
{
    // Four hits a quarter second apart, each decaying, the first at the start.
    const auto hits = made (1.5, 1.0, [] (double t)
    {
        const double since = std::fmod (t, 0.25);
        return both (t < 1.0 ? std::exp (-since * 30.0) * harmonics (261.63 * t) : 0.0);
    });
    const auto hitOnsets = RenderAnalysis (hits).onsets();
    ASSERT_EQ (hitOnsets.size(), 4u);
    for (size_t i = 0; i < hitOnsets.size(); ++i)
        EXPECT_NEAR (hitOnsets[i], 0.25 * (double) i, 0.011) << "hit " << i;

    // Short notes that die away within the refractory time, each found once.
    const auto shortNotes = made (1.0, 1.0, [] (double t)
    {
        const double since = std::fmod (t, 0.25);
        return both (std::exp (-since * 120.0) * harmonics (261.63 * t));
    });
    EXPECT_EQ (RenderAnalysis (shortNotes).onsets().size(), 4u);

    // A swell over a second: one onset.
    const auto swell = made (1.5, 1.5, [] (double t) { return both (std::min (1.0, t) * harmonics (261.63 * t)); });
    EXPECT_EQ (RenderAnalysis (swell).onsets().size(), 1u);

    // Three bursts 12 ms apart, as a clap.
    const auto clap = made (0.5, 0.5, [] (double t)
    {
        const double since = t < 0.036 ? std::fmod (t, 0.012) : t - 0.024;
        return both (std::exp (-since * 250.0) * std::sin (2.0 * pi * 1234.5 * t + 17.0 * t * t));
    });
    const auto bursts = RenderAnalysis (clap).fineOnsets (0.15);
    ASSERT_EQ (bursts.size(), 3u);
    for (size_t i = 0; i < bursts.size(); ++i)
        EXPECT_NEAR (bursts[i], 0.012 * (double) i, 0.0021) << "burst " << i;
}

TEST (RenderAnalysis, TellsPartialsOffTheHarmonicsFromHarmonicOnes)
{
    const auto bell = made (1.0, 1.0, [] (double t)
    {
        double x = 0.0;
        for (double ratio : { 1.0, 2.76, 5.40, 8.93 })
            x += 0.2 * std::sin (2.0 * pi * 261.63 * ratio * t) / std::sqrt (ratio);
        return both (x * std::exp (-t * 2.0));
    });
    const auto tone = made (1.0, 1.0, [] (double t) { return both (harmonics (261.63 * t) * std::exp (-t * 2.0)); });

    const auto bellCues = cuesOf ("Iron Bell", "Percussion");
    ASSERT_EQ (bellCues.size(), 1u);
    const RenderAnalysis a (bell), b (tone);
    EXPECT_TRUE (bellCues.front()->check ({ a, bell, "Percussion" }).met) << bellCues.front()->check ({ a, bell, "Percussion" }).found;
    EXPECT_FALSE (bellCues.front()->check ({ b, tone, "Percussion" }).met);
}

TEST (RenderAnalysis, TellsShortNotesFromLongOnes)
{
    const auto shortCue = cuesOf ("Pizzicato in Motion", "Arp");
    ASSERT_EQ (shortCue.size(), 1u);
    const auto isShort = [&shortCue] (const Audition& audition)
    {
        const RenderAnalysis a (audition);
        return shortCue.front()->check ({ a, audition, "Arp" }).met;
    };

    // One hit whose wires rattle in again 80 ms after the crack: one note,
    // and a short one.
    const auto crack = made (1.0, 0.5, [] (double t)
    {
        const double rattle = t < 0.08 ? 0.0 : 0.6 * std::exp (-(t - 0.08) * 40.0);
        return both ((std::exp (-t * 60.0) + rattle) * harmonics (261.63 * t));
    });
    EXPECT_TRUE (isShort (crack));

    // A note that rings for half a second is not short.
    const auto ringing = made (1.0, 0.5, [] (double t) { return both (std::exp (-t * 3.0) * harmonics (261.63 * t)); });
    EXPECT_FALSE (isShort (ringing));

    // Notes of a player: each must be short, a rattle in the middle of one
    // counts as a note of its own.
    auto played = made (1.0, 1.0, [] (double t)
    {
        const double since = std::fmod (t, 0.25);
        return both (std::exp (-since * 60.0) * harmonics (261.63 * t));
    });
    played.notesStarted = 4;
    EXPECT_TRUE (isShort (played));
    auto held = made (1.0, 1.0, [] (double t)
    {
        const double since = std::fmod (t, 0.25);
        return both ((0.4 + std::exp (-since * 60.0)) * harmonics (261.63 * t));
    });
    held.notesStarted = 4;
    EXPECT_FALSE (isShort (held));
}

TEST (RenderAnalysis, HearsTheNotesOfAChordAndTheFifthOfATone)
{
    const auto chord = made (1.0, 1.0, [] (double t)
    {
        return both (harmonics (261.63 * t) + harmonics (329.63 * t) + harmonics (392.0 * t));
    });
    const auto fifths = made (1.0, 1.0, [] (double t) { return both (harmonics (261.63 * t) + 0.5 * harmonics (392.0 * t)); });
    const auto tone = made (1.0, 1.0, [] (double t) { return both (harmonics (261.63 * t)); });
    const auto check = [] (const char* name, const char* category, const Audition& audition)
    {
        const auto cues = cuesOf (name, category);
        EXPECT_EQ (cues.size(), 1u) << name;
        const RenderAnalysis a (audition);
        return ! cues.empty() && cues.front()->check ({ a, audition, category }).met;
    };
    EXPECT_TRUE (check ("Chord Singer", "Lead", chord));
    EXPECT_FALSE (check ("Chord Singer", "Lead", tone));
    EXPECT_TRUE (check ("Prog Lead In Fifths", "Lead", fifths));
    EXPECT_FALSE (check ("Prog Lead In Fifths", "Lead", tone));
}

TEST (RenderAnalysis, MeasuresTheLowAndHighEnergyTheSideAndTheCentroidTrend)
{
    const auto low = made (1.0, 1.0, [] (double t) { return both (0.5 * std::sin (2.0 * pi * 50.0 * t) + 0.1 * harmonics (400.0 * t)); });
    EXPECT_GT (RenderAnalysis (low).energyShare (20.0, 100.0, 0.1, 0.9), 0.8);

    const auto wide = made (1.0, 1.0, [] (double t)
    {
        return std::pair<float, float> ((float) harmonics (261.63 * t), (float) harmonics (261.63 * t + 0.25));
    });
    EXPECT_GT (RenderAnalysis (wide).sideDb(), -12.0f);

    // A tone whose harmonics open up over the note: the centroid rises.
    const auto opening = made (1.4, 1.2, [] (double t) { return both (harmonics (130.81 * t, 1 + (int) (t * 12.0))); });
    const auto rise = cuesOf ("Eight Bar Riser", "FX");
    ASSERT_EQ (rise.size(), 1u);
    const RenderAnalysis a (opening);
    EXPECT_TRUE (rise.front()->check ({ a, opening, "FX" }).met);
    const auto fall = cuesOf ("Downlifter", "FX");
    ASSERT_EQ (fall.size(), 1u);
    EXPECT_FALSE (fall.front()->check ({ a, opening, "FX" }).met);
}

TEST (CueTable, FindsTheCuesOfANameByWholeWordsAndPhrases)
{
    const auto names = [] (const juce::String& name, const juce::String& category)
    {
        juce::StringArray list;
        for (const auto* cue : cuesOf (name, category))
            list.add (cue->name);
        return list.joinIntoString (",");
    };
    EXPECT_EQ (names ("Mandolin Tremolo", "Pluck"), "Tremolo");
    EXPECT_EQ (names ("Treacle Slide Down", "Bass"), "Fall,Slide");
    EXPECT_EQ (names ("Tide Gate Swings Open", "Pad"), "") << "a tide gate is no trance gate";
    EXPECT_EQ (names ("Trance Gate Choir", "Sequence"), "Repeats");
    EXPECT_EQ (names ("Shortwave Hymnal", "Texture"), "") << "words are whole";
    EXPECT_EQ (names ("Wind Controller", "Lead"), "") << "noise cues hold where the render can show them";
    EXPECT_EQ (names ("Tundra Wind at Night", "Texture"), "Noisy");
}
} // namespace
} // namespace brevalon::sounddesign
