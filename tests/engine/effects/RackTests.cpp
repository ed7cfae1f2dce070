// The Series-lane rack pass: which slots it runs and in what order, the slot
// meters, the state reset when a slot changes its type, and the guards against
// slot numbers out of range and numbers that are not finite.

#include "tests/engine/effects/EffectTestSupport.h"
#include "tests/engine/processor/CallbackTestSupport.h"

#include "engine/effects/BlockEffects.h"
#include "engine/voice/dsp/SlotHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using namespace brevalon;
using test::EffectRig;
using test::EffectSetting;
namespace fx = brevalon::fxrack::effect;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// SQUASH with its mix at 0 is a plain gain of `db`.
std::vector<EffectSetting> gainOf (float db)
{
    return { { "squash-mix", 0.0f }, { "squash-output", (db + 24.0f) / 48.0f } };
}

TEST (Rack, RunsTheSeriesBlockEffectsOneAfterAnother)
{
    EffectRig rig;
    rig.place (0, fx::squash, gainOf (-6.0f));
    rig.place (1, fx::squash, gainOf (-6.0f));
    rig.setLane (1, 1); // lane A: the FX bus's
    rig.place (2, 9, {}); // DELAY runs in the FX bus, whatever its lane
    rig.place (3, 21, {}); // STRING runs in the voices
    rig.place (4, fx::drive, { { "drive", 1.0f }, { "drive-mix", 1.0f } });
    rig.set (4, "note", 1.0f); // DRIVE per note: in the voices
    rig.place (5, fx::squash, gainOf (-6.0f));

    const auto input = test::sine (375.0, 0.3f, rig.rate, 2048);
    const auto output = rig.runRack (input);
    const float gain = std::pow (10.0f, -12.0f / 20.0f);
    for (int i = 0; i < 2048; ++i)
        ASSERT_NEAR (output.getSample (0, i), input.getSample (0, i) * gain, 1.0e-6f) << i;

    const float level = 0.3f / std::sqrt (2.0f) * 2.5f;
    EXPECT_NEAR (rig.meter (0), level * 0.5f, 2.0e-3f);
    EXPECT_NEAR (rig.meter (5), level * 0.25f, 2.0e-3f);
    for (int s : { 1, 2, 3, 4 })
        EXPECT_EQ (rig.meter (s), 0.0f) << s;
}

TEST (Rack, SlotMetersFollowEachSlotsOutput)
{
    EffectRig rig;
    for (int s = 0; s < 6; ++s)
        rig.place (s, fx::squash, gainOf (-6.0f));
    rig.setOn (3, false); // shows the level of what passes through it

    const auto expectMeters = [&rig] (float inputLevel)
    {
        const float expected[6] = { 0.5f, 0.25f, 0.125f, 0.125f, 0.0625f, 0.03125f };
        for (int s = 0; s < 6; ++s)
            EXPECT_NEAR (rig.meter (s), std::min (1.0f, inputLevel * expected[s]), 2.0e-3f) << s;
    };
    rig.runRack (test::sine (375.0, 0.2f, rig.rate, 512));
    expectMeters (0.2f / std::sqrt (2.0f) * 2.5f);
    rig.runRack (test::sine (375.0, 0.4f, rig.rate, 512));
    expectMeters (0.4f / std::sqrt (2.0f) * 2.5f);

    // An empty rack only zeroes the meters.
    for (int s = 0; s < 6; ++s)
        rig.setType (s, 0);
    const auto input = test::sine (375.0, 0.4f, rig.rate, 512);
    const auto output = rig.runRack (input);
    EXPECT_EQ (test::largestDifference (output, input, 0, 512), 0.0f);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ (rig.meter (s), 0.0f) << s;
}

// An effect with a tail runs on noise, the slot changes to another type for a
// block and back, and silence then comes out as silence: nothing of the first
// run is left. Without the change the tail is there.
TEST (Rack, ChangingASlotsTypeLeavesNoTail)
{
    struct Case
    {
        const char* name;
        int type;
        std::vector<EffectSetting> settings;
    };
    const Case cases[] = {
        { "DRIVE", fx::drive, { { "drive", 0.5f }, { "drive-mix", 1.0f }, { "drive-tone", 0.0f }, { "drive-bias", 0.5f }, { "drive-output", 0.5f } } },
        { "ROTARY", fx::rotary, { { "rotary-speed", 0.8f }, { "rotary-depth", 1.0f }, { "rotary-mix", 1.0f }, { "rotary-balance", 0.5f } } },
        { "SPECTRAL", fx::spectral, { { "spectral-mix", 1.0f }, { "comb-feedback", 1.0f } } },
        { "PITCH", fx::pitch, { { "pitch-shift", 0.75f }, { "pitch-mix", 1.0f }, { "pitch-feedback", 1.0f }, { "pitch-tone", 1.0f } } },
        { "EQ", fx::eq, { { "eq-low-freq", 0.0f }, { "eq-low-gain", 1.0f }, { "eq-shelf-slope", 1.0f } } },
        { "STEREO", fx::stereo, { { "stereo-width", 0.5f }, { "stereo-haas", 1.0f }, { "stereo-balance", 0.5f } } },
    };
    for (const bool change : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + (change ? " changed" : " kept"));
            EffectRig rig;
            rig.place (2, c.type, c.settings);
            rig.runRack (test::noise (0.5f, 4096));
            if (change)
            {
                rig.setType (2, fx::squash);
                rig.runRack (test::silence (512));
                rig.setType (2, c.type);
            }
            const auto tail = rig.runRack (test::silence (512));
            if (change)
                EXPECT_EQ (test::peakMagnitude (tail), 0.0f);
            else
                EXPECT_GT (test::peakMagnitude (tail), 1.0e-4f);
        }
}

TEST (Rack, ATypeThatLeavesItsSlotIsClearedAndTheOthersKeepTheirState)
{
    EffectRig rig;
    auto& slot = rig.p().fxSlots[2];
    rig.place (2, fx::eq, { { "eq-low-gain", 1.0f } });
    rig.runRack (test::noise (0.5f, 1024));
    EXPECT_NE (slot.eq.sections[0][1].y1, 0.0f);

    // SQUASH comes in with its state as the last reset left it, and the
    // gain reduction of a loud input is gone when it comes back after EQ.
    rig.setType (2, fx::squash);
    rig.set (2, { { "squash-ceiling", 0.5f }, { "squash-mix", 1.0f }, { "squash-ratio", 1.0f }, { "squash-release", 1.0f } });
    rig.runRack (test::sine (300.0, 1.0f, rig.rate, 2048));
    EXPECT_EQ (slot.eq.sections[0][1].y1, 0.0f);
    EXPECT_EQ (slot.eq.sections[1][3].x1, 0.0f);
    EXPECT_LT (slot.squash.gain, 0.5f);

    rig.setType (2, fx::eq);
    rig.runRack (test::silence (64));
    rig.setType (2, fx::squash);
    const auto quiet = test::sine (300.0, 0.01f, rig.rate, 512);
    const auto output = rig.runRack (quiet);
    EXPECT_EQ (test::largestDifference (output, quiet, 0, 512), 0.0f) << "the old gain reduction came back";

    // A lane change is no type change.
    rig.runRack (test::sine (300.0, 1.0f, rig.rate, 2048));
    const float reduced = slot.squash.gain;
    rig.setLane (2, 2);
    rig.runRack (test::silence (64));
    EXPECT_EQ (slot.squash.gain, reduced);
}

TEST (Rack, TurningOnThePerNoteSwitchClearsTheRackDrive)
{
    EffectRig rig;
    auto& drive = rig.p().fxSlots[0].drive;
    rig.place (0, fx::drive, { { "drive", 0.6f }, { "drive-mix", 1.0f }, { "drive-tone", 0.2f }, { "drive-sag", 0.5f } });
    rig.runRack (test::noise (0.5f, 1024));
    EXPECT_NE (drive.tone[0], 0.0f);
    EXPECT_TRUE (drive.primed);

    rig.set (0, "note", 1.0f);
    const auto input = test::noise (0.5f, 512);
    const auto output = rig.runRack (input);
    EXPECT_EQ (test::largestDifference (output, input, 0, 512), 0.0f);
    EXPECT_EQ (drive.tone[0], 0.0f);
    EXPECT_EQ (drive.sag[1], 0.0f);
    EXPECT_FALSE (drive.primed);
    EXPECT_EQ (drive.gain, 1.0f);
}

// Slot numbers reach the slot operations from the layout, the FX bus and its
// callers: one outside 0..5 changes nothing, in every build.
TEST (Rack, SlotNumbersOutsideTheRackAreIgnored)
{
    EffectRig rig;
    auto& p = rig.p();
    for (int s = 0; s < 6; ++s)
    {
        rig.place (s, fx::squash, gainOf (-12.0f));
        p.meters.levels[(size_t) (12 + s)].store (0.5f);
    }
    const auto input = test::noise (0.5f, 512);
    auto buffer = input;
    for (const int slot : { -1, 6, 7, 100, std::numeric_limits<int>::min(), std::numeric_limits<int>::max() })
    {
        p.processEffect (slot, fx::squash, buffer, 512);
        p.meterFxSlot (slot, buffer, 512);
        p.resetFxSlot (slot, fx::squash);
        p.resetFxSlotStates (slot);
        EXPECT_EQ (p.fxSlotValue (slot, fx::squash, 0), 0.0f);
        EXPECT_EQ (p.modulatedFxSlotValue (slot, fx::squash, 0), 0.0f);
        EXPECT_FALSE (p.isFxSlotOn (slot));
    }
    EXPECT_EQ (test::largestDifference (buffer, input, 0, 512), 0.0f);
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ (rig.meter (s), 0.5f) << s;

    // Hostile type and lane values still give a type of 0..25 and a lane of 0..2.
    rig.set (0, "", nan);
    rig.set (1, "", 1.0e9f);
    rig.set (2, "", -3.0f);
    rig.set (3, "lane", nan);
    rig.set (4, "lane", 1.0e9f);
    rig.set (5, "lane", -infinity);
    FxRackLayout layout;
    p.readRackLayout (layout);
    for (int s = 0; s < 6; ++s)
    {
        EXPECT_GE (layout.effect[(size_t) s], 0);
        EXPECT_LE (layout.effect[(size_t) s], 25);
        EXPECT_GE (layout.lane[(size_t) s], 0);
        EXPECT_LE (layout.lane[(size_t) s], 2);
    }
    rig.runRack (input);
}

struct StateCase
{
    const char* name;
    int type;
    std::function<void (FxSlotState&)> poison;
};

const StateCase stateCases[] = {
    { "DRIVE", fx::drive, [] (FxSlotState& s) { s.drive.gain = infinity; s.drive.tone[1] = nan; } },
    { "ROTARY", fx::rotary, [] (FxSlotState& s) { s.rotary.drumLowpass[0] = nan; } },
    { "SPECTRAL", fx::spectral, [] (FxSlotState& s) { s.spectral.channels[1].smoothedMagnitude[40] = infinity; s.spectral.pristine = false; } },
    { "PITCH", fx::pitch, [] (FxSlotState& s) { s.pitch.feedback[0] = nan; s.pitch.phase[1] = 1.0e30f; } },
    { "EQ", fx::eq, [] (FxSlotState& s) { s.eq.sections[1][2].y2 = -infinity; } },
    { "STEREO", fx::stereo, [] (FxSlotState& s) { s.stereo.sideLowpass = nan; } },
    { "SQUASH", fx::squash, [] (FxSlotState& s) { s.squash.gain = nan; } },
};

const std::vector<EffectSetting>& workingSettings (int type)
{
    static const std::vector<EffectSetting> drive { { "drive", 0.7f }, { "drive-mix", 1.0f }, { "drive-tone", 0.4f }, { "drive-bias", 0.8f } };
    static const std::vector<EffectSetting> rotary { { "rotary-speed", 0.8f }, { "rotary-mix", 1.0f }, { "rotary-depth", 0.7f } };
    static const std::vector<EffectSetting> spectral { { "spectral-mix", 1.0f }, { "spectral-shift", 0.1f } };
    static const std::vector<EffectSetting> pitch { { "pitch-shift", 0.6f }, { "pitch-mix", 1.0f }, { "pitch-feedback", 0.8f } };
    static const std::vector<EffectSetting> eq { { "eq-sub", 0.4f }, { "eq-low-gain", 0.9f }, { "eq-mid-gain", 0.1f } };
    static const std::vector<EffectSetting> stereo { { "stereo-width", 0.9f }, { "stereo-bass-mono", 0.5f }, { "stereo-haas", 0.3f } };
    static const std::vector<EffectSetting> squash { { "squash-mix", 1.0f }, { "squash-ceiling", 0.3f }, { "squash-ratio", 1.0f } };
    switch (type)
    {
        case fx::drive: return drive;
        case fx::rotary: return rotary;
        case fx::spectral: return spectral;
        case fx::pitch: return pitch;
        case fx::eq: return eq;
        case fx::stereo: return stereo;
        default: return squash;
    }
}

// A state that holds a number that is not finite starts again from its
// initial values: the output stays finite and the effect keeps working.
TEST (Rack, AStateThatIsNotFiniteIsResetNotCarried)
{
    for (const auto& c : stateCases)
    {
        SCOPED_TRACE (c.name);
        EffectRig rig;
        auto& slot = rig.p().fxSlots[0];
        rig.place (0, c.type, workingSettings (c.type));
        rig.runEffect (0, c.type, test::noise (0.5f, 2048));
        c.poison (slot);
        EXPECT_FALSE (fxrack::isBlockEffectStateFinite (slot, c.type));

        const auto output = rig.runEffect (0, c.type, test::noise (0.5f, 4096, 2, 99u));
        EXPECT_TRUE (test::allFinite (output));
        EXPECT_TRUE (fxrack::isBlockEffectStateFinite (slot, c.type));
        EXPECT_GT (test::peakMagnitude (output, 2048), 1.0e-3f);
        EXPECT_LT (slot.pitch.phase[1], 1.0e6f);
    }
}

// The same when the input itself carries a NaN: it is not carried on.
TEST (Rack, ANonFiniteInputSampleIsNotCarriedIntoLaterBlocks)
{
    for (const auto& c : stateCases)
    {
        SCOPED_TRACE (c.name);
        EffectRig rig;
        auto& slot = rig.p().fxSlots[0];
        rig.place (0, c.type, workingSettings (c.type));
        auto poisoned = test::noise (0.5f, 512);
        poisoned.setSample (0, 100, nan);
        poisoned.setSample (1, 200, infinity);
        const auto first = rig.runEffect (0, c.type, poisoned);
        EXPECT_TRUE (test::allFinite (first));
        const auto later = rig.runEffect (0, c.type, test::noise (0.5f, 8192));
        EXPECT_TRUE (test::allFinite (later));
        EXPECT_TRUE (fxrack::isBlockEffectStateFinite (slot, c.type));
    }
}

// Parameters and modulation that are not finite never reach an effect: the
// parameters read as 0, the modulation as none.
TEST (Rack, NonFiniteParametersAndModulationNeverReachAnEffect)
{
    for (const auto& c : stateCases)
    {
        SCOPED_TRACE (c.name);
        EffectRig rig;
        auto& p = rig.p();
        rig.place (0, c.type, {});
        for (int i = 0; i < fxrack::parameterCount (c.type); ++i)
        {
            test::setRaw (p, fxrack::slotParameterId (0, c.type, i), i % 2 == 0 ? nan : infinity);
            const int d = fxSlotDestinationIndex (0, fxrack::parameterOffset (c.type) + i);
            p.matrix.globalModulation[(size_t) d].store (i % 2 == 0 ? -infinity : nan);
            p.modulationBuffer.getWritePointer (d)[7] = nan;
        }
        test::setRaw (p, "oversampling", nan);
        const auto output = rig.runEffect (0, c.type, test::noise (0.5f, 4096));
        EXPECT_TRUE (test::allFinite (output));
        EXPECT_TRUE (fxrack::isBlockEffectStateFinite (p.fxSlots[0], c.type));
        for (int i = 0; i < fxrack::parameterCount (c.type); ++i)
        {
            const float v = p.modulatedFxSlotValue (0, c.type, i);
            EXPECT_TRUE (v >= 0.0f && v <= 1.0f) << i;
        }
    }
}

// The rack sits in the audio callback after the output gain: a slot's gain
// shows in the processor's output.
TEST (Rack, TheCallbackRunsTheRackOnTheVoices)
{
    test::CallbackRig plain;
    test::CallbackRig racked;
    test::setRaw (racked.p(), "fx-slot2", (16.5f) / 26.0f);
    test::setRaw (racked.p(), "fx-slot2-on", 1.0f);
    test::setRaw (racked.p(), "fx-slot2-lane", 0.0f); // Series
    test::setRaw (racked.p(), "fx-slot2-squash-mix", 0.0f);
    test::setRaw (racked.p(), "fx-slot2-squash-output", 0.0f); // -24 dB

    const float gain = std::pow (10.0f, -24.0f / 20.0f);
    float peak = 0.0f;
    for (int b = 0; b < 20; ++b)
    {
        const std::vector<test::ScriptEvent> notes = b == 0 ? std::vector<test::ScriptEvent> { test::noteOn (0, 60) }
                                                            : std::vector<test::ScriptEvent> {};
        const auto& a = plain.render (notes);
        const auto& r = racked.render (notes);
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_NEAR (r.getSample (0, i), a.getSample (0, i) * gain, 1.0e-6f) << b << " " << i;
        peak = std::max (peak, a.getMagnitude (0, 0, a.getNumSamples()));
    }
    EXPECT_GT (peak, 0.01f);
    EXPECT_GT (racked.p().meters.levels[13].load(), 0.0f);
}
} // namespace
