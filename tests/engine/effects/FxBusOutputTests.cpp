// The auxiliary outputs through the whole callback: "Dry", "Bus A" and "Bus B"
// carry the series lane and the returns of lanes A and B, delayed by exactly
// the latency the processor reports, at every rate and block size.

#include "tests/engine/effects/BusTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
using namespace brevalon;
namespace bus = test::bus;

// A single click of 0.5 goes in on both input channels at sample 0, and what each auxiliary output
// gives at the latency, between click and echo, and at the echo is compared with values worked out
// by hand.
TEST (FxBusOutputs, DryBusAAndBusBCarryTheirLanesAfterTheReportedLatency)
{
    for (const double rate : { 48000.0, 192000.0 })
        for (const int block : { 1, 64, 512 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (block));
            auto processor = test::makeProcessor();
            auto& p = *processor;
            auto layout = p.getBusesLayout();
            // The click is written to channels 0 and 1 of the first input bus, so that bus must be
            // stereo before the layout is applied.
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
            for (int i = 1; i < 4; ++i)
                layout.outputBuses.getReference (i) = juce::AudioChannelSet::stereo();
            // A refused layout ends the test here, because the channel indices used below would
            // not be valid without it.
            ASSERT_TRUE (p.setBusesLayout (layout));
            p.prepareToPlay (rate, block);
            p.setNonRealtime (true);

            // The fixed chorus (a 14 ms copy at -3 dB) on both lanes, lane B panned hard left.
            for (int slot = 0; slot < 2; ++slot)
            {
                const auto prefix = "fx-slot" + juce::String (slot + 1);
                // Adding a half aims at the middle of one of 26 equal steps of the 0 to 1 range,
                // so float rounding cannot tip the choice into a neighbouring effect.
                test::setRaw (p, prefix, (bus::chorus + 0.5f) / 26.0f);
                // Slot 0 gives 0.5, the middle third (lane A), and slot 1 gives 0.833, the last
                // third (lane B).
                test::setRaw (p, prefix + "-lane", (slot + 1.5f) / 3.0f);
                test::setRaw (p, prefix + "-on", 1.0f);
                for (const auto& [name, value] : std::vector<test::EffectSetting> {
                         { "chorus-depth", 0.0f }, { "chorus-mix", 1.0f }, { "chorus-feedback", 0.0f }, { "chorus-tone", 1.0f } })
                    test::setRaw (p, prefix + "-" + name, value);
            }
            test::setRaw (p, "fx-lane-b-pan", 0.0f);

            const int latency = p.getLatencySamples();
            // 672 samples at 48 kHz and 2688 at 192 kHz.
            const int echo = (int) (0.014 * rate);
            // The 256 extra samples keep the echo, at latency + echo, inside the recorded buffers.
            const int total = latency + echo + 256;
            std::array<juce::AudioBuffer<float>, 4> outputs;
            for (auto& o : outputs)
            {
                o.setSize (2, total);
                o.clear();
            }
            // processBlock reads its input from and writes its output to the same buffer, so it
            // needs the larger of the two channel counts.
            juce::AudioBuffer<float> host (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), block);
            juce::MidiBuffer midi;
            for (int start = 0; start < total; start += block)
            {
                const int n = std::min (block, total - start);
                // The last block may be shorter than the others; the final argument lets the
                // buffer shrink without reallocating.
                host.setSize (host.getNumChannels(), n, false, false, true);
                // The buffer still holds the previous block's output, which would otherwise be fed
                // back in as input.
                host.clear();
                if (start == 0)
                    for (int c = 0; c < 2; ++c)
                        host.setSample (p.getChannelIndexInProcessBlockBuffer (true, 0, c), 0, 0.5f);
                p.processBlock (host, midi);
                for (int b = 0; b < 4; ++b)
                    for (int c = 0; c < 2; ++c)
                        outputs[(size_t) b].copyFrom (c, start, host, p.getChannelIndexInProcessBlockBuffer (false, b, c), 0, n);
            }

            // About -0.146: the lane returns the chorus's output less its input, 0.354 - 0.5.
            const float added = 0.5f * 0.70710677f - 0.5f; // what the chorus adds at the click
            const float copy = 0.5f * 0.70710677f;          // and 14 ms later
            // The gaps before the click and between click and echo must be exactly zero, so a
            // click even one sample early or late fails; the two peaks get a small tolerance for
            // rounding.
            const auto expect = [&] (int bus, int channel, float atClick, float atEcho)
            {
                const auto& o = outputs[(size_t) bus];
                EXPECT_EQ (o.getMagnitude (channel, 0, latency), 0.0f) << bus << channel;
                EXPECT_NEAR (o.getSample (channel, latency), atClick, 1.0e-6f) << bus << channel;
                // Covers latency + 1 to latency + echo - 1, leaving out both peaks.
                EXPECT_EQ (o.getMagnitude (channel, latency + 1, echo - 1), 0.0f) << bus << channel;
                EXPECT_NEAR (o.getSample (channel, latency + echo), atEcho, 1.0e-6f) << bus << channel;
            };
            for (int c = 0; c < 2; ++c)
            {
                // No slot sits on the series lane, so the click passes unchanged and has no echo.
                expect (1, c, 0.5f, 0.0f);   // "Dry": the click itself
                expect (2, c, added, copy);  // "Bus A": lane A's return
            }
            // Hard left scales the left channel by the square root of 2, to about -0.207 and 0.5,
            // and leaves the right at zero.
            expect (3, 0, 1.41421356f * added, 1.41421356f * copy); // "Bus B", hard left
            expect (3, 1, 0.0f, 0.0f);
        }
}

// The whole callback with a slot of every kind on every lane, REVERB and CONV
// among them, at the lowest and highest rates and the smallest and largest
// blocks: finite, sounding, and every output carrying its share.
TEST (FxBusOutputs, EveryRateAndBlockSizeGivesAFiniteSoundingOutput)
{
    // Blocks of 1 run the callback once per sample, up to 57600 times at 192 kHz.
    for (const double rate : { 44100.0, 96000.0, 192000.0 })
        for (const int block : { 1, 4096 })
        {
            SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (block));
            auto processor = test::makeProcessor();
            auto& p = *processor;
            auto layout = p.getBusesLayout();
            for (int i = 1; i < 4; ++i)
                layout.outputBuses.getReference (i) = juce::AudioChannelSet::stereo();
            ASSERT_TRUE (p.setBusesLayout (layout));
            p.prepareToPlay (rate, block);
            p.setNonRealtime (true);
            // Each pair is an effect and its lane; lane A gets three slots, lane B two and the
            // series lane one.
            const std::pair<int, int> slots[6] { { bus::chorus, bus::series }, { bus::delay, bus::laneA }, { bus::reverb, bus::laneB },
                                                 { bus::convolution, bus::laneA }, { bus::filter, bus::laneB }, { 1, bus::laneA } };
            for (int s = 0; s < 6; ++s)
            {
                const auto prefix = "fx-slot" + juce::String (s + 1);
                test::setRaw (p, prefix, (slots[s].first + 0.5f) / 26.0f);
                // Here the lane index itself picks the third of the range, again at its middle.
                test::setRaw (p, prefix + "-lane", (slots[s].second + 0.5f) / 3.0f);
                test::setRaw (p, prefix + "-on", 1.0f);
            }
            // Full mix on a slot of lane A, and below on one of lane B, helps both returns rise
            // clear of the threshold checked at the end.
            test::setRaw (p, "fx-slot2-delay-mix", 1.0f);
            test::setRaw (p, "fx-slot3-reverb-mix", 1.0f);

            const int total = (int) (0.3 * rate);
            juce::AudioBuffer<float> host (p.getTotalNumOutputChannels(), block);
            std::array<float, 4> peaks {};
            bool finite = true;
            for (int start = 0; start < total; start += block)
            {
                const int n = std::min (block, total - start);
                host.setSize (host.getNumChannels(), n, false, false, true);
                host.clear();
                // Made anew for each block so that the note-on is sent once; no note-off follows,
                // so the note is held for the whole 0.3 seconds.
                juce::MidiBuffer midi;
                if (start == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
                p.processBlock (host, midi);
                // Once a block has failed the result stays false, and it is reported once after
                // the loop instead of for every block.
                finite = finite && test::allFinite (host);
                for (int b = 0; b < 4; ++b)
                    peaks[(size_t) b] = std::max (peaks[(size_t) b], host.getMagnitude (p.getChannelIndexInProcessBlockBuffer (false, b, 0), 0, n));
            }
            EXPECT_TRUE (finite);
            // Bus 0 is the main output and 1 to 3 are "Dry", "Bus A" and "Bus B"; each needs a
            // left-channel peak above -80 dB somewhere in the run.
            for (int b = 0; b < 4; ++b)
                EXPECT_GT (peaks[(size_t) b], 1.0e-4f) << b;
        }
}
} // namespace
