#pragma once

// The parameter ids of one oscillator's wave display, filled by the oscillator
// card and handed, as the same record, to its wave selector and its wave
// picture. A null field means the oscillator has no such parameter.
namespace brevalon
{
struct WaveformDisplaySpec
{
    const char* waveId = nullptr;        // "osc1-wave"
    const char* positionId = nullptr;    // "osc1-position"
    const char* phaseId = nullptr;       // "osc1-phase"
    const char* pitchId = nullptr;       // "osc1-pitch" (for the pitch field)
    const char* fixedId = nullptr;       // "osc1-fixed" (for the pitch field)
    const char* jitterId = nullptr;      // "osc1-jitter"
    const char* morphTypeId = nullptr;   // "osc1-morph-type"
    const char* morphAmountId = nullptr; // "osc1-morph-amount"
};

// The record of oscillator 1..3 (its texts live for the whole process); an
// empty record for any other number.
WaveformDisplaySpec waveformDisplaySpecFor (int oscillator);
} // namespace brevalon
