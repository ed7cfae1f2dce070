#pragma once

// Measuring helpers for the DSP kernel tests: spectra of short signals and
// magnitude responses of impulse responses.

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

namespace brevalon::test
{
// Magnitude of the discrete-time Fourier transform of h at f Hz.
inline double magnitudeAt (const std::vector<float>& h, double f, double sampleRate)
{
    const auto w = 2.0 * juce::MathConstants<double>::pi * f / sampleRate;
    std::complex<double> sum {};
    for (std::size_t n = 0; n < h.size(); ++n)
        sum += static_cast<double> (h[n]) * std::polar (1.0, -w * static_cast<double> (n));
    return std::abs (sum);
}

inline double toDb (double gain)
{
    return 20.0 * std::log10 (std::max (gain, 1.0e-12));
}

// Power spectrum (|X|^2 of bins 0 .. N/2) of signal, zero-padded or cut to 2^order.
inline std::vector<double> powerSpectrum (const std::vector<float>& signal, int order)
{
    const auto size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data (static_cast<std::size_t> (2 * size), 0.0f);
    for (std::size_t i = 0; i < signal.size() && i < static_cast<std::size_t> (size); ++i)
        data[i] = signal[i];

    fft.performFrequencyOnlyForwardTransform (data.data());

    std::vector<double> power (static_cast<std::size_t> (size / 2 + 1));
    for (std::size_t i = 0; i < power.size(); ++i)
        power[i] = static_cast<double> (data[i]) * static_cast<double> (data[i]);
    return power;
}

// A small deterministic white-noise source, uniform in -1..1.
struct TestNoise
{
    uint32_t state = 12345u;

    float next() noexcept
    {
        state = state * 196314165u + 907633515u;
        return static_cast<float> (state >> 8) / 8388607.5f - 1.0f;
    }
};
} // namespace brevalon::test
