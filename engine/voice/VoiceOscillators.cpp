// The voice's wavetable oscillators: set-up per note and per block, unison,
// pitch, glide and the per-sample render of one oscillator with its morph.

#include "engine/voice/BrevalonVoice.h"

#include "engine/params/ParameterIds.h"
#include "engine/voice/Morph.h"
#include "engine/voice/VoiceDestinations.h"
#include "engine/voice/VoiceMath.h"
#include "engine/voice/dsp/SlotHelpers.h"
#include "engine/wavetables/WaveTable.h"
#include "engine/wavetables/WavetableBank.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
using voicemath::clampUnit;
using voicemath::exp2OrOne;
using voicemath::fraction;

namespace
{
    // The highest wave slot number, inclusive. setupOscillators pulls a stored choice outside
    // 0..72 to the nearer end before it looks up the table.
    constexpr int maxWaveSlot = 72;

    // Maps a 0..1 pitch position to semitones: 0 gives -100.99, 0.5 gives 0 and 1 gives +100.99.
    // It must stay the same curve as the cents formula in setupOscillators, because
    // oscillatorPitchFactors uses it to work out what is already built into baseIncrement.
    float semitonesOf (float q) noexcept { return (20198.0f * q - 10099.0f) / 100.0f; }

    int morphQualityFactor (ParameterPointer p, float value) noexcept
    {
        // This test comes first, so without a parameter the passed value is ignored and the factor
        // is 2.
        if (p == nullptr)
            return 2;
        constexpr int factors[] { 1, 2, 4, 8 };
        return factors[choiceIndexFromNormalised (value, 4)];
    }
} // namespace

//==============================================================================
int BrevalonVoice::oscillatorOversamplingLimit() noexcept
{
    const auto& refs = ctx->voice;
    // The larger of the two settings wins, so a morph quality of 1 with a general factor of 4
    // still gives 4.
    return std::max (morphQualityFactor (refs.morphQuality, rawValue (refs.morphQuality, 0.0f)), generalOversampling());
}

// Gives the detune of the outermost stack copies from the centre, in cents: a parameter value of
// 0.18 gives 9. setupUnison scales it by -1..1, so the whole stack covers twice this figure.
float BrevalonVoice::unisonDetuneCents() noexcept
{
    return 50.0f * modulatedParameter (voicedest::unisonDetune, ctx->unison.detune, 0.18f, currentSample);
}

// Recomputes pitch, wave, unison and sub settings at the current sample. With noteStart the phase
// offset jumps, the pitch envelope factor is 1 and the stereo morph is cleared; otherwise running
// slots keep their phases. With fresh set, the earlier copy counts are taken as 0, so setupUnison
// starts every slot in use anew.
void BrevalonVoice::setupOscillators (float frequency, float rate, float pitchOffset, bool noteStart, bool fresh) noexcept
{
    // The floor of 1 keeps the divisions by the rate below finite.
    const float sr = std::max (rate, 1.0f);
    const int col = currentSample;

    int stack = 1;
    if (ctx->unison.voices != nullptr)
    {
        const float v = rawValue (ctx->unison.voices, 0.0f);
        // Maps 0..1 to 1 plus the whole part of eight times the value: 0.5 gives 5 copies, and 1
        // gives 9 before the cap at maxStackCopies. The inner min comes before the cast, so a
        // large value cannot overflow the int.
        stack = v < 0.0f ? 1 : std::min (static_cast<int> (std::min (v, 1.0f) * 8.0f) + 1, maxStackCopies);
    }

    const float bend = modulatedParameter (voicedest::bendRange, ctx->pitchVelocity.pitchBendRange, 0.0f, col);
    // The range runs from 2 to 24 semitones, and the division by 12 turns it into octaves: with
    // bend at 0.5 and the wheel at 1 the result is 13/12 octave.
    const float bendOctaves = (22.0f * bend + 2.0f) * pitchWheel / 12.0f;
    // A 5 ms ramp, 240 samples at 48 kHz. It counts in sampleRate and not in rate, as
    // renderOscillator takes one smoother value per call.
    const int rampLength = static_cast<int> (std::floor (0.005 * std::max (sampleRate, 1.0)));
    const float bendFactor = exp2OrOne (bendOctaves + pitchOffset); // the same for every oscillator

    for (int i = 0; i < 3; ++i)
    {
        auto& o = oscillators[(size_t) i];
        const auto& refs = ctx->oscillators[(size_t) i];

        // 1. Phase offset.
        const float p = modulatedParameter (voicedest::oscPhase (i), refs.phase, 0.0f, col);
        if (noteStart)
        {
            // At a note start the offset applies at once. The smoother, basePhase and
            // lastSmoothedPhase must agree here, or renderOscillator would see a difference on the
            // first sample and shift the slots a second time. setupUnison reads basePhase further
            // down, so this has to come before it.
            o.phaseSmoother.reset (rampLength);
            o.phaseSmoother.setCurrentAndTargetValue (p);
            o.basePhase = p;
            o.lastSmoothedPhase = p;
        }
        else if (! juce::approximatelyEqual (p, o.phaseSmoother.getTargetValue()))
        {
            // A running note ramps to the new offset instead, and renderOscillator moves the slots
            // by the change from sample to sample. An unchanged target leaves a ramp under way
            // alone.
            o.phaseSmoother.setTargetValue (p);
        }

        // 2. Coarse pitch (plus or minus 10099 cents) or a fixed frequency.
        const float q = clampUnit (0.5f * globalBlockValue (voicedest::oscPitch (i))
                                   + cachedParameter (voicedest::oscPitch (i), refs.pitch, 0.5f));
        // The global modulation counts half in q, so a full 1 moves the pitch by 10099 cents, half
        // the range. Modulation of the single voice is added later, by oscillatorPitchFactors.
        const float cents = 20198.0f * q - 10099.0f;
        const float pitchRatio = exp2OrOne (cents / 1200.0f);
        // A fixed oscillator ignores the note frequency: with the pitch control at its centre it
        // runs at 440 Hz, before bend and pitch offset.
        const float oscillatorFrequency = switchOn (refs.fixed, false) ? 440.0f * pitchRatio : frequency * pitchRatio;

        // 3. Pitch envelope.
        const float envelopeFactor = noteStart ? 1.0f : exp2OrOne (pitchEnvelopeOctaves (i));

        // 4. Wave.
        const int wave = refs.wave != nullptr ? refs.wave->load (std::memory_order_relaxed) : 0;
        o.wave = std::clamp (wave, 0, maxWaveSlot);
        // The table may be null; the slot renderers then output 0.
        o.table = tableFor (o.wave);

        // 5. Oscillator copies.
        int copies = 1;
        if (refs.unison != nullptr)
            copies = std::min (static_cast<int> (std::floor (8.0f * modulatedParameter (voicedest::oscUnison (i), refs.unison, 0.0f, col))) + 1,
                               maxOscillatorCopies);

        // 6. Unison slots.
        const int previousCopies = fresh ? 0 : o.copies;
        // The old counts must be read before they are overwritten. They tell setupUnison which
        // slots are already sounding: going from 3 to 5 copies starts copies 3 and 4 and leaves 0
        // to 2 running.
        const int previousStack = fresh ? 0 : o.stackCopies;
        o.copies = copies;
        o.stackCopies = stack;
        setupUnison (i, previousCopies, previousStack, oscillatorFrequency, sr);

        // 7. Increments.
        const float base = bendFactor * oscillatorFrequency / sr;
        for (int a = 0; a < o.activeCount; ++a)
        {
            // setupUnison has to run before this loop, since it fills both the list of active
            // slots and their ratios.
            auto& slot = o.slots[o.activeSlots[(size_t) a]];
            // Kept without the pitch envelope, so that applyPitchFactor can put a new factor on it
            // without undoing the old one. The unit is cycles per sample.
            slot.baseIncrement = base * slot.ratio;
            slot.increment = slot.baseIncrement * envelopeFactor;
        }

        // A new note starts the stereo morph afresh.
        if (noteStart)
            o.stereoMorph = {};
    }

    // The sub oscillator.
    {
        const auto& refs = ctx->sub;
        const int col2 = currentSample;
        const int octave = refs.octave != nullptr ? choiceIndexFromNormalised (rawValue (refs.octave, 0.0f), 5) : 0;
        // Centred at 0.5 and scaled to -1..1, which the ratio below turns into at most 50 cents
        // either way.
        const float tune = 2.0f * (modulatedParameter (voicedest::subTune, refs.tune, 0.5f, col2) - 0.5f);
        const float keytrack = rawValue (refs.keytrack, 1.0f);
        // With keytrack at 1 the note term vanishes and the sub follows the note. With keytrack at
        // 0, note 72 gives an exponent of -1, which brings it back to the pitch of note 60. Octave
        // choice 0 already means one octave down.
        const float ratio = std::exp2 (static_cast<float> (noteNumber - 60) * (keytrack - 1.0f) / 12.0f + 50.0f * tune / 1200.0f
                                       - static_cast<float> (octave + 1));
        // The sub has its own bend, so bendFactor of the main oscillators is not used here.
        sub.baseIncrement = exp2OrOne (subPitchBend() + pitchOffset) * ratio * frequency / sr;
        sub.level = modulatedParameter (voicedest::subLevel, refs.level, 0.4f, col2);
        sub.wave = refs.wave != nullptr ? choiceIndexFromNormalised (rawValue (refs.wave, 0.0f), 6) : 0;

        int n = 1;
        if (refs.unison != nullptr)
            n = std::min (static_cast<int> (std::floor (8.0f * modulatedParameter (voicedest::subUnison, refs.unison, 0.0f, col2))) + 1,
                          maxSubCopies);
        // A single copy sits at position 0, where spread has no effect, so the parameter is not
        // read.
        const float spread = n > 1 ? 100.0f * modulatedParameter (voicedest::subSpread, refs.spread, 0.0f, col2) : 0.0f;
        const float drift = 30.0f * modulatedParameter (voicedest::subDrift, refs.drift, 0.0f, col2);
        const float width = modulatedParameter (voicedest::subWidth, refs.width, 0.0f, col2);
        const bool reset = refs.start == nullptr || choiceIndexFromNormalised (rawValue (refs.start, 1.0f), 2) == 1;
        const float phase = modulatedParameter (voicedest::subPhase, refs.phase, 0.0f, col2);

        // The count from the previous set-up; copies at or above it are new and need a drift and a
        // phase even in the middle of a note.
        const int previous = sub.copyCount;
        for (int c = 0; c < n; ++c)
        {
            auto& copy = sub.copies[(size_t) c];
            if (noteStart || c >= previous)
            {
                // A random detune of -1..1 that the copy holds until the next note, or until it is
                // removed and added again. The drift control scales it to as much as 30 cents.
                copy.drift = 2.0f * random.nextFloat() - 1.0f;
                // With reset on, the copies of a new note share one phase. With reset off, copy 0
                // carries on from its old phase and the others get random ones. Copies added while
                // a note sounds get a random phase in both cases.
                if (noteStart && reset)
                    copy.phase = phase;
                else if (! noteStart || c > 0)
                    copy.phase = random.nextFloat();
            }
            // Spreads the copies evenly over -1..1, so three copies sit at -1, 0 and 1. The test
            // for one copy avoids a division by zero.
            const float position = n == 1 ? 0.0f : 2.0f * static_cast<float> (c) / static_cast<float> (n - 1) - 1.0f;
            // Squaring the position while keeping its sign draws the inner copies towards the
            // centre. With a spread of 100 cents, position 1 is detuned by 135 cents and position
            // 0.5 by 33.75.
            copy.ratio = exp2OrOne ((1.35f * position * std::abs (position) * spread + drift * copy.drift) / 1200.0f);
            const float pan = width * position;
            if (n == 1 || pan == 0.0f)
            {
                // A centred copy has gain 1 on both sides and does not go through the pan law.
                copy.leftGain = copy.rightGain = 1.0f;
            }
            else
            {
                const auto gains = kernels::equalPowerPan (pan);
                copy.leftGain = gains.left;
                copy.rightGain = gains.right;
            }
        }
        sub.copyCount = n;
        // Holds the power of uncorrelated copies steady: four copies are scaled by 0.5.
        sub.normalisingGain = 1.0f / std::sqrt (static_cast<float> (n));
        sub.on = switchOn (refs.on, false);
    }
}

// Rebuilds the active slot list, the ratio and pan of the slots in use and the unison gain. The
// caller must have set o.copies and o.stackCopies, and must compute the increments afterwards.
// Slots that already sounded keep their phase, random value and frame offset.
void BrevalonVoice::setupUnison (int i, int previousCopies, int previousStack, float frequency, float rate) noexcept
{
    auto& o = oscillators[(size_t) i];
    const auto& refs = ctx->oscillators[(size_t) i];
    const int col = currentSample;
    const int stack = o.stackCopies;
    const int copies = o.copies;

    // 1. Controls.
    const float spreadCents = 100.0f * modulatedParameter (voicedest::oscSpread (i), refs.spread, 0.0f, col);
    const float width = modulatedParameter (voicedest::oscWidth (i), refs.width, 1.0f, col);
    const int startMode = refs.start != nullptr ? choiceIndexFromNormalised (rawValue (refs.start, 0.0f), 3) : 0;
    // Squared for finer control at small settings: 0.5 gives a depth of 0.25.
    const float randomDepth = juce::square (modulatedParameter (voicedest::oscUnisonRandom (i), refs.unisonRandom, 0.0f, col));
    const float jitter = modulatedParameter (voicedest::oscJitter (i), refs.jitter, 0.0f, col);
    const float curve = modulatedParameter (voicedest::oscCurve (i), refs.curve, 0.0f, col);
    // Sync applies to the oscillator with index 1 alone and overrides the start mode, so its new
    // slots begin with a zero start offset.
    const bool hardSynced = i == 1 && switchOn (refs.hardSync, false);
    constexpr int freeStart = 0, resetStart = 1, riseStart = 2;

    // 2. Stack detune and width.
    float detune = 0.0f;
    float stackWidth = 0.0f;
    if (stack >= 2)
    {
        // Detune and width stay at 0 for a single stack copy, which has no position to apply them
        // to.
        detune = unisonDetuneCents();
        stackWidth = 0.85f * modulatedParameter (voicedest::unisonWidth, ctx->unison.width, 1.0f, col);
    }

    const int total = stack * copies;
    const float safeFrequency = std::max (frequency, 0.1f);
    o.activeCount = 0;

    for (int j = 0; j < stack; ++j)
    {
        // 3. Stack copy.
        const float u = stack == 1 ? 0.0f : 2.0f * static_cast<float> (j) / static_cast<float> (stack - 1) - 1.0f;
        // Three stack copies with a detune of 9 cents get -9, 0 and +9 cents.
        const float stackRatio = exp2OrOne (u * detune / 1200.0f);
        kernels::PanGains stackPan;
        if (u * stackWidth != 0.0f)
            stackPan = kernels::equalPowerPan (u * stackWidth);

        for (int k = 0; k < copies; ++k)
        {
            // The stride is the fixed maximum and not the current count, so changing the number of
            // copies does not renumber running slots. It also lets renderOscillator and
            // applyHardSync find the stack copy as s / maxOscillatorCopies.
            const int s = maxOscillatorCopies * j + k;
            o.activeSlots[(size_t) o.activeCount++] = static_cast<uint8_t> (s);
            auto& slot = o.slots[(size_t) s];

            // 4.1 A new slot starts.
            if (j >= previousStack || k >= previousCopies)
            {
                // One draw serves twice, for the slot's lasting detune direction and for the start
                // offset of the rise mode, which falls between 0.5 and 0.98.
                const float r = ctx->slotRandom.nextFloat();
                slot.random = voicemath::bipolar (r);
                float offset = 0.0f;
                if (startMode == resetStart || hardSynced)
                    offset = 0.0f;
                else if (startMode == freeStart)
                    offset = ctx->slotRandom.nextFloat();
                else
                    offset = 0.5f + 0.48f * r;
                // A waiting slot starts in the second half of the cycle and stays silent until its
                // phase wraps, so it enters from the start of the wave. This is why basePhase is
                // left out of its start phase.
                slot.waiting = startMode == riseStart && ! hardSynced;
                slot.declickX = 0.0f;
                slot.declickY = 0.0f;
                // Zero here means that the first sample cannot be taken for a wrap, as no phase
                // lies below it.
                slot.previousPhase = 0.0f;
                slot.phase = fraction (static_cast<double> (slot.waiting ? 0.0f : o.basePhase) + static_cast<double> (offset));
                // A jitter of 0.2 moves the phase by up to 0.1 cycle and the frame by up to 0.2 of
                // the table's frame range, either way.
                if (jitter > 0.0f)
                {
                    const float r1 = random.nextFloat();
                    const float r2 = random.nextFloat();
                    slot.phase = fraction (slot.phase + static_cast<double> ((r1 - 0.5f) * jitter));
                    slot.frameOffset = (2.0f * r2 - 1.0f) * jitter;
                }
                else
                {
                    slot.frameOffset = 0.0f;
                }
            }

            // 4.2 Spread shape.
            const float c = copies == 1 ? 0.0f : 2.0f * static_cast<float> (k) / static_cast<float> (copies - 1) - 1.0f;
            // Three spread shapes. For five copies, k = 1 has c = -0.5: the linear shape keeps
            // -0.5 and the middle one gives -0.3375. The upper shape keeps odd copies where they
            // are and draws even ones in, so k = 0 goes from -1 to -0.35.
            float shaped = c;
            if (curve > 0.66f)
                shaped = (k % 2) == 1 ? c : 0.35f * c;
            else if (curve > 0.33f)
                shaped = 1.35f * c * std::abs (c);

            // 4.3 Random detune.
            float randomRatio = 1.0f;
            // Full depth reaches up to 4 octaves either way. The clamp works on the resulting
            // frequency, from 0.1 Hz to 0.45 of the rate, and the division turns it back into a
            // ratio. The inner max keeps the upper limit from falling below the lower one, which
            // std::clamp requires. A lone slot is left in tune.
            if (randomDepth > 0.0f && total > 1)
                randomRatio = std::clamp (std::exp2 (4.0f * randomDepth * slot.random) * safeFrequency, 0.1f,
                                          std::max (0.45f * rate, 0.1f))
                              / safeFrequency;

            // 4.4 Ratio; 4.5 pan.
            slot.ratio = exp2OrOne (shaped * spreadCents / 1200.0f) * randomRatio * stackRatio;
            kernels::PanGains copyPan;
            if (copies > 1 && width * c != 0.0f)
                copyPan = kernels::equalPowerPan (width * c);
            // The pan within the oscillator and the pan of the stack copy multiply.
            slot.leftGain = copyPan.left * stackPan.left;
            slot.rightGain = copyPan.right * stackPan.right;
        }
    }

    // 5. Unison gain: 1/M for copies that start together and stay close, else 1/sqrt(M).
    const float m = static_cast<float> (std::max (total, 1));
    // At 1 the gain below becomes 1/sqrt(M), and at 0 it becomes 1/M. Slots with scattered start
    // phases keep the 1.
    float coherence = 1.0f;
    if (total > 1 && (startMode == resetStart || hardSynced))
    {
        // Has to match the 1.35 of the middle spread shape above, so that the estimated width
        // agrees with the real detune.
        const float z = curve > 0.33f && curve <= 0.66f ? 1.35f : 1.0f;
        // The full distance between the lowest and highest slot, hence the doubled terms. 9600
        // cents is the 8 octaves from -4 to +4 that the random detune can cover.
        const float cents = (stack < 2 ? 0.0f : 2.0f * detune) + (copies < 2 ? 0.0f : 2.0f * z * spreadCents) + 9600.0f * randomDepth;
        // Turns that distance into Hz and doubles it, so 0.5 Hz or more counts as fully spread.
        // For 2 cents at 100 Hz it gives about 0.23, and four slots then get a gain of about 0.31,
        // between 0.25 and 0.5.
        coherence = std::clamp ((std::exp2 (cents / 1200.0f) - 1.0f) * std::max (frequency, 0.0f) * 2.0f, 0.0f, 1.0f);
    }
    const float root = std::sqrt (m);
    o.unisonGain = ((1.0f - coherence) / root + coherence) / root;
}

// Returns the envelope's pitch shift in octaves at the current time of the note. It depends on
// secondsSinceStart alone and holds no state, so it can be called at any rate.
float BrevalonVoice::pitchEnvelopeOctaves (int i) noexcept
{
    const auto& refs = ctx->oscillators[(size_t) i];
    const float depth = 48.0f * clampUnit (rawValue (refs.pitchEnv, 0.5f)) - 24.0f;
    // Around the centre setting the exact 0 skips the powers below and lets callers take a factor
    // of exactly 1.
    if (std::abs (depth) < 0.001f)
        return 0.0f;
    // Attack runs from 2 ms to 2 s and decay from 10 ms to 3 s, both exponentially. Neither can
    // reach 0, so the divisions below hold.
    const float attack = 0.002f * std::pow (999.99994f, clampUnit (rawValue (refs.pitchEnvAttack, 0.0f)));
    const float decay = 0.01f * std::pow (300.0f, clampUnit (rawValue (refs.pitchEnvDecay, 0.0f)));
    const float curve = clampUnit (rawValue (refs.pitchEnvCurve, 0.5f));
    const auto t = static_cast<float> (secondsSinceStart);
    float env = 0.0f;
    // Rises in a straight line to 1, then falls from 1 to 0 and stays there. The exponent runs
    // from 0.5 to 1.5, and halfway through the decay these give 0.71 and 0.35; a curve of 0.5
    // falls linearly.
    if (attack > t)
        env = t / attack;
    else
        env = std::pow (1.0f - std::clamp ((t - attack) / decay, 0.0f, 1.0f), curve + 0.5f);
    return depth * env / 1200.0f;
}

// Works out the factor that takes each oscillator from its baseIncrement to its current pitch:
// envelope, voice pitch modulation and the oscillator's own pitch modulation, added as octaves.
void BrevalonVoice::oscillatorPitchFactors (std::array<float, 3>& factors) noexcept
{
    const int col = currentSample;
    // The block value is subtracted so that just the modulation beyond it counts here.
    const float voicePitch = destinationModulation (voicedest::pitch, col) - globalBlockValue (voicedest::pitch);

    for (int i = 0; i < 3; ++i)
    {
        const auto& refs = ctx->oscillators[(size_t) i];
        const int d = voicedest::oscPitch (i);
        const float c = cachedParameter (d, refs.pitch, 0.5f);
        // The same position that setupOscillators builds into baseIncrement.
        const float g = semitonesOf (clampUnit (0.5f * globalBlockValue (d) + c));
        const float h = clampUnit (0.5f * destinationModulation (d, col) + c);
        // Both positions are clamped before the subtraction, so modulation beyond the end of the
        // range adds nothing. With the control at 0.5, no global part and a modulation of 0.01, h
        // is 0.505 and m about 1.01 semitones.
        const float m = semitonesOf (h) - g;
        const float exponent = pitchEnvelopeOctaves (i) + voicePitch + m / 12.0f;
        factors[(size_t) i] = exponent == 0.0f ? 1.0f : std::exp2 (exponent);
    }
}

void BrevalonVoice::applyPitchFactor (int i, float factor) noexcept
{
    auto& o = oscillators[(size_t) i];
    for (int a = 0; a < o.activeCount; ++a)
    {
        auto& slot = o.slots[o.activeSlots[(size_t) a]];
        // Starts from baseIncrement and not from the last increment, so repeated calls do not pile
        // up. prepareSlotRead notices the new value and chooses the mip level again.
        slot.increment = factor * slot.baseIncrement;
    }
}

// Refreshes the increments between set-ups; it relies on the base increments and slot lists of the
// last setupOscillators call.
void BrevalonVoice::updateOscillatorPitch() noexcept
{
    std::array<float, 3> factors {};
    oscillatorPitchFactors (factors);
    for (int i = 0; i < 3; ++i)
        applyPitchFactor (i, factors[(size_t) i]);
}

// Returns the current glide frequency as a ratio to the target: from 220 to 440 Hz it starts at
// 0.5 and ends at 1. The path is interpolated in Hz and not in octaves, so linear halfway is 0.75.
float BrevalonVoice::glideRatio() noexcept
{
    // Written as negated comparisons so that NaN, like zero or a negative value, ends the glide
    // with a ratio of 1.
    if (! (glideStart > 0.0f) || ! (targetFrequency > 0.0f))
        return 1.0f;
    if (! glideActive && ! portaAlwaysOn)
        return 1.0f;
    const float amount = read (portaAmountParameter);
    if (! (amount > 0.001f))
        return 1.0f;

    // Exponential glide time: 0.5 gives 0.1 s and 1 gives 10 s.
    const float seconds = std::pow (10000.0f, amount) / 1000.0f;
    float d = std::clamp (static_cast<float> (secondsSinceStart) / seconds, 0.0f, 1.0f);
    const int curve = ctx->voice.portaCurve != nullptr ? choiceIndexFromNormalised (rawValue (ctx->voice.portaCurve, 0.0f), 3) : 0;
    // Curve 1 starts slowly, curve 2 eases at both ends, and 0 stays linear. A quarter of the way
    // through, d becomes 0.0625, 0.156 or 0.25 in that order.
    if (curve == 1)
        d = d * d;
    else if (curve == 2)
        d = (3.0f - 2.0f * d) * d * d;
    return std::max (((targetFrequency - glideStart) * d + glideStart) / targetFrequency, 0.001f);
}

//==============================================================================
const WaveTable* BrevalonVoice::tableFor (int wave) const noexcept
{
    // A lookup set in the context replaces the shared bank entirely, even when it returns null.
    if (ctx->waveTableLookup != nullptr)
        return ctx->waveTableLookup (wave);
    return WavetableBank::instance().getOrRequest (wave);
}

void BrevalonVoice::chooseMipLevel (float increment, int& level, float& blend) noexcept
{
    // Two levels per octave of playback speed, blended so that sweeps do not step.
    const float speed = std::abs (increment);
    level = 0;
    blend = 0.0f;
    // A stopped slot reads level 0, which also keeps zero out of the logarithm; NaN takes this way
    // too.
    if (! (speed > 1.0e-7f))
        return;
    // An increment of 0.01 gives e of about 9.01, so level 10 with a blend of about 0.01. Between
    // -1 and 0 the level is 0 and the blend grows from 0, which joins the early return without a
    // step.
    const float e = 2.0f * std::log2 (speed * 1023.0f / 0.45f);
    if (e < -1.0f)
        return;
    const float whole = std::floor (e);
    if (whole + 1.0f >= 18.0f)
    {
        // The top level has no blend, so readers that fetch level + 1 do not go beyond 18.
        level = 18;
        return;
    }
    level = static_cast<int> (whole) + 1;
    blend = e - whole;
}

float BrevalonVoice::readTableLevel (const WaveTable& table, float framePosition, float phase, int level,
                                     float blend) noexcept
{
    if (table.frames <= 0 || table.data == nullptr)
        return 0.0f;
    // The frames are picked once and shared by both mip reads.
    const auto pick = table.pickFrames (framePosition);
    const float p = WaveTable::clampPhase (phase);
    float v = table.readPicked (pick, level, p);
    // Skips the second read when it would add next to nothing. At level 18 the blend is 0, so this
    // also keeps level 19 from being read.
    if (blend >= 0.001f)
        v += (table.readPicked (pick, level + 1, p) - v) * blend;
    return v;
}

// For reads at a speed other than the slot's own, such as the added harmonics; the mip level is
// chosen on each call and not cached in the slot.
float BrevalonVoice::readTable (const WaveTable& table, float framePosition, float phase, float increment) const noexcept
{
    int level = 0;
    float blend = 0.0f;
    chooseMipLevel (increment, level, blend);
    return readTableLevel (table, framePosition, phase, level, blend);
}

// Updates the slot's frame, crossfade and mip state and returns the frame to read. Callers must
// have checked that the table has frames, or the upper clamp limit would be negative.
float BrevalonVoice::prepareSlotRead (UnisonSlot& slot, const WaveTable& table, float framePosition) noexcept
{
    // The slot's frame, offset and clamped to the table; a jump of more than one
    // frame starts a crossfade from where the slot was.
    const auto last = static_cast<float> (table.frames - 1);
    const float f = std::clamp (last * framePosition + last * slot.frameOffset, 0.0f, last);
    // A negative last position means there is nothing to fade from. Moving from frame 3 to 10
    // starts a fade, while steps of up to one frame pass straight through.
    if (slot.lastFramePosition >= 0.0f && std::abs (slot.lastFramePosition - f) > 1.0f)
    {
        slot.crossfadeSource = slot.lastFramePosition;
        slot.crossfadeAmount = 1.0f;
    }
    slot.lastFramePosition = f;

    // The mip level follows the increment, chosen again only when it changes.
    if (slot.increment != slot.mipIncrement)
    {
        slot.mipIncrement = slot.increment;
        chooseMipLevel (slot.increment, slot.mipLevel, slot.mipBlend);
    }
    return f;
}

// Renders one sample at the slot's current phase and leaves both the phase and crossfadeAmount as
// they are. The caller steps them, because oversampling calls this several times per output
// sample.
float BrevalonVoice::renderSlot (int i, int s, float framePosition, int type, float amount, float modulatorIncrement,
                                 float width) noexcept
{
    auto& o = oscillators[(size_t) i];
    auto& slot = o.slots[(size_t) s];

    // 1-2. Read phase.
    const auto x = static_cast<float> (slot.phase);
    float p = morph::warpPhase (type, amount, x);
    // Feedback from the mean of the last two outputs, which damps sample-to-sample flutter. With
    // the amount at 1 and both outputs at 1 the phase moves by 0.3 cycle; fraction also wraps
    // negative shifts.
    if (type == morph::fm && amount > 0.0f)
        p = fraction (p + (slot.lastOutput + slot.outputBefore) * 0.5f * amount * 0.3f);

    // 3. Table.
    const WaveTable* table = o.table;
    if (table == nullptr || table->frames <= 0)
    {
        // Clearing the history keeps old output out of the feedback when a table arrives later.
        o.stereoMorph = {};
        slot.lastOutput = 0.0f;
        slot.outputBefore = 0.0f;
        return 0.0f;
    }

    // 4-5. Frame position, crossfades of jumps and the mip level; then the read.
    const float f = prepareSlotRead (slot, *table, framePosition);
    const float increment = slot.increment;
    float sample = 0.0f;
    if (type == morph::harmonics && amount > 0.0f)
    {
        const float d = std::min (amount, 1.0f);
        // The first factor brings in the harmonics one after another: at d = 0.5 the second is
        // full, the third half in and the fourth still silent. The last factor fades each out as
        // it nears half a cycle per sample: at an increment of 0.15 they keep 0.8, 0.2 and 0.
        const float w2 = 0.5f * clampUnit (2.0f * d) * clampUnit (4.0f * (0.5f - 2.0f * increment));
        const float w3 = 0.333f * clampUnit (2.0f * (d - 0.25f)) * clampUnit (4.0f * (0.5f - 3.0f * increment));
        const float w4 = 0.25f * clampUnit (2.0f * (d - 0.5f)) * clampUnit (4.0f * (0.5f - 4.0f * increment));
        sample = readTableLevel (*table, f, p, slot.mipLevel, slot.mipBlend);
        if (w2 > 0.0f)
            sample += w2 * readTable (*table, f, fraction (2.0f * p), 2.0f * increment);
        if (w3 > 0.0f)
            sample += w3 * readTable (*table, f, fraction (3.0f * p), 3.0f * increment);
        if (w4 > 0.0f)
            sample += w4 * readTable (*table, f, fraction (4.0f * p), 4.0f * increment);
        // Makes up for half of the added weight, so weights that sum to 0.67 divide the sample by
        // about 1.33.
        sample /= (w2 + w3 + w4) * 0.5f + 1.0f;
    }
    else
    {
        sample = readTableLevel (*table, f, p, slot.mipLevel, slot.mipBlend);
    }
    // At an amount of 1 the output is entirely the old frame, so a jump begins without a step.
    if (slot.crossfadeAmount > 0.0f)
        sample += (readTableLevel (*table, slot.crossfadeSource, p, slot.mipLevel, slot.mipBlend) - sample) * slot.crossfadeAmount;

    // 6. Output stage, with a second variant for a stereo morph.
    const float h = morph::outputStage (slot, random, type, amount, sample, 0, x, modulatorIncrement, width);
    float result = h;
    if (width > 0.0f)
    {
        const float j = morph::outputStage (slot, random, type, amount, sample, 1, x, modulatorIncrement, width);
        // One pair per oscillator, overwritten by the next slot; renderOscillator has to read it
        // straight after the render.
        o.stereoMorph = { h, j };
        result = (h + j) * 0.5f;
    }
    else
    {
        o.stereoMorph = { h, h };
    }

    // 7. History.
    slot.outputBefore = slot.lastOutput;
    slot.lastOutput = result;
    return result;
}

// The short path for a morph amount of 0: no phase warp, feedback or output stage. It keeps the
// same slot history and crossfade state as the full path, so the two can alternate from sample to
// sample.
forcedinline float BrevalonVoice::renderPlainSlot (int i, int s, float framePosition, float width) noexcept
{
    auto& o = oscillators[(size_t) i];
    auto& slot = o.slots[(size_t) s];
    const float crossfadeStep = frameCrossfadeStep;

    const auto p = static_cast<float> (slot.phase);
    const WaveTable* table = o.table;
    float result = 0.0f;
    if (table == nullptr || table->frames <= 0)
    {
        o.stereoMorph = {};
        slot.lastOutput = 0.0f;
        slot.outputBefore = 0.0f;
    }
    else
    {
        const float f = prepareSlotRead (slot, *table, framePosition);
        float sample = readTableLevel (*table, f, p, slot.mipLevel, slot.mipBlend);
        if (slot.crossfadeAmount > 0.0f)
            sample += (readTableLevel (*table, slot.crossfadeSource, p, slot.mipLevel, slot.mipBlend) - sample) * slot.crossfadeAmount;

        // Without a morph both stereo variants are the sample itself.
        result = sample;
        if (width > 0.0f)
            result = (sample + sample) * 0.5f;
        o.stereoMorph = { sample, sample };
        slot.outputBefore = slot.lastOutput;
        slot.lastOutput = result;
    }
    // Steps the fade once per output sample, as renderSlotOversampled does.
    slot.crossfadeAmount = std::max (slot.crossfadeAmount - crossfadeStep, 0.0f);
    return result;
}

float BrevalonVoice::renderSlotOversampled (int i, int s, float framePosition, int type, float amount, int factor,
                                            float modulatorIncrement, float width) noexcept
{
    auto& o = oscillators[(size_t) i];
    auto& slot = o.slots[(size_t) s];
    const float crossfadeStep = frameCrossfadeStep;

    // Without oversampling one render is enough, and renderSlot has already written the history.
    if (factor < 2)
    {
        const float y = renderSlot (i, s, framePosition, type, amount, modulatorIncrement, width);
        slot.crossfadeAmount = std::max (slot.crossfadeAmount - crossfadeStep, 0.0f);
        return y;
    }

    const double saved = slot.phase;
    // With a factor of 4 and an increment of 0.01 the reads fall at 0, 0.0025, 0.005 and 0.0075
    // past the saved phase.
    const double step = static_cast<double> (slot.increment) / factor;
    float sum = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    for (int k = 0; k < factor; ++k)
    {
        slot.phase = fraction (saved + static_cast<double> (k) * step);
        sum += renderSlot (i, s, framePosition, type, amount, modulatorIncrement, width);
        // renderSlot overwrites the pair on each pass, so it has to be summed inside the loop.
        left += o.stereoMorph[0];
        right += o.stereoMorph[1];
    }
    // The phase goes back to where it was, since renderOscillator makes the real advance.
    slot.phase = saved;
    const float scale = 1.0f / static_cast<float> (factor);
    const float average = sum * scale;
    o.stereoMorph = { left * scale, right * scale };
    // Here lastOutput still holds the last sub-sample. The next sample's feedback therefore starts
    // from that value and the average.
    slot.outputBefore = slot.lastOutput;
    slot.lastOutput = average;
    slot.crossfadeAmount = std::max (slot.crossfadeAmount - crossfadeStep, 0.0f);
    return average;
}

// Renders one sample of oscillator i into outMono, outLeft and outRight, then moves the phases on.
// crossSources holds one value per oscillator, from which a neighbour is picked. The level goes
// into left and right but not into mono.
void BrevalonVoice::renderOscillator (int i, float glide, const std::array<float, 3>& crossSources) noexcept
{
    auto& o = oscillators[(size_t) i];
    auto& block = oscillatorBlock[(size_t) i];

    // 1. Phase offset smoothing.
    const float smoothed = o.phaseSmoother.getNextValue();
    // Changes below the threshold are not lost: lastSmoothedPhase stays put until the difference
    // has grown large enough.
    if (std::abs (smoothed - o.lastSmoothedPhase) > 1.0e-9f)
    {
        // Moving the slots by the difference keeps their individual start offsets and jitter.
        const auto difference = static_cast<double> (smoothed - o.lastSmoothedPhase);
        for (int a = 0; a < o.activeCount; ++a)
        {
            auto& slot = o.slots[o.activeSlots[(size_t) a]];
            slot.phase = fraction (slot.phase + difference);
        }
        o.lastSmoothedPhase = smoothed;
    }

    // 2. Level.
    const bool on = block.on;
    float level = 0.0f;
    if (on)
    {
        const float s = read (block.vel);
        // Velocity counts by the share s: with s at 0 it has no effect, and with s at 0.5 a
        // velocity of 0.4 gives 0.7.
        level = read (block.level) * zoneGates[(size_t) (2 * i)]
                * oscillatorEnvelopeOutputs[(size_t) i] * (1.0f - s + s * clampUnit (velocity));
    }
    blockSourcePeak = std::max (blockSourcePeak, std::abs (level));
    o.level = level;
    o.active = level > 1.0e-4f;

    // 3. An oscillator that is off and feeds no neighbour skips its slot renders.
    const bool idle = ! on && oscillators[(size_t) ((i + 1) % 3)].xmodSource != 2
                      && oscillators[(size_t) ((i + 2) % 3)].xmodSource != 1;

    // 4. Cross-modulation from a neighbour's previous sample.
    const int source = o.xmodSource;
    const float depth = source > 0 ? read (block.xmodDepth) : 0.0f;
    const bool crossOn = source > 0 && depth > 0.0f;
    const bool amplitudeMode = block.amplitudeCross;
    // Source 1 is the next oscillator and 2 the one after, wrapping round: for i = 2, source 1 is
    // oscillator 0. The idle test above uses the same numbering in reverse.
    const float crossSource = crossOn ? std::clamp (crossSources[(size_t) ((i + source) % 3)], -1.0f, 1.0f) : 0.0f;

    float mono = 0.0f;
    float left = 0.0f;
    float right = 0.0f;

    // 5-9. Position, morph, modulator rate, width, oversampling and polarity.
    float position = 0.5f;
    const int type = o.morphType;
    float amount = 0.0f;
    float modulatorIncrement = 0.0f;
    float width = 0.0f;
    int factor = 1;
    float polarity = 1.0f;
    bool stereo = false;
    if (! idle)
    {
        position = read (block.position);
        amount = read (block.morphAmount);
        if ((type == morph::am || type == morph::ring) && block.morphRate.pointer != nullptr)
        {
            const float r = read (block.morphRate);
            // The power is recomputed only when the rate has changed. The rate runs from 0.5 Hz to
            // 4000 Hz, and the result is in cycles per sample.
            if (r != block.morphRateValue)
            {
                block.morphRateValue = r;
                block.modulatorIncrement = 0.5f * std::pow (8000.0f, r) / static_cast<float> (std::max (sampleRate, 1.0));
            }
            modulatorIncrement = block.modulatorIncrement;
        }
        if (morph::hasStereoWidth (type) && block.morphWidth.pointer != nullptr)
            width = juce::square (read (block.morphWidth));

        // The first active slot stands in for the others when the oversampling factor is chosen.
        const float firstIncrement = o.activeCount > 0 ? o.slots[o.activeSlots[0]].increment : 0.0f;
        factor = std::max (1, morph::oversamplingFor (type, amount, firstIncrement, modulatorIncrement, block.oversamplingLimit));
        // The modulator step is shared out over the sub-renders: with a factor of 4 each gets a
        // quarter.
        modulatorIncrement /= static_cast<float> (factor);
        polarity = block.inverted ? -1.0f : 1.0f;
        stereo = width > 0.0f && amount > 0.0f;
    }

    // 10. Slots (an idle oscillator's slots produce 0 without a render).
    const bool plain = ! (amount > 0.0f);
    {
        for (int a = 0; a < o.activeCount; ++a)
        {
            const int s = o.activeSlots[(size_t) a];
            auto& slot = o.slots[(size_t) s];
            // An idle slot that neither waits for its first wrap nor de-clicks adds 0.
            if (idle && ! slot.waiting && slot.declickX == 0.0f)
                continue;
            // Phase modulation applies to this one read. Restoring the saved phase afterwards
            // keeps it from building up and detuning the slot. Depth 1 with a source of 1 shifts
            // by half a cycle.
            const double saved = slot.phase;
            if (crossOn && ! amplitudeMode)
                slot.phase = fraction (saved + static_cast<double> (depth * 0.5f * crossSource));
            float y = idle ? 0.0f
                           : (plain ? renderPlainSlot (i, s, position, width)
                                    : renderSlotOversampled (i, s, position, type, amount, factor, modulatorIncrement, width));
            slot.phase = saved;
            float yl = y;
            float yr = y;
            if (stereo && ! idle)
            {
                // Taken at once, as the next slot's render replaces the pair.
                yl = o.stereoMorph[0];
                yr = o.stereoMorph[1];
            }

            // A waiting slot is rendered but silenced until its phase falls below the previous
            // one. At that wrap it is let through, with a de-click offset derived from the last
            // remembered output.
            if (slot.waiting)
            {
                const auto savedPhase = static_cast<float> (saved);
                if (savedPhase < slot.previousPhase)
                {
                    slot.waiting = false;
                    slot.declickX = -3.0f * slot.rememberedOutput;
                    slot.declickY = 0.0f;
                }
                else
                {
                    // Outputs from phase 0.98 onwards are not remembered, so the value comes from
                    // before the very end of the cycle.
                    if (savedPhase < 0.98f)
                        slot.rememberedOutput = y;
                    y = yl = yr = 0.0f;
                }
                slot.previousPhase = savedPhase;
            }

            if (slot.declickX != 0.0f)
            {
                const float offset = slot.declickX - slot.declickY;
                y += offset;
                yl += offset;
                yr += offset;
                // Both updates need declickX as it was before scaling, so it is copied first.
                const float x = slot.declickX;
                slot.declickX = declickC * x;
                slot.declickY = (x * declickA + slot.declickY) * declickC;
                // Ends the tail with exact zeros, which this branch and the idle test above look
                // for.
                if (std::abs (slot.declickX) < 1.0e-6f && std::abs (slot.declickY) < 1.0e-6f)
                    slot.declickX = slot.declickY = 0.0f;
            }

            if (crossOn && amplitudeMode)
            {
                // Depth 1 multiplies by the source itself. At depth 0.5 a source of 1 leaves the
                // gain at 1 and a source of -1 brings it to 0. It comes after the de-click, so
                // that offset is scaled as well.
                const float gain = depth * crossSource + (1.0f - depth);
                y *= gain;
                yl *= gain;
                yr *= gain;
            }

            // Mono leaves out the pan gains, so the width does not change what cross-modulation
            // hears.
            mono += y;
            left += yl * slot.leftGain;
            right += yr * slot.rightGain;
        }

        // 11. Mix.
        const float gain = o.unisonGain * polarity;
        mono *= gain;
        left *= level * gain;
        right *= level * gain;
    }

    o.outMono = mono;
    o.outLeft = left;
    o.outRight = right;

    // 12. Phase advance; oscillator 1 remembers where each stack copy wrapped.
    for (int a = 0; a < o.activeCount; ++a)
    {
        const int s = o.activeSlots[(size_t) a];
        auto& slot = o.slots[(size_t) s];
        // The phases of silent and idle oscillators advance too, so they keep their place when the
        // oscillator returns. Glide scales the step here and not the stored increment.
        const float step = glide * slot.increment;
        slot.phase += static_cast<double> (step);
        if (slot.phase >= 1.0)
        {
            slot.phase = fraction (slot.phase);
            // A positive step is required for the division below.
            if (i == 0 && step > 0.0f)
            {
                // Copies of one stack copy share an entry, so the last slot to wrap decides the
                // fraction.
                const auto copy = static_cast<size_t> (s / maxOscillatorCopies);
                wrapFlags[copy] = true;
                // The part of a sample that has passed since the wrap: phase 0.004 with a step of
                // 0.01 gives 0.4. Flags are set here and read by applyHardSync, but neither clears
                // them; the caller has to do so.
                wrapFractions[copy] = std::clamp (static_cast<float> (slot.phase) / step, 0.0f, 1.0f);
            }
        }
    }

    // 13. Cross-modulation source of the next sample.
    o.lastMono = mono;
}

// Restarts the slots of oscillator 1 whose stack copy of oscillator 0 has just wrapped. It has to
// follow both oscillators' phase advance: the phase written here is already the one for the next
// sample, and a later advance would add a step too many.
void BrevalonVoice::applyHardSync (float glide) noexcept
{
    bool anyWrap = false;
    for (auto w : wrapFlags)
        anyWrap = anyWrap || w;
    if (! anyWrap || ! switchOn (ctx->oscillators[1].hardSync, false))
        return;

    auto& o = oscillators[1];
    for (int a = 0; a < o.activeCount; ++a)
    {
        const int s = o.activeSlots[(size_t) a];
        const auto copy = static_cast<size_t> (s / maxOscillatorCopies);
        if (! wrapFlags[copy])
            continue;
        auto& slot = o.slots[(size_t) s];
        // Places the slot where it would be had it restarted at the exact moment of the wrap: an
        // increment of 0.02, a fraction of 0.4 and a glide of 1 give 0.008. Starting from 0
        // instead would round each restart to a whole sample.
        slot.phase = fraction (static_cast<double> (slot.increment * wrapFractions[copy] * glide));
    }
}
} // namespace brevalon
