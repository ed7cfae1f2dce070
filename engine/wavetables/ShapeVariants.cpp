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
using wavemath::frac;
using wavemath::pi;
using wavemath::renderNormalised;
using wavemath::saw;
using wavemath::tri;
using wavemath::twoPi;

std::vector<float> partialShapeVariant (int variant, double x)
{
    std::vector<Partial> partials;
    partials.reserve (1023);

    switch (variant)
    {
        case 21: // "stiff-string"
            for (int i = 1; i <= 1023; ++i)
                partials.push_back ({ (double) i, 1.0 / std::pow ((double) i, 1.2), 3.0 * pi * x * (double) i * (double) i / 1023.0 });
            break;

        case 22: // "organ-drawbars"
        {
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
            if (partials.empty())
                partials.push_back ({ 1.0, 1.0, 0.0 });
            break;
        }

        case 31: // "phase-rip"
        {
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
                partials.push_back ({ (double) i, (0.3 + 0.7 * r1) / std::pow ((double) i, 0.9),
                                      twoPi * x * (0.5 + 2.5 * r3) + twoPi * r2 });
            }
            break;
        }

        case 34: // "hiss-band"
        {
            const double c = 6.0 * std::pow (10.0, x);
            const double s = std::max (0.55 * c, 2.0);
            std::uint32_t state = 29109;
            for (int i = 1; i <= 1023; ++i)
            {
                const double r1 = nextRandom (state);
                const double r2 = nextRandom (state);
                const double z = ((double) i - c) / s;
                double amplitude = std::exp (-0.5 * z * z) * (0.3 + 0.7 * r1);
                if (i == 1)
                    amplitude += 0.25;
                partials.push_back ({ (double) i, amplitude, twoPi * r2 });
            }
            break;
        }

        case 35: // "crackle"
        {
            std::uint32_t state = 15389;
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
            const int j = std::min ((int) y, 5);
            const double f = y - (double) j;
            for (int u = 0; u < 10; ++u)
            {
                const double w = ((1.0 - f) * organRegistrations[(std::size_t) j][(std::size_t) u]
                                  + f * organRegistrations[(std::size_t) j + 1][(std::size_t) u])
                                 / 8.0;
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
    const double u = frac (t - offset);
    if (u >= width)
        return 0.0;
    return std::sin (twoPi * cycles * u / width) * (0.5 - 0.5 * std::cos (twoPi * u / width));
}

std::vector<float> shapeVariantFrame (int variant, double x)
{
    variant = std::clamp (variant, 0, 41);

    switch (variant)
    {
        case 21: case 22: case 31: case 32: case 33: case 34: case 35: case 36: case 37:
            return partialShapeVariant (variant, x);
        default:
            break;
    }

    std::function<double (double)> shape;

    switch (variant)
    {
        case 0: // "pd-resonant"
        {
            const double p = 23.0 * x + 1.0;
            shape = [p] (double t) { return std::sin (twoPi * p * t) * (1.0 - t); };
            break;
        }
        case 1: // "pd-saw"
        {
            const double a = 0.5 - 0.46 * x;
            shape = [a] (double t)
            {
                const double phi = t < a ? 0.5 * t / a : 0.5 + 0.5 * (t - a) / (1.0 - a);
                return std::sin (twoPi * phi);
            };
            break;
        }
        case 2: // "pd-square"
        {
            const double a = 0.95 * x;
            shape = [a] (double t) { return std::sin (twoPi * (t - a * std::sin (4.0 * pi * t) / (4.0 * pi))); };
            break;
        }
        case 3: // "pd-pulse"
        {
            const double a = 0.95 - 0.87 * x;
            shape = [a] (double t) { return t < a ? std::sin (twoPi * t / a) : 0.0; };
            break;
        }
        case 4: // "pm-ratio"
        {
            const double r = std::round (7.0 * x + 1.0);
            shape = [r] (double t) { return std::sin (twoPi * t + 2.5 * std::sin (twoPi * r * t)); };
            break;
        }
        case 5: // "pm-stack"
            shape = [x] (double t)
            { return std::sin (twoPi * t + 3.0 * (1.0 - x) * std::sin (4.0 * pi * t) + 3.0 * x * std::sin (10.0 * pi * t)); };
            break;
        case 6: // "pm-feedback"
        {
            const double b = 0.6 * x;
            shape = [b] (double t)
            {
                double u = t;
                for (int i = 0; i < 3; ++i)
                    u = t + b * std::sin (twoPi * u);
                return std::sin (twoPi * u);
            };
            break;
        }
        case 7: // "pm-formant"
        {
            const double r = std::round (13.0 * x + 1.0);
            shape = [r] (double t) { return std::sin (twoPi * r * t + 3.0 * std::sin (twoPi * t)); };
            break;
        }
        case 8: // "pm-clang"
        {
            const double r = std::round (11.0 * x + 5.0);
            const double a = 8.0 * x + 2.0;
            shape = [r, a] (double t) { return std::sin (twoPi * t + a * std::sin (twoPi * r * t)); };
            break;
        }
        case 9: // "formant-voice"
        {
            const double cycles = 15.0 * x + 1.0;
            shape = [cycles] (double t) { return grain (t, 0.0, 0.5, cycles); };
            break;
        }
        case 10: // "formant-width"
        {
            const double width = 0.83 * x + 0.12;
            shape = [width] (double t) { return grain (t, 0.0, width, 6.0); };
            break;
        }
        case 11: // "formant-pair"
        {
            const double c = 16.0 * x + 4.0;
            shape = [c] (double t) { return 0.7 * grain (t, 0.5, 0.35, c) + grain (t, 0.0, 0.45, 3.0); };
            break;
        }
        case 12: // "formant-buzz"
        {
            const double c = 14.0 * x + 2.0;
            shape = [c] (double t) { return grain (t, 0.0, 0.4, c) + grain (t, 0.5, 0.4, c); };
            break;
        }
        case 13: // "fold-triangle"
        {
            const double k = 7.0 * x + 1.0;
            shape = [k] (double t) { return (2.0 / pi) * std::asin (std::sin (tri (t) * k * pi / 2.0)); };
            break;
        }
        case 14: // "clip-sine"
        {
            const double a = 1.0 - 0.96 * x;
            shape = [a] (double t) { return std::clamp (std::sin (twoPi * t) / a, -1.0, 1.0); };
            break;
        }
        case 15: // "saturated-saw"
        {
            const double k = 24.0 * x + 1.0;
            shape = [k] (double t) { return std::tanh ((saw (t) + 0.35) * k); };
            break;
        }
        case 16: // "quantised-sine"
        {
            const double q = std::round (32.0 * (1.0 - x) + 1.0);
            shape = [q] (double t) { return std::round (q * std::sin (twoPi * t)) / q; };
            break;
        }
        case 17: // "sync-triangle"
        {
            const double r = 7.0 * x + 1.0;
            shape = [r] (double t) { return tri (r * t); };
            break;
        }
        case 18: // "sync-window"
        {
            const double r = 11.0 * x + 1.0;
            shape = [r] (double t) { return std::sin (pi * t) * saw (r * t); };
            break;
        }
        case 19: // "sync-pulse"
        {
            const double r = 9.0 * x + 1.0;
            shape = [r] (double t) { return frac (r * t) < 0.35 ? 1.0 : -1.0; };
            break;
        }
        case 20: // "plucked-comb"
        {
            const double d = 0.5 - 0.44 * x;
            shape = [d] (double t) { return tri (t) - tri (t - d); };
            break;
        }
        case 23: // "detuned-stack"
        {
            const double d = 0.28 * x + 0.02;
            shape = [d] (double t)
            {
                double sum = 0.0;
                for (int j = 0; j < 6; ++j)
                    sum += saw (t + ((double) j / 5.0 - 0.5) * d);
                return sum / 6.0;
            };
            break;
        }
        case 24: // "ring-stack"
        {
            const double r = std::round (13.0 * x + 2.0);
            shape = [r] (double t) { return std::sin (twoPi * r * t) * std::sin (twoPi * t); };
            break;
        }
        case 25: // "pd-edge"
        {
            const double p = 23.0 * x + 1.0;
            shape = [p] (double t) { return t * std::sin (twoPi * p * t); };
            break;
        }
        case 26: // "pd-band"
        {
            const double p = 23.0 * x + 1.0;
            shape = [p] (double t) { return (0.5 - 0.5 * std::cos (twoPi * t)) * std::sin (twoPi * p * t); };
            break;
        }
        case 27: // "harmonic-select"
        {
            const double a = 15.0 * x + 1.0;
            const double n = std::floor (a);
            const double f = a - n;
            shape = [n, f] (double t) { return (1.0 - f) * std::sin (twoPi * n * t) + f * std::sin (twoPi * (n + 1.0) * t); };
            break;
        }
        case 28: // "vowel-path"
        {
            const double y = 4.0 * x;
            const int j = std::min ((int) y, 3);
            const double f = y - (double) j;
            std::array<double, 3> formant {};
            for (std::size_t k = 0; k < 3; ++k)
                formant[k] = (1.0 - f) * vowelFormants[(std::size_t) j][k] + f * vowelFormants[(std::size_t) j + 1][k];
            shape = [formant] (double t)
            {
                return grain (t, 0.0, 0.5, formant[0] / 110.0)
                     + 0.6 * grain (t, 0.0, 0.28, 0.56 * formant[1] / 110.0)
                     + 0.35 * grain (t, 0.0, 0.25, 0.5 * formant[2] / 110.0);
            };
            break;
        }
        case 29: // "bit-crush"
        {
            const double q = std::round (61.0 * (1.0 - x) + 3.0);
            shape = [q] (double t) { return std::sin (twoPi * std::floor (q * t) / q); };
            break;
        }
        case 30: // "fold-saw"
        {
            const double k = 6.0 * x + 1.0;
            shape = [k] (double t) { return (2.0 / pi) * std::asin (std::sin (saw (t) * k * pi / 2.0)); };
            break;
        }
        case 38: // "tine-piano"
        {
            const double r = std::round (10.0 * x + 6.0);
            const double a = 0.75 * x + 0.35;
            shape = [r, a] (double t) { return std::sin (twoPi * t) + a * std::exp (-7.0 * t) * std::sin (twoPi * r * t); };
            break;
        }
        case 39: // "reed-piano"
        {
            const double k = 11.0 * x + 1.0;
            shape = [k] (double t)
            {
                const double s = std::sin (twoPi * t);
                return s >= 0.0 ? std::tanh (k * s) : s;
            };
            break;
        }
        case 40: // "clavinet"
        {
            const double d = 0.32 - 0.27 * x;
            shape = [d] (double t)
            {
                const auto g = [] (double u) { return std::sin (18.0 * pi * u) * std::exp (-5.0 * u); };
                return g (frac (t)) - g (frac (t - d));
            };
            break;
        }
        case 41: // "harpsichord"
        default:
        {
            const double a = 0.65 * x + 0.2;
            const double o = 0.5 * x;
            shape = [a, o] (double t) { return saw (t) + a * saw (2.0 * t + o); };
            break;
        }
    }

    return bandLimitShape (shape);
}
} // namespace brevalon
