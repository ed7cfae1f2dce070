#pragma once

// Pieces the processor benchmarks share.

#include "engine/processor/BrevalonProcessor.h"

namespace brevalon::bench
{
// Builds the selected waves (one offline block), then holds `notes` notes
// spread over the keyboard and lets 40 blocks of their attacks pass; the MIDI
// buffer is left empty for the timed blocks.
inline void holdNotes (BrevalonProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int notes)
{
    p.setNonRealtime (true);
    for (int i = 0; i < notes; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, (i * 128) / notes, (juce::uint8) 100), 0);
    p.processBlock (buffer, midi);
    p.setNonRealtime (false);
    midi.clear();
    for (int b = 0; b < 40; ++b)
        p.processBlock (buffer, midi);
}
} // namespace brevalon::bench
