// The wave catalogue: the 73 waves in slot order, their generators and the frame
// loop that turns a wave into raw frames for the table builder.

#include "engine/wavetables/WaveCatalogue.h"
#include "engine/wavetables/WaveShapeMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brevalon
{
namespace
{
using wavemath::clamp01;
using wavemath::cos2pi;
using wavemath::expOf;
using wavemath::foldedSineOf;
using wavemath::frac;
using wavemath::pi;
using wavemath::powOf;
using wavemath::renderNormalised;
using wavemath::saw;
using wavemath::select;
using wavemath::sin2pi;
using wavemath::twoPi;

// ---- named generators -------------------------------------------------------

std::vector<float> sineWarp (double x)
{
    // Raising the phase to the power p, 1 to 4, leaves 0 and 1 in place, so the wave still closes.
    // At x = 1 the sine's midpoint moves from t = 0.5 to about 0.84.
    const double p = 3.0 * x + 1.0;
    return bandLimitShape ([p] (double t) { return sin2pi (powOf (t, p)); });
}

std::vector<float> sawRolloff (double x)
{
    // The amplitude is 1 / j^q, with q falling from 1 to 0.35, so the upper harmonics grow with x.
    const double q = 1.0 - 0.65 * x;
    std::array<double, 1024> power {}; // A_j squared, index j
    double total = 0.0;
    for (int j = 1; j <= 1023; ++j)
    {
        const double a = 1.0 / std::pow ((double) j, q);
        power[(std::size_t) j] = a * a;
        total += power[(std::size_t) j];
    }

    // The dispersion sum over j < i of (i - j) A_j^2, carried along i as the running
    // totals of A_j^2 and j A_j^2.
    std::vector<Partial> partials;
    partials.reserve (1023);
    double below = 0.0;
    double weightedBelow = 0.0;
    for (int i = 1; i <= 1023; ++i)
    {
        // x = 0 is a case of its own with all phases 0. Otherwise each phase follows from the
        // power of the harmonics below it: just above x = 0, harmonic 2 has a sum of 1 over a
        // total of about 1.64, which is -0.61 turns.
        const double phase = x == 0.0 ? 0.0 : -twoPi * ((double) i * below - weightedBelow) / total;
        partials.push_back ({ (double) i, 1.0 / std::pow ((double) i, q), phase });
        // The totals are updated after the partial is pushed, because the sum for i covers j < i
        // and leaves out i itself.
        below += power[(std::size_t) i];
        weightedBelow += (double) i * power[(std::size_t) i];
    }
    return renderNormalised (partials);
}

std::vector<float> squareWidth (double x)
{
    // The ramps of the two saws cancel and leave a two-level pulse whose edges are w apart: half
    // the cycle at x = 0, 2 percent at x = 1.
    const double w = 0.5 - 0.48 * x;
    return bandLimitShape ([w] (double t) { return saw (t) - saw (t - w); });
}

std::vector<float> triangleBright (double x)
{
    std::vector<Partial> partials;
    for (int i = 1; i <= 1023; i += 2)
    {
        // Odd harmonics with alternating signs: 1, -1/9, 1/25 at x = 0. The exponent falls from 2
        // to 1.4, which brightens the wave and keeps the signs.
        const double magnitude = 1.0 / std::pow ((double) i, 2.0 - 0.6 * x);
        partials.push_back ({ (double) i, (i % 4) == 1 ? magnitude : -magnitude, 0.0 });
    }
    return renderNormalised (partials);
}

std::vector<float> fmBell (double x)
{
    const double a = (5.0 * x + 0.5) / twoPi; // in turns
    return bandLimitShape ([a] (double t) { return sin2pi (t + a * sin2pi (3.0 * t)); });
}

std::vector<float> foldedSine (double x)
{
    // a counts quarter turns at the sine's peak, 1 to 7, so a larger x drives the fold further.
    const double a = 6.0 * x + 1.0;
    return bandLimitShape ([a] (double t) { return foldedSineOf ((pi / 2.0) * a * sin2pi (t)); });
}

std::vector<float> syncSaw (double x)
{
    const double r = 5.0 * x + 1.0;
    return bandLimitShape ([r] (double t) { return saw (r * t); });
}

std::vector<float> doublePulse (double x)
{
    // The pulse width grows from 0.05 to 0.40. The centres are half a cycle apart, so the two
    // pulses do not overlap.
    const double w = 0.35 * x + 0.05;
    return bandLimitShape ([w] (double t)
                           {
                               // The distance from t to the centre c is wrapped to -0.5..0.5, so
                               // the pulse at 0 covers both ends of the cycle: t = 0.98 gives
                               // -0.02, inside a width of 0.05.
                               const auto pulse = [t, w] (double c)
                               { return select (std::abs (frac (t - c + 0.5) - 0.5) < w / 2.0, 1.0, -1.0); };
                               // Inside one pulse the halves cancel to 0; outside both the sum is
                               // -1.
                               return 0.5 * pulse (0.5) + 0.5 * pulse (0.0);
                           });
}

std::vector<float> metallicGlass (double x)
{
    // The 3.5 ratio leaves the modulator half a cycle short at the wrap. It is 0 there, so the
    // value does not jump, but its slope changes sign.
    const double a = (9.0 * x + 1.0) / twoPi; // in turns
    return bandLimitShape ([a] (double t) { return sin2pi (t + a * sin2pi (3.5 * t)); });
}

std::vector<float> rampSkew (double x)
{
    // c is the position of the peak. At 0.5 the even harmonics vanish; at 0 or 1 the sine below
    // would be 0 for every harmonic and the frame silent, hence the range 0.02 to 0.98.
    const double c = 0.96 * x + 0.02;
    std::vector<Partial> partials;
    partials.reserve (1023);
    for (int i = 1; i <= 1023; ++i)
        partials.push_back ({ (double) i, std::sin (pi * (double) i * c) / ((double) i * (double) i), 0.0 });
    return renderNormalised (partials);
}

std::vector<float> sawBend (double x)
{
    // The wave rises from -1 to 1 over 0..b, then falls along half a cosine from 1 to d at the end
    // of the cycle. As x grows, a goes from 0 to 0.5 and d from 1 to -1, so the jump back to -1 at
    // the wrap shrinks until it is gone at x = 1.
    const double a = 0.5 * x;
    const double b = 1.0 - a;
    const double c = 6.0 - 12.0 * x;
    const double d = 1.0 - 2.0 * x;
    // The curvature c passes through 0 at x = 0.5, where exp (c) - 1 is 0 and cannot be divided
    // by. Near that point the rise is the straight line the curve tends to.
    const bool straight = std::abs (c) < 0.0001;
    const double curveScale = straight ? 1.0 : 1.0 / (std::exp (c) - 1.0);
    const double arcTurns = a == 0.0 ? 0.0 : 0.5 / a; // cos (pi (t - b) / a) in turns
    // The rise below b (everywhere when a is 0), the fall from b on.
    return bandLimitPieces (
        a == 0.0 ? 2.0 : b,
        [b, c, straight, curveScale] (double t)
        {
            // e runs from 0 to 1 over the rise, and either formula gives -1 at e = 0 and 1 at e =
            // 1, so the rise meets the start of the fall.
            const double e = t / b;
            return straight ? 2.0 * e - 1.0 : 2.0 * (expOf (c * e) - 1.0) * curveScale - 1.0;
        },
        [b, d, arcTurns] (double t) { return d + (1.0 - d) * (cos2pi ((t - b) * arcTurns) + 1.0) / 2.0; });
}

std::vector<float> arcBend (double x)
{
    // The exponent falls geometrically from 3 to 0.14, about 0.65 at x = 0.5. Above 1 it narrows
    // the sine's peaks, below 1 it fattens them towards a square.
    const double p = 3.0 * std::pow (0.14 / 3.0, x);
    return bandLimitShape ([p] (double t)
                           {
                               const double s = sin2pi (t);
                               // The power is taken of the magnitude and the sign put back
                               // afterwards, because a negative base has no real value at a
                               // fractional exponent.
                               const double m = powOf (std::abs (s), p);
                               return select (s < 0.0, -m, m);
                           });
}

std::vector<float> superSaw (double x)
{
    // Seven voices, uneven around the centre so that their beats do not line up. Their detuning
    // exists as a phase offset that grows with the harmonic number.
    constexpr std::array<double, 7> offsets { -1.0, -0.62, -0.28, 0.0, 0.31, 0.59, 1.0 };
    std::uint32_t state = 23125;
    std::vector<Partial> partials;
    partials.reserve (1023);
    for (int i = 1; i <= 1023; ++i)
    {
        double re = 0.0;
        double im = 0.0;
        for (const double o : offsets)
        {
            // At x = 1 the outer voices are 0.075 turns away on harmonic 1 and 0.75 turns on
            // harmonic 10, so higher harmonics cancel and return more quickly as x moves.
            const double turns = (double) i * o * 0.0015 * x * 50.0;
            re += cos2pi (turns);
            im += sin2pi (turns);
        }
        // This is the length of the seven summed vectors: 7 at x = 0, which leaves the plain saw
        // amplitude 1 / i. The angle of the sum is dropped, and a fixed random phase scaled by x
        // is used in its place.
        const double amplitude = std::sqrt (re * re + im * im) / (7.0 * (double) i);
        const double r = nextRandom (state);
        partials.push_back ({ (double) i, amplitude, twoPi * x * r });
    }
    return renderNormalised (partials);
}

std::vector<float> sawStack (double x)
{
    std::vector<Partial> partials;
    partials.reserve (1023);
    for (int i = 1; i <= 1023; ++i)
    {
        // The two boosts add up rather than multiply: at x = 1 harmonic 2 weighs 2.6, harmonic 3
        // weighs 2.8 and harmonic 6 weighs 4.4.
        double weight = 1.0;
        if (i % 2 == 0)
            weight += 1.6 * x;
        if (i % 3 == 0)
            weight += 1.8 * x;
        partials.push_back ({ (double) i, weight / (double) i, 0.0 });
    }
    return renderNormalised (partials);
}

std::vector<float> fmCluster (double x)
{
    // The modulation depths in turns.
    const double a = (2.0 * x + 0.2) / twoPi;
    const double b = (3.5 * x + 0.3) / twoPi;
    const double m = 2.5 * x / twoPi;
    return bandLimitShape ([a, b, m] (double t)
                           {
                               // Modulator 29 bends 13, which bends 7 at a fixed depth of one
                               // radian; 7 and 19 then both bend the carrier. The ratios are whole
                               // numbers, so the wave closes on the cycle.
                               return sin2pi (t + b * sin2pi (7.0 * t + sin2pi (13.0 * t + m * sin2pi (29.0 * t)) / twoPi)
                                              + a * sin2pi (19.0 * t));
                           });
}

std::vector<float> partialSweep (double x)
{
    // Reseeding in each call gives a harmonic the same phase in every frame, so x changes the
    // slope alone: harmonic 100 goes from 1/10000 to 1/10.
    std::uint32_t state = 32273;
    std::vector<Partial> partials;
    partials.reserve (1023);
    for (int i = 1; i <= 1023; ++i)
    {
        const double r = nextRandom (state);
        partials.push_back ({ (double) i, 1.0 / std::pow ((double) i, 2.0 - 1.5 * x), twoPi * r });
    }
    return renderNormalised (partials);
}

std::vector<float> noiseFormant (double x)
{
    // The centre moves evenly in the logarithm of the harmonic number, from harmonic 4 to 400,
    // with 40 at x = 0.5.
    const double centre = std::log (4.0) + (std::log (400.0) - std::log (4.0)) * x;
    std::uint32_t state = 16549;
    std::vector<Partial> partials;
    partials.reserve (1023);
    for (int i = 1; i <= 1023; ++i)
    {
        const double r1 = nextRandom (state);
        const double r2 = nextRandom (state);
        const double z = std::log ((double) i) - centre;
        // The bump multiplies the noise floor by 5 at its centre and by about 1.6 an octave to
        // either side, the same width in octaves wherever it stands.
        const double amplitude = (0.3 + 0.7 * r1) / std::sqrt ((double) i) * (1.0 + 4.0 * std::exp (-4.0 * z * z));
        partials.push_back ({ (double) i, amplitude, twoPi * r2 });
    }
    return renderNormalised (partials);
}

// ---- additive waves ---------------------------------------------------------

std::vector<std::int32_t> harmonicRange (int first, int last, int step)
{
    // last is included when the steps land on it: 1, 85, 2 gives the 43 odd numbers up to 85. step
    // must be positive for the loop to end.
    std::vector<std::int32_t> list;
    for (int h = first; h <= last; h += step)
        list.push_back (h);
    return list;
}

// Looks a wave id up in one generator table; null when it is not there.
template <typename Row, std::size_t size>
const Row* findRow (const std::array<Row, size>& rows, const char* id) noexcept
{
    // Ids are compared as text, and strcmp needs a real string, so the caller replaces a null id
    // before it gets here.
    for (const auto& row : rows)
        if (std::strcmp (row.id, id) == 0)
            return &row;
    return nullptr;
}
} // namespace

// ---- slot tables -------------------------------------------------------------

const WaveTextTable waveIds { {
    "sine", "saw", "square", "triangle", "fm", "wavefold", "sync", "double-pulse", "glass", "ramp-skew",
    "saw-bend", "arc-bend", "super-saw", "saw-stack", "fm-cluster", "partial-sweep", "noise-formant",
    "crystal-chime", "tubular-bell", "music-box", "bell-shift", "fib-bell", "octave-stretch", "phase-weave",
    "saw-to-square", "tri-to-square", "saw-open",
    "pd-resonant", "pd-saw", "pd-square", "pd-pulse", "pm-ratio", "pm-stack", "pm-feedback", "pm-formant",
    "pm-clang", "formant-voice", "formant-width", "formant-pair", "formant-buzz", "fold-triangle", "clip-sine",
    "saturated-saw", "quantised-sine", "sync-triangle", "sync-window", "sync-pulse", "plucked-comb",
    "stiff-string", "organ-drawbars", "detuned-stack", "ring-stack", "pd-edge", "pd-band", "harmonic-select",
    "vowel-path", "bit-crush", "fold-saw", "phase-rip", "noise-ride", "grain-cloud", "hiss-band", "crackle",
    "organ-register", "organ-stops", "tine-piano", "reed-piano", "clavinet", "harpsichord",
    "twin-strike", "valley-run", "tidal", "bloom",
} };

// Indexed by slot like waveIds, so the two must be reordered together. The order is 17 named
// waves, 10 partial variants, 42 shape variants and 4 additive waves, which puts shape variant v
// at slot 27 + v.
const WaveTextTable waveDisplayNames { {
    "Sine Warp", "Saw Rolloff", "Square Width", "Triangle Bright", "FM Bell", "Folded Sine", "Sync Saw",
    "Double Pulse", "Metallic Glass", "Ramp Skew", "Saw Bend", "Arc Bend", "Super Saw", "Saw Stack",
    "FM Cluster", "Partial Sweep", "Noise Formant",
    "Crystal Chime", "Tubular Bell", "Music Box", "Bell Shift", "Fibonacci Bell", "Stretched Octaves",
    "Phase Weave", "Saw To Square", "Triangle To Square", "Saw Opening",
    "Resonant Sweep", "Phase Saw", "Phase Square", "Phase Pulse", "FM Ratio Climb", "FM Two Modulators",
    "FM Feedback", "FM Formant", "FM Clang", "Formant Voice", "Formant Width", "Formant Pair", "Formant Buzz",
    "Folded Triangle", "Clipped Sine", "Saturated Saw", "Quantised Sine", "Sync Triangle", "Sync Window",
    "Sync Pulse", "Pluck Position", "Stiff String", "Organ Drawbars", "Detuned Stack", "Ring Modulated",
    "Resonant Edge", "Resonant Band", "Harmonic Select", "Vowel Path", "Bit Crush", "Folded Saw", "Phase Rip",
    "Noise Ride", "Grain Cloud", "Hiss Band", "Crackle", "Organ Registration", "Organ Stops", "Tine Piano",
    "Reed Piano", "Clavinet", "Harpsichord",
    "Twin Strike", "Valley Run", "Tidal", "Bloom",
} };

// These repeat the counts in the generator tables below and have to agree with them: shape variant
// 18 is slot 45, with 256 in both places. generateWaveFrames reads neither and takes its count as
// an argument.
const std::array<std::int32_t, waveSlotCount> waveFrameCounts {
    256, 256, 256, 256, 128, 128, 128, 128, 128, 256, 256, 256, 256, 256, 256, 256, 256, // named
    256, 256, 256, 128, 128, 128, 256, 256, 256, 256,                                     // partial variants
    128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128,  // shape 0-16
    128, 256, 128, 128, 128, 128, 128, 128, 256, 128, 128, 128, 128, 128, 128, 128, 128,  // shape 17-33
    128, 128, 128, 128, 128, 128, 128, 128,                                               // shape 34-41
    512, 512, 512, 512,                                                                   // additive
};

// waveInterpolatesFrames looks these up by id, so renaming one of the waves in waveIds alone would
// silently drop it from the answer.
const std::array<const char*, 4> crossfadedWaveIds { "formant-voice", "formant-width", "formant-pair", "formant-buzz" };

const std::array<NamedWaveRow, 17> namedWaveGenerators { {
    { "sine", "Sine Warp", sineWarp, 256 },
    { "saw", "Saw Rolloff", sawRolloff, 256 },
    { "square", "Square Width", squareWidth, 256 },
    { "triangle", "Triangle Bright", triangleBright, 256 },
    { "fm", "FM Bell", fmBell, 128 },
    { "wavefold", "Folded Sine", foldedSine, 128 },
    { "sync", "Sync Saw", syncSaw, 128 },
    { "double-pulse", "Double Pulse", doublePulse, 128 },
    { "glass", "Metallic Glass", metallicGlass, 128 },
    { "ramp-skew", "Ramp Skew", rampSkew, 256 },
    { "saw-bend", "Saw Bend", sawBend, 256 },
    { "arc-bend", "Arc Bend", arcBend, 256 },
    { "super-saw", "Super Saw", superSaw, 256 },
    { "saw-stack", "Saw Stack", sawStack, 256 },
    { "fm-cluster", "FM Cluster", fmCluster, 256 },
    { "partial-sweep", "Partial Sweep", partialSweep, 256 },
    { "noise-formant", "Noise Formant", noiseFormant, 256 },
} };

// The third column is the case number in partialVariantFrame, not a slot, so a row can move but
// its number has to stay with its id.
const std::array<WaveVariantRow, 10> partialWaveVariants { {
    { "crystal-chime", "Crystal Chime", 0, 256 },
    { "tubular-bell", "Tubular Bell", 1, 256 },
    { "music-box", "Music Box", 2, 256 },
    { "bell-shift", "Bell Shift", 3, 128 },
    { "fib-bell", "Fibonacci Bell", 4, 128 },
    { "octave-stretch", "Stretched Octaves", 5, 128 },
    { "phase-weave", "Phase Weave", 6, 256 },
    { "saw-to-square", "Saw To Square", 7, 256 },
    { "tri-to-square", "Triangle To Square", 8, 256 },
    { "saw-open", "Saw Opening", 9, 256 },
} };

// The third column selects the case in shapeVariantFrame. Numbers 21, 22 and 31 to 37 are the ones
// that end up as partial lists.
const std::array<WaveVariantRow, 42> shapeWaveVariants { {
    { "pd-resonant", "Resonant Sweep", 0, 128 },
    { "pd-saw", "Phase Saw", 1, 128 },
    { "pd-square", "Phase Square", 2, 128 },
    { "pd-pulse", "Phase Pulse", 3, 128 },
    { "pm-ratio", "FM Ratio Climb", 4, 128 },
    { "pm-stack", "FM Two Modulators", 5, 128 },
    { "pm-feedback", "FM Feedback", 6, 128 },
    { "pm-formant", "FM Formant", 7, 128 },
    { "pm-clang", "FM Clang", 8, 128 },
    { "formant-voice", "Formant Voice", 9, 128 },
    { "formant-width", "Formant Width", 10, 128 },
    { "formant-pair", "Formant Pair", 11, 128 },
    { "formant-buzz", "Formant Buzz", 12, 128 },
    { "fold-triangle", "Folded Triangle", 13, 128 },
    { "clip-sine", "Clipped Sine", 14, 128 },
    { "saturated-saw", "Saturated Saw", 15, 128 },
    { "quantised-sine", "Quantised Sine", 16, 128 },
    { "sync-triangle", "Sync Triangle", 17, 128 },
    { "sync-window", "Sync Window", 18, 256 },
    { "sync-pulse", "Sync Pulse", 19, 128 },
    { "plucked-comb", "Pluck Position", 20, 128 },
    { "stiff-string", "Stiff String", 21, 128 },
    { "organ-drawbars", "Organ Drawbars", 22, 128 },
    { "detuned-stack", "Detuned Stack", 23, 128 },
    { "ring-stack", "Ring Modulated", 24, 128 },
    { "pd-edge", "Resonant Edge", 25, 256 },
    { "pd-band", "Resonant Band", 26, 128 },
    { "harmonic-select", "Harmonic Select", 27, 128 },
    { "vowel-path", "Vowel Path", 28, 128 },
    { "bit-crush", "Bit Crush", 29, 128 },
    { "fold-saw", "Folded Saw", 30, 128 },
    { "phase-rip", "Phase Rip", 31, 128 },
    { "noise-ride", "Noise Ride", 32, 128 },
    { "grain-cloud", "Grain Cloud", 33, 128 },
    { "hiss-band", "Hiss Band", 34, 128 },
    { "crackle", "Crackle", 35, 128 },
    { "organ-register", "Organ Registration", 36, 128 },
    { "organ-stops", "Organ Stops", 37, 128 },
    { "tine-piano", "Tine Piano", 38, 128 },
    { "reed-piano", "Reed Piano", 39, 128 },
    { "clavinet", "Clavinet", 40, 128 },
    { "harpsichord", "Harpsichord", 41, 128 },
} };

const std::array<WaveVariantRow, 4> additiveWaves { {
    { "twin-strike", "Twin Strike", 0, 512 },
    { "valley-run", "Valley Run", 1, 512 },
    { "tidal", "Tidal", 2, 512 },
    { "bloom", "Bloom", 3, 512 },
} };

// A linear search by exact text; null and unknown ids both give -1, so the result needs a check
// before it is used as an index.
int waveSlotForId (const char* id) noexcept
{
    if (id == nullptr)
        return -1;
    for (std::size_t slot = 0; slot < waveIds.size(); ++slot)
        if (std::strcmp (waveIds[slot], id) == 0)
            return (int) slot;
    return -1;
}

bool waveInterpolatesFrames (int slot) noexcept
{
    slot = std::clamp (slot, 0, waveSlotCount - 1);
    // 69 is the first additive slot, 17 + 10 + 42. Adding a wave ahead of the additive ones moves
    // this limit.
    if (slot >= 69)
        return true;
    for (const char* id : crossfadedWaveIds)
        if (std::strcmp (waveIds[(std::size_t) slot], id) == 0)
            return true;
    return false;
}

// Advances the caller's state and returns a value from 0 to 1, both ends included. The sequence
// follows from the seed alone, so the order and number of draws in a generator are part of its
// sound: one draw more changes all harmonics after it.
double nextRandom (std::uint32_t& state) noexcept
{
    // The product is formed in 64 bits, where it cannot overflow, and the mask keeps the low 31
    // bits, so the largest state divides to exactly 1.
    state = (std::uint32_t) ((1103515245ull * (std::uint64_t) state + 12345ull) & 0x7fffffffull);
    return (double) state / 2147483647.0;
}

void addSplitPartial (std::vector<Partial>& partials, double frequency, double amplitude)
{
    // The tests are negated comparisons so that a NaN frequency or amplitude is turned away too,
    // along with anything below harmonic 1.
    if (! (frequency >= 1.0) || ! (amplitude > 0.0))
        return;

    const double whole = std::floor (frequency);
    const double fraction = frequency - whole;
    // Both rows share one phase, taken from the unsplit frequency, so it changes smoothly as the
    // partial crosses a whole harmonic. At frequency 64 it is 1.2 pi.
    const double phase = 1.2 * pi * frequency * frequency / 4096.0;
    partials.push_back ({ whole, (1.0 - fraction) * amplitude, phase });
    if (fraction > 0.0)
        partials.push_back ({ whole + 1.0, fraction * amplitude, phase });
}

std::vector<float> partialVariantFrame (int variant, double x)
{
    std::vector<Partial> partials;
    partials.reserve (1023);
    // Drops rows that would add nothing, such as the even harmonics of variant 7 at x = 1.
    const auto add = [&partials] (double h, double amplitude, double phase)
    {
        if (amplitude != 0.0)
            partials.push_back ({ h, amplitude, phase });
    };

    switch (std::clamp (variant, 0, 9))
    {
        case 0: // "crystal-chime"
            for (const int h : { 1, 4, 9, 16, 25 })
                add (h, h == 1 ? 1.0 : (1.8 * x + 0.2) / std::sqrt ((double) h), 1.1 * pi * h * h / 625.0);
            break;

        case 1: // "tubular-bell"
            // x flattens the slope from h^-1.5 to h^-0.2, which takes harmonic 17 from about 0.014
            // to 0.57 while the fundamental stays at 0.7.
            for (const int h : { 1, 2, 3, 7, 11, 17 })
                add (h, h == 1 ? 0.7 : std::pow ((double) h, 1.3 * x - 1.5), 0.8 * pi * h * h / 289.0);
            break;

        case 2: // "music-box"
            for (const int h : { 1, 3, 8, 15 })
                add (h, h == 1 ? 1.0 : (x + 0.1) * std::exp (-(double) h / 12.0), 1.45 * pi * h * h / 225.0);
            break;

        case 3: // "bell-shift"
            // The fundamental stays put while the other twenty shift together by up to 2.2
            // harmonics. At x = 1 the first is at 5.2, split 0.8 to harmonic 5 and 0.2 to harmonic
            // 6.
            addSplitPartial (partials, 1.0, 1.0);
            for (int i = 1; i <= 20; ++i)
                addSplitPartial (partials, 3.0 * i + 2.2 * x, 0.9 / std::pow ((double) i, 0.6));
            break;

        case 4: // "fib-bell"
        {
            constexpr std::array<double, 12> fibonacci { 1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233 };
            for (int i = 0; i < 12; ++i)
            {
                const double n = (double) (i + 1);
                // Each partial glides geometrically from its number n to its Fibonacci number. The
                // twelfth goes from 12 to 233 and is near 53 at x = 0.5.
                addSplitPartial (partials, n * std::pow (fibonacci[(std::size_t) i] / n, x), 1.0 / std::pow (n, 0.65));
            }
            break;
        }

        case 5: // "octave-stretch"
            // The octaves widen with x: the top partial moves from 256 to about 556, still below
            // the highest harmonic of 1023 used elsewhere here.
            for (int i = 0; i <= 8; ++i)
                addSplitPartial (partials, std::pow (2.0, (double) i * (1.0 + 0.14 * x)), 1.0 / std::pow ((double) (i + 1), 0.55));
            break;

        case 6: // "phase-weave"
            for (int h = 1; h <= 1023; ++h)
                add (h, 1.0 / std::pow ((double) h, 1.1), twoPi * x * std::sin (1.7 * h));
            break;

        case 7: // "saw-to-square"
            for (int h = 1; h <= 1023; ++h)
                add (h, (h % 2 != 0 ? 1.0 : 1.0 - x) / (double) h, 0.0);
            break;

        case 8: // "tri-to-square"
            // Harmonics 3, 7, 11 and so on start half a turn out and swing back to 0, so their
            // sign change is gradual while the slope goes from 1 / h^2 to 1 / h.
            for (int h = 1; h <= 1023; h += 2)
                add (h, 1.0 / std::pow ((double) h, 2.0 - x), (h % 4) == 3 ? (1.0 - x) * pi : 0.0);
            break;

        case 9: // "saw-open"
        default:
        {
            // The corner moves geometrically from harmonic 1 to 1023. A harmonic at the corner is
            // halved, and one well above it falls by a further fourth power.
            const double corner = std::pow (1023.0, x);
            for (int h = 1; h <= 1023; ++h)
            {
                const double ratio = (double) h / corner;
                add (h, (1.0 / (double) h) / (1.0 + ratio * ratio * ratio * ratio), 0.0);
            }
            break;
        }
    }

    return renderNormalised (partials);
}

// The harmonics of each recipe are in ascending order, which additiveFrame relies on when it takes
// the last one as the highest.
AdditiveRecipe additiveRecipe (int variant)
{
    switch (std::clamp (variant, 0, 3))
    {
        case 0: return { { 1, 3, 4, 7, 10, 16, 26 }, 0.85, 0.85, 0.65, 2.4, 0, 27653 };
        case 1: return { { 1, 2, 3, 5, 8, 13, 21, 34 }, 0.95, 0.25, 0.7, 1.8, 1, 13175 };
        case 2: return { harmonicRange (1, 85, 2), 1.05, 0.4, 0.6, 0.7, 2, 8011 };
        case 3:
        default: return { harmonicRange (1, 80, 1), 1.3, -0.35, 0.75, 0.9, 3, 22754 };
    }
}

// Gives the brightness g over the table. Each curve has a floor of 0.22 or more and stays at or
// below 1, so g is positive and safe as the base of a power.
double additiveBrightness (int curve, double x)
{
    switch (std::clamp (curve, 0, 3))
    {
        case 0:
        {
            // Two strikes: the first falls from 1 to the floor at x = 0.42, and the second starts
            // abruptly at x = 0.5 with g = 0.848.
            const double p = std::pow (clamp01 (1.0 - x / 0.42), 1.8);
            const double q = x < 0.5 ? 0.0 : 0.8 * std::pow (clamp01 (1.0 - 2.0 * (x - 0.5)), 1.5);
            return 0.24 + 0.76 * clamp01 (std::max (p, q));
        }
        case 1:
        {
            // r is 0 at x = 0.36 and reaches 1 at a distance of 0.11, which cuts a valley down to
            // the floor into an otherwise steady fall.
            const double r = clamp01 (std::abs (x - 0.36) / 0.11);
            return 0.22 + 0.78 * clamp01 (std::pow (clamp01 (1.0 - x), 1.1) * r * r);
        }
        case 2:
        {
            // Rises to its peak at x = 0.25, where both pieces give 1, then falls back to the
            // floor at x = 1.
            const double p = x < 0.25 ? std::pow (4.0 * x, 1.6) : std::pow (clamp01 (1.0 - (x - 0.25) / 0.75), 1.7);
            return 0.26 + 0.74 * clamp01 (p);
        }
        case 3:
        default:
        {
            // Opens over the first 0.16 of the table, then swells slowly: the sine peaks near x =
            // 0.37, where g is 1.
            const double p = std::pow (clamp01 (x / 0.16), 1.3) * (0.74 + 0.26 * std::sin (twoPi * (1.35 * x - 0.25)));
            return 0.3 + 0.7 * clamp01 (p);
        }
    }
}

std::vector<float> additiveFrame (int variant, int frameIndex, int frames)
{
    const AdditiveRecipe recipe = additiveRecipe (variant);
    // The divisor is at least 1, so a table of one frame gives x = 0 instead of 0 / 0.
    const double x = (double) frameIndex / (double) std::max (frames - 1, 1);
    const double g = additiveBrightness (recipe.curve, x);
    const double highest = std::max ((double) (recipe.harmonics.empty() ? 1 : recipe.harmonics.back()), 1.0);
    // Restarting the seed for each frame gives a harmonic the same w, v and start phase throughout
    // the table; its movement comes from x and g.
    std::uint32_t state = (std::uint32_t) recipe.seed;

    std::vector<Partial> partials;
    partials.reserve (recipe.harmonics.size());
    for (const std::int32_t harmonic : recipe.harmonics)
    {
        const double h = (double) harmonic;
        // Harmonic 1 takes no draw for its phase, so it uses two draws where the others use three.
        // The list is the same in each frame, so the sequence still lines up.
        const double startPhase = harmonic == 1 ? 0.0 : twoPi * nextRandom (state);
        const double w = 0.8 + 2.6 * nextRandom (state);
        const double v = nextRandom (state);
        // g is raised to a power that grows with h when tilt is positive, so a darker frame loses
        // its top first: an exponent of 4 turns g = 0.5 into 0.0625. The max stops a deep wobble
        // from turning the amplitude negative.
        const double amplitude = std::pow (g, std::pow (h, recipe.tilt))
                                 * std::max (0.0, 1.0 + recipe.wobble * std::sin (twoPi * (w * x + v)))
                                 / std::pow (h, recipe.decay);
        // The phase adds a part that grows with h squared and with g, a wobble at 0.6 of the
        // amplitude's rate, and the fixed start.
        if (amplitude > 0.0)
            partials.push_back ({ h, amplitude,
                                  recipe.spread * pi * g * h * h / (highest * highest)
                                      + recipe.wobble * (pi / 2.0) * std::sin (twoPi * (0.6 * w * x + v)) + startPhase });
    }

    // Frames are not levelled one by one here, since that would work against the rise and fall of
    // g; generateWaveFrames passes the finished table to normaliseTable.
    return renderPartials (partials);
}

// Renders frames frames in order into one contiguous block, using whichever generator table holds
// the id. The ids are distinct across the four tables, so the order of the lookups does not affect
// the result.
std::vector<float> generateWaveFrames (const char* id, int frames)
{
    std::vector<float> raw;
    if (frames <= 0)
        return raw;

    raw.reserve ((std::size_t) frames * (std::size_t) rawFrameLength);
    // The first frame is at 0 and the last at exactly 1, so both ends of a wave's range are
    // reached for any count above 1.
    const auto position = [frames] (int k) { return frames > 1 ? (double) k / (double) (frames - 1) : 0.0; };
    const auto append = [&raw] (const std::vector<float>& frame) { raw.insert (raw.end(), frame.begin(), frame.end()); };

    if (id == nullptr)
        id = "";

    if (const auto* named = findRow (namedWaveGenerators, id))
    {
        for (int k = 0; k < frames; ++k)
            append (named->generator (position (k)));
    }
    else if (const auto* partial = findRow (partialWaveVariants, id))
    {
        for (int k = 0; k < frames; ++k)
            append (partialVariantFrame (partial->variant, position (k)));
    }
    else if (const auto* shape = findRow (shapeWaveVariants, id))
    {
        for (int k = 0; k < frames; ++k)
            append (shapeVariantFrame (shape->variant, position (k)));
    }
    else if (const auto* additive = findRow (additiveWaves, id))
    {
        // This generator gets the index and the count instead of a position, and works out x
        // itself.
        for (int k = 0; k < frames; ++k)
            append (additiveFrame (additive->variant, k, frames));
        normaliseTable (raw);
    }
    else
    {
        // An unknown id gives silence of the full length rather than an empty result, which is
        // kept for a count of 0 or less.
        raw.assign ((std::size_t) frames * (std::size_t) rawFrameLength, 0.0f);
    }

    return raw;
}
} // namespace brevalon
