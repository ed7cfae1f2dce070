// The voice's three filter slots: per-sample controls and coefficients, and one
// sample of a slot through its filter model.

#include "engine/voice/VoiceFilter.h"

#include "engine/voice/BrevalonVoice.h"
#include "engine/voice/GroupKernels.h"
#include "engine/voice/BufferPool.h"
#include "engine/voice/VoiceDestinations.h"
#include "engine/voice/VoiceMath.h"
#include "engine/voice/dsp/StereoPair.h"

#include <algorithm>
#include <bit>
#include <cmath>

// The side-by-side kernels are compiled for AVX2 with GCC's target pragma,
// which clang does not honour; a clang build takes the portable kernels.
#if defined(__GNUC__) && ! defined(__clang__) && defined(__x86_64__)
 #include <immintrin.h>
 #define BREVALON_GROUPED_CASCADE 1
#else
 #define BREVALON_GROUPED_CASCADE 0
#endif

namespace brevalon
{
using voicemath::clampUnit;

namespace
{
    // A saturator without oversampling at its pass-through amount only remembers
    // its input (as the shaper itself does then); these skip the call.
    bool directPass (const OversampledShaper& shaper, int oversampling) noexcept
    {
        return kernels::shaperFactor (oversampling) == 1 && shaper.factor == 1;
    }

    // True when no input pair of slot f from .. n - 1 compares equal to two
    // zeros (the test the loops below take per sample), without a branch per
    // sample.
    bool everyInputSounds (const VoiceSampleAccumulators* acc, int f, int from, int n) noexcept
    {
        bool silent = false;
        for (int i = from; i < n; ++i)
        {
            const auto& input = acc[i].filterInputs[(size_t) f];
            silent |= (input[0] == 0.0f) & (input[1] == 0.0f);
        }
        return ! silent;
    }

    void remember (OversampledShaper& shaper, float x) noexcept
    {
        shaper.x1 = x;
        shaper.memory.valid = false;
    }

    float hardTanh (OversampledShaper& shaper, float x, int oversampling, float amount) noexcept
    {
        if (directPass (shaper, oversampling) && ! (static_cast<double> (std::clamp (amount, 0.0f, 1.0f)) > 1.0e-4))
        {
            remember (shaper, x);
            return x;
        }
        return shaper.processHardTanh (x, oversampling, amount);
    }

    float biasedTanh (OversampledShaper& shaper, float x, int oversampling, float amount) noexcept
    {
        if (directPass (shaper, oversampling) && ! (amount > 0.0f))
        {
            remember (shaper, x);
            return x;
        }
        return shaper.processBiasedTanh (x, oversampling, amount);
    }

    float shaped (OversampledShaper& shaper, float x, int oversampling, int shape, float amount) noexcept
    {
        if (directPass (shaper, oversampling) && (shape == 0 || ! (static_cast<double> (std::clamp (amount, 0.0f, 1.0f)) > 0.0)))
        {
            remember (shaper, x);
            return x;
        }
        return shaper.processShape (x, oversampling, shape, amount);
    }

    // The three saturators over a run of base samples in place, as the calls
    // above one sample after another.
    void hardTanhRun (OversampledShaper& shaper, float* values, int count, int oversampling, float amount) noexcept
    {
        if (kernels::shaperFactor (oversampling) == 4)
            return shaper.processHardTanhRun (values, count, oversampling, amount);
        for (int i = 0; i < count; ++i)
            values[i] = hardTanh (shaper, values[i], oversampling, amount);
    }

    void biasedTanhRun (OversampledShaper& shaper, float* values, int count, int oversampling, float amount) noexcept
    {
        if (kernels::shaperFactor (oversampling) == 4)
            return shaper.processBiasedTanhRun (values, count, oversampling, amount);
        for (int i = 0; i < count; ++i)
            values[i] = biasedTanh (shaper, values[i], oversampling, amount);
    }

    void shapedRun (OversampledShaper& shaper, float* values, int count, int oversampling, int shape, float amount) noexcept
    {
        if (kernels::shaperFactor (oversampling) == 4)
            return shaper.processShapeRun (values, count, oversampling, shape, amount);
        for (int i = 0; i < count; ++i)
            values[i] = shaped (shaper, values[i], oversampling, shape, amount);
    }
} // namespace

void VoiceFilterSlot::clearForNote() noexcept
{
    clearForRate();
    noteComb.clear();
    noteComb.feedback = 0.0f;
    noteComb.feedbackTarget = 0.0f;
    character = -1.0f;
    drive = -1.0f;
    amount = -1.0f;
    sweep = 1.0f;
    sweepDecay = 0.0f;
    tail = 0.0f;
    updateCountdown = 0;
    derived = Derived {};
}

void VoiceFilterSlot::clearForRate() noexcept
{
    for (auto& stage : stages)
    {
        stage.s1[0] = stage.s1[1] = 0.0f;
        stage.s2[0] = stage.s2[1] = 0.0f;
    }
    for (auto& stage : resonators)
    {
        stage.s1[0] = stage.s1[1] = 0.0f;
        stage.s2[0] = stage.s2[1] = 0.0f;
    }
    sampleHold = SampleAndHoldState {};
    comb = CombState {};
    for (auto& shaper : preShaper)
        shaper.reset();
    for (auto& pair : interStageShaper)
        for (auto& shaper : pair)
            shaper.reset();
    for (auto& shaper : postShaper)
        shaper.reset();
    formants.clearBands();
    noteComb.clear();
    lastModel = -1;
    lastCutoffHz = 0.0f;
    mainCutoffHz = 0.0f;
    resonatorCutoffHz = {};
    cutoffControl = -1.0f;
    offsetValid = false;
    renewalValid = false;
    stillStamp = 0;
}

//==============================================================================
void BrevalonVoice::updateFilterCoefficients (int f, int model, int stages, float drive, float amount, bool changed) noexcept
{
    auto& s = filterSlots[(size_t) f];
    const auto& refs = ctx->filters[(size_t) f];
    const auto& m = filterModels[(size_t) model];
    const int col = currentSample;
    const double sr = std::max (sampleRate, 1.0);

    // 1-3. Cutoff from the control, the filter envelope, velocity and key tracking.
    // Unmodulated within the block, the controls are read at its first renewal.
    auto& fixed = filterRenewalControls[(size_t) f];
    if (cacheEnabled && fixed.stamp != cacheStamp)
    {
        const auto unrouted = [this] (int d) { return ctx->destinationRouted[d] == 0; };
        fixed.stamp = cacheStamp;
        fixed.valid = ctx->parameterCache != nullptr && ctx->destinationRouted != nullptr && unrouted (voicedest::filterCutoff (f))
                      && unrouted (voicedest::filterEnv (f)) && unrouted (voicedest::velFilter) && unrouted (voicedest::filterRes (f));
        if (fixed.valid)
        {
            fixed.cutoff = modulatedParameter (voicedest::filterCutoff (f), refs.cutoff, 0.62f, -1);
            fixed.envelope = modulatedParameter (voicedest::filterEnv (f), refs.env, 0.5f, -1);
            fixed.velocity = modulatedParameter (voicedest::velFilter, ctx->pitchVelocity.velFilter, 0.5f, -1);
            fixed.resonance = modulatedParameter (voicedest::filterRes (f), refs.res, 0.0f, -1);
        }
    }
    const bool held = cacheEnabled && fixed.valid;
    const float p = held ? fixed.cutoff : modulatedParameter (voicedest::filterCutoff (f), refs.cutoff, 0.62f, col);
    const float e = held ? fixed.envelope : modulatedParameter (voicedest::filterEnv (f), refs.env, 0.5f, col);
    const float v = held ? fixed.velocity : modulatedParameter (voicedest::velFilter, ctx->pitchVelocity.velFilter, 0.5f, col);
    const float envelope = filterEnvelopeOutputs[(size_t) f];
    const float curved = velocity;
    const float envelopeOctaves = (12.0f * e - 6.0f) * envelope;
    const float velocityOctaves = (6.0f * v - 3.0f) * curved;
    const float offset = envelopeOctaves + velocityOctaves + filterKeyOffsets[(size_t) f];
    const float r = held ? fixed.resonance : modulatedParameter (voicedest::filterRes (f), refs.res, 0.0f, col);

    // A renewal of a plain model whose inputs are all as at the last renewal,
    // with its coefficients settled on their targets, would set the same
    // targets again (the ramps' steps being 0): it is left out.
    if (m.kind == 0)
    {
        const auto bits = [] (float x) { return std::bit_cast<uint32_t> (x); };
        const auto settled = [&bits] (const SvfCoefficients& c)
        { return c.rampLeft == 0 && bits (c.g) == bits (c.targetG) && bits (c.k) == bits (c.targetK); };
        // The stored inputs compared one by one with the values in registers
        // (an array of them made here and compared wide would read back the
        // narrow stores just made). A plain model takes the envelope, velocity
        // and key tracking only through their sum of octaves: a moving
        // envelope at a zero amount leaves the renewal out as a still one does.
        const auto& last = s.renewalInputs;
        const bool sameInputs = last[0] == bits (p) && last[1] == bits (offset) && last[2] == bits (r) && last[3] == bits (amount)
                                && last[4] == bits (drive) && last[5] == static_cast<uint32_t> (model)
                                && last[6] == static_cast<uint32_t> (stages) && last[7] == bits (s.sweep);
        const bool peakPair = filters::hasPeakPair (model);
        if (! changed && s.renewalValid && s.renewalRate == sr && sameInputs && settled (s.main)
            && (! peakPair || (settled (s.resonatorCoefficients[0]) && settled (s.resonatorCoefficients[1]))))
        {
            s.main.stepG = s.main.stepK = 0.0f;
            if (peakPair)
                for (auto& c : s.resonatorCoefficients)
                    c.stepG = c.stepK = 0.0f;
            // With the controls held for the render, the next renewals of
            // this render come out the same while the envelope stays put.
            s.stillStamp = held && ! peakPair ? cacheStamp : 0;
            s.stillEnvelope = bits (envelope);
            return;
        }
        s.stillStamp = 0;
        s.renewalInputs = { bits (p),      bits (offset), bits (r), bits (amount), bits (drive), static_cast<uint32_t> (model),
                            static_cast<uint32_t> (stages), bits (s.sweep) };
        s.renewalRate = sr;
        s.renewalValid = true;
    }
    else
    {
        s.renewalValid = false;
        s.stillStamp = 0;
    }

    if (p != s.cutoffControl)
    {
        s.cutoffControl = p;
        s.controlFactor = std::pow (900.0f, p);
    }
    if (! s.offsetValid || offset != s.octaveOffset)
    {
        s.octaveOffset = offset;
        s.offsetFactor = std::exp2 (offset);
        s.offsetValid = true;
    }
    const float cutoffHz = voicemath::clampTo (20.0f * s.controlFactor * s.offsetFactor, 20.0f, 18000.0f);

    // 4. Resonance (above) and the stage Q.
    // The stage Q is worked out again only when one of its inputs changed.
    const float tracked = filters::trackedResonance (model, r, p, amount);
    const auto resonanceBits = std::bit_cast<uint32_t> (tracked);
    const auto driveBits = std::bit_cast<uint32_t> (drive);
    if (resonanceBits != s.qResonanceBits || driveBits != s.qDriveBits || model != s.qModel || stages != s.qStages)
    {
        s.q = filters::stageQ (tracked, drive, model, stages);
        s.qResonanceBits = resonanceBits;
        s.qDriveBits = driveBits;
        s.qModel = model;
        s.qStages = stages;
    }
    const float q = s.q;
    s.cutoffHz = cutoffHz;

    // 5. Note comb: tuned from the note, plus or minus four octaves by the cutoff control.
    if (m.kind == 1)
    {
        s.noteComb.baseHz = targetFrequency * std::exp2 ((2.0f * p - 1.0f) * 4.0f + envelopeOctaves + velocityOctaves);
        s.noteComb.feedbackTarget = (2.0f * r - 1.0f) * 0.99f;
        if (changed)
            s.noteComb.feedback = s.noteComb.feedbackTarget;
    }
    // 6. Vowel bank.
    else if (m.kind == 2)
    {
        s.formants.configure (p, q, offset, amount, sr, 16, changed);
    }

    // 7. Main coefficients; a tangent only when the cutoff moved by more than 0.05 %.
    const float k = 1.0f / q;
    const auto retarget = [changed, k, sr] (SvfCoefficients& c, float& cachedHz, float hz)
    {
        float g = c.targetG;
        if (changed || std::abs (hz - cachedHz) > 0.0005f * cachedHz)
        {
            g = filters::stageG (hz, sr);
            cachedHz = hz;
        }
        if (changed)
            c.setImmediate (g, k);
        else
            c.rampTo (g, k, 16);
    };
    retarget (s.main, s.mainCutoffHz, cutoffHz);

    // 8. The peak pair, tuned by the resonator sweep.
    if (filters::hasPeakPair (model))
    {
        const float w = filters::sweepFactor (model, s.sweep, amount);
        for (int ch = 0; ch < 2; ++ch)
        {
            const float hz = voicemath::clampTo (m.resonatorRatio * cutoffHz * w * filters::resonatorDetune (model, ch, amount),
                                                 20.0f, 18000.0f);
            retarget (s.resonatorCoefficients[(size_t) ch], s.resonatorCutoffHz[(size_t) ch], hz);
        }
    }
}

void BrevalonVoice::processFilter (int f, float& left, float& right) noexcept
{
    auto& s = filterSlots[(size_t) f];
    const auto& refs = ctx->filters[(size_t) f];
    const int model = filterModelIndices[(size_t) f];
    const auto& m = filterModels[(size_t) model];

    // 1. Smoothed controls: character and drive with their block modulation,
    //    the amount with its modulation at this sample. A control that has
    //    arrived stays where it is (the step would add 0).
    const auto smooth = [this] (float& value, float target)
    {
        if (value < 0.0f)
            value = target;
        else if (value != target)
            value += (target - value) * smoothingStep;
    };
    const float characterTarget = filterBlockCharacter[(size_t) f] >= 0.0f
                                      ? filterBlockCharacter[(size_t) f]
                                      : modulatedParameter (voicedest::filterCharacter (f), refs.character, 0.0f, -1);
    const float driveTarget = filterBlockDrive[(size_t) f] >= 0.0f
                                  ? filterBlockDrive[(size_t) f]
                                  : modulatedParameter (voicedest::filterDrive (f), refs.drive, 0.0f, -1);
    smooth (s.character, characterTarget);
    smooth (s.drive, driveTarget);
    smooth (s.amount, read (filterBlock[(size_t) f].amount));
    const float c = s.character;
    const float u = s.drive;
    const float t = s.amount;

    // 2. (The stage count only moves with the block's choices, the drive with
    //    the smoothed controls.)
    const int n = filterStageCounts[(size_t) f];
    if (c != s.driveCharacter || t != s.driveAmountControl)
    {
        s.driveCharacter = c;
        s.driveAmountControl = t;
        s.driveValue = filters::driveAmount (c, t);
    }
    const float drive = s.driveValue;

    // 3-4. Coefficients: at once on a change, otherwise every 16 samples.
    const bool modelChanged = s.lastModel != model;
    const bool changed = s.lastCutoffHz <= 0.0f || n != s.lastStages || modelChanged;
    --s.updateCountdown;
    if (changed || s.updateCountdown < 1)
    {
        updateFilterCoefficients (f, model, n, drive, t, changed);
        s.updateCountdown = 16;
    }

    // Coefficient ramps.
    s.advanceRamps();

    const int oversampling = filterOversampling;

    // Note-comb models borrow their delay block (asked for again once per block).
    if (m.kind == 1)
    {
        auto& comb = s.noteComb;
        if (comb.block == nullptr && ! s.combAcquireFailed && ctx->smallPool != nullptr)
        {
            comb.block = ctx->smallPool->acquire();
            s.combAcquireFailed = comb.block == nullptr;
        }
        comb.smoothingStep = smoothingStep;
        comb.sampleRate = sampleRate;
        comb.process (left, right, u, t, modelChanged);
    }
    else if (m.kind == 2)
    {
        if (modelChanged)
            s.formants.clearBands();
        s.formants.advanceRamps();
        left = s.formants.process (0, hardTanh (s.preShaper[0], left, oversampling, u));
        right = s.formants.process (1, hardTanh (s.preShaper[1], right, oversampling, u));
    }
    else
    {
        const double sr = std::max (sampleRate, 1.0);

        // 6.1 Stage modes and the sweep decay follow the model.
        if (modelChanged || n != s.lastStages)
        {
            for (auto& stage : s.stages)
                stage.mode = m.path;
            if (filters::hasPeakPair (m))
                for (auto& stage : s.resonators)
                    stage.mode = m.resonatorMode;
            s.sweepDecay = m.sweepSemitones != 0.0f && m.sweepMs > 0.0f
                               ? static_cast<float> (std::exp (-1.0 / std::max (static_cast<double> (m.sweepMs) * 0.001 * sr, 1.0)))
                               : 0.0f;
        }

        // Values that only move with the smoothed controls.
        auto& d = s.derived;
        if (d.model != model || d.stages != n || d.amount != t || d.drive != drive || d.driveControl != u)
        {
            d.model = model;
            d.stages = n;
            d.amount = t;
            d.drive = drive;
            d.driveControl = u;
            d.bandMix = filters::bandMix (model, drive, n);
            d.inputMix = filters::inputMix (model, t, n);
            d.preDrive = filters::preDriveAmount (model, u, t);
            d.interStage = filters::interStageAmount (model, t);
            d.postDrive = m.hasDrive && drive >= 0.0f ? clampUnit (drive) : 0.0f;
            d.resonatorMix = filters::resonatorMix (model, t);
            d.combFeedback = filters::preCombFeedback (model, t);
            d.detune = { filters::resonatorDetune (model, 0, t), filters::resonatorDetune (model, 1, t) };
        }

        const bool peakPair = filters::hasPeakPair (m);
        const bool preComb = filters::hasPreComb (m);
        const bool reduce = m.reduce > 0.0f && sampleRate > 0.0;
        const bool shapedStages = n > 1 && m.interStageShape != 0;
        const float sweepFactor = preComb ? filters::sweepFactor (model, s.sweep, t) : 1.0f;
        const float loss = m.loss ? filters::lossGain (model, s.cutoffHz) : 1.0f;
        const float normaliser = m.gainNormalised ? 1.0f / std::max (s.q, 0.0001f) : 1.0f;
        const float bandMix = d.bandMix;
        const float inputMix = d.inputMix;

        const auto channel = [&] (int ch, float x)
        {
            // 6.2-6.5 Pre-drive, loss, bit reduction, pre-stage comb.
            x = hardTanh (s.preShaper[(size_t) ch], x, oversampling, d.preDrive);
            if (m.loss)
                x *= loss;
            if (reduce)
            {
                x = filters::sampleAndHold (s.sampleHold, ch, x, s.cutoffHz, m.reduce, sampleRate);
                x = filters::reduceBits (model, x, t);
            }
            if (preComb)
                x = filters::combStage (s.comb, ch, x, s.cutoffHz, m.combRatio * sweepFactor * d.detune[(size_t) ch],
                                        d.combFeedback, sr);
            // 6.6-6.7 The cascade.
            const float v = x;
            float y = v;
            for (int i = 0; i < n; ++i)
            {
                if (shapedStages && i > 0)
                    y = shaped (s.interStageShaper[(size_t) (i - 1)][(size_t) ch], y, oversampling, m.interStageShape,
                                d.interStage);
                float stageOut = svfTick (s.stages[(size_t) i], ch, y, s.main);
                if (m.gainNormalised)
                    stageOut *= normaliser;
                y = bandMix * stageOut + inputMix * y;
            }
            // 6.8 The peak pair hears the signal after the pre-stage comb.
            if (peakPair)
                y += d.resonatorMix * svfTick (s.resonators[(size_t) ch], ch, v, s.resonatorCoefficients[(size_t) ch]);
            return y;
        };
        float l = channel (0, left);
        float r = channel (1, right);

        // 6.9 Resonator sweep.
        s.advanceSweep();

        // 6.10 Post-drive.
        left = biasedTanh (s.postShaper[0], l, oversampling, d.postDrive);
        right = biasedTanh (s.postShaper[1], r, oversampling, d.postDrive);
    }

    // 7-8.
    s.lastModel = model;
    s.lastStages = n;
    s.lastCutoffHz = s.cutoffHz;
    s.tail = std::max (s.tail * peakDecay, std::max (std::abs (left), std::abs (right)));
}
} // namespace brevalon

namespace brevalon
{
//==============================================================================
bool BrevalonVoice::prepareSteadyFilter (int f, SteadyFilter& steady) noexcept
{
    // A slot is steady when a sample of processFilter would only run its audio:
    // the smoothed controls have arrived at targets that hold for the block,
    // the model, stage count and the values derived from the controls are
    // those of the last sample, and the model needs no comb or bit reduction.
    const auto& s = filterSlots[(size_t) f];
    const int model = filterModelIndices[(size_t) f];
    const auto& m = filterModels[(size_t) model];
    const int n = filterStageCounts[(size_t) f];
    const auto& block = filterBlock[(size_t) f];
    if (m.kind != 0 || m.reduce > 0.0f || filters::hasPreComb (m) || block.amount.perSample)
        return false;
    if (filterBlockCharacter[(size_t) f] < 0.0f || filterBlockDrive[(size_t) f] < 0.0f)
        return false;
    if (! (s.character >= 0.0f) || s.character != filterBlockCharacter[(size_t) f] || s.drive != filterBlockDrive[(size_t) f]
        || ! (s.amount >= 0.0f) || s.amount != block.amount.value)
        return false;
    if (s.lastModel != model || s.lastStages != n || ! (s.lastCutoffHz > 0.0f))
        return false;
    if (s.driveCharacter != s.character || s.driveAmountControl != s.amount)
        return false;
    const auto& d = s.derived;
    if (d.model != model || d.stages != n || d.amount != s.amount || d.drive != s.driveValue || d.driveControl != s.drive)
        return false;

    steady.model = model;
    steady.stages = n;
    steady.peakPair = filters::hasPeakPair (m);
    steady.shapedStages = n > 1 && m.interStageShape != 0;
    refreshSteadyFilter (f, steady);
    return true;
}

void BrevalonVoice::refreshSteadyFilter (int f, SteadyFilter& steady) noexcept
{
    // What processFilter derives from the last coefficient update each sample.
    const auto& s = filterSlots[(size_t) f];
    const auto& m = filterModels[(size_t) steady.model];
    steady.loss = m.loss ? filters::lossGain (steady.model, s.cutoffHz) : 1.0f;
    steady.normaliser = m.gainNormalised ? 1.0f / std::max (s.q, 0.0001f) : 1.0f;
}

void BrevalonVoice::processSteadyFilter (int f, SteadyFilter& steady, float& left, float& right) noexcept
{
    auto& s = filterSlots[(size_t) f];
    const int model = steady.model;
    const int n = steady.stages;
    const auto& m = filterModels[(size_t) model];
    const auto& d = s.derived;

    // 3-4. The coefficient update every 16 samples (the only thing that moves).
    --s.updateCountdown;
    if (s.updateCountdown < 1)
    {
        updateFilterCoefficients (f, model, n, s.driveValue, s.amount, false);
        s.updateCountdown = 16;
        refreshSteadyFilter (f, steady);
    }
    s.advanceRamps();

    // 6.2-6.8 of an ordinary model without comb or bit reduction.
    const int oversampling = filterOversampling;
    const float loss = steady.loss;
    const float normaliser = steady.normaliser;
    const float bandMix = d.bandMix;
    const float inputMix = d.inputMix;
    const auto channel = [&] (int ch, float x)
    {
        x = hardTanh (s.preShaper[(size_t) ch], x, oversampling, d.preDrive);
        if (m.loss)
            x *= loss;
        const float v = x;
        float y = v;
        for (int i = 0; i < n; ++i)
        {
            if (steady.shapedStages && i > 0)
                y = shaped (s.interStageShaper[(size_t) (i - 1)][(size_t) ch], y, oversampling, m.interStageShape, d.interStage);
            float stageOut = svfTick (s.stages[(size_t) i], ch, y, s.main);
            if (m.gainNormalised)
                stageOut *= normaliser;
            y = bandMix * stageOut + inputMix * y;
        }
        if (steady.peakPair)
            y += d.resonatorMix * svfTick (s.resonators[(size_t) ch], ch, v, s.resonatorCoefficients[(size_t) ch]);
        return y;
    };
    const float l = channel (0, left);
    const float r = channel (1, right);

    // 6.9 Resonator sweep; 6.10 post-drive.
    s.advanceSweep();
    left = biasedTanh (s.postShaper[0], l, oversampling, d.postDrive);
    right = biasedTanh (s.postShaper[1], r, oversampling, d.postDrive);

    // 7-8.
    s.lastCutoffHz = s.cutoffHz;
    s.tail = std::max (s.tail * peakDecay, std::max (std::abs (left), std::abs (right)));
}

void BrevalonVoice::processSteadyFilterRun (int f, SteadyFilter& steady, int start, int from, int to) noexcept
{
    // processSteadyFilter sample after sample, reordered: the saturators and the
    // state-variable stages feed forward into each other (no state depends on
    // a later part's output), so each part runs over the whole run before the
    // next, with the coefficients each sample would have seen. The controls
    // come first (they never depend on the audio); then per channel the
    // pre-drive, the loss, the cascade a stage at a time with its saturators,
    // the peak pair and the post-drive; last the tails and the distribution.
    auto& scratch = *runScratch;
    auto& s = filterSlots[(size_t) f];
    const int model = steady.model;
    const int n = steady.stages;
    const auto& m = filterModels[(size_t) model];
    const auto& d = s.derived;
    const int oversampling = filterOversampling;
    constexpr int chunk = voiceRenderChunk;

    for (int first = from; first < to; first += chunk)
    {
        const int count = std::min (chunk, to - first);

        // 3-4 and 6.9: the coefficient updates, the ramps and the sweep, per sample.
        struct Coefficients
        {
            float g[chunk], k[chunk], h[chunk];
        };
        Coefficients main, resonator[2];
        const bool peakPair = steady.peakPair;
        float loss[chunk], normaliser[chunk];
        for (int j = 0; j < count; ++j)
        {
            const int i = first + j;
            --s.updateCountdown;
            if (s.updateCountdown < 1)
            {
                currentSample = start + i;
                filterEnvelopeOutputs[(size_t) f] = scratch.filterEnvelope[(size_t) f][(size_t) i];
                updateFilterCoefficients (f, model, n, s.driveValue, s.amount, false);
                s.updateCountdown = 16;
                refreshSteadyFilter (f, steady);
            }
            s.advanceRamps();
            main.g[j] = s.main.g;
            main.k[j] = s.main.k;
            main.h[j] = s.main.h;
            for (int ch = 0; ch < (peakPair ? 2 : 0); ++ch)
            {
                const auto& c = s.resonatorCoefficients[(size_t) ch];
                resonator[ch].g[j] = c.g;
                resonator[ch].k[j] = c.k;
                resonator[ch].h[j] = c.h;
            }
            loss[j] = steady.loss;
            normaliser[j] = steady.normaliser;
            s.advanceSweep();
        }

        // svfTick over the run on both channels (two independent chains side by
        // side), with the coefficients of each sample: ca for the left channel,
        // cb for the right.
        const auto tick = [count] (SvfStage& stageA, SvfStage& stageB, int chA, int chB, float* const (&x)[2],
                                   float (&out)[2][chunk], const Coefficients& ca, const Coefficients& cb)
        {
            float s1[2] { stageA.s1[chA], stageB.s1[chB] };
            float s2[2] { stageA.s2[chA], stageB.s2[chB] };
            const int mode[2] { stageA.mode, stageB.mode };
            const Coefficients* c[2] { &ca, &cb };
            for (int j = 0; j < count; ++j)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const float g = c[ch]->g[j];
                    const auto hp = (x[ch][j] - (g + c[ch]->k[j]) * s1[ch] - s2[ch]) * c[ch]->h[j];
                    const auto bp = g * hp + s1[ch];
                    s1[ch] = bp + g * hp;
                    const auto lp = g * bp + s2[ch];
                    s2[ch] = lp + g * bp;
                    out[ch][j] = mode[ch] == 1 ? bp : (mode[ch] == 2 ? hp : lp);
                }
            stageA.s1[chA] = s1[0];
            stageA.s2[chA] = s2[0];
            stageB.s1[chB] = s1[1];
            stageB.s2[chB] = s2[1];
        };

        // 6.2-6.8 and 6.10.
        float output[2][chunk], v[2][chunk], stageOut[2][chunk];
        float* const y[2] { output[0], output[1] };
        float* const direct[2] { v[0], v[1] };
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int j = 0; j < count; ++j)
                y[ch][j] = scratch.accumulators[(size_t) (first + j)].filterInputs[(size_t) f][(size_t) ch];
            hardTanhRun (s.preShaper[(size_t) ch], y[ch], count, oversampling, d.preDrive);
            if (m.loss)
                for (int j = 0; j < count; ++j)
                    y[ch][j] *= loss[j];
            std::copy (y[ch], y[ch] + count, v[ch]);
        }
        if (! steady.shapedStages)
        {
            // Without saturators between the stages, each sample goes through
            // every stage before the next one (the stages' own chains then
            // overlap), both channels side by side: per channel and stage the
            // operations of tick and of the mix below, in their order.
            StereoPair s1[4], s2[4];
            int modes[4] {};
            for (int i = 0; i < n; ++i)
            {
                const auto& stage = s.stages[(size_t) i];
                s1[i] = StereoPair::of (stage.s1[0], stage.s1[1]);
                s2[i] = StereoPair::of (stage.s2[0], stage.s2[1]);
                modes[i] = stage.mode;
            }
            const auto bandMix = StereoPair::both (d.bandMix);
            const auto inputMix = StereoPair::both (d.inputMix);
            const bool normalised = m.gainNormalised;
            for (int j = 0; j < count; ++j)
            {
                auto x = StereoPair::of (y[0][j], y[1][j]);
                const auto g = StereoPair::both (main.g[j]);
                const auto gk = StereoPair::both (main.g[j] + main.k[j]);
                const auto h = StereoPair::both (main.h[j]);
                for (int i = 0; i < n; ++i)
                {
                    const auto hp = (x - gk * s1[i] - s2[i]) * h;
                    const auto bp = g * hp + s1[i];
                    s1[i] = bp + g * hp;
                    const auto lp = g * bp + s2[i];
                    s2[i] = lp + g * bp;
                    auto out = modes[i] == 1 ? bp : (modes[i] == 2 ? hp : lp);
                    if (normalised)
                        out = out * StereoPair::both (normaliser[j]);
                    x = bandMix * out + inputMix * x;
                }
                y[0][j] = x.left();
                y[1][j] = x.right();
            }
            for (int i = 0; i < n; ++i)
            {
                auto& stage = s.stages[(size_t) i];
                stage.s1[0] = s1[i].left();
                stage.s1[1] = s1[i].right();
                stage.s2[0] = s2[i].left();
                stage.s2[1] = s2[i].right();
            }
        }
        for (int i = 0; i < n && steady.shapedStages; ++i)
        {
            auto& stage = s.stages[(size_t) i];
            if (steady.shapedStages && i > 0)
                for (int ch = 0; ch < 2; ++ch)
                    shapedRun (s.interStageShaper[(size_t) (i - 1)][(size_t) ch], y[ch], count, oversampling,
                               m.interStageShape, d.interStage);
            tick (stage, stage, 0, 1, y, stageOut, main, main);
            for (int ch = 0; ch < 2; ++ch)
            {
                if (m.gainNormalised)
                    for (int j = 0; j < count; ++j)
                        stageOut[ch][j] *= normaliser[j];
                for (int j = 0; j < count; ++j)
                    y[ch][j] = d.bandMix * stageOut[ch][j] + d.inputMix * y[ch][j];
            }
        }
        if (peakPair)
        {
            tick (s.resonators[0], s.resonators[1], 0, 1, direct, stageOut, resonator[0], resonator[1]);
            for (int ch = 0; ch < 2; ++ch)
                for (int j = 0; j < count; ++j)
                    y[ch][j] += d.resonatorMix * stageOut[ch][j];
        }
        for (int ch = 0; ch < 2; ++ch)
            biasedTanhRun (s.postShaper[(size_t) ch], y[ch], count, oversampling, d.postDrive);

        // 7-8 and the distribution of each sample (constant sends: all at once).
        s.lastCutoffHz = s.cutoffHz;
        for (int j = 0; j < count; ++j)
            s.tail = std::max (s.tail * peakDecay, std::max (std::abs (output[0][j]), std::abs (output[1][j])));
        if (filterRouting[(size_t) f].constant)
        {
            std::copy (output[0], output[0] + count, scratch.filterOutput[0].data() + first);
            std::copy (output[1], output[1] + count, scratch.filterOutput[1].data() + first);
            distributeFilterRun (f, first, first + count);
            currentSample = start + first + count - 1;
        }
        else
        {
            for (int j = 0; j < count; ++j)
            {
                currentSample = start + first + j;
                distributeFilter (f, output[0][j], output[1][j], scratch.accumulators[(size_t) (first + j)]);
            }
        }
        filterEnvelopeOutputs[(size_t) f] = scratch.filterEnvelope[(size_t) f][(size_t) (first + count - 1)];
    }
}
} // namespace brevalon

namespace brevalon
{
//==============================================================================
bool BrevalonVoice::steadyFilterShapersPass (int f, const SteadyFilter& steady) const noexcept
{
    // Every saturator of the slot only remembers its input: no oversampling
    // and no amount, as hardTanh, shaped and biasedTanh find it.
    const auto& s = filterSlots[(size_t) f];
    const auto& m = filterModels[(size_t) steady.model];
    const auto& d = s.derived;
    const int oversampling = filterOversampling;
    const auto passes = [oversampling] (const OversampledShaper& shaper) { return directPass (shaper, oversampling); };
    if (! passes (s.preShaper[0]) || ! passes (s.preShaper[1]) || ! passes (s.postShaper[0]) || ! passes (s.postShaper[1]))
        return false;
    if (static_cast<double> (std::clamp (d.preDrive, 0.0f, 1.0f)) > 1.0e-4 || d.postDrive > 0.0f)
        return false;
    if (steady.shapedStages)
    {
        if (m.interStageShape != 0 && static_cast<double> (std::clamp (d.interStage, 0.0f, 1.0f)) > 0.0)
            return false;
        for (int i = 1; i < steady.stages; ++i)
            if (! passes (s.interStageShaper[(size_t) (i - 1)][0]) || ! passes (s.interStageShaper[(size_t) (i - 1)][1]))
                return false;
    }
    return true;
}

namespace
{
    // The cascade of a plain slot, with the stage states in registers for a run:
    // svfTick of every stage in order, stage output mode Mode.
    template <int Stages, int Mode>
    struct PlainCascade
    {
        static constexpr std::size_t held = Stages > 0 ? static_cast<std::size_t> (Stages) : 1;
        float s1[held][2];
        float s2[held][2];

        explicit PlainCascade (const std::array<SvfStage, 4>& stages) noexcept
        {
            for (int k = 0; k < Stages; ++k)
                for (int ch = 0; ch < 2; ++ch)
                {
                    s1[k][ch] = stages[(size_t) k].s1[ch];
                    s2[k][ch] = stages[(size_t) k].s2[ch];
                }
        }

        void store (std::array<SvfStage, 4>& stages) const noexcept
        {
            for (int k = 0; k < Stages; ++k)
                for (int ch = 0; ch < 2; ++ch)
                {
                    stages[(size_t) k].s1[ch] = s1[k][ch];
                    stages[(size_t) k].s2[ch] = s2[k][ch];
                }
        }

        // One channel's pass through the stages (y = band mix x stage + input mix x input).
        float run (int ch, float y, const SvfCoefficients& c, bool normalised, float normaliser, float bandMix,
                   float inputMix) noexcept
        {
            for (int k = 0; k < Stages; ++k)
            {
                const auto hp = (y - (c.g + c.k) * s1[k][ch] - s2[k][ch]) * c.h;
                const auto bp = c.g * hp + s1[k][ch];
                s1[k][ch] = bp + c.g * hp;
                const auto lp = c.g * bp + s2[k][ch];
                s2[k][ch] = lp + c.g * bp;
                float stageOut = Mode == 1 ? bp : (Mode == 2 ? hp : lp);
                if (normalised)
                    stageOut *= normaliser;
                y = bandMix * stageOut + inputMix * y;
            }
            return y;
        }
    };
} // namespace

void BrevalonVoice::runPlainFilter (int f, int start, int from, int n, SteadyFilter& steady) noexcept
{
    // The stage count and mode are fixed for the block; the cascade runs with
    // its states in registers when every stage has the model's mode and no
    // saturator sits between stages.
    const auto& s = filterSlots[(size_t) f];
    bool uniform = ! steady.shapedStages;
    for (int k = 0; k < steady.stages && uniform; ++k)
        uniform = s.stages[(size_t) k].mode == s.stages[0].mode;
    if (uniform)
    {
        const int mode = std::clamp (static_cast<int> (s.stages[0].mode), 0, 2);
        const auto dispatch = [&] (auto stagesConstant)
        {
            constexpr int count = decltype (stagesConstant)::value;
            switch (mode)
            {
                case 1: runPlainFilterWith<count, 1> (f, start, from, n, steady); break;
                case 2: runPlainFilterWith<count, 2> (f, start, from, n, steady); break;
                default: runPlainFilterWith<count, 0> (f, start, from, n, steady); break;
            }
        };
        switch (steady.stages)
        {
            case 1: dispatch (std::integral_constant<int, 1> {}); return;
            case 2: dispatch (std::integral_constant<int, 2> {}); return;
            case 3: dispatch (std::integral_constant<int, 3> {}); return;
            case 4: dispatch (std::integral_constant<int, 4> {}); return;
            default: break;
        }
    }
    runPlainFilterWith<0, 0> (f, start, from, n, steady);
}

// (Inline: it runs between every two stretches of the cascade loops.)
#if defined(__GNUC__)
__attribute__ ((always_inline))
#endif
inline int BrevalonVoice::plainCascadeQuiet (int f, int start, int i, int n, int model, int stages) noexcept
{
    auto& s = filterSlots[(size_t) f];
    int quiet = s.main.rampLeft < 1 ? std::max (0, std::min (n - i, s.updateCountdown - 1)) : 0;
    s.updateCountdown -= quiet;
    // (With the resonator ramps done and the sweep at its end, the steps
    // change nothing.)
    const bool stepping = s.resonatorCoefficients[0].rampLeft >= 1 || s.resonatorCoefficients[1].rampLeft >= 1 || s.sweep > 0.0f;
    for (int j = 0; j < quiet && stepping; ++j)
    {
        if (s.resonatorCoefficients[0].rampLeft >= 1)
            s.resonatorCoefficients[0].advance();
        if (s.resonatorCoefficients[1].rampLeft >= 1)
            s.resonatorCoefficients[1].advance();
        s.advanceSweep();
    }

    // A renewal that would find every input as the last one of this render
    // left (the envelope's value included) sets nothing: the stretch runs on
    // through it, with the envelope's value and sample it would have left.
    if (stepping || quiet < 0 || s.stillStamp == 0 || s.stillStamp != cacheStamp || ! cacheEnabled)
        return i + quiet;
    const auto bits = [] (float x) { return std::bit_cast<uint32_t> (x); };
    const auto& last = s.renewalInputs;
    if (! s.renewalValid || last[3] != bits (s.amount) || last[4] != bits (s.driveValue) || last[5] != static_cast<uint32_t> (model)
        || last[6] != static_cast<uint32_t> (stages) || last[7] != bits (s.sweep) || s.main.rampLeft != 0
        || bits (s.main.g) != bits (s.main.targetG) || bits (s.main.k) != bits (s.main.targetK))
        return i + quiet;
    const float* envelope = runScratch->filterEnvelope[(size_t) f].data();
    int end = i + quiet;
    while (end < n && s.updateCountdown == 1 && bits (envelope[end]) == s.stillEnvelope)
    {
        currentSample = start + end;
        s.updateCountdown = 16;
        const int more = std::min (n - end - 1, 15);
        s.updateCountdown -= more;
        end += 1 + more;
    }
    if (end != i + quiet)
        filterEnvelopeOutputs[(size_t) f] = std::bit_cast<float> (s.stillEnvelope);
    return end;
}

template <int Stages, int Mode>
bool BrevalonVoice::runPlainCascade (int f, int start, int from, int n, SteadyFilter& steady) noexcept
{
    // Every sample of the run is processed (none is silent), so the loop is the
    // coefficient update, the ramps and the cascade, both channels at once; the
    // outputs are distributed after the run.
    auto& scratch = *runScratch;
    if (steady.peakPair || steady.shapedStages || steady.stages != Stages || ! filterRouting[(size_t) f].constant
        || from >= n)
        return false;
    if (! filterInputsSound[(size_t) f] && ! everyInputSounds (scratch.accumulators.data(), f, from, n))
        return false;

    auto& s = filterSlots[(size_t) f];
    const auto& m = filterModels[(size_t) steady.model];
    const auto& d = s.derived;
    const bool lossy = m.loss;
    const bool normalised = m.gainNormalised;

    StereoPair s1[static_cast<std::size_t> (Stages)], s2[static_cast<std::size_t> (Stages)];
    for (int k = 0; k < Stages; ++k)
    {
        s1[k] = StereoPair::of (s.stages[(size_t) k].s1[0], s.stages[(size_t) k].s1[1]);
        s2[k] = StereoPair::of (s.stages[(size_t) k].s2[0], s.stages[(size_t) k].s2[1]);
    }
    StereoPair g {}, gk {}, h {}, loss {}, normaliser {}, bandMix {}, inputMix {};
    const auto takeCoefficients = [&]
    {
        g = StereoPair::both (s.main.g);
        gk = StereoPair::both (s.main.g + s.main.k);
        h = StereoPair::both (s.main.h);
        loss = StereoPair::both (steady.loss);
        normaliser = StereoPair::both (steady.normaliser);
        bandMix = StereoPair::both (d.bandMix);
        inputMix = StereoPair::both (d.inputMix);
    };
    takeCoefficients();

    float* outLeft = scratch.filterOutput[0].data();
    float* outRight = scratch.filterOutput[1].data();
    float tail = s.tail;
    StereoPair input = StereoPair::both (0.0f);

    // A slot whose outputs go to one sum and nowhere else is distributed inside
    // the loop, where the cascade's chain leaves room: distributeFilterRun's
    // gains, peak and addition, per sample in the same order.
    const auto& routing = filterRouting[(size_t) f];
    std::array<float, 2> VoiceSampleAccumulators::*fusedTarget = nullptr;
    // (Another slot's input is left to distributeFilterRun.)
    if (routing.targetCount == 1 && routing.targets[0] >= RoutePlan::laneATarget && ! (routing.sendA > 1.0e-4f)
        && ! (routing.sendB > 1.0e-4f))
        fusedTarget = RoutePlan::busSum (routing.targets[0]);
    const bool scaled = ctx->sourceGains != nullptr;
    const float leftGain = scaled ? ctx->sourceGains[14 + f] : 1.0f;
    const float rightGain = scaled ? ctx->sourceGains[17 + f] : 1.0f;
    float peak = filterPeaks[(size_t) f];
    auto* acc = scratch.accumulators.data();
    float lastLeft = 0.0f, lastRight = 0.0f; // the last output before the gains
    const float decay = peakDecay;

    // svfTick of every stage, as PlainCascade::run does per channel, the output
    // stored and the tail followed.
    // The flags are template constants in the stretch loop of the common shape
    // (no loss, no normaliser, distributed inside with gains), so that its loop
    // carries no tests; every other shape passes them as they are.
    const auto cascadeWith = [&] (int i, auto lossyFlag, auto normalisedFlag, auto fusedFlag, auto scaledFlag)
#if defined(__GNUC__)
                                 __attribute__ ((always_inline))
#endif
    {
        input = StereoPair::load (scratch.accumulators[(size_t) i].filterInputs[(size_t) f].data());
        StereoPair y = lossyFlag ? input * loss : input;
        for (int k = 0; k < Stages; ++k)
        {
            const auto hp = (y - gk * s1[k] - s2[k]) * h;
            const auto bp = g * hp + s1[k];
            s1[k] = bp + g * hp;
            const auto lp = g * bp + s2[k];
            s2[k] = lp + g * bp;
            auto stageOut = Mode == 1 ? bp : (Mode == 2 ? hp : lp);
            if (normalisedFlag)
                stageOut = stageOut * normaliser;
            y = bandMix * stageOut + inputMix * y;
        }
        const float left = y.left();
        const float right = y.right();
        tail = std::max (tail * decay, std::max (std::abs (left), std::abs (right)));
        lastLeft = left;
        lastRight = right;
        if (! fusedFlag)
        {
            outLeft[i] = left;
            outRight[i] = right;
            return;
        }
        const float l = scaledFlag ? left * leftGain : left;
        const float r = scaledFlag ? right * rightGain : right;
        outLeft[i] = l;
        outRight[i] = r;
        peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
        auto& sum = acc[i].*fusedTarget;
        sum[0] += l;
        sum[1] += r;
    };
    const bool fused = fusedTarget != nullptr;
    const auto cascade = [&] (int i) { cascadeWith (i, lossy, normalised, fused, scaled); };
    const bool commonShape = ! lossy && ! normalised && fused && scaled;

    for (int i = from; i < n;)
    {
        // Until the next coefficient renewal, without a ramp of the main
        // coefficients, the per-sample controls do not touch the cascade: the
        // stretch runs the cascade alone (the countdown, the resonator ramps
        // and the sweep have taken their steps for it).
        const int end = plainCascadeQuiet (f, start, i, n, steady.model, Stages);
        if (commonShape)
            for (int j = i; j < end; ++j)
                cascadeWith (j, std::false_type {}, std::false_type {}, std::true_type {}, std::true_type {});
        else
            for (int j = i; j < end; ++j)
                cascade (j);
        i = end;
        if (i >= n)
            break;

        if (plainCascadeRenewal (f, start, i, Stages, steady))
            takeCoefficients();
        cascade (i);
        s.advanceSweep();
        ++i;
    }

    for (int k = 0; k < Stages; ++k)
    {
        s.stages[(size_t) k].s1[0] = s1[k].left();
        s.stages[(size_t) k].s1[1] = s1[k].right();
        s.stages[(size_t) k].s2[0] = s2[k].left();
        s.stages[(size_t) k].s2[1] = s2[k].right();
    }
    s.tail = tail;
    s.lastCutoffHz = s.cutoffHz;
    remember (s.preShaper[0], input.left());
    remember (s.preShaper[1], input.right());
    remember (s.postShaper[0], lastLeft);
    remember (s.postShaper[1], lastRight);
    if (fusedTarget == nullptr)
    {
        distributeFilterRun (f, from, n);
    }
    else
    {
        filterLastOutputs[(size_t) f] = { outLeft[n - 1], outRight[n - 1] };
        filterPeaks[(size_t) f] = peak;
    }
    return true;
}

bool BrevalonVoice::plainCascadeRenewal (int f, int start, int i, int stages, SteadyFilter& steady) noexcept
{
    auto& s = filterSlots[(size_t) f];
    bool moved = false;
    --s.updateCountdown;
    if (s.updateCountdown < 1)
    {
        currentSample = start + i;
        filterEnvelopeOutputs[(size_t) f] = runScratch->filterEnvelope[(size_t) f][(size_t) i];
        updateFilterCoefficients (f, steady.model, stages, s.driveValue, s.amount, false);
        s.updateCountdown = 16;
        refreshSteadyFilter (f, steady);
        moved = true;
    }
    if (s.main.rampLeft >= 1)
    {
        s.main.advance();
        moved = true;
    }
    if (s.resonatorCoefficients[0].rampLeft >= 1)
        s.resonatorCoefficients[0].advance();
    if (s.resonatorCoefficients[1].rampLeft >= 1)
        s.resonatorCoefficients[1].advance();
    return moved;
}

bool BrevalonVoice::groupedCascadeFits (int f, int start, int n, SteadyFilter& steady, int& stages, int& mode) noexcept
{
    // runFilterSlot's way to runPlainCascade from the run's first sample on:
    // the slot on, every input sounding, steady with passing saturators,
    // uniform stage modes, no peak pair and constant sends.
    auto& scratch = *runScratch;
    if (! filterOn[(size_t) f] || n < 1)
        return false;
    if (! filterInputsSound[(size_t) f] && ! everyInputSounds (scratch.accumulators.data(), f, 0, n))
        return false;
    // (What runFilterSlot sets before it asks, at the run's first sample.)
    currentSample = start;
    filterEnvelopeOutputs[(size_t) f] = scratch.filterEnvelope[(size_t) f][0];
    if (! prepareSteadyFilter (f, steady) || ! steadyFilterShapersPass (f, steady))
        return false;
    const auto& s = filterSlots[(size_t) f];
    const auto& m = filterModels[(size_t) steady.model];
    if (steady.shapedStages || steady.peakPair || m.loss || m.gainNormalised || ! filterRouting[(size_t) f].constant
        || steady.stages < 1 || steady.stages > 4)
        return false;
    for (int k = 0; k < steady.stages; ++k)
        if (s.stages[(size_t) k].mode != s.stages[0].mode)
            return false;
    stages = steady.stages;
    mode = std::clamp (static_cast<int> (s.stages[0].mode), 0, 2);
    return true;
}

#if BREVALON_GROUPED_CASCADE
// Four voices' cascades in one register, [left, right] of each voice in turn;
// with fewer voices the upper lanes repeat the last one (their results are
// left unused). Each lane takes runPlainCascade's operations of its voice and
// channel, in its order, so each voice gets its own loop's bits. The tail is
// followed per channel: the larger of the two channels' tails, each decayed on
// its own, is the tail of both (the decay is a positive factor, whose rounding
// keeps order). The peak likewise. A slot that sends its outputs to one sum
// and nowhere else adds them there inside the loop, where the cascade's chain
// leaves room, as runPlainCascade does.
// (Compiled for AVX2, lambdas included; no FMA is enabled, so every
// multiply and add is rounded on its own.)
#pragma GCC push_options
#pragma GCC target ("avx2")
template <int Stages, int Mode, bool Fused>
void BrevalonVoice::runGroupedPlainCascadeWide (BrevalonVoice* const* voices, int count, int f, int start, int n,
                                                SteadyFilter* steady) noexcept
{
    constexpr int group = VoiceRenderContext::renderGroupSize;
    constexpr auto stageCount = static_cast<std::size_t> (Stages);
    constexpr std::size_t stride = sizeof (VoiceSampleAccumulators) / sizeof (float);
    const auto memberOf = [count] (int v) { return std::min (v, count - 1); };

    alignas (32) float gLanes[8] {}, gkLanes[8] {}, hLanes[8] {}, bandLanes[8] {}, inputLanes[8] {}, decayLanes[8] {},
        tailLanes[8] {}, gainLanes[8] {}, peakLanes[8] {};
    alignas (32) float s1Lanes[stageCount][8] {}, s2Lanes[stageCount][8] {};
    const float* inputs[group] {};
    float* sums[group] {};
    std::size_t sumStrides[group] {};
    float spare[2] {}; // where the repeated lanes add their sums
    const auto takeCoefficients = [&] (int v)
    {
        const auto& s = voices[v]->filterSlots[(size_t) f];
        for (int lane = 0; lane < 8; ++lane)
            if (memberOf (lane / 2) == v)
            {
                gLanes[lane] = s.main.g;
                gkLanes[lane] = s.main.g + s.main.k;
                hLanes[lane] = s.main.h;
                bandLanes[lane] = s.derived.bandMix;
                inputLanes[lane] = s.derived.inputMix;
            }
    };
    for (int lane = 0; lane < 8; ++lane)
    {
        const int v = lane / 2;
        const auto ch = (size_t) (lane % 2);
        auto& voice = *voices[memberOf (v)];
        const auto& s = voice.filterSlots[(size_t) f];
        auto& acc = voice.runScratch->accumulators;
        inputs[v] = acc[0].filterInputs[(size_t) f].data();
        decayLanes[lane] = voice.peakDecay;
        tailLanes[lane] = s.tail;
        for (std::size_t k = 0; k < stageCount; ++k)
        {
            s1Lanes[k][lane] = s.stages[k].s1[ch];
            s2Lanes[k][lane] = s.stages[k].s2[ch];
        }
        if constexpr (Fused)
        {
            const auto& routing = voice.filterRouting[(size_t) f];
            const bool scaled = voice.ctx->sourceGains != nullptr;
            gainLanes[lane] = scaled ? voice.ctx->sourceGains[(ch == 0 ? 14 : 17) + f] : 1.0f;
            peakLanes[lane] = voice.filterPeaks[(size_t) f];
            if (v < count)
            {
                sums[v] = (acc[0].*RoutePlan::busSum (routing.targets[0])).data();
                sumStrides[v] = stride;
            }
            else
            {
                sums[v] = spare;
                sumStrides[v] = 0;
            }
        }
    }
    for (int v = 0; v < count; ++v)
        takeCoefficients (v);

    __m256 g, gk, h, bandMix, inputMix;
    const auto loadCoefficients = [&]
    {
        g = _mm256_load_ps (gLanes);
        gk = _mm256_load_ps (gkLanes);
        h = _mm256_load_ps (hLanes);
        bandMix = _mm256_load_ps (bandLanes);
        inputMix = _mm256_load_ps (inputLanes);
    };
    loadCoefficients();
    const __m256 decay = _mm256_load_ps (decayLanes);
    const __m256 gains = _mm256_load_ps (gainLanes);
    const __m256 magnitude = _mm256_castsi256_ps (_mm256_set1_epi32 (0x7fffffff));
    __m256 tail = _mm256_load_ps (tailLanes);
    __m256 peak = _mm256_load_ps (peakLanes);
    __m256 s1[stageCount], s2[stageCount];
    for (std::size_t k = 0; k < stageCount; ++k)
    {
        s1[k] = _mm256_load_ps (s1Lanes[k]);
        s2[k] = _mm256_load_ps (s2Lanes[k]);
    }
    __m256 lastY = _mm256_setzero_ps(), lastOut = _mm256_setzero_ps();

    alignas (32) float outputs[voiceRenderChunk][8];
    const auto cascade = [&] (int i)
#if defined(__GNUC__)
                             __attribute__ ((always_inline))
#endif
    {
        const auto at = (std::size_t) i * stride;
        __m128 low = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (inputs[0] + at));
        low = _mm_loadh_pi (low, reinterpret_cast<const __m64*> (inputs[1] + at));
        __m128 high = _mm_loadl_pi (_mm_setzero_ps(), reinterpret_cast<const __m64*> (inputs[2] + at));
        high = _mm_loadh_pi (high, reinterpret_cast<const __m64*> (inputs[3] + at));
        __m256 y = _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1);
        for (std::size_t k = 0; k < stageCount; ++k)
        {
            const __m256 hp = _mm256_mul_ps (_mm256_sub_ps (_mm256_sub_ps (y, _mm256_mul_ps (gk, s1[k])), s2[k]), h);
            const __m256 bp = _mm256_add_ps (_mm256_mul_ps (g, hp), s1[k]);
            s1[k] = _mm256_add_ps (bp, _mm256_mul_ps (g, hp));
            const __m256 lp = _mm256_add_ps (_mm256_mul_ps (g, bp), s2[k]);
            s2[k] = _mm256_add_ps (lp, _mm256_mul_ps (g, bp));
            const __m256 stageOut = Mode == 1 ? bp : (Mode == 2 ? hp : lp);
            y = _mm256_add_ps (_mm256_mul_ps (bandMix, stageOut), _mm256_mul_ps (inputMix, y));
        }
        // std::max (tail x decay, |y|) per lane.
        tail = _mm256_max_ps (_mm256_and_ps (y, magnitude), _mm256_mul_ps (tail, decay));
        lastY = y;
        if constexpr (Fused)
        {
            const __m256 out = _mm256_mul_ps (y, gains);
            peak = _mm256_max_ps (_mm256_and_ps (out, magnitude), peak); // peak < |x| ? |x| : peak
            lastOut = out;
            const __m128 outLow = _mm256_castps256_ps128 (out);
            const __m128 outHigh = _mm256_extractf128_ps (out, 1);
            const auto add = [i, &sums, &sumStrides] (int v, __m128 pairs, bool upper)
            {
                auto* sum = reinterpret_cast<__m64*> (sums[v] + (std::size_t) i * sumStrides[v]);
                const __m128 before = upper ? _mm_loadh_pi (_mm_setzero_ps(), sum) : _mm_loadl_pi (_mm_setzero_ps(), sum);
                const __m128 after = _mm_add_ps (before, pairs);
                if (upper)
                    _mm_storeh_pi (sum, after);
                else
                    _mm_storel_pi (sum, after);
            };
            add (0, outLow, false);
            add (1, outLow, true);
            add (2, outHigh, false);
            add (3, outHigh, true);
        }
        else
        {
            _mm256_store_ps (outputs[i], y);
        }
    };

    std::array<int, group> next {};
    for (int v = 0; v < count; ++v)
        next[(size_t) v] = voices[v]->plainCascadeQuiet (f, start, 0, n, steady[v].model, Stages);
    for (int i = 0; i < n;)
    {
        int end = n;
        for (int v = 0; v < count; ++v)
            end = std::min (end, next[(size_t) v]);
        for (int j = i; j < end; ++j)
            cascade (j);
        i = end;
        if (i >= n)
            break;

        // Sample i is a renewal for some voices (the others are within their
        // stretches).
        bool moved = false;
        for (int v = 0; v < count; ++v)
            if (next[(size_t) v] == i && voices[v]->plainCascadeRenewal (f, start, i, Stages, steady[v]))
            {
                takeCoefficients (v);
                moved = true;
            }
        if (moved)
            loadCoefficients();
        cascade (i);
        for (int v = 0; v < count; ++v)
            if (next[(size_t) v] == i)
            {
                voices[v]->filterSlots[(size_t) f].advanceSweep();
                next[(size_t) v] = voices[v]->plainCascadeQuiet (f, start, i + 1, n, steady[v].model, Stages);
            }
        ++i;
    }

    alignas (32) float lastLanes[8], lastOutLanes[8];
    _mm256_store_ps (tailLanes, tail);
    _mm256_store_ps (peakLanes, peak);
    _mm256_store_ps (lastLanes, lastY);
    _mm256_store_ps (lastOutLanes, lastOut);
    for (std::size_t k = 0; k < stageCount; ++k)
    {
        _mm256_store_ps (s1Lanes[k], s1[k]);
        _mm256_store_ps (s2Lanes[k], s2[k]);
    }
    for (int v = 0; v < count; ++v)
    {
        auto& voice = *voices[v];
        auto& s = voice.filterSlots[(size_t) f];
        const int left = 2 * v, right = 2 * v + 1;
        for (std::size_t k = 0; k < stageCount; ++k)
        {
            s.stages[k].s1[0] = s1Lanes[k][left];
            s.stages[k].s1[1] = s1Lanes[k][right];
            s.stages[k].s2[0] = s2Lanes[k][left];
            s.stages[k].s2[1] = s2Lanes[k][right];
        }
        s.tail = std::max (tailLanes[left], tailLanes[right]);
        s.lastCutoffHz = s.cutoffHz;
        auto& scratch = *voice.runScratch;
        const auto& lastInput = scratch.accumulators[(size_t) (n - 1)].filterInputs[(size_t) f];
        remember (s.preShaper[0], lastInput[0]);
        remember (s.preShaper[1], lastInput[1]);
        remember (s.postShaper[0], lastLanes[left]);
        remember (s.postShaper[1], lastLanes[right]);
        float* outLeft = scratch.filterOutput[0].data();
        float* outRight = scratch.filterOutput[1].data();
        if constexpr (Fused)
        {
            outLeft[n - 1] = lastOutLanes[left];
            outRight[n - 1] = lastOutLanes[right];
            voice.filterLastOutputs[(size_t) f] = { lastOutLanes[left], lastOutLanes[right] };
            voice.filterPeaks[(size_t) f] = std::max (peakLanes[left], peakLanes[right]);
        }
        else
        {
            for (int i = 0; i < n; ++i)
            {
                outLeft[i] = outputs[i][left];
                outRight[i] = outputs[i][right];
            }
            voice.distributeFilterRun (f, 0, n);
        }
    }
}
#pragma GCC pop_options
#endif

template <int Stages, int Mode>
void BrevalonVoice::runGroupedPlainCascade (BrevalonVoice* const* voices, int count, int f, int start, int n,
                                            SteadyFilter* steady) noexcept
{
#if BREVALON_GROUPED_CASCADE
    if (groupkernels::wide())
    {
        // Inside the loop only when every voice sends its slot to one sum and
        // nowhere else (their routing is the patch's, so they agree).
        bool fused = true;
        for (int v = 0; v < count && fused; ++v)
        {
            const auto& routing = voices[v]->filterRouting[(size_t) f];
            fused = routing.targetCount == 1 && routing.targets[0] >= RoutePlan::laneATarget && ! (routing.sendA > 1.0e-4f)
                    && ! (routing.sendB > 1.0e-4f);
        }
        if (fused)
            runGroupedPlainCascadeWide<Stages, Mode, true> (voices, count, f, start, n, steady);
        else
            runGroupedPlainCascadeWide<Stages, Mode, false> (voices, count, f, start, n, steady);
        return;
    }
#endif
    for (int v = 0; v < count; ++v)
        voices[v]->runPlainFilterWith<Stages, Mode> (f, start, 0, n, steady[v]);
}

void BrevalonVoice::runGroupedPlainCascade (BrevalonVoice* const* voices, int count, int f, int start, int n,
                                            SteadyFilter* steady, int stages, int mode) noexcept
{
    const auto run = [&] (auto stagesConstant, auto modeConstant)
    {
        runGroupedPlainCascade<decltype (stagesConstant)::value, decltype (modeConstant)::value> (voices, count, f, start, n,
                                                                                                  steady);
    };
    const auto withMode = [&] (auto stagesConstant)
    {
        switch (mode)
        {
            case 1: run (stagesConstant, std::integral_constant<int, 1> {}); break;
            case 2: run (stagesConstant, std::integral_constant<int, 2> {}); break;
            default: run (stagesConstant, std::integral_constant<int, 0> {}); break;
        }
    };
    switch (stages)
    {
        case 1: withMode (std::integral_constant<int, 1> {}); break;
        case 2: withMode (std::integral_constant<int, 2> {}); break;
        case 3: withMode (std::integral_constant<int, 3> {}); break;
        default: withMode (std::integral_constant<int, 4> {}); break;
    }
}

void BrevalonVoice::distributeFilterRun (int f, int from, int n) noexcept
{
    // distributeFilter for every sample, one target after another: each sum of
    // the working memory gets the same additions in the same order. A pair of
    // zeros, which distributeFilter leaves out, changes nothing here either: the
    // sums start at +0 and only ever add, so none is -0, and the peak is at least 0.
    auto& scratch = *runScratch;
    float* left = scratch.filterOutput[0].data();
    float* right = scratch.filterOutput[1].data();
    if (ctx->sourceGains != nullptr)
    {
        const float leftGain = ctx->sourceGains[14 + f];
        const float rightGain = ctx->sourceGains[17 + f];
        for (int i = from; i < n; ++i)
        {
            left[i] *= leftGain;
            right[i] *= rightGain;
        }
    }
    filterLastOutputs[(size_t) f] = { left[n - 1], right[n - 1] };

    float peak = filterPeaks[(size_t) f];
    for (int i = from; i < n; ++i)
        peak = std::max (peak, std::max (std::abs (left[i]), std::abs (right[i])));
    filterPeaks[(size_t) f] = peak;

    auto* acc = scratch.accumulators.data();
    const auto add = [&] (std::array<float, 2> VoiceSampleAccumulators::*pair, float gain, bool scaled)
    {
        for (int i = from; i < n; ++i)
        {
            auto& sum = acc[i].*pair;
            sum[0] += scaled ? gain * left[i] : left[i];
            sum[1] += scaled ? gain * right[i] : right[i];
        }
    };
    const auto& routing = filterRouting[(size_t) f];
    if (routing.sendA > 1.0e-4f)
        add (&VoiceSampleAccumulators::laneA, routing.sendA, true);
    if (routing.sendB > 1.0e-4f)
        add (&VoiceSampleAccumulators::laneB, routing.sendB, true);

    for (int k = 0; k < routing.targetCount; ++k)
    {
        const int to = routing.targets[(size_t) k];
        if (to >= RoutePlan::laneATarget)
        {
            add (RoutePlan::busSum (to), 1.0f, false);
            continue;
        }
        for (int i = from; i < n; ++i)
        {
            auto& sum = acc[i].filterInputs[(size_t) to];
            sum[0] += left[i];
            sum[1] += right[i];
        }
    }
}

template <int Stages, int Mode>
void BrevalonVoice::runPlainFilterWith (int f, int start, int from, int n, SteadyFilter& steady) noexcept
{
    if constexpr (Stages > 0)
        if (runPlainCascade<Stages, Mode> (f, start, from, n, steady))
            return;

    // processSteadyFilter and the distribution of runFilterSlot for a slot whose
    // saturators all pass their input through; each saturator only needs the
    // last input it saw, which it is given at the end. Stages 0: any stage
    // count and modes (svfTick on the slot's stages).
    auto& scratch = *runScratch;
    auto& s = filterSlots[(size_t) f];
    const auto& m = filterModels[(size_t) steady.model];
    const auto& d = s.derived;
    const int stages = steady.stages;
    const bool shapedStages = steady.shapedStages;
    const bool peakPair = steady.peakPair;
    std::array<float, 2> preInput {}, postInput {};
    std::array<std::array<float, 2>, 3> stageInput {};
    bool processed = false;
    PlainCascade<(Stages > 0 ? Stages : 1), Mode> cascade (s.stages);

    for (int i = from; i < n; ++i)
    {
        auto& acc = scratch.accumulators[(size_t) i];
        float left = acc.filterInputs[(size_t) f][0];
        float right = acc.filterInputs[(size_t) f][1];
        const bool silentInput = left == 0.0f && right == 0.0f;
        if (! silentInput || s.tail > 1.0e-5f)
        {
            --s.updateCountdown;
            if (s.updateCountdown < 1)
            {
                currentSample = start + i;
                filterEnvelopeOutputs[(size_t) f] = scratch.filterEnvelope[(size_t) f][(size_t) i];
                updateFilterCoefficients (f, steady.model, stages, s.driveValue, s.amount, false);
                s.updateCountdown = 16;
                refreshSteadyFilter (f, steady);
            }
            s.advanceRamps();

            const float loss = steady.loss;
            const float normaliser = steady.normaliser;
            const float bandMix = d.bandMix;
            const float inputMix = d.inputMix;
            float out[2] { left, right };
            for (int ch = 0; ch < 2; ++ch)
            {
                float x = out[ch];
                preInput[(size_t) ch] = x;
                if (m.loss)
                    x *= loss;
                const float v = x;
                float y = v;
                if constexpr (Stages > 0)
                {
                    y = cascade.run (ch, y, s.main, m.gainNormalised, normaliser, bandMix, inputMix);
                }
                else
                {
                    for (int k = 0; k < stages; ++k)
                    {
                        if (shapedStages && k > 0)
                            stageInput[(size_t) (k - 1)][(size_t) ch] = y;
                        float stageOut = svfTick (s.stages[(size_t) k], ch, y, s.main);
                        if (m.gainNormalised)
                            stageOut *= normaliser;
                        y = bandMix * stageOut + inputMix * y;
                    }
                }
                if (peakPair)
                    y += d.resonatorMix * svfTick (s.resonators[(size_t) ch], ch, v, s.resonatorCoefficients[(size_t) ch]);
                postInput[(size_t) ch] = y;
                out[ch] = y;
            }
            s.advanceSweep();
            left = out[0];
            right = out[1];
            s.lastCutoffHz = s.cutoffHz;
            s.tail = std::max (s.tail * peakDecay, std::max (std::abs (left), std::abs (right)));
            processed = true;
        }
        else if (silentInput && filterLastOutputs[(size_t) f][0] == 0.0f && filterLastOutputs[(size_t) f][1] == 0.0f)
        {
            continue;
        }
        distributeFilter (f, left, right, acc);
    }

    if constexpr (Stages > 0)
        cascade.store (s.stages);
    if (processed)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            remember (s.preShaper[(size_t) ch], preInput[(size_t) ch]);
            remember (s.postShaper[(size_t) ch], postInput[(size_t) ch]);
            if (shapedStages)
                for (int k = 1; k < stages; ++k)
                    remember (s.interStageShaper[(size_t) (k - 1)][(size_t) ch], stageInput[(size_t) (k - 1)][(size_t) ch]);
        }
    }
}
} // namespace brevalon
