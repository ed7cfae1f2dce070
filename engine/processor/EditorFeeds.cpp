/*
 * Carries small data between the editor and the audio callback, mostly through fixed-size ring
 * buffers. Editor notes and wheel moves are clamped into MIDI messages, stamped with a millisecond
 * clock and posted; the callback takes them and spreads them over its block according to their
 * times. Scope samples and MIDI activity go the other way and are dropped when the ring is full or
 * no editor is open. Each ring expects one writing and one reading thread. The remaining functions
 * handle macro names, macro polarity and controller assignments.
 */
#include "engine/processor/EditorFeeds.h"

#include "engine/params/LiveValue.h"
#include "engine/params/ParameterIds.h"
#include "engine/processor/notes/NoteEvents.h"

#include <algorithm>
#include <cmath>

namespace brevalon
{
namespace
{
    // A value from the editor that is not a finite number counts as 0.
    using params::finiteOr;

    juce::RangedAudioParameter* findParameter (juce::AudioProcessorValueTreeState& parameters, const juce::String& id)
    {
        return parameters.getParameter (id);
    }

    void setInGesture (juce::RangedAudioParameter& parameter, float value)
    {
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (value);
        parameter.endChangeGesture();
    }
} // namespace

juce::MidiMessage makeNoteOn (int note, float velocity)
{
    // 0.8 gives 101.6 and so byte 102. A velocity below about 0.004 gives byte 0, which MIDI
    // treats as a note-off. The cast below selects the overload that takes the byte as it is.
    const int byte = std::min (127, juce::roundToInt (std::clamp (finiteOr (velocity, 0.0f), 0.0f, 1.0f) * 127.0f));
    return juce::MidiMessage::noteOn (1, std::clamp (note, 0, 127), (juce::uint8) byte);
}

juce::MidiMessage makeNoteOff (int note)
{
    return juce::MidiMessage::noteOff (1, std::clamp (note, 0, 127), (juce::uint8) 0);
}

juce::MidiMessage makePitchWheel (float position)
{
    const float p = std::clamp (finiteOr (position, 0.0f), -1.0f, 1.0f);
    // The centre is exactly 8192 and the throw is equal on both sides: -1 gives 1, 0 gives 8192
    // and 1 gives 16383, so the value 0 is not reached.
    const int value = std::clamp (juce::roundToInt (p * 8191.0f + 8192.0f), 0, 16383);
    return juce::MidiMessage::pitchWheel (1, value);
}

juce::MidiMessage makeModWheel (float amount)
{
    const float a = std::clamp (finiteOr (amount, 0.0f), 0.0f, 1.0f);
    const int value = std::clamp (juce::roundToInt (a * 127.0f), 0, 127);
    return juce::MidiMessage::controllerEvent (1, 1, value);
}

void postNoteOn (EditorMidiQueue& queue, int note, float velocity)
{
    queue.post (makeNoteOn (note, velocity));
}

void postNoteOff (EditorMidiQueue& queue, int note)
{
    queue.post (makeNoteOff (note));
}

void postPitchWheel (EditorMidiQueue& queue, float position)
{
    queue.post (makePitchWheel (position));
}

void postModWheel (EditorMidiQueue& queue, float amount)
{
    queue.post (makeModWheel (amount));
}

//==============================================================================
void EditorMidiQueue::reset (double sampleRate) noexcept
{
    reset (sampleRate, juce::Time::getMillisecondCounterHiRes());
}

// Empties the queue and starts the time window that the first take measures. It must not run while
// another thread posts or takes, because the ring's reset is not synchronised with them. A rate
// that is zero, negative or NaN becomes 44100.
void EditorMidiQueue::reset (double sampleRate, double nowMs) noexcept
{
    rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    lastTakeMs = nowMs;
    fifo.reset();
}

bool EditorMidiQueue::post (const juce::MidiMessage& message) noexcept
{
    return post (message, juce::Time::getMillisecondCounterHiRes());
}

bool EditorMidiQueue::post (const juce::MidiMessage& message, double postedMs) noexcept
{
    const int size = message.getRawDataSize();
    if (size < 1 || size > 3)
        return false;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 != 1)
        return false;
    auto& event = events[(size_t) (size1 == 1 ? start1 : start2)];
    event.postedMs = postedMs;
    event.size = (std::uint8_t) size;
    std::copy_n (message.getRawData(), size, event.bytes.begin());
    fifo.finishedWrite (1);
    return true;
}

void EditorMidiQueue::take (juce::MidiBuffer& destination, int numSamples) noexcept
{
    take (destination, numSamples, juce::Time::getMillisecondCounterHiRes());
}

void EditorMidiQueue::take (juce::MidiBuffer& destination, int numSamples, double nowMs) noexcept
{
    // The window moves on even when nothing is queued, so a later take measures from the previous
    // block and not from the last event.
    const double sinceMs = lastTakeMs;
    lastTakeMs = nowMs;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);
    const int ready = size1 + size2;
    if (ready == 0 || numSamples < 1)
    {
        fifo.finishedRead (ready);
        return;
    }

    // A time since the last block in samples (a day's worth at most either way).
    const auto samplesSince = [&] (double ms) { return std::clamp ((ms - sinceMs) * 0.001 * rate, -1.0e9, 1.0e9); };
    // Where in that time an event was posted.
    const auto postedAt = [&] (const Event& event) { return (int) samplesSince (event.postedMs); };
    const auto& newest = events[(size_t) (size2 > 0 ? start2 + size2 - 1 : start1 + size1 - 1)];
    const int newestAt = postedAt (newest);
    // Events more than a second older than the newest are skipped. At 48000 Hz with the newest at
    // 60000, the limit is 12000; a newest event within the first second sets no limit.
    const int oldestKept = newestAt > (int) rate ? newestAt - (int) rate : std::numeric_limits<int>::min();

    // That time in samples: longer than the block, it is squeezed into it
    // (at most 32 blocks of it, the latest); shorter, it ends with the block.
    int sourceSamples = std::max (1, juce::roundToInt (samplesSince (nowMs)));
    // At 48000 Hz with a 512-sample block, 20 ms make 960 samples, so scale is 546 in steps of
    // 1/1024 and an event at 480 lands on 255. After only 5 ms, the 240 samples are moved by 272,
    // so an event at 120 lands on 392.
    const bool squeeze = sourceSamples > numSamples;
    int startSample = 0, scale = 1 << 10;
    if (squeeze)
    {
        // The cut keeps the end of a long gap: for 512 samples the longest is 16384, so a gap of
        // 48000 starts at 31616.
        const int longest = numSamples << 5;
        if (sourceSamples > longest)
        {
            startSample = sourceSamples - longest;
            sourceSamples = longest;
        }
        scale = (numSamples << 10) / sourceSamples;
    }
    else
    {
        startSample = numSamples - sourceSamples;
    }

    const auto place = [&] (const Event& event)
    {
        const int at = postedAt (event);
        // Without a cut, an event stamped just before the previous take but queued after it has a
        // negative time; it is kept, and the clamp below holds it inside the block.
        if (at < oldestKept || (squeeze && startSample > 0 && at < startSample))
            return;
        const int position = squeeze ? (int) (((std::int64_t) (at - startSample) * scale) >> 10) : at + startSample;
        notes::addMidiEvent (destination, event.bytes.data(), event.size, std::clamp (position, 0, numSamples - 1));
    };
    for (int i = 0; i < size1; ++i)
        place (events[(size_t) (start1 + i)]);
    for (int i = 0; i < size2; ++i)
        place (events[(size_t) (start2 + i)]);
    fifo.finishedRead (ready);
}

//==============================================================================
void ScopeFeed::push (const juce::AudioBuffer<float>& output, int numSamples, bool editorOpen) noexcept
{
    const int channels = output.getNumChannels();
    if (! editorOpen || channels < 1)
        return;

    // When the ring is nearly full, the block's start is kept and its end dropped, so unread
    // samples are never overwritten.
    const int n = std::min (std::clamp (numSamples, 0, output.getNumSamples()), fifo.getFreeSpace());
    if (n <= 0)
        return;

    const float* left = output.getReadPointer (0);
    // For a mono buffer both pointers name channel 0, and the average is the sample itself.
    const float* right = output.getReadPointer (std::min (channels - 1, 1));

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (n, start1, size1, start2, size2);
    for (int i = 0; i < size1; ++i)
        ring[(size_t) (start1 + i)] = (left[i] + right[i]) * 0.5f;
    for (int i = 0; i < size2; ++i)
        ring[(size_t) (start2 + i)] = (left[size1 + i] + right[size1 + i]) * 0.5f;
    fifo.finishedWrite (size1 + size2);
}

int ScopeFeed::read (float* destination, int maxCount) noexcept
{
    if (destination == nullptr || maxCount <= 0)
        return 0;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (std::min (maxCount, fifo.getNumReady()), start1, size1, start2, size2);
    std::copy_n (ring.begin() + start1, size1, destination);
    std::copy_n (ring.begin() + start2, size2, destination + size1);
    fifo.finishedRead (size1 + size2);
    return size1 + size2;
}

void MidiActivityFeed::push (std::uint8_t kind, int note, float value, bool editorOpen) noexcept
{
    if (! editorOpen || fifo.getFreeSpace() < 1)
        return;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 != 1)
        return;
    auto& record = ring[(size_t) (size1 == 1 ? start1 : start2)];
    record.kind = kind;
    // Clamped before narrowing: 300 becomes 127, where the bare cast would give 44.
    record.note = (std::uint8_t) std::clamp (note, 0, 127);
    record.value = finiteOr (value, 0.0f);
    fifo.finishedWrite (1);
}

int MidiActivityFeed::read (MidiActivity* destination, int maxCount) noexcept
{
    if (destination == nullptr || maxCount <= 0)
        return 0;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (std::min (maxCount, fifo.getNumReady()), start1, size1, start2, size2);
    std::copy_n (ring.begin() + start1, size1, destination);
    std::copy_n (ring.begin() + start2, size2, destination + size1);
    fifo.finishedRead (size1 + size2);
    return size1 + size2;
}

//==============================================================================
void setMacroName (MacroNames& names, juce::CriticalSection& lock, std::atomic<std::uint64_t>& stateRevision,
                   int index, const juce::String& name)
{
    if (index < 0 || index >= (int) names.size())
        return;
    {
        const juce::ScopedLock sl (lock);
        names[(size_t) index] = name.trim();
    }
    // Raised after the name is in place, so whoever sees the new revision can already read the new
    // name. An index out of range leaves it alone.
    stateRevision.fetch_add (1);
}

juce::String getMacroName (const MacroNames& names, const juce::CriticalSection& lock, int index)
{
    if (index < 0 || index >= (int) names.size())
        return {};
    const juce::ScopedLock sl (lock);
    return names[(size_t) index];
}

void toggleMacroPolarity (juce::AudioProcessorValueTreeState& parameters, int index)
{
    if (index < 0 || index > 7)
        return;

    const juce::String id = "macro" + juce::String (index + 1);
    auto* macro = findParameter (parameters, id);
    auto* polarity = findParameter (parameters, id + "-bipolar");
    if (macro == nullptr || polarity == nullptr)
        return;

    const bool bipolar = polarity->getValue() > 0.5f;
    const float v = macro->getValue();
    // Keeps the macro's setting across the switch: bipolar 0.75 lies half way from the centre to
    // the top and becomes 0.5, and unipolar 0.5 goes back to 0.75. The bipolar lower half has no
    // counterpart and becomes 0, so 0.25 returns as 0.5.
    const float moved = bipolar ? std::clamp (2.0f * v - 1.0f, 0.0f, 1.0f) : (v + 1.0f) * 0.5f;

    setInGesture (*macro, moved);
    setInGesture (*polarity, bipolar ? 0.0f : 1.0f);
}

//==============================================================================
float ccNumberToValue (int controller) noexcept
{
    // Index 0 stands for no controller, so numbers shift up by one and make 129 choices. The added
    // half aims at the middle of a step, away from its edges: controller 74 gives 75.5 / 129,
    // about 0.585.
    return ((float) std::clamp (controller + 1, 0, 128) + 0.5f) / 129.0f;
}

int ccValueToNumber (float value) noexcept
{
    if (! (value >= 0.0f)) // also NaN
        return -1;
    return choiceIndexFromNormalised (value, 129) - 1;
}

bool applyPendingMidiLearn (MidiLearnState& learn, juce::AudioProcessorValueTreeState& parameters)
{
    const auto [slot, controller] = learn.take();
    if (slot < 0 || slot > 3 || controller < 0)
        return false;

    // Slots 0 to 3 address cc1 to cc4. The number is set before the learn switch goes off, so a
    // listener to the switch finds the new controller in place. A missing parameter is skipped and
    // the result is still true.
    const juce::String prefix = "cc" + juce::String (slot + 1);
    if (auto* number = findParameter (parameters, prefix + "-number"))
        number->setValueNotifyingHost (ccNumberToValue (controller));
    if (auto* learnSwitch = findParameter (parameters, prefix + "-learn"))
        learnSwitch->setValueNotifyingHost (0.0f);
    return true;
}
} // namespace brevalon
