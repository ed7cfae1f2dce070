/*
 * Runs one effect on the samples of a note, its kind chosen by the type number in the settings.
 * configure maps parameters, note frequency and sample rate to coefficients; process then applies
 * them to one sample of one channel and keeps its memory in the NoteFxLine. Counters, oscillator
 * phase, write position and random drift are shared by both channels, so process must run for
 * channel 0, then for channel 1 if there is one, and advance once after them. reset clears a line
 * before reuse, and ringOut reports how much stored signal is left to decay.
 */
#include "engine/voice/NoteFx.h"

#include "engine/voice/VoiceMath.h"
#include "engine/voice/dsp/DriveKernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brevalon
{
using voicemath::clampUnit;

namespace
{
    constexpr float twoPi = voicemath::twoPi;

    float lerp (float a, float b, float t) noexcept { return a + (b - a) * t; }

    // One-pole coefficient of a cutoff in Hz.
    float onePole (float hz, float sr) noexcept { return 1.0f - std::exp (-twoPi * hz / sr); }

    // Formants of the five vowels: frequencies F1..F3 (Hz) and gains g1..g3.
    struct VowelFormants
    {
        float frequency[3];
        float gain[3];
    };
    // The order matters: the vowel effect glides between neighbouring rows, so swapping two rows
    // changes the path of the morph.
    constexpr VowelFormants vowels[5] {
        { { 730.0f, 1090.0f, 2440.0f }, { 1.0f, 0.5f, 0.25f } },
        { { 530.0f, 1840.0f, 2480.0f }, { 1.0f, 0.35f, 0.2f } },
        { { 270.0f, 2290.0f, 3010.0f }, { 1.0f, 0.25f, 0.2f } },
        { { 570.0f, 840.0f, 2410.0f }, { 1.0f, 0.45f, 0.1f } },
        { { 300.0f, 870.0f, 2240.0f }, { 1.0f, 0.3f, 0.05f } },
    };

    // Multiples of the note frequency, in rising order. The string effect glides between
    // neighbours.
    constexpr float stringRatios[5] { 0.5f, 1.0f, 2.0f, 3.0f, 4.0f };

    // The allpass coefficients of the two Hilbert chains, squared.
    constexpr float square (float a) { return a * a; }
    // Stored squared because allpassChain multiplies by a2 directly. The two sets belong together:
    // hilbertPair needs the phase difference between the chains.
    constexpr float chainA[4] { square (0.40219212f), square (0.8561711f), square (0.97229093f), square (0.9952885f) };
    constexpr float chainB[4] { square (0.6923878f), square (0.93606544f), square (0.9882295f), square (0.99874884f) };

    // Four second-order allpass sections y = a2 (x + y[n-2]) - x[n-2]; state per
    // section: x[n-1], x[n-2], y[n-1], y[n-2].
    float allpassChain (std::array<float, 16>& state, const float (&a2)[4], float x) noexcept
    {
        for (size_t k = 0; k < 4; ++k)
        {
            float* z = state.data() + 4 * k;
            // z[3] is y[n-2] and z[1] is x[n-2]. Both must be read before the shifts below, which
            // move the older value along before the newer one replaces it.
            const float y = a2[k] * (x + z[3]) - z[1];
            z[1] = z[0];
            z[0] = x;
            z[3] = z[2];
            z[2] = y;
            // The output of one section is the input of the next.
            x = y;
        }
        return x;
    }

    // The largest coefficient f of the resonators' state-variable loop (low +=
    // f band; band += f (x - low - damping band)) that keeps it stable:
    // f^2 + 2 f damping < 4, with a margin. Higher band frequencies would make
    // the loop grow without bound.
    float stableCoefficient (float f, float damping) noexcept
    {
        // The limit is the positive root of f^2 + 2 f d = 4, which is sqrt (d^2 + 4) - d, times
        // 0.95. With damping 1 that is 0.95 * 1.236 = 1.174, so a band at a quarter of the sample
        // rate (f = 1.414) is pulled down to it.
        const float d = std::max (damping, 0.0f);
        return std::min (f, 0.95f * (std::sqrt (d * d + 4.0f) - d));
    }

    // Advances the state and returns it. A state of zero would stay zero for good, so the seed
    // must be nonzero.
    uint32_t xorshift (uint32_t& state) noexcept
    {
        uint32_t x = state;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        state = x;
        return x;
    }
} // namespace

//==============================================================================
void NoteFxSettings::configure (NoteFxSettings& s, int type, ParameterAccessor parameter, void* owner, float noteHz,
                                float sampleRate) noexcept
{
    // Starts from defaults so that no coefficient of a previously configured type survives. The
    // line's running state is not touched here.
    s = NoteFxSettings {};
    s.type = type;
    // Without an accessor every parameter reads 0. The meaning of an index depends on the type:
    // the mix is parameter 2 for most, but 4 for ruin and reson.
    const auto p = [parameter, owner] (int k) { return parameter != nullptr ? parameter (owner, k) : 0.0f; };
    // Keeps the divisions by the sample rate below finite.
    const float sr = std::max (sampleRate, 1.0f);
    const float f0 = noteHz;

    switch (type)
    {
        case notefx::drive:
        {
            s.mix = p (2);
            // Five equal zones: 0.5 gives floor (2.5) = 2. The clamp is needed at 1.0, where floor
            // gives 5.
            s.mode = std::clamp (static_cast<int> (std::floor (5.0f * p (1))), 0, 4);
            const float maximum = s.mode == 1 ? 8.0f : 24.0f;
            s.gain = 1.0f + p (0) * (maximum - 1.0f);
            // The middle of the parameter, 0.5, means no bias, and process then skips its DC
            // blocker.
            s.bias = 0.5f * clampUnit (p (5)) - 0.25f;
            const float loCut = p (6);
            // Cutoff from 20 to 600 Hz on an exponential scale. A coefficient of 0 tells process
            // to leave the low cut out.
            s.loCutCoefficient = loCut <= 0.001f ? 0.0f : onePole (20.0f * std::pow (30.0f, clampUnit (loCut)), sr);
            const float tone = p (3);
            // Cutoff from 350 Hz to about 20 kHz. A coefficient of exactly 1 makes process take
            // the unfiltered signal.
            s.toneCoefficient = tone >= 0.999f ? 1.0f : onePole (350.0f * std::pow (57.142857f, clampUnit (tone)), sr);
            s.stereo = p (8);
            const float k = s.mode == 4 ? 0.6366f : 1.0f;
            // Takes back level once the gain passes 2.5: gain 10 with k = 1 gives 0.25, gain 2
            // stays at 1. The second factor is the output trim, -12 to +12 dB.
            s.outputGain = std::min (2.5f / std::max (s.gain * k, 1.0f), 1.0f)
                           * std::pow (10.0f, (24.0f * clampUnit (p (4)) - 12.0f) / 20.0f);
            break;
        }
        case notefx::crush:
        {
            s.mix = p (2);
            s.bits = fxrack::crushBits (p (0));
            // Samples per held value, 49 at parameter 0 down to 1 at parameter 1. It must not fall
            // below 1, as advance counts it down.
            s.hold = std::max (static_cast<int> (std::lround (1.0f + 48.0f * (1.0f - p (1)))), 1);
            const float tone = clampUnit (p (3));
            // The lower bound keeps the filter moving; a coefficient of 0 would freeze the output.
            s.toneCoefficient = std::clamp (tone * tone, 0.004f, 1.0f);
            break;
        }
        case notefx::ruin:
            s.mix = p (4);
            s.gain = std::pow (10.0f, 48.0f * p (0) / 20.0f);
            s.mode = std::clamp (static_cast<int> (std::floor (3.0f * p (1))), 0, 2);
            s.bias = 2.0f * clampUnit (p (2)) - 1.0f;
            s.ruinTone = p (3);
            break;
        case notefx::ring:
            s.mix = p (2);
            // In cycles per sample, from 1/8 to 16 times the note; parameter 3/7 gives 0.125 * 8 =
            // 1, the note itself. The cap keeps the modulator below half the sample rate.
            s.frequency = std::min (f0 * 0.125f * std::pow (128.0f, clampUnit (p (0))) / sr, 0.49f);
            s.shape = p (1);
            // At most a quarter cycle between the channels.
            s.spread = p (3) / 4.0f;
            s.feedback = std::clamp (0.8f * p (4), 0.0f, 0.8f);
            break;
        case notefx::reson:
        {
            s.mix = p (4);
            const float base = 0.5f * f0 * std::pow (32.0f, clampUnit (p (0)));
            const float spacing = 1.0f + 2.0f * clampUnit (p (1));
            const float top = std::max (sr * 0.25f, 20.0f);
            // Equal ratios between the bands: spacing 3 gives base, 3 base and 9 base, while
            // spacing 1 puts all three on one frequency.
            const float bands[3] { base, base * spacing, base * spacing * spacing };
            for (size_t j = 0; j < 3; ++j)
                s.bandCoefficient[j] = 2.0f * std::sin (voicemath::pi * voicemath::clampTo (bands[j], 20.0f, top) / sr);
            const float tilt = 2.0f * clampUnit (p (3)) - 1.0f;
            // A tilt lowers one outer band and leaves the others at full gain: tilt 0.5 gives 0.5,
            // 1, 1.
            s.bandGain = { clampUnit (1.0f - tilt), 1.0f, clampUnit (1.0f + tilt) };
            s.damping = 1.0f / std::clamp (std::pow (60.0f, clampUnit (p (2))), 1.0f, 60.0f);
            // Must come after the damping is known, since the limit depends on it. process has to
            // run the loop with this same damping.
            for (auto& coefficient : s.bandCoefficient)
                coefficient = stableCoefficient (coefficient, s.damping);
            break;
        }
        case notefx::shift:
        {
            s.mix = p (2);
            // The lower half of parameter 1 gives a fixed range of 40 Hz, the upper half a range
            // equal to the note frequency. Parameter 0 then runs from minus to plus that range,
            // with no shift at 0.5.
            const float span = std::floor (2.0f * clampUnit (p (1))) == 0.0f ? 40.0f : f0;
            s.frequency = span * (2.0f * clampUnit (p (0)) - 1.0f);
            // The rotation for one sample, computed once here so that advance needs no sine or
            // cosine.
            const float w = twoPi * s.frequency / sr;
            s.rotationCos = std::cos (w);
            s.rotationSin = std::sin (w);
            const float angle = p (3) * voicemath::pi * 0.5f;
            s.spread = angle;
            s.spreadCos = std::cos (angle);
            s.spreadSin = std::sin (angle);
            s.feedback = std::clamp (0.85f * p (4), 0.0f, 0.85f);
            break;
        }
        case notefx::string:
        {
            s.mix = p (2);
            const float v = 4.0f * clampUnit (p (0));
            const int m = std::clamp (static_cast<int> (std::floor (v)), 0, 3);
            // Flattens the first and last tenth of each segment, so the exact ratios are easy to
            // hit. At v = 1.05 r is 0 and the ratio stays 1; at v = 0.5 r is 0.5 and the ratio is
            // 0.5 * sqrt (2) = 0.707.
            const float r = clampUnit ((v - static_cast<float> (m) - 0.1f) / 0.8f);
            const float ratio = stringRatios[m] * std::pow (stringRatios[m + 1] / stringRatios[m], r);
            // The floor of 40 Hz bounds the delay: at 48 kHz no more than 1200 samples are needed.
            const float frequency = std::max (ratio * f0, 40.0f);
            const float c = onePole (1000.0f * std::pow (18.0f, clampUnit (p (3))), sr);
            s.loopCoefficient = c;
            // One period of the pitch, less the delay the loop's lowpass adds at low frequencies,
            // (1 - c) / c samples, and half a sample more. Without this the string would sound
            // flat, the more so the darker its tone. The 0.05 limits the correction to 19 samples.
            s.delay = std::max (sr / frequency - (1.0f - c) / std::max (c, 0.05f) - 0.5f, 2.0f);
            // Loop gain from 0.9 to about 0.9995. It stays below 1, so the string dies away.
            s.feedback = 1.0f - 0.1f * std::pow (0.0050002323f, clampUnit (p (1)));
            s.excite = clampUnit (p (4));
            // 20 ms of full input to pluck the string, 960 samples at 48 kHz. After that process
            // feeds the input in at the excite level.
            s.burstSamples = static_cast<int32_t> (0.02f * sr);
            break;
        }
        case notefx::vowel:
        {
            s.mix = p (2);
            const float v = 4.0f * clampUnit (p (0));
            // The clamp keeps m + 1 inside the table. At parameter 1 v is 4, m is 3 and r is 1,
            // which lands on the last vowel.
            const int m = std::clamp (static_cast<int> (std::floor (v)), 0, 3);
            const float r = v - static_cast<float> (m);
            const float shift = std::exp2 (2.0f * clampUnit (p (1)) - 1.0f);
            // At 0 the formants stay put whatever the note; at 1 they move in full proportion to
            // it, with 130.81 Hz as the neutral pitch.
            const float track = std::pow (f0 / 130.81f, clampUnit (p (3)));
            const float q = 1.0f / (2.0f * std::pow (10.0f, clampUnit (p (4))));
            const auto& from = vowels[m];
            const auto& to = vowels[m + 1];
            const float top = std::max (0.2f * sr, 60.0f);
            for (size_t j = 0; j < 3; ++j)
            {
                // Glides by ratio rather than by difference, so equal steps of r are equal musical
                // intervals.
                const float f = from.frequency[j] * std::pow (to.frequency[j] / from.frequency[j], r) * shift * track;
                s.bandCoefficient[j] = 2.0f * std::sin (voicemath::pi * voicemath::clampTo (f, 60.0f, top) / sr);
                // A band's gain at resonance is 1 / damping. Multiplying by q cancels that, so
                // sharper formants do not get louder.
                s.bandGain[j] = q * lerp (from.gain[j], to.gain[j], r) * 4.5f;
            }
            s.damping = q;
            for (auto& coefficient : s.bandCoefficient)
                coefficient = stableCoefficient (coefficient, s.damping);
            break;
        }
        case notefx::sub:
            s.mix = p (2);
            s.octave1 = p (0);
            s.octave2 = p (1);
            // The 1.4 is the damping that process uses for this filter; change both together or
            // the stability limit no longer fits.
            s.subCoefficient = stableCoefficient (2.0f * std::sin (voicemath::pi * std::min (0.2f * sr, f0) / sr), 1.4f);
            s.smooth1 = onePole (f0, sr);
            s.smooth2 = onePole (0.5f * f0, sr);
            s.shape = p (3);
            s.track = p (4);
            s.follower = onePole (30.0f, sr);
            break;
        case notefx::punch:
        {
            s.mix = p (2);
            s.attack = 2.0f * clampUnit (p (0)) - 1.0f;
            s.sustain = 2.0f * clampUnit (p (1)) - 1.0f;
            const float r = clampUnit (p (3));
            // The fast follower rises in 0.3 to 5 ms and the slow one in 15 to 150 ms. Their gap
            // is what process reads as an attack.
            const float fastMs = 0.3f * std::pow (16.666666f, r);
            const float slowMs = 15.0f * std::pow (10.0f, r);
            s.fastCoefficient = 1.0f - std::exp (-1000.0f / (sr * fastMs));
            s.slowCoefficient = 1.0f - std::exp (-1000.0f / (sr * slowMs));
            s.releaseCoefficient = 1.0f - std::exp (-1000.0f / (sr * 2.0f * slowMs));
            s.peakCoefficient = 1.0f - std::exp (-1.0f / (0.6f * sr));
            break;
        }
        case notefx::drift:
        {
            s.mix = p (2);
            const float rate = 0.05f * std::pow (100.0f, clampUnit (p (1)));
            s.centre = 0.005f * sr;
            s.period = std::max (static_cast<int32_t> (sr / rate), 1);
            // Two limits on the swing: the delay stays at least 2 samples long, and a full move
            // from -1 to 1 within one period changes the read speed by at most 2^0.025 - 1, about
            // 1.75 %. At 48 kHz and 5 moves a second the period is 9600 samples and the second
            // limit wins, with about 84 samples.
            s.depth = p (0) * std::min (s.centre - 2.0f, (std::exp2 (0.025f) - 1.0f) * static_cast<float> (s.period) / 2.0f);
            s.driftTone = p (3);
            s.toneBase = 4000.0f;
            s.width = p (4);
            s.sampleRate = sr;
            break;
        }
        default:
            break;
    }

    // Applies to all types, so process can crossfade without checking the range.
    s.mix = clampUnit (s.mix);
}

//==============================================================================
void NoteFxLine::reset (NoteFxLine& line) noexcept
{
    // The ring memory and its length are set from outside and must outlive the reset. The random
    // state is kept too, so the drift goes on with new values instead of repeating the same ones.
    float* const ring = line.ring;
    const int32_t length = line.ringLength;
    const uint32_t random = line.randomState;
    line = NoteFxLine {};
    line.ring = ring;
    line.ringLength = length;
    line.randomState = random;
    // The two channels lie one after the other, so the buffer must hold twice ringLength samples.
    if (ring != nullptr && length > 0)
        std::fill (ring, ring + 2 * static_cast<size_t> (length), 0.0f);
}

float NoteFxLine::process (const NoteFxSettings& s, NoteFxLine& line, int channel, float x) noexcept
{
    // Keeps the index within the two channel slots.
    const auto ch = static_cast<size_t> (channel & 1);
    float wet = x;

    switch (s.type)
    {
        case notefx::drive:
        {
            float v = x;
            if (s.loCutCoefficient > 0.0f)
            {
                // A lowpass follows the input, and subtracting it leaves the highs.
                line.loCut[ch] += s.loCutCoefficient * (x - line.loCut[ch]);
                v = x - line.loCut[ch];
            }
            // The stereo setting takes away up to half of the right channel's extra gain: 24
            // becomes 1 + 23 * 0.5 = 12.5.
            const float g = ch == 0 ? s.gain : 1.0f + (s.gain - 1.0f) * (1.0f - 0.5f * s.stereo);
            float y = fxrack::driveShape (s.mode, g, s.bias + v);
            // A bias can leave a constant offset in the shaped signal; this DC blocker removes it
            // before the output gain.
            if (s.bias != 0.0f)
            {
                line.dc[ch] = y - line.dcPrevious[ch] + 0.9995f * line.dc[ch];
                line.dcPrevious[ch] = y;
                y = line.dc[ch];
            }
            y *= s.outputGain;
            line.tone[ch] += s.toneCoefficient * (y - line.tone[ch]);
            wet = s.toneCoefficient >= 1.0f ? y : line.tone[ch];
            break;
        }
        case notefx::crush:
            // Both channels test the same countdown, which advance moves afterwards. If advance
            // ran between them, the right channel would miss its new value.
            if (line.holdCountdown <= 0)
                line.held[ch] = fxrack::crushQuantise (x, s.bits);
            line.tone[ch] += s.toneCoefficient * (line.held[ch] - line.tone[ch]);
            wet = line.tone[ch];
            break;
        case notefx::ruin:
        {
            const float y = fxrack::ruinShape (s.mode, s.gain * x + s.bias);
            line.dc[ch] = y - line.dcPrevious[ch] + 0.9995f * line.dc[ch];
            line.dcPrevious[ch] = y;
            line.tone[ch] += 0.35f * (line.dc[ch] - line.tone[ch]);
            // Tone 0 gives the lowpassed signal and 0.5 the signal before the lowpass; 1 doubles
            // the part above it.
            wet = line.tone[ch] + (line.dc[ch] - line.tone[ch]) * 2.0f * s.ruinTone;
            break;
        }
        case notefx::ring:
        {
            const float phase = line.ringPhase + (ch == 1 ? s.spread : 0.0f);
            const float sine = std::sin (twoPi * voicemath::fraction (phase));
            // Blends from a sine at shape 0 to a square wave at shape 1.
            const float shaped = sine + s.shape * ((sine >= 0.0f ? 1.0f : -1.0f) - sine);
            const float y = shaped * (x + s.feedback * line.feedbackState[ch]);
            // The tanh holds the stored value within -1 to 1, so feedback adds at most 0.8 to the
            // next input.
            line.feedbackState[ch] = std::tanh (y);
            wet = y;
            break;
        }
        case notefx::shift:
        {
            const float in = x + s.feedback * line.feedbackState[ch];
            float c = line.shiftCos;
            float sn = line.shiftSin;
            if (ch == 1 && s.spread > 0.0f)
            {
                // Turns the right channel's oscillator by the spread angle, the same way
                // rotatePhasor turns it over time. It works on copies, as the shared phasor must
                // stay as it is.
                const float rc = s.spreadSin * sn + s.spreadCos * c;
                const float rs = s.spreadCos * sn - s.spreadSin * c;
                c = rc;
                sn = rs;
            }
            const float y = kernels::hilbertPair (line.allpassA[ch], line.allpassB[ch], line.previousInput[ch], in, c, sn);
            line.feedbackState[ch] = std::tanh (y);
            wet = y;
            break;
        }
        case notefx::reson:
        case notefx::vowel:
            wet = kernels::resonatorTrio (line.resonator[ch], s.bandCoefficient, s.bandGain, s.damping, x);
            break;
        case notefx::string:
        {
            const int length = line.ringLength;
            // Without a usable ring the input passes dry. Lengths below 4 would also leave no
            // valid delay under the length - 3 limit.
            if (line.ring == nullptr || length < 4)
                return x;
            float* ring = line.ring + ch * static_cast<size_t> (length);
            const int w = line.writeIndex;
            // Read before the write below: slot w still holds the oldest sample, and the delayed
            // output is needed to compute what goes in.
            const float g = kernels::readRingLinear (ring, length, w, std::min (static_cast<float> (length - 3), s.delay));
            line.stringLowpass[ch] += s.loopCoefficient * (g - line.stringLowpass[ch]);
            // With a loop gain so near 1 a small offset would build up on each pass; this highpass
            // takes it out.
            line.stringDc[ch] = line.stringLowpass[ch] - line.stringDcPrevious[ch] + 0.995f * line.stringDc[ch];
            line.stringDcPrevious[ch] = line.stringLowpass[ch];
            const float e = line.burstCounter < s.burstSamples ? 1.0f : s.excite;
            // The clamp bounds what circulates, even when loud input keeps meeting the resonance.
            ring[w] = std::clamp (line.stringDc[ch] * s.feedback + e * x, -4.0f, 4.0f);
            // A slowly falling peak of the output, so that ringOut does not drop to zero at a zero
            // crossing.
            line.ringOutPeak = std::max (0.9999f * line.ringOutPeak, std::abs (g));
            wet = g;
            break;
        }
        case notefx::sub:
        {
            auto& low = line.subFilter[ch][0];
            auto& band = line.subFilter[ch][1];
            low += s.subCoefficient * band;
            band += s.subCoefficient * (x - low - 1.4f * band);
            line.envelopeFollower[ch] += s.follower * (std::abs (low) - line.envelopeFollower[ch]);
            // The detector needs low to pass 10 % of its envelope on either side, so ripple around
            // zero does not count as extra cycles. The small constant does the same near silence.
            const float threshold = 0.1f * line.envelopeFollower[ch] + 1.0e-5f;
            if (! line.crossing[ch] && low > threshold)
            {
                line.crossing[ch] = true;
                // square1 flips once per input cycle, so its period is two cycles; square2 flips
                // on each rise of square1 and takes four. A 100 Hz note gives 50 and 25 Hz.
                line.square1[ch] = -line.square1[ch];
                if (line.square1[ch] > 0.0f)
                    line.square2[ch] = -line.square2[ch];
            }
            else if (line.crossing[ch] && low < -threshold)
            {
                line.crossing[ch] = false;
            }
            line.smooth1[ch] += s.smooth1 * (line.square1[ch] - line.smooth1[ch]);
            line.smooth2[ch] += s.smooth2 * (line.square2[ch] - line.smooth2[ch]);
            const float o1 = lerp (line.square1[ch], line.smooth1[ch], s.shape);
            const float o2 = lerp (line.square2[ch], line.smooth2[ch], s.shape);
            line.levelFollower[ch] += s.follower * (std::abs (x) - line.levelFollower[ch]);
            // Track 0 gives a fixed level of 0.5, track 1 a level of 1.4 times the followed input.
            const float a = 0.5f + s.track * (1.4f * line.levelFollower[ch] - 0.5f);
            wet = (s.octave1 * o1 + s.octave2 * o2) * a;
            // The dry signal stays at full level.
            return x + wet * s.mix;
        }
        case notefx::punch:
        {
            // The gain is worked out from the left channel alone and reused for the right, so the
            // stereo image does not move. Channel 0 must therefore be processed first.
            if (ch == 0)
            {
                const float a = std::abs (x);
                line.punchFast += (a > line.punchFast ? s.fastCoefficient : s.releaseCoefficient) * (a - line.punchFast);
                line.punchSlow += (a > line.punchSlow ? s.slowCoefficient : s.releaseCoefficient) * (a - line.punchSlow);
                line.punchPeak = std::max (line.punchPeak + s.peakCoefficient * (line.punchSlow - line.punchPeak), a);
                // The share of the fast follower that the slow one has not reached: near 1 at an
                // onset, 0 in a steady tone.
                const float t = std::max (line.punchFast - line.punchSlow, 0.0f) / (line.punchFast + 1.0e-6f);
                constexpr float lowest = 0.25118864f; // 10^-0.6
                constexpr float highest = 3.9810717f; // 10^0.6
                // Starts from a gain of 1 and adds an attack part weighted by t and a sustain part
                // weighted by 1 - t. With t = 0.5, attack 1 and sustain 0 the gain is 2.5. The
                // limits are -12 and +12 dB.
                const float target = std::clamp ((1.0f - t) * line.punchSlow / (line.punchPeak + 1.0e-6f) * s.sustain
                                                     + 3.0f * t * s.attack + 1.0f,
                                                 lowest, highest);
                // Smooths the gain over some 50 samples to avoid clicks.
                line.punchGain += 0.02f * (target - line.punchGain);
            }
            wet = x * line.punchGain;
            break;
        }
        case notefx::drift:
        {
            const int length = line.ringLength;
            if (line.ring == nullptr || length < 4)
                return x;
            float* ring = line.ring + ch * static_cast<size_t> (length);
            const int w = line.writeIndex;
            // Written before the read, unlike the string, because nothing is fed back. The delay
            // of at least 1 sample keeps the interpolation behind the newest sample.
            ring[w] = x;
            // At width 0 both channels follow the first drift value; at width 1 the right one has
            // its own.
            const float r = ch == 0 ? line.driftValue[0] : lerp (line.driftValue[0], line.driftValue[1], s.width);
            const float d = voicemath::clampTo (r * s.depth + s.centre, 1.0f, static_cast<float> (length - 3));
            float g = kernels::readRingLinear (ring, length, w, d);
            if (s.driftTone > 0.0f)
            {
                const float sr = std::max (s.sampleRate, 1.0f);
                // The cutoff moves with the same drift value as the delay, up to two octaves
                // either way, so pitch and tone wander together.
                const float fc = std::min (s.toneBase * std::exp2 (2.0f * s.driftTone * r), 0.45f * sr);
                line.tone[ch] += onePole (fc, sr) * (g - line.tone[ch]);
                g += (line.tone[ch] - g) * s.driftTone;
            }
            wet = g;
            break;
        }
        default:
            return x;
    }

    // At mix 0 the dry input comes out, but the effect's state has still been updated.
    return x + (wet - x) * s.mix;
}

void NoteFxLine::advance (const NoteFxSettings& s, NoteFxLine& line) noexcept
{
    switch (s.type)
    {
        case notefx::crush:
            // With a hold of 3 the countdown goes 0, 2, 1, 0, so process takes a new value on
            // every third sample.
            if (line.holdCountdown < 1)
                line.holdCountdown = s.hold;
            --line.holdCountdown;
            break;
        case notefx::ring:
            line.ringPhase = voicemath::fraction (line.ringPhase + s.frequency);
            break;
        case notefx::shift:
            // With no shift the phasor rests at its last angle.
            if (s.frequency != 0.0f)
                kernels::rotatePhasor (line.shiftCos, line.shiftSin, s.rotationCos, s.rotationSin);
            break;
        case notefx::string:
            if (line.ringLength > 0)
                line.writeIndex = (line.writeIndex + 1) % line.ringLength;
            // Stops at the largest value instead of overflowing, which would restart the pluck on
            // a long note.
            if (line.burstCounter < std::numeric_limits<int32_t>::max())
                ++line.burstCounter;
            break;
        case notefx::drift:
            if (line.ringLength > 0)
                line.writeIndex = (line.writeIndex + 1) % line.ringLength;
            if (line.driftCountdown < 1)
            {
                line.driftCountdown = s.period;
                // Both values are drawn even if the width is 0, so changing the width mid-note
                // finds the second one already moving.
                for (size_t ch = 0; ch < 2; ++ch)
                {
                    const uint32_t x = xorshift (line.randomState);
                    // The upper 24 bits, 0 to 16777215, map to -1 to 1.
                    line.driftTarget[ch] = static_cast<float> (static_cast<double> (x >> 8) / 8388607.5 - 1.0);
                    // A straight line that arrives at the target just as the countdown runs out.
                    line.driftStep[ch] = (line.driftTarget[ch] - line.driftValue[ch]) / static_cast<float> (std::max (s.period, 1));
                }
            }
            --line.driftCountdown;
            line.driftValue[0] += line.driftStep[0];
            line.driftValue[1] += line.driftStep[1];
            break;
        default:
            break;
    }
}

float NoteFxLine::ringOut (const NoteFxLine& line) noexcept
{
    // Takes the largest of the string's peak, the resonator states and the ring and shift
    // feedback. States of types that are not in use stay at their reset values.
    float peak = std::abs (line.ringOutPeak);
    for (const auto& channel : line.resonator)
        for (const auto& band : channel)
            peak = std::max ({ peak, std::abs (band[0]), std::abs (band[1]) });
    return std::max ({ peak, std::abs (line.feedbackState[0]), std::abs (line.feedbackState[1]) });
}

//==============================================================================
namespace kernels
{
    float hilbertPair (std::array<float, 16>& a, std::array<float, 16>& b, float& previousInput, float x, float c,
                       float s) noexcept
    {
        // Chain A runs 90 degrees ahead of chain B, so B s + A c is the input
        // moved up by the oscillator's frequency (B s - A c would move it down).
        const float outA = allpassChain (a, chainA, x);
        // Chain B gets the input one sample late; that delay is part of the 90 degree relation, so
        // previousInput may be replaced only after this call.
        const float outB = allpassChain (b, chainB, previousInput);
        previousInput = x;
        return outB * s + outA * c;
    }

    float resonatorTrio (std::array<std::array<float, 2>, 3>& state, const std::array<float, 3>& coefficients,
                         const std::array<float, 3>& gains, float damping, float x) noexcept
    {
        float sum = 0.0f;
        for (size_t j = 0; j < 3; ++j)
        {
            auto& low = state[j][0];
            auto& band = state[j][1];
            const float f = coefficients[j];
            // low moves first and band then uses the new low. The limit in stableCoefficient holds
            // for this order; updating both from old values would make the loop grow wherever f
            // exceeds the damping.
            low += f * band;
            band += f * (x - low - damping * band);
            sum += gains[j] * band;
        }
        // Averages the bands and keeps the output within -1 to 1, however strong the resonance.
        return std::tanh (sum / 3.0f);
    }

    float stableResonatorCoefficient (float f, float damping) noexcept
    {
        return stableCoefficient (f, damping);
    }

    float rotatePhasor (float& c, float& s, float stepCos, float stepSin) noexcept
    {
        // Turns the phasor back by the step angle. Rounding would slowly change its length, so it
        // is scaled to 1 again below; a vector close to zero is left alone to avoid dividing by
        // it. The length before scaling is returned.
        const float nc = c * stepCos + s * stepSin;
        const float ns = s * stepCos - c * stepSin;
        const float magnitude = std::sqrt (nc * nc + ns * ns);
        c = nc;
        s = ns;
        if (magnitude > 1.0e-6f)
        {
            c /= magnitude;
            s /= magnitude;
        }
        return magnitude;
    }

    // Needs a positive length, or the wrap loop may never end. With length 8, write index 1 and
    // delay 2.5 the position -1.5 wraps to 6.5, the mean of slots 6 and 7.
    float readRingLinear (const float* ring, int length, int writeIndex, float delay) noexcept
    {
        const auto l = static_cast<float> (length);
        float p = static_cast<float> (writeIndex) - delay;
        while (p < 0.0f)
            p += l;
        const int i = static_cast<int> (p);
        const float t = p - static_cast<float> (i);
        // The modulo is needed here too: adding the length to a tiny negative position can round
        // to the length itself.
        const float a = ring[i % length];
        const float b = ring[(i + 1) % length];
        return a + (b - a) * t;
    }
} // namespace kernels
} // namespace brevalon
