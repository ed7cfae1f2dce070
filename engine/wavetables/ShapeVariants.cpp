// The 42 shape-variant waves: most band-limit a shape function of the phase,
// nine render a partial list.

#include "engine/wavetables/WaveCatalogue.h"
#include "engine/wavetables/WaveShapeMath.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
using wavemath::clamp01;
using wavemath::clampTo;
using wavemath::cos2pi;
using wavemath::expOf;
using wavemath::floorOf;
using wavemath::foldedSineOf;
using wavemath::frac;
using wavemath::grainOf;
using wavemath::pi;
using wavemath::renderNormalised;
using wavemath::roundHalfAway;
using wavemath::saw;
using wavemath::select;
using wavemath::sin2pi;
using wavemath::tanhOf;
using wavemath::tri;
using wavemath::twoPi;

// Turns a variant number and a position x into one frame of samples. shapeVariantFrame clamps the
// number and sends nine variants to partialShapeVariant, which builds rows of harmonic, amplitude
// and phase for renderNormalised. For the rest it derives constants from x, captures them in a
// function of the phase t (one cycle is 0 to 1) and passes that to bandLimitShape. Nothing is kept
// between calls: the random variants restart from a fixed seed, so neighbouring frames differ by x
// alone. The ranges hold for x in 0..1, which is not clamped here.
std::vector<float> partialShapeVariant (int variant, double x)
{
    std::vector<Partial> partials;
    partials.reserve (1023);

    switch (variant)
    {
        case 21: // "stiff-string"
            // The amplitudes do not depend on x. The phase grows with the square of i, so raising
            // x delays high harmonics more than low ones; at x = 0 all phases are 0.
            for (int i = 1; i <= 1023; ++i)
                partials.push_back ({ (double) i, 1.0 / std::pow ((double) i, 1.2), 3.0 * pi * x * (double) i * (double) i / 1023.0 });
            break;

        case 22: // "organ-drawbars"
        {
            // The nine bars come in one after another. At x = 0.5, e is 4.5: bars 0 to 3 are full,
            // bar 4 is at 0.5 and the rest are skipped.
            const double e = 9.0 * x;
            for (int j = 0; j < 9; ++j)
            {
                const double v = clamp01 (e - (double) j);
                if (v > 0.0)
                {
                    const double h = drawbarHarmonics[(std::size_t) j];
                    partials.push_back ({ h, v / std::sqrt (h), (j % 2) != 0 ? pi / 2.0 : 0.0 });
                }
            }
            // At x = 0 no bar is out yet, so a lone fundamental stands in for an empty list.
            if (partials.empty())
                partials.push_back ({ 1.0, 1.0, 0.0 });
            break;
        }

        case 31: // "phase-rip"
        {
            // The seed restarts in each call, so harmonic i gets the same r in every frame and x
            // merely scales its angle. A state carried over between frames would make the phases
            // jump.
            std::uint32_t state = 40503;
            for (int i = 1; i <= 1023; ++i)
            {
                const double r = nextRandom (state);
                partials.push_back ({ (double) i, 1.0 / (double) i, twoPi * x * r });
            }
            break;
        }

        case 32: // "noise-ride"
        {
            std::uint32_t state = 24301;
            for (int i = 1; i <= 1023; ++i)
            {
                // Both draws are taken even for the first 12 harmonics, which use neither, so
                // harmonic i stays tied to draws 2i - 1 and 2i wherever the limit is set.
                const double r1 = nextRandom (state);
                const double r2 = nextRandom (state);
                if (i <= 12)
                    partials.push_back ({ (double) i, 1.0 / (double) i, 0.0 });
                else
                    partials.push_back ({ (double) i, (0.25 + 0.75 * r1) * x / std::pow ((double) i, 0.55), twoPi * r2 });
            }
            break;
        }

        case 33: // "grain-cloud"
        {
            std::uint32_t state = 27153;
            for (int i = 1; i <= 1023; ++i)
            {
                const double r1 = nextRandom (state);
                const double r2 = nextRandom (state);
                const double r3 = nextRandom (state);
                // The amplitude is independent of x. Over the whole table a harmonic's phase turns
                // by 0.5 to 3 cycles, set by r3, from a fixed start set by r2.
                partials.push_back ({ (double) i, (0.3 + 0.7 * r1) / std::pow ((double) i, 0.9),
                                      twoPi * x * (0.5 + 2.5 * r3) + twoPi * r2 });
            }
            break;
        }

        case 34: // "hiss-band"
        {
            // The band centre moves geometrically from harmonic 6 to harmonic 60, passing about 19
            // at x = 0.5, and the width grows in proportion to it.
            const double c = 6.0 * std::pow (10.0, x);
            const double s = std::max (0.55 * c, 2.0);
            std::uint32_t state = 29109;
            for (int i = 1; i <= 1023; ++i)
            {
                const double r1 = nextRandom (state);
                const double r2 = nextRandom (state);
                const double z = ((double) i - c) / s;
                double amplitude = std::exp (-0.5 * z * z) * (0.3 + 0.7 * r1);
                // The fundamental gets a fixed share, as the band moves away from it: at x = 1 its
                // own bell factor is down to about 0.2.
                if (i == 1)
                    amplitude += 0.25;
                partials.push_back ({ (double) i, amplitude, twoPi * r2 });
            }
            break;
        }

        case 35: // "crackle"
        {
            std::uint32_t state = 15389;
            // The threshold falls from 0.9 to 0.62, so roughly 10 to 38 percent of the harmonics
            // pass. With the draws fixed, a higher x adds harmonics to those already there and
            // removes none.
            const double b = 0.9 - 0.28 * x;
            for (int i = 1; i <= 1023; ++i)
            {
                const double r1 = nextRandom (state);
                const double r2 = nextRandom (state);
                if (i == 1)
                    partials.push_back ({ 1.0, 0.8, 0.0 });
                else if (r1 > b)
                    partials.push_back ({ (double) i, 1.0 / std::pow ((double) i, 0.35), twoPi * r2 });
            }
            break;
        }

        case 36: // "organ-register"
        {
            // The centre slides over the bar index 0 to 8, not over the harmonic number. The 0.12
            // floor below keeps all nine bars sounding.
            const double c = 8.0 * x;
            for (int j = 0; j < 9; ++j)
            {
                const double h = drawbarHarmonics[(std::size_t) j];
                const double z = ((double) j - c) / 1.6;
                partials.push_back ({ h, (0.12 + 0.88 * std::exp (-0.5 * z * z)) / std::pow (h, 0.45),
                                      (j % 2) != 0 ? pi / 2.0 : 0.0 });
            }
            break;
        }

        case 37: // "organ-stops"
        {
            const double y = 6.0 * x;
            // The cap at 5 keeps row j + 1 within the seven registrations used: x = 1 gives y = 6,
            // j = 5 and f = 1, which is row 6 alone. At x = 0.75, rows 4 and 5 mix equally.
            const int j = std::min ((int) y, 5);
            const double f = y - (double) j;
            for (int u = 0; u < 10; ++u)
            {
                const double w = ((1.0 - f) * organRegistrations[(std::size_t) j][(std::size_t) u]
                                  + f * organRegistrations[(std::size_t) j + 1][(std::size_t) u])
                                 / 8.0;
                // The start phase depends on the stop number u alone (0, 0.618, 0.236 turns and so
                // on), so blending two registrations changes levels without moving phases.
                if (w > 0.0)
                    partials.push_back ({ (double) stopHarmonics[(std::size_t) u], w,
                                          twoPi * frac (0.6180339887498949 * (double) u) });
            }
            break;
        }

        default:
            break;
    }

    return renderNormalised (partials);
}
} // namespace

double grain (double t, double offset, double width, double cycles)
{
    return grainOf (t, offset, width, cycles);
}

std::vector<float> shapeVariantFrame (int variant, double x)
{
    variant = std::clamp (variant, 0, 41);

    switch (variant)
    {
        // This list must match the cases of partialShapeVariant. A partial variant left out here
        // would reach the default of the switch below and render as variant 41.
        case 21: case 22: case 31: case 32: case 33: case 34: case 35: case 36: case 37:
            return partialShapeVariant (variant, x);
        default:
            break;
    }

    switch (variant)
    {
        case 0: // "pd-resonant"
        {
            // p runs from 1 to 24 and is not rounded. The factor 1 - t reaches 0 at the end of the
            // cycle, so a fractional p leaves no step at the wrap.
            const double p = 23.0 * x + 1.0;
            return bandLimitShape ([p] (double t) { return sin2pi (p * t) * (1.0 - t); });
        }
        case 1: // "pd-saw"
        {
            // Half the sine is played before t = a and half after it. At x = 1, a is 0.04, so the
            // first half takes 4 percent of the cycle; a stays clear of 0 and 1, which the
            // divisions need.
            const double a = 0.5 - 0.46 * x;
            return bandLimitShape ([a] (double t) { return sin2pi (select (t < a, 0.5 * t / a, 0.5 + 0.5 * (t - a) / (1.0 - a))); });
        }
        case 2: // "pd-square"
        {
            // The warped phase has slope 1 - a cos (4 pi t). With a at most 0.95 the slope stays
            // positive, so the phase slows down and speeds up but does not run backwards.
            const double a = 0.95 * x;
            return bandLimitShape ([a] (double t) { return sin2pi (t - a * sin2pi (2.0 * t) / (4.0 * pi)); });
        }
        case 3: // "pd-pulse"
        {
            const double a = 0.95 - 0.87 * x;
            return bandLimitShape ([a] (double t) { return select (t < a, sin2pi (t / a), 0.0); });
        }
        case 4: // "pm-ratio"
        {
            // Rounding keeps the modulator at a whole ratio, 1 to 8, so the wave closes on itself,
            // at the price of moving in steps. The depth is 2.5 radians, divided by twoPi because
            // sin2pi takes turns.
            const double r = std::round (7.0 * x + 1.0);
            return bandLimitShape ([r] (double t) { return sin2pi (t + 2.5 / twoPi * sin2pi (r * t)); });
        }
        case 5: // "pm-stack"
            return bandLimitShape ([x] (double t)
                                   { return sin2pi (t + (3.0 * (1.0 - x) * sin2pi (2.0 * t) + 3.0 * x * sin2pi (5.0 * t)) / twoPi); });
        case 6: // "pm-feedback"
        {
            // Feedback is solved by three rounds of u = t + b sin (2 pi u) from u = t. The result
            // depends on t alone, with no memory of the previous sample.
            const double b = 0.6 * x;
            return bandLimitShape ([b] (double t)
                                   {
                                       double u = t;
                                       for (int i = 0; i < 3; ++i)
                                           u = t + b * sin2pi (u);
                                       return sin2pi (u);
                                   });
        }
        case 7: // "pm-formant"
        {
            // The carrier sits on harmonic r, 1 to 14, and the modulator on the fundamental, so
            // the sidebands spread around r in steps of one harmonic.
            const double r = std::round (13.0 * x + 1.0);
            return bandLimitShape ([r] (double t) { return sin2pi (r * t + 3.0 / twoPi * sin2pi (t)); });
        }
        case 8: // "pm-clang"
        {
            const double r = std::round (11.0 * x + 5.0);
            const double a = 8.0 * x + 2.0;
            return bandLimitShape ([r, a] (double t) { return sin2pi (t + a / twoPi * sin2pi (r * t)); });
        }
        case 9: // "formant-voice"
        {
            const double cycles = 15.0 * x + 1.0;
            return bandLimitShape ([cycles] (double t) { return grainOf (t, 0.0, 0.5, cycles); });
        }
        case 10: // "formant-width"
        {
            const double width = 0.83 * x + 0.12;
            return bandLimitShape ([width] (double t) { return grainOf (t, 0.0, width, 6.0); });
        }
        case 11: // "formant-pair"
        {
            const double c = 16.0 * x + 4.0;
            return bandLimitShape ([c] (double t) { return 0.7 * grainOf (t, 0.5, 0.35, c) + grainOf (t, 0.0, 0.45, 3.0); });
        }
        case 12: // "formant-buzz"
        {
            const double c = 14.0 * x + 2.0;
            return bandLimitShape ([c] (double t) { return grainOf (t, 0.0, 0.4, c) + grainOf (t, 0.5, 0.4, c); });
        }
        case 13: // "fold-triangle"
        {
            const double k = 7.0 * x + 1.0;
            return bandLimitShape ([k] (double t) { return foldedSineOf (tri (t) * k * pi / 2.0); });
        }
        case 14: // "clip-sine"
        {
            // The gain 1 / a goes from 1 to 25 before the clip; a stops at 0.04, so the division
            // holds.
            const double a = 1.0 - 0.96 * x;
            return bandLimitShape ([a] (double t) { return clampTo (sin2pi (t) / a, -1.0, 1.0); });
        }
        case 15: // "saturated-saw"
        {
            const double k = 24.0 * x + 1.0;
            return bandLimitShape ([k] (double t) { return tanhOf ((saw (t) + 0.35) * k); });
        }
        case 16: // "quantised-sine"
        {
            // The sine is rounded to steps of 1 / q, from q = 33 down to q = 1, where the values
            // -1, 0 and 1 remain.
            const double q = std::round (32.0 * (1.0 - x) + 1.0);
            return bandLimitShape ([q] (double t) { return roundHalfAway (q * sin2pi (t)) / q; });
        }
        case 17: // "sync-triangle"
        {
            const double r = 7.0 * x + 1.0;
            return bandLimitShape ([r] (double t) { return tri (r * t); });
        }
        case 18: // "sync-window"
        {
            // The half sine is 0 at both ends of the cycle and so hides the jump that an unrounded
            // r leaves at the wrap.
            const double r = 11.0 * x + 1.0;
            return bandLimitShape ([r] (double t) { return sin2pi (0.5 * t) * saw (r * t); });
        }
        case 19: // "sync-pulse"
        {
            const double r = 9.0 * x + 1.0;
            return bandLimitShape ([r] (double t) { return select (frac (r * t) < 0.35, 1.0, -1.0); });
        }
        case 20: // "plucked-comb"
        {
            const double d = 0.5 - 0.44 * x;
            return bandLimitShape ([d] (double t) { return tri (t) - tri (t - d); });
        }
        case 23: // "detuned-stack"
        {
            // d is the total spread in turns. At x = 1 the six saws sit from -0.15 to 0.15 in
            // steps of 0.06. They differ in phase, not in pitch, so the frame stays periodic.
            const double d = 0.28 * x + 0.02;
            return bandLimitShape ([d] (double t)
                                   {
                                       double sum = 0.0;
                                       for (int j = 0; j < 6; ++j)
                                           sum += saw (t + ((double) j / 5.0 - 0.5) * d);
                                       return sum / 6.0;
                                   });
        }
        case 24: // "ring-stack"
        {
            // The product of harmonics r and 1 holds harmonics r - 1 and r + 1: 1 and 3 at x = 0,
            // 14 and 16 at x = 1.
            const double r = std::round (13.0 * x + 2.0);
            return bandLimitShape ([r] (double t) { return sin2pi (r * t) * sin2pi (t); });
        }
        case 25: // "pd-edge"
        {
            const double p = 23.0 * x + 1.0;
            return bandLimitShape ([p] (double t) { return t * sin2pi (p * t); });
        }
        case 26: // "pd-band"
        {
            const double p = 23.0 * x + 1.0;
            return bandLimitShape ([p] (double t) { return (0.5 - 0.5 * cos2pi (t)) * sin2pi (p * t); });
        }
        case 27: // "harmonic-select"
        {
            // Two neighbouring harmonics crossfade: at x = 0.5, a is 8.5, an equal mix of 8 and 9.
            // At x = 1, f is 0 and harmonic 16 stands alone.
            const double a = 15.0 * x + 1.0;
            const double n = std::floor (a);
            const double f = a - n;
            return bandLimitShape ([n, f] (double t) { return (1.0 - f) * sin2pi (n * t) + f * sin2pi ((n + 1.0) * t); });
        }
        case 28: // "vowel-path"
        {
            const double y = 4.0 * x;
            // As with the organ stops, the cap lets x = 1 land on the last row through f = 1
            // without reading past it.
            const int j = std::min ((int) y, 3);
            const double f = y - (double) j;
            std::array<double, 3> formant {};
            for (std::size_t k = 0; k < 3; ++k)
                formant[k] = (1.0 - f) * vowelFormants[(std::size_t) j][k] + f * vowelFormants[(std::size_t) j + 1][k];
            return bandLimitShape ([formant] (double t)
                                   {
                                       return grainOf (t, 0.0, 0.5, formant[0] / 110.0)
                                              + 0.6 * grainOf (t, 0.0, 0.28, 0.56 * formant[1] / 110.0)
                                              + 0.35 * grainOf (t, 0.0, 0.25, 0.5 * formant[2] / 110.0);
                                   });
        }
        case 29: // "bit-crush"
        {
            // The phase, not the level, is quantised: 64 steps a cycle at x = 0, and at x = 1 just
            // the phases 0, 1/3 and 2/3.
            const double q = std::round (61.0 * (1.0 - x) + 3.0);
            return bandLimitShape ([q] (double t) { return sin2pi (floorOf (q * t) / q); });
        }
        case 30: // "fold-saw"
        {
            const double k = 6.0 * x + 1.0;
            return bandLimitShape ([k] (double t) { return foldedSineOf (saw (t) * k * pi / 2.0); });
        }
        case 38: // "tine-piano"
        {
            const double r = std::round (10.0 * x + 6.0);
            const double a = 0.75 * x + 0.35;
            return bandLimitShape ([r, a] (double t) { return sin2pi (t) + a * expOf (-7.0 * t) * sin2pi (r * t); });
        }
        case 39: // "reed-piano"
        {
            const double k = 11.0 * x + 1.0;
            return bandLimitShape ([k] (double t)
                                   {
                                       const double s = sin2pi (t);
                                       // The drive bends the positive half alone. Both halves are
                                       // 0 where s is 0, so they join without a step.
                                       return select (s >= 0.0, tanhOf (k * s), s);
                                   });
        }
        case 40: // "clavinet"
        {
            const double d = 0.32 - 0.27 * x;
            return bandLimitShape ([d] (double t)
                                   {
                                       // A burst that decays over the cycle, minus a copy d later.
                                       // frac has to wrap t - d, since a negative u would make the
                                       // exponential grow.
                                       const auto g = [] (double u) { return sin2pi (9.0 * u) * expOf (-5.0 * u); };
                                       return g (frac (t)) - g (frac (t - d));
                                   });
        }
        case 41: // "harpsichord"
        default:
        {
            // The second saw runs an octave up; x raises its level from 0.2 to 0.85 and shifts it
            // by up to half of its own cycle.
            const double a = 0.65 * x + 0.2;
            const double o = 0.5 * x;
            return bandLimitShape ([a, o] (double t) { return saw (t) + a * saw (2.0 * t + o); });
        }
    }
}
} // namespace brevalon
