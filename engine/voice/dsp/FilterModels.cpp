/*
 * Runs a table-driven stereo filter on single samples. FilterModelState::configure turns the
 * controls into a stage count, drive, Q and coefficient targets; the caller then steps the ramps
 * once per sample and hands the result to processSample for each channel. There the signal passes
 * reduction, comb, saturator and loss, then the cascade and a second saturator, while the
 * resonator taps the signal ahead of the cascade. The vowel bank replaces that whole chain. Both
 * channels share coefficients and the cache but keep separate integrators. NoteComb is a separate
 * comb that works in a borrowed buffer.
 */
#include "engine/voice/dsp/FilterModels.h"

#include "engine/voice/VoiceMath.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
constexpr double pi = 3.14159265358979323846;

using voicemath::clampUnit;

// Model numbers are used as array indices, so out-of-range values land on the first or last row.
int clampModel (int model) noexcept
{
    return std::clamp (model, 0, filterModelCount - 1);
}

float lerp (float a, float b, float t) noexcept
{
    return a + (b - a) * t;
}
} // namespace

//==============================================================================
namespace filters
{
const FilterModel& modelAt (int model) noexcept
{
    return filterModels[static_cast<size_t> (clampModel (model))];
}

float amountScale (float amount) noexcept
{
    // Written as a negated comparison so that NaN gives 0 as well as negative amounts.
    if (! (amount >= 0.0f))
        return 0.0f;

    const auto a = std::min (amount, 1.0f);
    // Two slopes meet at 0.5: amount 0.25 gives 0.5, 0.5 gives 1 and 1.0 gives 3. Table values
    // stated at amount 0.5 therefore apply unchanged there and triple at full amount.
    return a < 0.5f ? 2.0f * a : 1.0f + 4.0f * (a - 0.5f);
}

int stageCount (int model, int slopeStages) noexcept
{
    const auto& m = modelAt (model);
    // A row with its own stage count ignores the slope setting; both routes end in 1..4, the size
    // of the stage array.
    if (m.stages >= 1)
        return std::clamp (static_cast<int> (m.stages), 1, 4);
    return std::clamp (slopeStages, 1, 4);
}

float trackedResonance (int model, float res, float cutoff, float amount) noexcept
{
    const auto& m = modelAt (model);
    const auto r = clampUnit (res);
    if (m.tracking == 0.0f)
        return r;
    // The offset is zero at cutoff 0.5 and grows linearly either way. With tracking 0.45 and
    // amount 0.5, cutoff 1 adds 0.45 to the resonance and cutoff 0 subtracts 0.45; a negative
    // tracking value turns this round.
    return clampUnit (r + m.tracking * amountScale (amount) * (clampUnit (cutoff) - 0.5f) * 2.0f);
}

float driveAmount (float character, float amount) noexcept
{
    // Amount 0.5 leaves the character as it is, amount 0 takes 0.5 off, and amount 1 adds a full
    // 1, which pins the drive at its maximum.
    return clampUnit (clampUnit (character) + (amountScale (amount) - 1.0f) * 0.5f);
}

float stageQ (float res, float drive, int model, int stages) noexcept
{
    const auto& m = modelAt (model);
    const auto r = static_cast<double> (clampUnit (res));
    double q;

    // At r = 1 the three laws reach 8.5, 17.7 and 17.7; the squared ones leave finer control at
    // low resonance.
    if (m.gainNormalised)
        q = 8.0 * r + 0.5;
    else if (m.ladder)
        q = 17.2 * r * r + 0.5;
    else
        q = 17.0 * r * r + 0.7;

    // Full drive raises Q by 45 percent, for example 10 to 14.5. A negative or NaN drive leaves Q
    // alone.
    if (m.hasDrive && drive >= 0.0f)
        q *= 1.0 + 0.45 * static_cast<double> (std::min (drive, 1.0f));

    constexpr double butterworth = 0.70710677;

    // At or below 0.7071 a second-order low-pass has no resonant peak to share, so Q stays as it
    // is. Example for two stages: Q 17.7 peaks at about 17.71, each stage gets P = 4.21, and
    // solving back gives a stage Q of about 4.18.
    if (stages > 1 && ! m.gainNormalised && q > butterworth)
    {
        // Share the one-stage peak height among the stages: each stage peaks at
        // P = peak^(1/n), and the stage Q with that peak is solved for.
        const auto peak = q / std::sqrt (std::max (1.0 - 1.0 / (4.0 * q * q), 1.0e-6));
        const auto p = std::pow (peak, 1.0 / static_cast<double> (stages));

        // At P = 1 the formula below gives exactly the Butterworth Q, so the two branches join
        // without a jump.
        if (p <= 1.0)
            q = butterworth;
        else
            q = std::sqrt ((p * p + p * std::sqrt (std::max (p * p - 1.0, 0.0))) * 0.5);
    }

    return static_cast<float> (q);
}

float bandMix (int model, float drive, int stages) noexcept
{
    const auto& m = modelAt (model);
    const auto v = m.bandMix0 + (m.bandMix1 - m.bandMix0) * clampUnit (drive);

    if (stages <= 1)
        return v;

    const auto mix = m.inputMix;
    // Where the filter passes its input at unity, one stage has gain v + mix, so the n-th root
    // keeps the cascade at that total. With v = 3, mix = 1 and two stages, the result is 2 - 1 =
    // 1: each stage gains 2 and both together 4. Sums of zero or less, as in the notch and phase
    // rows, have no usable root and keep v.
    if (mix != 0.0f && v + mix > 0.0f)
        return std::pow (v + mix, 1.0f / static_cast<float> (stages)) - mix;

    return v;
}

float inputMix (int model, float amount, int stages) noexcept
{
    const auto& m = modelAt (model);
    // The dry weight holds its table value up to amount 0.5, then fades linearly to zero at amount
    // 1, unless the row is a sample-and-hold.
    const auto k = m.sampleAndHold ? m.inputMix : m.inputMix * (1.0f - 2.0f * std::max (clampUnit (amount) - 0.5f, 0.0f));
    // The fade is spread by the n-th root: at amount 0.75 it is 0.5, so two stages take 0.707
    // each. Testing inputMix first keeps the division away from zero.
    if (m.inputMix != 0.0f && stages > 1)
        return m.inputMix * std::pow (std::max (k / m.inputMix, 0.0f), 1.0f / static_cast<float> (stages));
    return k;
}

float preDriveAmount (int model, float base, float amount) noexcept
{
    // The sum can pass 1 well before full amount: a preDrive of 0.55 scales to 1.65 at amount 1
    // and is limited.
    return clampUnit (amountScale (amount) * modelAt (model).preDrive + clampUnit (base));
}

float interStageAmount (int model, float amount) noexcept
{
    const auto& m = modelAt (model);
    if (m.interStageShape == 0)
        return 0.0f;
    return clampUnit (amountScale (amount) * m.interStageAmount);
}

bool hasPeakPair (int model) noexcept
{
    return hasPeakPair (modelAt (model));
}

float resonatorMix (int model, float amount) noexcept
{
    // Not limited, so a weight of -0.7 becomes -2.1 at full amount. The sign is kept: negative
    // rows subtract the resonator.
    return modelAt (model).resonatorMix * amountScale (amount);
}

float resonatorDetune (int model, int channel, float amount) noexcept
{
    const auto d = amountScale (amount) * modelAt (model).detuneCents;
    if (d == 0.0f)
        return 1.0f;

    // Half the spread goes to each side, in octaves. A detune of 18 cents at amount 0.5 puts
    // channel 0 down 9 cents and the other channel up 9.
    const auto half = d / 2.0f / 1200.0f;
    return std::exp2 (channel == 0 ? -half : half);
}

bool hasPreComb (int model) noexcept
{
    return hasPreComb (modelAt (model));
}

float preCombFeedback (int model, float amount) noexcept
{
    const auto& m = modelAt (model);
    if (m.combRatio <= 0.0f)
        return 0.0f;
    // A magnitude below 1 makes the loop decay. A table value of 0.8 would otherwise reach 2.4 at
    // full amount.
    return std::clamp (amountScale (amount) * m.combFeedback, -0.95f, 0.95f);
}

float lossGain (int model, float hz) noexcept
{
    if (! modelAt (model).loss)
        return 1.0f;

    const auto h = hz > 50.0f ? hz : 50.0f; // also catches NaN
    // Position on a logarithmic scale from 50 Hz to 50 x 400 = 20000 Hz. A cutoff of 1000 Hz is a
    // factor of 20, exactly halfway, and gives -4 dB.
    const auto b = std::clamp (std::log2 (h / 50.0f) / std::log2 (400.0f), 0.0f, 1.0f);
    const auto db = -8.0f * (1.0f - b);
    return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}

float reduceBits (int model, float x, float amount) noexcept
{
    if (modelAt (model).reduce <= 0.0f)
        return x;

    // Amount 0 means 24 bits and amount 1 means 3 bits. Amounts up to about 0.024 stay at 23.5
    // bits or more and skip the rounding.
    const auto bits = 24.0f - 21.0f * clampUnit (amount);
    if (bits >= 23.5f)
        return x;

    // c is the number of steps per unit of signal. At 3 bits c is 4, so 0.3 becomes round (1.2) /
    // 4 = 0.25.
    const auto c = std::exp2 (bits - 1.0f);
    return std::round (c * x) / c;
}

float sweepFactor (int model, float sweepLevel, float amount) noexcept
{
    const auto& m = modelAt (model);
    if (m.sweepSemitones == 0.0f || m.sweepMs <= 0.0f)
        return 1.0f;
    // The level scales an offset in semitones: 5 semitones at amount 0.5 and level 1 multiply the
    // frequency by about 1.335, and the factor returns to 1 as the level falls to 0.
    return std::exp2 (amountScale (amount) * m.sweepSemitones * clampUnit (sweepLevel) / 12.0f);
}

int oversamplingLatency (int model, int stages, int factor) noexcept
{
    const auto& m = modelAt (model);
    // The vowel bank leaves processSample before any saturator runs, so it adds no latency.
    if (factor < 2 || m.kind == 2)
        return 0;
    // Inter-stage shaping puts a saturator between neighbouring stages besides the one before and
    // the one after, so n stages run n + 1 of them: four stages count 7 x 5 = 35 samples. Other
    // models run two.
    if (stages >= 2 && m.interStageShape != 0)
        return 7 * (std::min (stages, 4) + 1);
    return 7 * 2;
}

float cutoffHz (float normalisedCutoff) noexcept
{
    return 20.0f * std::pow (900.0f, clampUnit (normalisedCutoff));
}

float stageG (float hz, double sampleRate) noexcept
{
    const auto sr = std::max (sampleRate, 1.0);
    // The tangent goes to infinity at half the sample rate; stopping at 0.49 caps g at about 31.8.
    const auto f = std::clamp (static_cast<double> (hz), 0.0, 0.49 * sr);
    return static_cast<float> (std::tan (pi * f / sr));
}

float sampleAndHold (SampleAndHoldState& state, int channel, float x, float hz, float ratio, double sampleRate) noexcept
{
    if (ratio <= 0.0f || sampleRate <= 0.0)
        return x;

    const auto ch = static_cast<size_t> (channel & 1);
    const auto rate = std::clamp (hz * ratio, 20.0f, 18000.0f);
    auto& phase = state.phase[ch];
    phase += static_cast<float> (static_cast<double> (rate) / sampleRate);

    // The phase counts hold periods, so a 12 kHz rate at 48 kHz takes a new input every fourth
    // sample. Keeping the fraction on wrap holds the average rate exact. Until the first wrap the
    // output is the initial held value.
    if (phase >= 1.0f)
    {
        phase -= std::floor (phase);
        state.held[ch] = x;
    }

    return state.held[ch];
}

float combStage (CombState& state, int channel, float x, float hz, float ratio, float feedback,
                 double sampleRate) noexcept
{
    if (ratio <= 0.0f || sampleRate <= 0.0)
        return x;

    constexpr int length = CombState::ringLength;
    const auto ch = static_cast<size_t> (channel & 1);
    auto* ring = state.ring[ch];
    auto& w = state.writeIndex[ch];

    const auto tuned = static_cast<double> (std::clamp (hz * ratio, 20.0f, 18000.0f));
    // The interpolation also reads one sample beyond the whole delay, so 254 is the limit that
    // keeps both reads inside the 256-sample ring. At 48 kHz, tunings below about 189 Hz stay at
    // that longest delay.
    const auto d = static_cast<float> (std::clamp (sampleRate / tuned, 2.0, 254.0));
    const auto whole = static_cast<int> (d);
    const auto frac = d - static_cast<float> (whole);
    // Adding length before the remainder keeps the index from going negative. A delay of 44.1
    // samples mixes the values 44 and 45 samples old at 0.9 and 0.1.
    const auto a = ring[(w - whole + length) % length];
    const auto b = ring[(w - whole - 1 + length) % length];
    const auto read = lerp (a, b, frac);

    const auto fb = std::clamp (feedback, -0.95f, 0.95f);
    const auto y = read * fb + x;
    ring[w] = y;
    w = (w + 1) % length;
    // Feedback raises the power of a noise-like signal by about 1 / (1 - fb^2), which this factor
    // offsets: 0.6 at fb 0.8. The ring holds the unscaled value, so the loop gain remains fb.
    return y * std::sqrt (1.0f - fb * fb);
}
} // namespace filters

//==============================================================================
void SvfCoefficients::setImmediate (float newG, float newK) noexcept
{
    g = targetG = newG;
    k = targetK = newK;
    stepG = stepK = 0.0f;
    rampLeft = 0;
    // h is the shared divisor that svfTick uses to solve the stage without a delay in its
    // feedback. It must be recomputed whenever g or k changes.
    h = 1.0f / (1.0f + g * k + g * g);
}

void SvfCoefficients::rampTo (float newG, float newK, int rampSamples) noexcept
{
    if (rampSamples <= 0)
    {
        setImmediate (newG, newK);
        return;
    }

    targetG = newG;
    targetK = newK;
    rampLeft = rampSamples;
    // Steps start from the current values, not the old targets, so a new target in mid-ramp bends
    // the path without a jump.
    stepG = (targetG - g) / static_cast<float> (rampSamples);
    stepK = (targetK - k) / static_cast<float> (rampSamples);

    if (stepG == 0.0f && stepK == 0.0f)
        rampLeft = 0;
}

//==============================================================================
void FormantFilter::configure (float vowel, float width, float shift, float ring, double sampleRate, int rampSamples,
                               bool immediate) noexcept
{
    const auto p = clampUnit (vowel);
    const auto s = std::isfinite (shift) ? std::clamp (shift, -1.5f, 1.5f) : 0.0f;
    const auto a = clampUnit (ring);
    const auto b = std::isfinite (width) ? width : 0.1f;

    // Small changes are measured against the last accepted settings, not the last call, so a slow
    // drift still gets through once it adds up to a threshold.
    if (! immediate && std::abs (p - lastVowel) < 5.0e-4f && std::abs (b - lastWidth) < 0.001f
        && std::abs (s - lastShift) < 7.0e-4f && std::abs (a - lastRing) < 0.001f)
        return;

    lastVowel = p;
    lastWidth = b;
    lastShift = s;
    lastRing = a;

    // Vowels sit at p = 0.1, 0.3, 0.5, 0.7, 0.9; between them the formants glide.
    const auto position = 5.0f * p - 0.5f;
    int m = 0;
    float o = 0.0f;
    if (position >= 0.0f)
    {
        o = std::min (position, 4.0f);
        // Stopping at 3 keeps m + 1 inside the table; p from 0.9 up then gives m = 3 and o = 1,
        // which is purely the last vowel. For p = 0.4 the position is 1.5, halfway between the
        // second and third vowels.
        m = std::clamp (static_cast<int> (o), 0, 3);
        o -= static_cast<float> (m);
    }

    const auto& from = formantVowels[m];
    const auto& to = formantVowels[m + 1];
    const auto shiftFactor = std::exp2 (s);
    // A higher width value narrows the bands: 0.707 doubles the table bandwidths and values from
    // about 4.3 up leave a third.
    const auto bandwidthScale = std::clamp (1.414f / std::max (b, 0.1f), 0.33f, 2.0f);
    const auto upper = static_cast<float> (0.45 * sampleRate);
    const auto sr = std::max (sampleRate, 1.0);

    for (size_t j = 0; j < 4; ++j)
    {
        // Frequencies glide by equal ratios, so halfway between 350 and 400 Hz is about 374 Hz;
        // gains glide linearly in decibels.
        auto f = from.frequency[j] * std::pow (to.frequency[j] / from.frequency[j], o);
        auto n = lerp (from.gainDb[j], to.gainDb[j], o);

        if (j == 2)
        {
            // The power of a moves f from its vowel position at a = 0 to exactly 2632 Hz at a = 1,
            // while the level goes from -6 to +12 dB around its table value. The fourth formant
            // closes in on 3136 Hz in the same way.
            f *= std::pow (0.94f * 2800.0f / f, a);
            n += 18.0f * a - 6.0f;
        }
        else if (j == 3)
        {
            f *= std::pow (1.12f * 2800.0f / f, a);
            n += 18.0f * a - 6.0f;
        }

        f *= shiftFactor;
        f = f < 20.0f ? 20.0f : std::min (f, upper);

        // Bandwidth moves with the octave shift, so f / w, and with it Q, is unaffected until a
        // limit applies.
        const auto w = lerp (from.bandwidth[j], to.bandwidth[j], o) * shiftFactor * bandwidthScale;
        const auto q = std::clamp (f / std::max (w, 1.0f), 0.5f, 60.0f);
        gain[j] = n <= -100.0f ? 0.0f : std::pow (10.0f, n / 20.0f);

        const auto g = static_cast<float> (std::tan (pi * static_cast<double> (f) / sr));
        const auto k = 1.0f / q;

        if (immediate)
            bandCoefficients[j].setImmediate (g, k);
        else
            bandCoefficients[j].rampTo (g, k, std::max (rampSamples, 1));
    }
}

void FormantFilter::advanceRamps() noexcept
{
    for (auto& c : bandCoefficients)
        c.advance();
}

float FormantFilter::process (int channel, float x) noexcept
{
    float sum = 0.0f;
    for (size_t j = 0; j < 4; ++j)
    {
        const auto& c = bandCoefficients[j];
        // A band-pass output peaks at 1 / k, so the square root of k leaves a peak of sqrt (Q):
        // with k = 1/16 the peak is 4, not 16. Narrow bands stay prominent without dominating the
        // sum.
        sum += std::sqrt (std::max (c.k, 0.0f)) * gain[j] * svfTick (bands[j], channel, x, c);
    }
    return 2.0f * sum;
}

void FormantFilter::clearBands() noexcept
{
    for (auto& band : bands)
    {
        band = SvfStage {};
        // The fresh stage above comes up as a low-pass, so the mode has to be set after it.
        band.mode = 1;
    }
}

//==============================================================================
void FilterModelState::reset() noexcept
{
    *this = FilterModelState {};
}

FilterModelSetup FilterModelState::configure (int model, int slopeStages, float normalisedCutoff, float resonance,
                                              float character, float amount, double sampleRate, bool filterOn,
                                              int rampSamples) noexcept
{
    FilterModelSetup result;
    result.model = clampModel (model);
    const auto& m = filterModels[static_cast<size_t> (result.model)];

    result.stages = filters::stageCount (result.model, slopeStages);
    result.drive = filters::driveAmount (character, amount);
    result.cutoffHz = filters::cutoffHz (normalisedCutoff);
    // The drive must be known by now, because it raises Q.
    result.q = filters::stageQ (filters::trackedResonance (result.model, resonance, normalisedCutoff, amount),
                                result.drive, result.model, result.stages);

    // Both flags compare with the previous set-up, so they must be taken before setUp is
    // overwritten below.
    const auto first = setUp.model < 0;
    const auto modelChanged = first || setUp.model != result.model;

    if (modelChanged || setUp.stages != result.stages || setUp.on != filterOn)
        for (auto& stage : stages)
            stage.mode = filterOn ? m.path : 0;

    if (modelChanged)
        for (auto& r : resonators)
            r.mode = m.resonatorMode;

    setUp.model = result.model;
    setUp.stages = result.stages;
    setUp.on = filterOn;

    const auto k = 1.0f / result.q;

    // A tangent is taken only when a cutoff target moves; a set that has never
    // been given coefficients takes them at once.
    auto retarget = [&] (SvfCoefficients& c, float& lastHz, float& lastK, float hz) {
        // A negative frequency marks a set without coefficients, such as the resonator pair before
        // its first use. Ramping it from zero would sweep the filter up audibly.
        const auto never = first || lastHz < 0.0f;
        if (! never && hz == lastHz && k == lastK)
            return;

        // A change of resonance alone reuses the target g and saves the tangent. The sample rate
        // is not part of the comparison, so after a rate change reset() must run first or the old
        // g stays.
        const auto g = (! never && hz == lastHz) ? c.targetG : filters::stageG (hz, sampleRate);
        lastHz = hz;
        lastK = k;

        if (never)
            c.setImmediate (g, k);
        else
            c.rampTo (g, k, rampSamples);
    };

    retarget (main, setUp.mainHz, setUp.mainK, result.cutoffHz);

    if (filters::hasPeakPair (result.model))
    {
        for (size_t ch = 0; ch < 2; ++ch)
        {
            const auto hz = std::clamp (m.resonatorRatio * result.cutoffHz
                                            * filters::resonatorDetune (result.model, static_cast<int> (ch), amount),
                                        20.0f, 18000.0f);
            // The resonators share the main k. For a ratio of 1.5 and a 1 kHz cutoff they sit
            // around 1500 Hz, one on each side by the detune.
            retarget (resonatorCoefficients[ch], setUp.resonatorHz[ch], setUp.resonatorK[ch], hz);
        }
    }

    return result;
}

void FilterModelState::advanceRamps() noexcept
{
    // Call once per sample, not once per channel, since both channels use these sets. The vowel
    // bank's ramps are stepped in processSample.
    main.advance();
    resonatorCoefficients[0].advance();
    resonatorCoefficients[1].advance();
}

void FilterModelState::updateCache (const FilterModel& m, int model, int stageTotal, float drive, float amount,
                                    float hz) noexcept
{
    // The comparison is exact, so a drive or amount that glides refreshes the whole set for each
    // new value.
    const auto settingsChanged = cache.model != model || cache.stages != stageTotal || cache.drive != drive
                                 || cache.amount != amount;

    if (settingsChanged)
    {
        cache.model = model;
        cache.stages = stageTotal;
        cache.drive = drive;
        cache.amount = amount;

        cache.bandMix = filters::bandMix (model, drive, stageTotal);

        cache.inputMix = filters::inputMix (model, amount, stageTotal);

        cache.preDrive = filters::preDriveAmount (model, 0.0f, amount);
        cache.interStage = filters::interStageAmount (model, amount);
        cache.postDrive = m.hasDrive ? clampUnit (drive) : 0.0f;
        cache.resonatorMix = filters::resonatorMix (model, amount);
        cache.combFeedback = filters::preCombFeedback (model, amount);
        cache.combDetune[0] = m.combRatio * filters::resonatorDetune (model, 0, amount);
        cache.combDetune[1] = m.combRatio * filters::resonatorDetune (model, 1, amount);
    }

    // The loss is kept apart because the cutoff may move every sample while the other values hold
    // still.
    if (settingsChanged || cache.cutoffHz != hz)
    {
        cache.cutoffHz = hz;
        cache.loss = filters::lossGain (model, hz);
    }
}

float FilterModelState::processSample (int model, int stageTotal, int channel, float x, float hz, float drive,
                                       float amount, double sampleRate, int oversampling) noexcept
{
    model = clampModel (model);
    stageTotal = std::clamp (stageTotal, 1, 4);
    channel &= 1;
    const auto ch = static_cast<size_t> (channel);
    const auto& m = filterModels[static_cast<size_t> (model)];

    if (m.kind == 2)
    {
        // Both channels use one coefficient set, which channel 0 updates, so channel 0 must be
        // processed before channel 1 in each sample.
        if (channel == 0)
        {
            // Must be read before configure() overwrites lastVowel. The first run switches the
            // bands to band-pass and takes the coefficients at once.
            const auto neverConfigured = formants.lastVowel < 0.0f;
            if (neverConfigured)
                formants.clearBands();

            const auto q = main.k > 1.0e-9f ? 1.0f / main.k : 1.0e9f;
            // Undoes the cutoff mapping: 600 Hz gives log (30) / log (900) = 0.5, the middle
            // vowel. Q acts as the width and amount as the ring.
            formants.configure (std::log (std::max (hz, 20.0f) / 20.0f) / std::log (900.0f), q, 0.0f, amount,
                                sampleRate, 64, neverConfigured);
            formants.advanceRamps();
        }

        return formants.process (channel, x);
    }

    updateCache (m, model, stageTotal, drive, amount, hz);

    if (m.reduce > 0.0f)
    {
        x = filters::sampleAndHold (sampleHold, channel, x, hz, m.reduce, sampleRate);
        x = filters::reduceBits (model, x, amount);
    }

    if (filters::hasPreComb (m))
        x = filters::combStage (comb, channel, x, hz, cache.combDetune[ch], cache.combFeedback, sampleRate);

    // This saturator and the one after the cascade are called even at zero drive, in line with the
    // two that oversamplingLatency counts.
    const auto u = preShaper[ch].processHardTanh (x, oversampling, cache.preDrive);
    const auto v = u * cache.loss;

    const auto q = main.k > 1.0e-9f ? 1.0f / main.k : 1.0e9f;
    const auto normaliser = 1.0f / std::max (q, 1.0e-4f);

    auto y = v;
    for (int i = 0; i < stageTotal; ++i)
    {
        if (i > 0 && m.interStageShape != 0)
            y = interStageShaper[i - 1][ch].processShape (y, oversampling, m.interStageShape, cache.interStage);

        auto f = svfTick (stages[i], channel, y, main);
        // The band output peaks at Q, so dividing by it brings the peak to 1. A notch with weights
        // 1 and -1 then cancels fully at its centre for any resonance.
        if (m.gainNormalised)
            f *= normaliser;

        // The y on the right is still this stage's input, taken after any inter-stage saturator.
        y = cache.bandMix * f + cache.inputMix * y;
    }

    y = postShaper[ch].processBiasedTanh (y, oversampling, cache.postDrive);

    // The resonator is fed from v, ahead of the cascade, and joins after the last saturator, so
    // neither shapes it.
    if (filters::hasPeakPair (m))
        y += cache.resonatorMix * svfTick (resonators[ch], channel, v, resonatorCoefficients[ch]);

    return y;
}

//==============================================================================
void NoteComb::clear() noexcept
{
    if (block != nullptr)
        std::fill (block, block + blockFloats, 0.0f);

    writeIndex[0] = writeIndex[1] = 0;
    damping[0] = damping[1] = 0.0f;
}

void NoteComb::process (float& left, float& right, float dampingAmount, float width, bool modelChanged) noexcept
{
    if (modelChanged)
        clear();

    // Moves a fixed share of the remaining distance on each call; a step of 1 jumps straight to
    // the target.
    feedback += smoothingStep * (feedbackTarget - feedback);
    const auto fb = std::clamp (feedback, -0.99f, 0.99f);

    // Full width detunes each side by 20 cents, a factor of about 1.0116, channel 0 down and
    // channel 1 up.
    const auto tune = std::exp2 (clampUnit (width) * 20.0f / 1200.0f);
    const auto dampingCoefficient = 0.95f * std::sqrt (clampUnit (dampingAmount));
    float* samples[2] { &left, &right };

    for (size_t ch = 0; ch < 2; ++ch)
    {
        const auto frequency = ch == 0 ? baseHz / tune : baseHz * tune;
        // A skipped channel keeps its input sample unchanged. The negated tests also catch NaN.
        if (! (frequency > 0.0f) || ! (sampleRate > 0.0) || block == nullptr)
            continue;

        auto* ring = block + ch * static_cast<size_t> (ringLength);
        auto& w = writeIndex[ch];
        auto& z = damping[ch];
        auto& x = *samples[ch];

        const auto d = static_cast<float> (std::clamp (sampleRate / static_cast<double> (frequency), 2.0, 2046.0));
        const auto whole = static_cast<int> (d);
        const auto frac = d - static_cast<float> (whole);
        const auto r = lerp (ring[(w - whole + ringLength) % ringLength], ring[(w - whole - 1 + ringLength) % ringLength],
                             frac);

        // A one-pole low-pass inside the loop, so high frequencies die away faster on each round.
        // At coefficient 0 it passes r through unchanged.
        z = r + dampingCoefficient * (z - r);
        const auto y = z * fb + x;
        ring[w] = y;
        w = (w + 1) % ringLength;
        // The loop can amplify by up to 1 / (1 - |fb|) at its resonances, and this factor brings
        // that peak back to 1. At fb 0.9 it is 0.1.
        x = (1.0f - std::abs (fb)) * y;
    }
}

//==============================================================================
namespace kernels
{
void flushDenormals4 (float* values) noexcept
{
    // Decaying filter states would otherwise sink into the denormal range, where many processors
    // calculate far more slowly. The pointer must cover four floats.
    for (int i = 0; i < 4; ++i)
        if (std::abs (values[i]) < 1.0e-15f)
            values[i] = 0.0f;
}
} // namespace kernels
} // namespace brevalon
