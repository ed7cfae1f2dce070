#pragma once

#include "engine/modulation/Curves.h"

namespace brevalon
{
// Run-time state of one envelope in one voice (audio thread only). The owner
// builds the table, sets sampleRate and keyHeld, starts the envelope with
// jumpToStage (0), and at note-off calls releaseKey().
struct NodeEnvelope
{
    EnvelopeSettings settings;   // gain, noSustain and oneShot are used while playing
    EnvelopeNodeTable table;
    double sampleRate = 44100.0;
    int32_t segment = -1;        // node where the running segment starts; -1 finished
    double phase = 0.0;          // 0..1 within the segment
    double phaseStep = 0.0;
    int32_t stepSegment = -1;    // segment phaseStep was computed for
    float output = 0.0f;
    float startLevel = 0.0f;     // level at the segment start, relative to gain
    bool keyHeld = false;
    bool holding = false;        // parked at the sustain node
    bool holdOutputReady = false; // while holding: output is what nextSample computes (nothing it depends on moved)

    // Takes the settings and rebuilds the node table from them, the user nodes
    // and the link offsets. A running envelope keeps its segment, phase and level.
    void build (const EnvelopeSettings& newSettings, const EnvelopeNodes* userNodes, const NodeLinkOffsets& offsets) noexcept;

    float nextSample() noexcept;
    // n calls of nextSample; the output after each goes to out unless it is null.
    void render (float* out, int n) noexcept;
    // Continues from segment n at the current output, with no jump in level.
    void jumpToStage (int n) noexcept;
    // Leaves the running segment at its end node, applying the sustain and loop rules.
    void advanceStage() noexcept;
    // Note-off: clears keyHeld, then continues from the release segment (the
    // one starting at the table's sustain node) at the current level, unless the
    // envelope has finished, is a one-shot, has no sustain node, or its running
    // segment already starts at or after that node.
    void releaseKey() noexcept;
    // Advances by n samples at once; the result equals n calls of nextSample up
    // to rounding of the phase.
    void skipSamples (int n) noexcept;

    bool isFinished() const noexcept { return segment < 0; }

private:
    void updatePhaseStep() noexcept;
    // Ends the envelope: silent and no longer holding.
    void finish() noexcept;
};
} // namespace brevalon
