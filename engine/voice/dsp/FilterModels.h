#pragma once

// The 43 filter models shared by the voice filters, the post filter and the
// filter nodes of the FX bus.
//
// A model is one row of `filterModels`: its columns switch on and scale a fixed
// set of building blocks around a cascade of one to four state-variable stages
// (sample-and-hold with bit reduction, a tuned comb, oversampled saturators
// before, between and after the stages, a resonator pair beside the cascade,
// an input/band mix per stage, a cutoff-dependent input loss and a vowel bank).
//
// Everything here runs on the audio thread: no allocation, no locks. The table
// is constant and may be read from any thread (the editor draws from it).

#include "engine/voice/dsp/DriveKernels.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace brevalon
{
struct FilterModel
{
    const char* name;            // choice name ("LP" ...)
    int32_t path;                // cascade stage output: 0 low, 1 band, 2 high
    float inputMix;              // weight of the stage input added to its output
    float bandMix0;              // weight of the filtered output at drive 0
    bool gainNormalised;         // band output divided by Q; Q law 8 r + 0.5
    float bandMix1;              // weight of the filtered output at drive 1
    bool hasDrive;               // post-cascade saturator runs and drive raises Q
    const char* displayName;     // editor label; null for the eight basic models
    int32_t stages;              // own cascade length 1..4; 0 = from the slope
    float preDrive;              // scale of the pre-cascade saturator amount
    uint8_t family;              // 0 basic, 1 character model
    int32_t resonatorMode;       // resonator output: 0 low, 1 band, 2 high
    float resonatorRatio;        // resonator frequency / cutoff; 0 = none
    float resonatorMix;          // resonator weight at amount 0.5
    float tracking;              // how far the resonance follows the cutoff
    int32_t interStageShape;     // 0 none, 1 tanh, 2 fold, 3 wrap, 4 asymmetric tanh
    float interStageAmount;      // its amount at amount 0.5
    float reduce;                // > 0: sample-and-hold at reduce x cutoff + bit reduction
    float combRatio;             // pre-cascade comb tuned to combRatio x cutoff
    float combFeedback;          // comb feedback at amount 0.5
    float detuneCents;           // resonator/comb spread between the channels at amount 0.5
    float sweepSemitones;        // voice filter only: start offset of the resonator sweep
    float sweepMs;               // voice filter only: sweep time constant; <= 0 = none
    bool ladder;                 // Q law 17.2 r^2 + 0.5
    bool loss;                   // input loss from 0 dB at 20 kHz to -8 dB at 50 Hz cutoff
    int32_t kind;                // 0 ordinary, 1 note comb (voice only), 2 vowel bank
    const char* knobLabel;       // editor caption of the "-amount" control
    bool sampleAndHold;          // the input mix ignores the amount (decimator)
};

inline constexpr int filterModelCount = 43;

namespace filters
{
namespace detail
{
enum : unsigned
{
    gainFlag = 1,
    driveFlag = 2,
    holdFlag = 4,
    ladderFlag = 8,
    lossFlag = 16
};

constexpr FilterModel row (const char* name, const char* display, const char* knob, int family, int path,
                           int stages, float inMix, float band0, float band1, unsigned flags, int kind)
{
    FilterModel m {};
    m.name = name;
    m.displayName = display;
    m.knobLabel = knob;
    m.family = static_cast<uint8_t> (family);
    m.path = path;
    m.stages = stages;
    m.inputMix = inMix;
    m.bandMix0 = band0;
    m.bandMix1 = band1;
    m.gainNormalised = (flags & gainFlag) != 0;
    m.hasDrive = (flags & driveFlag) != 0;
    m.sampleAndHold = (flags & holdFlag) != 0;
    m.ladder = (flags & ladderFlag) != 0;
    m.loss = (flags & lossFlag) != 0;
    m.kind = kind;
    m.resonatorMode = 1;
    return m;
}

constexpr void resonator (FilterModel& m, float ratio, float mix, int mode)
{
    m.resonatorRatio = ratio;
    m.resonatorMix = mix;
    m.resonatorMode = mode;
}

constexpr void interStage (FilterModel& m, int shape, float amount)
{
    m.interStageShape = shape;
    m.interStageAmount = amount;
}

constexpr void sweep (FilterModel& m, float semitones, float ms)
{
    m.sweepSemitones = semitones;
    m.sweepMs = ms;
}

constexpr std::array<FilterModel, filterModelCount> makeFilterModels()
{
    constexpr int low = 0, band = 1, high = 2, slope = 0;
    constexpr unsigned none = 0, gain = gainFlag, drive = driveFlag;

    std::array<FilterModel, filterModelCount> t {
        row ("LP", nullptr, "Amount", 0, low, slope, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("BP", nullptr, "Amount", 0, band, slope, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("HP", nullptr, "Amount", 0, high, slope, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Notch", nullptr, "Amount", 0, band, slope, 1.0f, -1.0f, -0.35f, gain, 0),
        row ("Peak", nullptr, "Amount", 0, band, slope, 1.0f, 1.0f, 3.0f, gain, 0),
        row ("Phase", nullptr, "Amount", 0, band, slope, 1.0f, -2.0f, -1.3f, gain, 0),
        row ("Lo Shelf", nullptr, "Amount", 0, low, slope, 1.0f, 1.0f, 3.0f, none, 0),
        row ("Hi Shelf", nullptr, "Amount", 0, high, slope, 1.0f, 1.0f, 3.0f, none, 0),
        row ("Velvet", "Velvet \xB7 LP", "Warmth", 1, low, 2, 0.25f, 0.75f, 1.0f, drive, 0),
        row ("Frost", "Frost \xB7 HP 48dB", "Sing", 1, high, 4, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Furnace", "Furnace \xB7 LP 48dB", "Heat", 1, low, 4, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Hollow", "Hollow \xB7 Notch", "Depth", 1, band, 2, 1.0f, -1.0f, -0.35f, gain, 0),
        row ("Oracle", "Oracle \xB7 Vowel", "Mouth", 1, band, 2, 1.0f, 1.0f, 3.0f, gain, 0),
        row ("Feather", "Feather \xB7 HP", "Air", 1, high, 1, 0.6f, 0.4f, 0.4f, none, 0),
        row ("Chime", "Chime \xB7 BP", "Ring", 1, band, 4, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Undertow", "Undertow \xB7 LP", "Weight", 1, low, 2, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Shimmer", "Shimmer \xB7 AP", "Depth", 1, band, 2, 1.0f, -2.0f, -1.3f, gain, 0),
        row ("Seesaw", "Seesaw \xB7 Tilt", "Tilt", 1, low, 1, 1.0f, 1.0f, 3.0f, none, 0),
        row ("Tallow", "Tallow \xB7 LP 48dB", "Heat", 1, low, 4, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Rust", "Rust \xB7 LP 48dB", "Heat", 1, low, 4, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Kiln", "Kiln \xB7 LP", "Heat", 1, low, 2, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Bleach", "Bleach \xB7 HP 24dB", "Heat", 1, high, 2, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Lattice", "Lattice \xB7 BP", "Depth", 1, band, 2, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Grit", "Grit \xB7 LP 24dB", "Bits", 1, low, 2, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Cleaver", "Cleaver \xB7 BP 12dB", "Fold", 1, band, 2, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Pane", "Pane \xB7 Notch", "Heat", 1, band, 2, 1.0f, -1.0f, -0.5f, gain, 0),
        row ("Canyon", "Canyon \xB7 BP", "Floor", 1, low, 2, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Halo", "Halo \xB7 BP", "Depth", 1, high, 2, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Weave", "Weave \xB7 Comb 24dB", "Teeth", 1, low, 2, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Velvet Fine", "Velvet \xB7 LP Fine", "Warmth", 1, low, 1, 0.25f, 0.75f, 1.0f, drive, 0),
        row ("Velvet Deep", "Velvet \xB7 LP Deep", "Warmth", 1, low, 4, 0.25f, 0.75f, 1.0f, drive, 0),
        row ("Frost Half", "Frost \xB7 HP 24dB", "Sing", 1, high, 2, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Furnace Half", "Furnace \xB7 LP 24dB", "Heat", 1, low, 2, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Bleach Fine", "Bleach \xB7 HP 12dB", "Heat", 1, high, 1, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Bleach Deep", "Bleach \xB7 HP 48dB", "Heat", 1, high, 4, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Tallow Short", "Tallow \xB7 LP 24dB", "Heat", 1, low, 2, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Undertow Deep", "Undertow \xB7 LP Deep", "Weight", 1, low, 4, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("Grit Deep", "Grit \xB7 LP 48dB", "Bits", 1, low, 4, 0.0f, 1.0f, 1.0f, drive, 0),
        row ("S&H", "S&H \xB7 Decimator", "Bits", 1, low, 1, 1.0f, 0.0f, 0.0f, holdFlag, 0),
        row ("Clear Ladder", "Clear Ladder \xB7 LP 24dB", "Drain", 1, low, 2, 0.0f, 1.0f, 1.0f, ladderFlag, 0),
        row ("Clear Ladder Loss", "Clear Ladder Loss \xB7 LP 24dB", "Drain", 1, low, 2, 0.0f, 1.0f, 1.0f,
             ladderFlag | lossFlag, 0),
        row ("Note Comb", "Note Comb \xB7 Comb", "Width", 1, low, 1, 0.0f, 1.0f, 1.0f, none, 1),
        row ("Vowel", "Vowel \xB7 Formant", "Ring", 1, band, 1, 0.0f, 1.0f, 1.0f, none, 2),
    };

    // Columns that are zero (resonator mode 1) except in these rows.
    t[9].tracking = 0.45f;
    t[31].tracking = 0.45f;

    for (int i : { 10, 32 })
    {
        t[static_cast<std::size_t> (i)].preDrive = 0.55f;
        t[static_cast<std::size_t> (i)].tracking = 0.2f;
    }

    t[11].tracking = 0.15f;
    resonator (t[11], 2.52f, -0.7f, band);
    t[11].detuneCents = 8.0f;
    sweep (t[11], -2.5f, 400.0f);

    t[12].tracking = 0.3f;
    resonator (t[12], 3.2f, 0.85f, band);
    t[12].detuneCents = 9.0f;
    sweep (t[12], 3.0f, 350.0f);

    resonator (t[13], 3.0f, 0.3f, high);

    t[14].preDrive = 0.3f;
    t[14].tracking = 0.5f;
    resonator (t[14], 1.5f, 0.75f, band);
    t[14].detuneCents = 12.0f;
    sweep (t[14], -2.0f, 220.0f);

    resonator (t[15], 0.5f, 0.6f, low);
    t[15].detuneCents = 6.0f;
    resonator (t[36], 0.5f, 0.6f, low);

    t[16].tracking = 0.25f;
    resonator (t[16], 1.19f, -0.8f, band);
    t[16].detuneCents = 16.0f;

    resonator (t[17], 1.0f, -0.9f, high);

    for (int i : { 18, 35 })
    {
        t[static_cast<std::size_t> (i)].preDrive = 0.25f;
        interStage (t[static_cast<std::size_t> (i)], 1, 0.45f);
    }

    t[19].preDrive = 0.4f;
    t[19].tracking = -0.25f;
    interStage (t[19], 4, 0.55f);

    t[20].preDrive = 0.5f;
    t[20].tracking = 0.3f;
    resonator (t[20], 1.0f, 0.5f, band);
    interStage (t[20], 2, 0.3f);

    for (int i : { 21, 33, 34 })
    {
        t[static_cast<std::size_t> (i)].preDrive = 0.35f;
        t[static_cast<std::size_t> (i)].tracking = 0.35f;
        interStage (t[static_cast<std::size_t> (i)], 1, 0.5f);
    }

    t[22].preDrive = 0.2f;
    t[22].tracking = 0.55f;
    resonator (t[22], 4.0f, 0.8f, band);
    t[22].detuneCents = 14.0f;
    sweep (t[22], 5.0f, 300.0f);
    interStage (t[22], 3, 0.25f);

    t[23].reduce = 1.0f;
    t[37].reduce = 1.0f;

    t[24].preDrive = 0.45f;
    t[24].tracking = 0.2f;
    interStage (t[24], 2, 0.7f);

    t[25].tracking = 0.2f;
    interStage (t[25], 1, 0.3f);

    t[26].preDrive = 0.1f;
    t[26].tracking = 0.2f;
    resonator (t[26], 0.25f, -0.85f, low);
    interStage (t[26], 1, 0.2f);

    t[27].preDrive = 0.15f;
    t[27].tracking = 0.4f;
    resonator (t[27], 4.0f, -0.8f, high);
    t[27].detuneCents = 11.0f;
    interStage (t[27], 3, 0.2f);

    t[28].tracking = 0.45f;
    t[28].detuneCents = 18.0f;
    sweep (t[28], 2.0f, 500.0f);
    t[28].combRatio = 1.0f;
    t[28].combFeedback = 0.8f;

    t[38].reduce = 1.0f;

    resonator (t[39], 0.25f, -0.3f, low);
    resonator (t[40], 0.25f, -0.3f, low);

    return t;
}
} // namespace detail
} // namespace filters

// The constant model table, indexed by model number (readers clamp to 0..42).
inline constexpr std::array<FilterModel, filterModelCount> filterModels = filters::detail::makeFilterModels();

// One state-variable stage, stereo.
struct SvfStage
{
    float s1[2] {};
    float s2[2] {};
    int32_t mode = 0; // 0 low, 1 band, 2 high
};

// A coefficient set that ramps linearly to its targets.
struct SvfCoefficients
{
    float g = 0.0f;
    float k = 0.0f;
    float h = 0.0f;
    float targetG = 0.0f;
    float targetK = 0.0f;
    float stepG = 0.0f;
    float stepK = 0.0f;
    int32_t rampLeft = 0;

    // One ramp step; h follows g and k.
    void advance() noexcept
    {
        if (rampLeft >= 1)
        {
            --rampLeft;

            if (rampLeft == 0)
            {
                g = targetG;
                k = targetK;
            }
            else
            {
                g += stepG;
                k += stepK;
            }

            h = 1.0f / (1.0f + g * k + g * g);
        }
    }

    // Sets g, k and h at once and stops any ramp.
    void setImmediate (float newG, float newK) noexcept;

    // Ramps linearly to the targets over rampSamples calls of advance().
    void rampTo (float newG, float newK, int rampSamples) noexcept;
};

// One sample through a topology-preserving state-variable stage (inline: the
// filters call it several times per sample).
inline float svfTick (SvfStage& stage, int channel, float x, const SvfCoefficients& c) noexcept
{
    const auto ch = static_cast<size_t> (channel & 1);
    auto& s1 = stage.s1[ch];
    auto& s2 = stage.s2[ch];

    const auto hp = (x - (c.g + c.k) * s1 - s2) * c.h;
    const auto bp = c.g * hp + s1;
    s1 = bp + c.g * hp;
    const auto lp = c.g * bp + s2;
    s2 = lp + c.g * bp;

    switch (stage.mode)
    {
        case 1: return bp;
        case 2: return hp;
        default: return lp;
    }
}

// Sample-and-hold state of a model filter (per channel).
struct SampleAndHoldState
{
    float phase[2] {};
    float held[2] {};
};

// Pre-cascade comb of a model filter (per channel, 256-sample rings).
struct CombState
{
    static constexpr int ringLength = 256;

    float ring[2][ringLength] {};
    int32_t writeIndex[2] {};
};

// Four-formant vowel bank.
struct FormantFilter
{
    SvfStage bands[4];
    SvfCoefficients bandCoefficients[4];
    float gain[4] { 1.0f, 1.0f, 1.0f, 1.0f };
    float lastVowel = -1.0f; // < 0: never configured
    float lastWidth = 0.0f;
    float lastShift = 0.0f;
    float lastRing = 0.0f;

    // vowel 0..1 walks the five vowels; width is a Q (1.414 is neutral); shift in
    // octaves (-1.5..1.5); ring 0..1 pulls the upper formants together.
    void configure (float vowel, float width, float shift, float ring, double sampleRate, int rampSamples,
                    bool immediate) noexcept;
    void advanceRamps() noexcept;
    float process (int channel, float x) noexcept;

    // Clears the integrators and makes every band a band-pass.
    void clearBands() noexcept;
};

// Formant table: per vowel the frequencies (Hz), bandwidths (Hz) and gains (dB)
// of formants 1 to 4.
struct FormantVowel
{
    float frequency[4];
    float bandwidth[4];
    float gainDb[4];
};

inline constexpr FormantVowel formantVowels[5] {
    { { 350.0f, 600.0f, 2700.0f, 2900.0f }, { 40.0f, 60.0f, 100.0f, 120.0f }, { 0.0f, -20.0f, -17.0f, -14.0f } },
    { { 400.0f, 800.0f, 2600.0f, 2800.0f }, { 40.0f, 80.0f, 100.0f, 120.0f }, { 0.0f, -10.0f, -12.0f, -12.0f } },
    { { 650.0f, 1080.0f, 2650.0f, 2900.0f }, { 80.0f, 90.0f, 120.0f, 130.0f }, { 0.0f, -6.0f, -7.0f, -8.0f } },
    { { 400.0f, 1700.0f, 2600.0f, 3200.0f }, { 70.0f, 80.0f, 100.0f, 120.0f }, { 0.0f, -14.0f, -12.0f, -14.0f } },
    { { 290.0f, 1870.0f, 2800.0f, 3250.0f }, { 40.0f, 90.0f, 100.0f, 120.0f }, { 0.0f, -15.0f, -18.0f, -20.0f } },
};

// What the per-block set-up of a model filter decided; pass stages, cutoffHz
// and drive on to FilterModelState::processSample.
struct FilterModelSetup
{
    int model = 0;
    int stages = 1;
    float cutoffHz = 20.0f;
    float drive = 0.0f;
    float q = 0.7f;
};

// One stereo model filter (post filter, FX bus filter nodes).
struct FilterModelState
{
    SvfStage stages[4];
    SvfStage resonators[2];
    SvfCoefficients main;
    SvfCoefficients resonatorCoefficients[2];
    SampleAndHoldState sampleHold;
    CombState comb;
    FormantFilter formants;
    OversampledShaper preShaper[2];
    OversampledShaper postShaper[2];
    OversampledShaper interStageShaper[3][2];

    // Set-up bookkeeping of configure() and the per-model values that depend
    // only on slowly moving controls (recomputed when those change).
    struct Cache
    {
        int32_t model = -1;
        int32_t stages = 0;
        float drive = -1.0f;
        float amount = -1.0f;
        float cutoffHz = -1.0f;
        float bandMix = 0.0f;
        float inputMix = 0.0f;
        float preDrive = 0.0f;
        float interStage = 0.0f;
        float postDrive = 0.0f;
        float resonatorMix = 0.0f;
        float combFeedback = 0.0f;
        float combDetune[2] { 1.0f, 1.0f };
        float loss = 1.0f;
    };

    struct SetUp
    {
        int32_t model = -1; // -1: never configured since the last reset
        int32_t stages = 0;
        bool on = true;
        float mainHz = -1.0f;
        float mainK = -1.0f;
        float resonatorHz[2] { -1.0f, -1.0f };
        float resonatorK[2] { -1.0f, -1.0f };
    };

    Cache cache;
    SetUp setUp;

    // Clears every state (after a sample-rate change).
    void reset() noexcept;

    // The per-block set-up every user applies: stage count, drive, Q, stage and
    // resonator modes (when the model, slope or on state changed), and the main
    // and resonator coefficient targets, ramped over rampSamples (set at once on
    // the first run after a reset). Coefficient ramps still need advance().
    FilterModelSetup configure (int model, int slopeStages, float normalisedCutoff, float resonance, float character,
                                float amount, double sampleRate, bool filterOn = true, int rampSamples = 16) noexcept;

    // Advances the main and both resonator coefficient ramps by one sample.
    void advanceRamps() noexcept;

    // One sample of one channel (0 or 1) through the model, using the current
    // coefficient sets. oversampling: < 2 none, 2 or 3 -> 2x, >= 4 -> 4x.
    float processSample (int model, int stages, int channel, float x, float cutoffHz, float drive, float amount,
                         double sampleRate, int oversampling) noexcept;

private:
    void updateCache (const FilterModel& m, int model, int stages, float drive, float amount, float cutoffHz) noexcept;
};

// The voice-only note comb: per channel a 2048-sample ring inside one borrowed
// 16 KB block, a write index and a damping state.
struct NoteComb
{
    static constexpr int ringLength = 2048;
    static constexpr int blockFloats = 2 * ringLength;

    float* block = nullptr; // both rings (ring 0 first); null: no ring, the comb passes through
    int32_t writeIndex[2] {};
    float damping[2] {};    // the damping low-pass state z of each channel

    float feedback = 0.0f;       // smoothed feedback
    float feedbackTarget = 0.0f;
    float smoothingStep = 1.0f;  // the voice's 5 ms step
    float baseHz = 0.0f;
    double sampleRate = 0.0;

    // damping 0..1, width 0..1 (up to 20 cents of spread); clears rings, write
    // indices and damping states first when modelChanged.
    void process (float& left, float& right, float dampingAmount, float width, bool modelChanged) noexcept;

    // Zeroes the rings (when present), indices and damping states.
    void clear() noexcept;
};

namespace filters
{
const FilterModel& modelAt (int model) noexcept;

float amountScale (float amount) noexcept;
int stageCount (int model, int slopeStages) noexcept;
float trackedResonance (int model, float res, float cutoff, float amount) noexcept;
float driveAmount (float character, float amount) noexcept;
float stageQ (float res, float drive, int model, int stages) noexcept;
float bandMix (int model, float drive, int stages) noexcept;
// The input weight of one stage; over several stages it is spread so that the
// cascade keeps the balance of one stage.
float inputMix (int model, float amount, int stages = 1) noexcept;
float preDriveAmount (int model, float base, float amount) noexcept;
float interStageAmount (int model, float amount) noexcept;
bool hasPeakPair (int model) noexcept;
inline bool hasPeakPair (const FilterModel& m) noexcept { return m.resonatorRatio > 0.0f && m.resonatorMix != 0.0f; }
float resonatorMix (int model, float amount) noexcept;
float resonatorDetune (int model, int channel, float amount) noexcept;
bool hasPreComb (int model) noexcept;
inline bool hasPreComb (const FilterModel& m) noexcept { return m.combRatio > 0.0f && m.combFeedback != 0.0f; }
float preCombFeedback (int model, float amount) noexcept;
float lossGain (int model, float cutoffHz) noexcept;
float reduceBits (int model, float x, float amount) noexcept;
float sweepFactor (int model, float sweepLevel, float amount) noexcept;
int oversamplingLatency (int model, int stages, int factor) noexcept;

// Normalised cutoff 0..1 -> 20 x 900^c Hz (20 Hz to 18 kHz).
float cutoffHz (float normalisedCutoff) noexcept;

// Stage coefficient g = tan(pi f / sampleRate); f is kept below Nyquist.
float stageG (float hz, double sampleRate) noexcept;

float sampleAndHold (SampleAndHoldState& state, int channel, float x, float cutoffHz, float ratio,
                     double sampleRate) noexcept;
float combStage (CombState& state, int channel, float x, float cutoffHz, float ratio, float feedback,
                 double sampleRate) noexcept;

inline float sampleAndHold (FilterModelState& state, int channel, float x, float cutoffHz, float ratio,
                            double sampleRate) noexcept
{
    return sampleAndHold (state.sampleHold, channel, x, cutoffHz, ratio, sampleRate);
}

inline float combStage (FilterModelState& state, int channel, float x, float cutoffHz, float ratio, float feedback,
                        double sampleRate) noexcept
{
    return combStage (state.comb, channel, x, cutoffHz, ratio, feedback, sampleRate);
}
} // namespace filters

namespace kernels
{
// Sets each of four consecutive floats whose magnitude is below 1e-15 to 0.
void flushDenormals4 (float* values) noexcept;
} // namespace kernels
} // namespace brevalon
