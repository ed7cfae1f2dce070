// A bit-reduced DELAY at full feedback, heard through the whole callback: one
// click on the external input dies away, and the effects then rest.

#include "tests/engine/effects/MasterChainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace brevalon;
using brevalon::test::ChainRig;

TEST (FxBusDelayTail, ABitReducedClickAtFullFeedbackDiesAwayAndTheEffectsRest)
{
    ChainRig rig (48000.0, 480);
    // Digital, 100 ms, 8 bits, no low cut, nothing else in the loop.
    const float time = (float) (std::log (100.0) / std::log (10000.0));
    for (const auto& [name, value] : std::initializer_list<std::pair<const char*, float>> {
             { "delay-time", time }, { "delay-feedback", 1.0f }, { "delay-mix", 1.0f }, { "delay-sync", 0.0f },
             { "ping-pong", 0.0f }, { "delay-pre", 0.0f }, { "delay-width", 0.0f }, { "delay-mode", 0.0f },
             { "delay-hi-cut", 1.0f }, { "delay-bits", 0.7f }, { "delay-diffuse", 0.0f }, { "delay-offset-r", 0.5f },
             { "delay-feedback-r", 0.5f }, { "delay-cross", 0.0f }, { "delay-lo-cut", 0.0f } })
        rig.set ("fx-slot1-" + juce::String (name), value);
    rig.setChoice ("fx-slot1", 9, 26); // DELAY
    rig.setChoice ("fx-slot1-lane", 0, 3);
    rig.set ("fx-slot1-on", 1.0f);

    juce::AudioBuffer<float> click (2, 480);
    click.clear();
    click.setSample (0, 0, 1.0f);
    click.setSample (1, 0, 1.0f);
    const auto first = rig.play (click);
    const auto soon = rig.silence (5 * 48000 - 480);
    EXPECT_GT (soon.getMagnitude (0, 0, 48000), 0.1f) << "the echoes sound";

    const auto later = rig.silence (5 * 48000);
    float peak = 0.0f;
    for (int c = 0; c < later.getNumChannels(); ++c)
        peak = std::max (peak, later.getMagnitude (c, 0, later.getNumSamples()));
    EXPECT_LT (peak, 1.0e-6f) << "5 to 10 s after the click";

    auto& p = rig.p();
    for (int b = 0; b < 3000 && ! p.masterCaches.tailFinished; ++b) // 30 s at most
        rig.silence (480);
    EXPECT_TRUE (p.masterCaches.tailFinished) << "the effects rest";
}
} // namespace
