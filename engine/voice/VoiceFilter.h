#pragma once

// State of one of the voice's three filter slots: the building blocks of the
// filter models (cascade, resonator pair, sample-and-hold, pre-stage comb,
// oversampled saturators, vowel bank, note comb) on the slot's own state, with
// the slot's smoothed controls, coefficient bookkeeping and tail level.

#include "engine/voice/dsp/FilterModels.h"

#include <array>
#include <cstdint>

namespace brevalon
{
struct VoiceFilterSlot
{
    // Cascade and resonator pair.
    std::array<SvfStage, 4> stages {};
    SvfCoefficients main;
    float mainCutoffHz = 0.0f; // cutoff the main tangent was taken for
    std::array<SvfStage, 2> resonators {};
    std::array<SvfCoefficients, 2> resonatorCoefficients {};
    std::array<float, 2> resonatorCutoffHz {}; // cutoffs the resonator tangents were taken for
    // (What every sample of the audio path reads or steps lies here, beside
    // the stages and coefficients, away from the saturators' histories.)
    int32_t updateCountdown = 0;
    float tail = 0.0f;
    // Resonator sweep.
    float sweep = 1.0f;
    float sweepDecay = 0.0f;

    SampleAndHoldState sampleHold;
    CombState comb;
    std::array<OversampledShaper, 2> preShaper {};
    std::array<std::array<OversampledShaper, 2>, 3> interStageShaper {};
    std::array<OversampledShaper, 2> postShaper {};
    FormantFilter formants;
    NoteComb noteComb;
    bool combAcquireFailed = false; // the pool had no block this block; ask again at the next block

    // Smoothed controls (-1: unset, taken at once).
    float character = -1.0f;
    float drive = -1.0f;
    float amount = -1.0f;

    // Coefficient bookkeeping.
    int32_t lastModel = -1; // -1: none (after a note start or a rate change)
    int32_t lastStages = 0;
    float lastCutoffHz = 0.0f; // <= 0: never run since the note start or a reset
    float q = 0.7f;             // the stage Q of the last update
    float cutoffHz = 20.0f;     // the cutoff of the last update
    float cutoffControl = -1.0f; // p the control factor 900^p was computed for
    float controlFactor = 1.0f;
    float octaveOffset = 0.0f;   // S the factor 2^S was computed for
    float offsetFactor = 1.0f;
    bool offsetValid = false;
    // The inputs q was last worked out from (filters::stageQ, which depends on
    // nothing else), as bit patterns; model -1: none yet.
    uint32_t qResonanceBits = 0;
    uint32_t qDriveBits = 0;
    int32_t qModel = -1;
    int32_t qStages = 0;
    // The inputs of the last coefficient renewal, as bit patterns (see
    // updateFilterCoefficients); not valid after a note start or a rate change.
    std::array<uint32_t, 8> renewalInputs {};
    double renewalRate = 0.0;
    bool renewalValid = false;
    // The render (its parameter cache stamp; 0: none) whose last renewal left
    // everything as it was with the controls held, and the envelope's value
    // it took.
    int32_t stillStamp = 0;
    uint32_t stillEnvelope = 0;

    // filters::driveAmount of the smoothed character and amount.
    float driveCharacter = -1.0f;
    float driveAmountControl = -1.0f;
    float driveValue = 0.0f;


    // Per-model values that depend only on the smoothed controls, recomputed
    // when those change.
    struct Derived
    {
        int32_t model = -1;
        int32_t stages = 0;
        float amount = -1.0f;
        float drive = -1.0f;
        float driveControl = -1.0f;
        float bandMix = 0.0f;
        float inputMix = 0.0f;
        float preDrive = 0.0f;
        float interStage = 0.0f;
        float postDrive = 0.0f;
        float resonatorMix = 0.0f;
        float combFeedback = 0.0f;
        std::array<float, 2> detune { 1.0f, 1.0f };
    };
    Derived derived;

    // One step of the main and resonator coefficient ramps that are still moving.
    void advanceRamps() noexcept
    {
        if (main.rampLeft >= 1)
            main.advance();
        if (resonatorCoefficients[0].rampLeft >= 1)
            resonatorCoefficients[0].advance();
        if (resonatorCoefficients[1].rampLeft >= 1)
            resonatorCoefficients[1].advance();
    }

    // One sample of the resonator sweep's decay, which ends below 1e-4.
    void advanceSweep() noexcept
    {
        if (sweep > 0.0f)
        {
            sweep *= sweepDecay;
            if (sweep < 1.0e-4f)
                sweep = 0.0f;
        }
    }

    // Clears every state for a fresh note: integrators, rings, banks, shaper
    // histories, holds, the tail; the smoothed controls become unset, the sweep
    // restarts at 1 and the next sample sets coefficients at once. The borrowed
    // comb block stays with the slot.
    void clearForNote() noexcept;

    // After a sample-rate change: clears integrators, resonators, combs and
    // saturators and forces a full coefficient update; keeps the smoothed
    // controls, the sweep value and the tail level.
    void clearForRate() noexcept;
};
} // namespace brevalon
