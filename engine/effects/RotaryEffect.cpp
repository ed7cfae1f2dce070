// ROTARY: a two-rotor rotating loudspeaker. The horn carries the signal above
// the drum's 800 Hz low-pass, the drum the part below it; each rotor is a tap
// of the slot's rotary ring whose delay its rotation sweeps. The horn adds a
// tremolo, the drum an amplitude modulation; both rotors glide to their rates.

#include "engine/effects/BlockEffects.h"

#include <algorithm>
#include <cmath>

namespace brevalon::fxrack
{
// Folds the phase p, counted in whole turns, into the quarter turn either side of zero, where a
// short odd polynomial is close to the sine. For p = 0.4, a is 0.4, folds to 0.1, and the sine of
// 36 degrees equals that of 144.
float rotorSine (double p) noexcept
{
    double a = p - std::floor (p + 0.5); // -0.5 .. 0.5
    if (a > 0.25)
        a = 0.5 - a;
    else if (a < -0.25)
        a = -0.5 - a;
    const double z = 6.283185307179586476925 * a;
    const double z2 = z * z;
    // The polynomial holds only for z within half pi of zero, so the folding above must come
    // first.
    return static_cast<float> (z * (0.9999966025 - z2 * (0.1666482985 - z2 * (0.0083063403 - z2 * 0.00018364))));
}

namespace
{
// The ring read `delay` samples behind the write position, interpolated
// linearly towards the newer neighbour.
float tap (const float* ring, int length, int writePosition, float delay) noexcept
{
    // With length 100, writePosition 2 and delay 3.5 the position is -1.5, wraps to 98.5, and the
    // result is the mean of samples 98 and 99.
    double position = static_cast<double> (writePosition) - static_cast<double> (delay);
    while (position < 0.0)
        position += length;
    const int i = static_cast<int> (position);
    const float fraction = static_cast<float> (position - i);
    const float a = ring[i % length];
    // The modulo lets the last sample interpolate towards index 0.
    const float b = ring[(i + 1) % length];
    return a + (b - a) * fraction;
}
} // namespace

void processRotary (RotaryState& st, SlotDelayRing& ring, const BlockEffectInput& in,
                    juce::AudioBuffer<float>& buffer, int n) noexcept
{
    // Below two samples maxDelay would be negative and the clamps on the delays would have crossed
    // bounds.
    const int length = std::min (ring.length, ring.buffer.getNumSamples());
    if (! in.on || length < 2 || ring.buffer.getNumChannels() < 2)
        return;

    const auto& v = in.values;
    const double sr = in.sampleRate;
    const double srAtLeast1 = std::max (1.0, sr);

    // Rates are turns per second: 0 below a knob value of 0.1, then 1.35 up to 7.2 at full.
    const float hornTarget = v[0] < 0.1f ? 0.0f : 0.7f + 6.5f * v[0];
    const float drumTarget = 0.78f * hornTarget;
    const float depth = v[1];
    const float mix = v[2];
    // At v[3] = 0.5 both rotors have gain 1. Moving away lowers only one: 0.25 gives the horn 0.5
    // and leaves the drum at 1.
    const float balance = 2.0f * v[3] - 1.0f;
    const float drumGain = std::clamp (1.0f - balance, 0.0f, 1.0f);
    const float hornGain = std::clamp (1.0f + balance, 0.0f, 1.0f);
    const float drive = v[4];
    // Runs from 0.25 through 1 at the middle to 4, scaling how fast the rotors change speed.
    const double acceleration = std::pow (4.0, 2.0 * v[5] - 1.0);
    const float tremoloDb = 10.0f * v[6];

    // Turns a rate in 1/seconds into the share of the remaining distance covered per sample. At
    // acceleration 1 the horn speeds up with a time constant of 1.6 s and slows with 1.1 s.
    const auto glide = [srAtLeast1] (double rate) { return static_cast<float> (1.0 - std::exp (-rate / srAtLeast1)); };
    const float hornUp = glide (acceleration / 1.6);
    const float hornDown = glide (acceleration / 1.1);
    const float drumUp = glide (0.7 * acceleration / 1.1);
    const float drumDown = 0.7f * hornDown;
    const float drumLowpass = static_cast<float> (1.0 - std::exp (-5026.5483 / srAtLeast1));
    // The resting delay is 2.4 ms, 115.2 samples at 48 kHz. Full depth sweeps it between 0 and
    // twice that.
    const float hornSweep = static_cast<float> (0.0024 * sr);
    const float drumSweep = static_cast<float> (0.0011 * sr);
    const float maxDelay = static_cast<float> (length - 2);
    const float driveGain = 1.0f + 11.0f * drive;
    // At full drive the gain into tanh is 12 and the make-up 0.25, so quiet signals rise threefold
    // while peaks stay below 0.25.
    const float driveMakeUp = (1.0f + 2.0f * drive) / driveGain;
    const float phaseScale = static_cast<float> (1.0 / srAtLeast1);

    const int channels = buffer.getNumChannels();
    float* const* data = buffer.getArrayOfWritePointers();
    float* const rings[2] = { ring.buffer.getWritePointer (0), ring.buffer.getWritePointer (1) };
    int w = std::clamp (static_cast<int> (ring.writePosition), 0, length - 1);

    for (int t = 0; t < n; ++t)
    {
        st.hornRate += (hornTarget - st.hornRate) * (st.hornRate < hornTarget ? hornUp : hornDown);
        st.drumRate += (drumTarget - st.drumRate) * (st.drumRate < drumTarget ? drumUp : drumDown);
        st.hornPhase += st.hornRate * phaseScale;
        if (st.hornPhase >= 1.0f)
            st.hornPhase -= 1.0f;
        st.drumPhase += st.drumRate * phaseScale;
        if (st.drumPhase >= 1.0f)
            st.drumPhase -= 1.0f;

        for (int ch = 0; ch < channels; ++ch)
        {
            const auto i = static_cast<std::size_t> (std::min (ch, 1));
            const double offset = ch == 0 ? 0.0 : 0.5; // the right rotors half a turn apart
            const float x = data[ch][t];
            // Written before the taps, so a delay of 0 reads the current sample, and before the
            // mix test, so the ring stays current while the effect is mixed out.
            rings[i][w] = x;
            if (mix <= 0.001f)
                continue;

            const float hornSine = rotorSine (offset + st.hornPhase);
            const float drumCosine = rotorSine (offset + st.drumPhase + 0.25);

            const float hornDelay = std::clamp ((hornSine * depth + 1.0f) * hornSweep, 0.0f, maxDelay);
            const float horn = tap (rings[i], length, w, hornDelay);
            const float drumDelay = std::clamp ((depth * drumCosine * 0.5f + 1.0f) * drumSweep, 0.0f, maxDelay);
            st.drumLowpass[i] += (tap (rings[i], length, w, drumDelay) - st.drumLowpass[i]) * drumLowpass;
            const float low = st.drumLowpass[i];

            const float tremolo = tremoloDb == 0.0f ? 1.0f : juce::Decibels::decibelsToGain (hornSine * tremoloDb);
            // The drum's gain swings between 1 and 1 - 0.35 x depth; subtracting low from the horn
            // tap leaves the horn its upper band.
            float y = ((0.5f * drumCosine + 0.5f) * 0.35f * depth + (1.0f - 0.35f * depth)) * low * drumGain
                      + (horn - low) * hornGain * tremolo;
            if (drive > 0.0f)
                y = std::tanh (y * driveGain) * driveMakeUp;

            data[ch][t] = (1.0f - mix) * x + mix * y;
        }

        if (++w >= length)
            w = 0;
    }
    ring.writePosition = w;
}
} // namespace brevalon::fxrack
