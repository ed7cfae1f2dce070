#pragma once

// The engine's driver: a juce::Synthesiser that owns the voices and the one
// sound and decides which voice plays a note. On top of JUCE's behaviour:
//  - the polyphony limit counts distinct sounding notes, not voices (unison,
//    oscillators and a note's release tail all live in one voice);
//  - when the limit is reached a note is stolen by priority ("Low" steals the
//    highest note, "High" the lowest, "Last" the oldest) and fades out over
//    4 ms while the new note starts on a free voice;
//  - a repeated note hands its oscillator phases to the new voice, and only the
//    newest released voice of that note keeps ringing beside it;
//  - mono mode with a held-note list, note priority, legato (the sounding voice
//    continues) and glide from the previous voice's pitch;
//  - a key-down table the processor uses to clean up hanging notes.
// Everything runs on the audio thread under the synthesiser's lock; nothing is
// allocated while notes play.

#include "engine/voice/VoiceDisplaySnapshot.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

namespace brevalon
{
class BrevalonVoice;
}

class BrevalonSynthesiser : public juce::Synthesiser
{
public:
    // One note held while mono mode is on.
    struct HeldNote
    {
        std::int32_t channel = 0;
        std::int32_t note = -1;
        float velocity = 0.0f;
    };

    static constexpr int heldNoteCapacity = 128;

    BrevalonSynthesiser();
    ~BrevalonSynthesiser() override = default;

    void noteOn (int midiChannel, int midiNoteNumber, float velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff) override;
    // Stops every voice on the channel (0 = all) and forgets the held keys, the
    // mono held-note list and the mono note (whatever the channel).
    void allNotesOff (int midiChannel, bool allowTailOff) override;
    // As juce::Synthesiser's (every note stopped, the rate handed to each
    // voice), the voices' own preparation for the rate shared out among a few
    // threads: hundreds of voices clear their filters' state for it.
    void setCurrentPlaybackSampleRate (double newRate) override;

    // Removes the first held entry with this channel and note (later entries move up).
    void removeHeldNote (int channel, int note) noexcept;
    // The held note mono mode plays by the note priority, or -1.
    int pickHeldNote() const noexcept;
    // Starts or continues the mono voice on a held entry.
    void startMonoNote (const HeldNote& entry, bool legato, bool glide);

    // Voices whose isVoiceActive() answers true, counted under the lock.
    int countActiveVoices() const;

    // For a caller that already holds the lock (the audio callback): voice i,
    // without taking the lock again.
    juce::SynthesiserVoice* heldVoice (int index) const noexcept { return voices.getUnchecked (index); }
    // False only for a voice known to be silent: one the passes found silent
    // and that no note has started on since (see voiceMayRender).
    bool mayBeActive (int index) const noexcept
    {
        return markedVoiceCount != voices.size() || index >= markedVoiceCapacity || voiceMayRender[(size_t) index] != 0;
    }
    // True unless every voice is known to be silent.
    bool anyVoiceMayBeActive() const noexcept;

    // The lock that guards the voices, the sound and the members below.
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    // Fills the snapshot (16 live voices; five arrays of 18 envelope values;
    // 1367 modulation values) under the lock; returns the live voice count.
    int captureDisplaySnapshot (brevalon::VoiceDisplaySnapshot& snapshot);
    // Only the modulation part: zeroes the 1367 values, then fills them from the
    // newest sounding voice.
    void captureNewestModulation (float* modulation);

    // Arms the 4 ms fade-out of a voice (it frees itself when the fade ends).
    static void fadeOut (brevalon::BrevalonVoice& voice) noexcept;

    std::array<HeldNote, heldNoteCapacity> heldNotes {};
    std::int32_t heldNoteCount = 0;
    std::array<bool, 128> keyDown {};

    // At most this many voices of the staged render are rendered side by side
    // (tests set 1 to compare with voices rendering one by one).
    std::int32_t voicesSideBySide = 4;

    std::int32_t voiceLimit = 1;   // polyphony limit in distinct notes
    std::int32_t notePriority = 1; // 0 Low, 1 Last, 2 High
    bool monoMode = false;
    bool legatoMode = false;
    std::int32_t monoNote = -1;
    std::int32_t monoChannel = 1;

protected:
    // The voices of one pass share one parameter-cache stamp: what the first
    // voice reads, the others find in the cache. Voices found silent are not
    // visited (see voiceMayRender).
    void renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples) override;
    using juce::Synthesiser::renderVoices;
    juce::SynthesiserVoice* findFreeVoice (juce::SynthesiserSound* sound, int midiChannel, int midiNoteNumber,
                                           bool stealIfAllBusy) const override;
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* sound, int midiChannel,
                                              int midiNoteNumber) const override;

private:
    void polyNoteOn (int midiChannel, int midiNoteNumber, float velocity);
    void monoNoteOn (int midiChannel, int midiNoteNumber, float velocity);
    juce::SynthesiserVoice* findNewestVoice() const noexcept;
    // startVoice, marking the voice to be visited by the passes from now on.
    void startMarkedVoice (juce::SynthesiserVoice* voice, juce::SynthesiserSound* sound, int midiChannel,
                           int midiNoteNumber, float velocity);
    // Every voice of the pass, in order, but those marked silent.
    void renderMarkedVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples);
    // True when `candidate` is preferred over `current` as the voice to steal.
    bool preferredVictim (const juce::SynthesiserVoice& candidate, const juce::SynthesiserVoice& current) const noexcept;

    // A voice found silent after its render is left out of the passes after it
    // until a note starts on it (only startVoice makes a voice sound), so that
    // the hundreds of idle voices are not each touched at every block. Indexed
    // as `voices`; while their count differs from the count marked, every
    // voice is visited and marked again.
    static constexpr int markedVoiceCapacity = 1024;
    std::array<std::uint8_t, markedVoiceCapacity> voiceMayRender {};
    int markedVoiceCount = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrevalonSynthesiser)
};
