#pragma once

#include "ui/lookandfeel/Ease.h"
#include "ui/shared/CachedLayer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

class BrevalonProcessor;

namespace brevalon::standing
{
// The magnitude response of one filter as it sounds now, cutoff and resonance
// modulation included, from 20 Hz to 20 kHz (logarithmic) and +18 to -36 dB,
// with a mark at the cutoff. Filters 1 to 3 are the voice filters, 4 the master
// filter. It takes no mouse clicks.
//
// Each frame it reads, without a lock, the four parameters' values and the
// processor's modulation of the cutoff and the resonance, and repaints only
// when a parameter changed or the modulation moved by more than 1e-4; a curve
// without modulation and without edits never repaints from its timer.
//
// Message thread only.
class FilterCurve : public juce::Component, public FrameTimer
{
public:
    FilterCurve (juce::AudioProcessorValueTreeState& state, int filterIndex);

    // The filter state the curve draws.
    struct Response
    {
        int model = 0;
        int stages = 1;
        float cutoffHz = 20.0f;
        float amount = 0.5f;
        float drive = 0.0f;
        float q = 0.7f;
    };

    // Everything paint draws beside the well, in component coordinates.
    struct Plot
    {
        Response response;
        std::vector<juce::Point<float>> points; // 20 Hz to 20 kHz, at least 33
        juce::Point<float> marker;              // the response at the cutoff
        juce::Colour colour;                    // dimmed while the filter is off
    };

    // Nothing when the tree lacks the cutoff, resonance or type parameter.
    std::optional<Plot> plot() const;

    void paint (juce::Graphics& g) override;
    void onFrame() override;

private:
    Response currentResponse() const;

    BrevalonProcessor* processor = nullptr;
    std::int32_t cutoffDestination = -1;
    std::int32_t resDestination = -1;
    float cutoffModulation = 0.0f;
    float resModulation = 0.0f;
    std::atomic<float>* cutoffValue = nullptr;
    std::atomic<float>* resValue = nullptr;
    std::atomic<float>* amountValue = nullptr;
    std::atomic<float>* typeValue = nullptr;
    // The values last seen of cutoff, resonance, amount and type: compared on
    // every frame in place of parameter listeners, which would post a message
    // from the audio thread under host automation.
    std::array<float, 4> valuesSeen {};
    // The well and its grid, drawn once per size, pixel scale and colours.
    CachedLayer wellLayer;
    // The curve and its mark, drawn once per response, colour and size.
    CachedLayer curveLayer;
};
} // namespace brevalon::standing
