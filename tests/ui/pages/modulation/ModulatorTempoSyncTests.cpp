// The sync switches' conversions on a hosted processor: envelope stage times
// and LFO rates keep their timing when they flip between free and synced.

#include "ModulatorTestSupport.h"

#include "ui/pages/modulation/EnvelopeCurveModel.h"

#include <cmath>

namespace brevalon
{
namespace
{
    // Maps a stage time to its free knob value. For 0.5 s that is ln(0.5 / 0.0005) /
    // ln(199999.98), about 0.566, which the round trip below spells out.
    float freeSeconds (float seconds)
    {
        return curves::secondsToNormalised (seconds);
    }

    using SyncKind = test::ModulatorTest::Kind;
} // namespace

class TempoSyncTest : public test::ModulatorTest
{
};

TEST_F (TempoSyncTest, EnvelopeTimesKeepTheirLengthAcrossTheSyncSwitch)
{
    // The divisions expected below hold at 120 BPM, where a quarter note lasts 0.5 s, so another
    // tempo ends the test here.
    ASSERT_DOUBLE_EQ (processor.currentTempo(), 120.0);
    auto panel = makePanel (SyncKind::envelope);
    const int env1 = pageTitled (*panel, "ENV 1");
    panel->selectPage (env1, false);
    set ("modenv1-attack", freeSeconds (0.5f));
    set ("modenv1-hold", 0.0f);

    test::GestureCounter attack (*parameter ("modenv1-attack"));
    panel->convertEnvelopeTiming (0, true);
    // Envelope values count the 24 divisions from the opposite end to LFO rates: row 12 here is
    // table row 23 - 12 = 11, and the added half aims at the middle of the row.
    EXPECT_FLOAT_EQ (value ("modenv1-attack"), held ("modenv1-attack", 12.5f / 24.0f)) << "0.5 s at 120 BPM is \"1/4\"";
    EXPECT_EQ (attack.begins, 1);
    EXPECT_TRUE (attack.balanced());

    set ("modenv1-sync", 1.0f);
    panel->convertEnvelopeTiming (0, false);
    EXPECT_FLOAT_EQ (value ("modenv1-attack"), held ("modenv1-attack", std::log (0.5f / 0.0005f) / std::log (199999.98f)));

    // A stage whose value already means the same in the new mode is not
    // written: 0.75 s read as synced is "1/4D", which is 0.75 s again.
    set ("modenv1-release", freeSeconds (0.75f));
    // The value for 0.75 s is ln(1500) / ln(199999.98), about 0.599, and times 24 that is 14.4.
    // Row 14 mirrors to table row 9, the dotted quarter.
    test::GestureCounter release (*parameter ("modenv1-release"));
    panel->convertEnvelopeTiming (0, false);
    EXPECT_EQ (release.changes, 0);

    // Only the shown envelope's window resets.
    auto* model = panel->currentEnvelopeModel();
    ASSERT_NE (model, nullptr);
    // Moves the view off its default first, so that a reset by the conversions can be seen.
    model->zoomAround (0.5f, 0.5f);
    panel->convertEnvelopeTiming (1, true);
    EXPECT_FALSE (model->isViewAtDefault());
    panel->convertEnvelopeTiming (0, true);
    EXPECT_TRUE (model->isViewAtDefault());
    panel->convertEnvelopeTiming (18, true);
}

TEST_F (TempoSyncTest, LfoRatesKeepTheirSpeedAcrossTheSyncSwitch)
{
    auto panel = makePanel (SyncKind::lfo);
    set ("lfo1-rate", std::log (200.0f) / std::log (6000.0f)); // 2 Hz
    test::GestureCounter rate (*parameter ("lfo1-rate"));
    panel->convertLfoRate ("lfo1", true);
    // 2 Hz has a period of 0.5 s, a quarter at 120 BPM. LFO rows are not mirrored, hence 11.5
    // where an envelope has 12.5.
    EXPECT_FLOAT_EQ (value ("lfo1-rate"), held ("lfo1-rate", 11.5f / 24.0f)) << "2 Hz at 120 BPM is \"1/4\"";
    EXPECT_EQ (rate.begins, 1);
    EXPECT_TRUE (rate.balanced());

    panel->convertLfoRate ("lfo1", false);
    EXPECT_FLOAT_EQ (value ("lfo1-rate"), held ("lfo1-rate", std::log (200.0f) / std::log (6000.0f)));

    set ("lfo1-rate", 0.0f);
    // Drops the counts of the earlier conversions and of the write above, so that the check covers
    // the 0 Hz conversion alone.
    rate.reset();
    panel->convertLfoRate ("lfo1", true);
    EXPECT_EQ (rate.changes, 0) << "0 Hz stays";
    panel->convertLfoRate ("lfo9", true);
}

TEST_F (TempoSyncTest, ResettingAStageKnobResetsTheWindow)
{
    auto panel = makePanel (SyncKind::envelope);
    const int env1 = pageTitled (*panel, "ENV 1");
    panel->selectPage (env1, false);
    auto* model = panel->currentEnvelopeModel();
    ASSERT_NE (model, nullptr);
    model->zoomAround (0.5f, 0.5f);
    ASSERT_FALSE (model->isViewAtDefault());
    // The knob is taken by position, so the id is asserted before the reset is trusted to be the
    // attack's.
    auto& attack = *panel->page (env1).controls[1];
    ASSERT_EQ (attack.parameterId(), "modenv1-attack");
    attack.resetToDefault();
    EXPECT_TRUE (model->isViewAtDefault());

    auto lfos = makePanel (SyncKind::lfo);
    EXPECT_EQ (lfos->page (0).controls[0]->onReset, nullptr) << "no time view, no callback";
}
} // namespace brevalon
