// What the modulator canvases read of the playing notes: the smoothed LFO
// playhead and the distinct tracker inputs of the sounding voices, from a
// display snapshot the tests write.

#include "ModulatorTestSupport.h"

#include "ui/pages/modulation/PlayheadSmoother.h"

namespace brevalon
{
namespace
{
    // One entry of the snapshot, with the members in the order that the brace lists below fill
    // them.
    struct LiveVoice
    {
        float key, velocity, release;
        bool gate;
    };

    class LiveValueTest : public test::ModulatorTest
    {
    protected:
        // Fills the slots from 0 and then stores the count. Slots beyond a shorter list keep their
        // old values, so the count alone says which are valid. The index is not checked, so a list
        // must fit the display arrays.
        void publish (std::initializer_list<LiveVoice> voices)
        {
            int i = 0;
            for (const auto& v : voices)
            {
                processor.display.keys[(size_t) i].store (v.key);
                processor.display.velocities[(size_t) i].store (v.velocity);
                processor.display.releaseVelocities[(size_t) i].store (v.release);
                processor.display.sounding[(size_t) i].store (v.gate);
                ++i;
            }
            processor.display.count.store (i);
        }

        // Returns just the part of the buffer that was filled, so comparing with a vector checks
        // number, order and values together. A capacity above 16 would overrun the array.
        std::vector<float> values (ModulatorPanel& panel, int tracker, int capacity = 16)
        {
            std::array<float, 16> out {};
            const int n = panel.trackerVoiceValues (tracker, out.data(), capacity);
            return { out.begin(), out.begin() + n };
        }

        // The parameter takes a value from 0 to 1 for five choices. Adding 0.5 aims at the middle
        // of a step, away from its edges: source 1 gives 1.5 / 5 = 0.3.
        void setSource (int tracker, int source) { set ("track" + juce::String (tracker) + "-source", ((float) source + 0.5f) / 5.0f); }
    };
} // namespace

TEST_F (LiveValueTest, TrackerValuesAreTheDistinctInputsOfTheVoices)
{
    auto panel = makePanel (Kind::tracker);
    setSource (1, 1); // Velocity
    publish ({ { 0.5f, 0.6f, 0.0f, true }, { 0.5f, 0.6f, 0.0f, true } });
    EXPECT_EQ (values (*panel, 1), std::vector<float> { 0.6f }) << "equal velocities";
    // These velocities differ by 0.00005 and merge; the next pair differs by 0.0002 and stays two
    // values.
    publish ({ { 0.5f, 0.6f, 0.0f, true }, { 0.5f, 0.60005f, 0.0f, true } });
    EXPECT_EQ (values (*panel, 1).size(), 1u) << "less than 0.0001 apart";
    publish ({ { 0.5f, 0.6f, 0.0f, true }, { 0.5f, 0.6002f, 0.0f, true } });
    EXPECT_EQ (values (*panel, 1).size(), 2u);

    setSource (2, 3); // Gate
    publish ({ { 0.1f, 0.2f, 0.0f, true }, { 0.3f, 0.4f, 0.0f, true }, { 0.5f, 0.6f, 0.0f, true } });
    EXPECT_EQ (values (*panel, 2), std::vector<float> { 1.0f });
    // The values keep the order in which the voices first show them, so Inv Gate below swaps the
    // pair without a new snapshot.
    publish ({ { 0.1f, 0.2f, 0.0f, true }, { 0.3f, 0.4f, 0.5f, false } });
    EXPECT_EQ (values (*panel, 2), (std::vector<float> { 1.0f, 0.0f }));
    setSource (2, 4); // Inv Gate
    EXPECT_EQ (values (*panel, 2), (std::vector<float> { 0.0f, 1.0f }));

    setSource (3, 0); // Note, clamped; release velocity
    // Key 1.5 is clamped to 1. As release velocities the same voices give 0.7, then -0.3 clamped
    // to 0, then 0.7 again, which is dropped as a repeat.
    publish ({ { 1.5f, 0.2f, 0.7f, false }, { 0.25f, 0.2f, -0.3f, false }, { 0.75f, 0.2f, 0.7f, true } });
    EXPECT_EQ (values (*panel, 3), (std::vector<float> { 1.0f, 0.25f, 0.75f }));
    EXPECT_EQ (values (*panel, 3, 2), (std::vector<float> { 1.0f, 0.25f })) << "no more voices than room";
    setSource (3, 2);
    EXPECT_EQ (values (*panel, 3), (std::vector<float> { 0.7f, 0.0f }));

    // The count alone is raised here, far beyond the slots, so it has to be limited before it
    // serves as an index.
    processor.display.count.store (999);
    EXPECT_LE (values (*panel, 3).size(), 16u) << "the count is limited to the snapshot";
    EXPECT_TRUE (values (*panel, 0).empty());
    std::array<float, 4> none {};
    EXPECT_EQ (panel->trackerVoiceValues (1, none.data(), 0), 0);
}

TEST_F (LiveValueTest, TheLfoPlayheadTakesItsPhaseOffsetExceptInOneShot)
{
    auto panel = makePanel (Kind::lfo);
    set ("lfo1-phase", 0.25f);
    // The offset is read back, so the expected phase follows whatever the parameter made of 0.25.
    const float offset = value ("lfo1-phase");
    processor.lfoDisplayPhases[0].store (0.1f);
    set ("lfo1-trigger", 0.5f / 5.0f); // Free
    // 0.1 minus the offset falls below 0, so one turn is added: with an offset of 0.25 the phase
    // is 0.85.
    EXPECT_NEAR (panel->lfoDisplayPhase (1), 1.1f - offset, 1.0e-5);
    set ("lfo1-trigger", 3.5f / 5.0f); // One Shot
    EXPECT_NEAR (panel->lfoDisplayPhase (1), 0.1f, 1.0e-5);

    // Another LFO shows its own phase at once.
    processor.lfoDisplayPhases[1].store (0.6f);
    set ("lfo2-phase", 0.0f);
    EXPECT_NEAR (panel->lfoDisplayPhase (2), 0.6f, 1.0e-5);
    EXPECT_FLOAT_EQ (panel->lfoDisplayPhase (0), -1.0f);
    EXPECT_FLOAT_EQ (panel->lfoDisplayPhase (9), 0.0f) << "no such LFO: phase 0";
}

TEST (PlayheadSmoother, RunsOnForOneIntervalAndStartsAfreshOnANewId)
{
    // The calls on this object build on each other, and times are passed in as milliseconds, so
    // reordering or removing one changes the later results.
    PlayheadSmoother s;
    EXPECT_FLOAT_EQ (s.follow (0.1f, 1, true, 1000.0), 0.1f);
    EXPECT_FLOAT_EQ (s.follow (0.2f, 1, true, 1010.0), 0.2f) << "the speed is measured: 0.01 a ms";
    // 5 ms at 0.01 a ms adds 0.05. At 1030 the 20 ms since the last change would add 0.2, but the
    // run is cut at the 10 ms between the two changes.
    EXPECT_NEAR (s.follow (0.2f, 1, true, 1015.0), 0.25f, 1.0e-5);
    EXPECT_NEAR (s.follow (0.2f, 1, true, 1030.0), 0.3f, 1.0e-5) << "no further than one interval";
    EXPECT_NEAR (s.follow (0.2f, 1, true, 1400.0), 0.3f, 1.0e-5) << "a stopped LFO stops";

    // Across the wrap.
    EXPECT_NEAR (s.follow (0.95f, 1, true, 1410.0), 0.95f, 1.0e-5);
    // From 0.95 to 0.05 counts as a step of +0.1 over the wrap, not -0.9, so 5 ms later the
    // playhead has gone on to 0.1.
    EXPECT_NEAR (s.follow (0.05f, 1, true, 1420.0), 0.05f, 1.0e-5);
    EXPECT_NEAR (s.follow (0.05f, 1, true, 1425.0), 0.1f, 1.0e-5);

    // A new id: the value as it is, no running on.
    EXPECT_FLOAT_EQ (s.follow (0.7f, 2, true, 1426.0), 0.7f);
    EXPECT_FLOAT_EQ (s.follow (0.7f, 2, true, 1430.0), 0.7f);
    // A gap longer than 250 ms holds it still.
    EXPECT_FLOAT_EQ (s.follow (0.8f, 2, true, 1700.0), 0.8f);
    // The change to 0.8 came 270 ms after the previous call, so no speed is taken from it and the
    // value stands.
    EXPECT_FLOAT_EQ (s.follow (0.8f, 2, true, 1710.0), 0.8f);

    // Unwrapped it clamps; a negative value is nothing playing.
    PlayheadSmoother clamped;
    clamped.follow (0.8f, 3, false, 0.0);
    clamped.follow (0.9f, 3, false, 10.0);
    // 0.1 in 10 ms carries 0.9 to 1.0, which stays at the end instead of turning over to 0.
    EXPECT_FLOAT_EQ (clamped.follow (0.9f, 3, false, 20.0), 1.0f);
    EXPECT_FLOAT_EQ (clamped.follow (-1.0f, 3, false, 25.0), -1.0f);
    EXPECT_FLOAT_EQ (clamped.follow (0.5f, 3, false, 30.0), 0.5f);
}
} // namespace brevalon
