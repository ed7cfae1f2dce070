// The voice's three filter slots: per-sample controls and coefficients, and one
// sample of a slot through its filter model.

#include "engine/voice/VoiceFilter.h"

#include "engine/voice/BrevalonVoice.h"
#include "engine/voice/BufferPool.h"
#include "engine/voice/VoiceDestinations.h"
#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <cmath>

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
    const float p = modulatedParameter (voicedest::filterCutoff (f), refs.cutoff, 0.62f, col);
    const float e = modulatedParameter (voicedest::filterEnv (f), refs.env, 0.5f, col);
    const float v = modulatedParameter (voicedest::velFilter, ctx->pitchVelocity.velFilter, 0.5f, col);
    const float envelope = filterEnvelopeOutputs[(size_t) f];
    const float curved = velocity;
    const float envelopeOctaves = (12.0f * e - 6.0f) * envelope;
    const float velocityOctaves = (6.0f * v - 3.0f) * curved;
    const float offset = envelopeOctaves + velocityOctaves + filterKeyOffsets[(size_t) f];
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

    // 4. Resonance and the stage Q.
    const float r = modulatedParameter (voicedest::filterRes (f), refs.res, 0.0f, col);
    const float q = filters::stageQ (filters::trackedResonance (model, r, p, amount), drive, model, stages);
    s.q = q;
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
    const double sr = std::max (sampleRate, 1.0);

    // 1. Smoothed controls: character and drive with their block modulation,
    //    the amount with its modulation at this sample.
    const auto smooth = [this] (float& value, float target)
    {
        if (value < 0.0f)
            value = target;
        else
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
    s.main.advance();
    s.resonatorCoefficients[0].advance();
    s.resonatorCoefficients[1].advance();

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
        const float sweepFactor = preComb ? filters::sweepFactor (model, s.sweep, t) : 1.0f;
        const float loss = m.loss ? filters::lossGain (model, s.cutoffHz) : 1.0f;
        const float normaliser = 1.0f / std::max (s.q, 0.0001f);
        float* channels[2] { &left, &right };

        for (int ch = 0; ch < 2; ++ch)
        {
            float x = *channels[ch];
            // 6.2-6.5 Pre-drive, loss, bit reduction, pre-stage comb.
            x = hardTanh (s.preShaper[(size_t) ch], x, oversampling, d.preDrive);
            if (m.loss)
                x *= loss;
            if (m.reduce > 0.0f && sampleRate > 0.0)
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
                if (i > 0 && m.interStageShape != 0)
                    y = shaped (s.interStageShaper[(size_t) (i - 1)][(size_t) ch], y, oversampling, m.interStageShape,
                                d.interStage);
                float stageOut = svfTick (s.stages[(size_t) i], ch, y, s.main);
                if (m.gainNormalised)
                    stageOut *= normaliser;
                y = d.bandMix * stageOut + d.inputMix * y;
            }
            // 6.8 The peak pair hears the signal after the pre-stage comb.
            if (peakPair)
                y += d.resonatorMix * svfTick (s.resonators[(size_t) ch], ch, v, s.resonatorCoefficients[(size_t) ch]);
            *channels[ch] = y;
        }

        // 6.9 Resonator sweep.
        if (s.sweep > 0.0f)
        {
            s.sweep *= s.sweepDecay;
            if (s.sweep < 1.0e-4f)
                s.sweep = 0.0f;
        }

        // 6.10 Post-drive.
        left = biasedTanh (s.postShaper[0], left, oversampling, d.postDrive);
        right = biasedTanh (s.postShaper[1], right, oversampling, d.postDrive);
    }

    // 7-8.
    s.lastModel = model;
    s.lastStages = n;
    s.lastCutoffHz = s.cutoffHz;
    s.tail = std::max (s.tail * peakDecay, std::max (std::abs (left), std::abs (right)));
}
} // namespace brevalon
