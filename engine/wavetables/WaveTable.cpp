/*
 * Fills the interpolation weights of the table readers: a sinc under a Blackman window, one row
 * per fractional read position, each row divided by its own sum so that a constant signal keeps
 * its level.
 */
#include "engine/wavetables/WaveTable.h"

#include <cmath>

namespace brevalon
{
SincTable makeSincTable()
{
    constexpr double pi = 3.14159265358979323846;
    SincTable table {};

    for (int j = 0; j < sincRows; ++j)
    {
        const double fraction = (double) j / (double) sincRows;
        std::array<double, sincTaps> weights {};
        double sum = 0.0;

        for (int k = 0; k < sincTaps; ++k)
        {
            // Distance of this tap's sample from the read position.
            const double b = (double) (k - 5) - fraction;
            const double sinc = std::abs (b) < 1.0e-12 ? 1.0 : std::sin (pi * b) / (pi * b);

            // Blackman window spanning six samples either side.
            double window = 0.42 + 0.5 * std::cos (pi * b / 6.0) + 0.08 * std::cos (2.0 * pi * b / 6.0);
            // At the outermost tap (row 1023, k = 0, b about -5.999) the window is almost 0, and
            // rounding could take it just below, which would flip the sign of the weight.
            if (window < 0.0)
                window = 0.0;

            weights[(std::size_t) k] = window * sinc;
            sum += weights[(std::size_t) k];
        }

        const double divisor = std::abs (sum) > 1.0e-12 ? sum : 1.0;
        for (int k = 0; k < sincTaps; ++k)
            table[(std::size_t) j][(std::size_t) k] = (float) (weights[(std::size_t) k] / divisor);
    }

    return table;
}

const SincTable& sincWeights()
{
    static const SincTable weights = makeSincTable();
    return weights;
}

const SincTable sincTable = sincWeights();
} // namespace brevalon
