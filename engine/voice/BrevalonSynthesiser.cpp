/*
 * Chooses the voice for each note, fades out stolen voices and renders what sounds. A note-on
 * takes the polyphonic path, which releases older copies of the note and asks findFreeVoice for a
 * voice, or the mono path, which picks one entry from the list of held keys. Both paths end in
 * startMarkedVoice, which marks the voice for rendering; the render pass skips voices marked 0 and
 * refreshes the mark of each voice it visits. Data for a new voice (phases, glide, legato) is
 * written into it before the start. The marks go by position in the voice array and are valid only
 * while the number of voices equals the number marked.
 */
#include "engine/voice/BrevalonSynthesiser.h"

#include "engine/voice/BrevalonVoice.h"
#include "engine/voice/MemoryPages.h"
#include "engine/voice/VoiceBlockOutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using brevalon::BrevalonVoice;

namespace
{
BrevalonVoice* asBrevalon (juce::SynthesiserVoice* voice) noexcept
{
    // A null pointer or a voice of another class gives null, so callers can pass the result of a
    // search that found nothing.
    return dynamic_cast<BrevalonVoice*> (voice);
}

bool isFading (const juce::SynthesiserVoice& voice) noexcept
{
    const auto* v = dynamic_cast<const BrevalonVoice*> (&voice);
    // A voice of another class has no fade countdown and counts as not fading.
    return v != nullptr && v->fadeCountdown > 0;
}

// Active and not fading out.
bool isSounding (juce::SynthesiserVoice& voice) noexcept
{
    return voice.isVoiceActive() && ! isFading (voice);
}

// a started later than b (larger note-on time).
bool isNewer (const juce::SynthesiserVoice& a, const juce::SynthesiserVoice& b) noexcept
{
    return b.wasStartedBefore (a);
}

// The newest of the voices that match, or null.
template <typename Matches>
juce::SynthesiserVoice* newestVoiceWhere (const juce::OwnedArray<juce::SynthesiserVoice>& voices, Matches&& matches)
{
    juce::SynthesiserVoice* newest = nullptr;
    // isNewer is strict, so with equal note-on times the voice nearer the front of the array
    // stays.
    for (auto* voice : voices)
        if (voice != nullptr && matches (*voice))
            if (newest == nullptr || isNewer (*voice, *newest))
                newest = voice;
    return newest;
}
} // namespace

BrevalonSynthesiser::BrevalonSynthesiser() = default;

void BrevalonSynthesiser::fadeOut (BrevalonVoice& voice) noexcept
{
    // The fade length in samples: 44100 Hz gives 176 (176.4 cut off). The lower bound of 1 keeps
    // the division below defined at a very low or zero rate, and a countdown above 0 is also what
    // isFading tests.
    const int countdown = std::max (1, static_cast<int> (voice.getSampleRate() * 0.004));
    voice.fadeCountdown = countdown;
    // The step is a share of the present gain, not of 1, so countdown steps add up to just what is
    // left: a gain of 0.5 over 176 samples falls by about 0.00284 per sample.
    voice.fadeStep = voice.fadeGain / static_cast<float> (countdown);
}

bool BrevalonSynthesiser::preferredVictim (const juce::SynthesiserVoice& candidate,
                                           const juce::SynthesiserVoice& current) const noexcept
{
    // The comparisons are strict, so between two voices on the same note, cases 0 and 2 keep the
    // one already chosen. A priority other than 0 and 2 is treated as Last.
    switch (notePriority)
    {
        case 0: return candidate.getCurrentlyPlayingNote() > current.getCurrentlyPlayingNote(); // Low keeps the low notes
        case 2: return candidate.getCurrentlyPlayingNote() < current.getCurrentlyPlayingNote(); // High keeps the high notes
        default: return candidate.wasStartedBefore (current);                                      // Last keeps the new notes
    }
}

//==============================================================================
void BrevalonSynthesiser::renderVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples)
{
    // The cache of the first voice's context (voices with another cache keep
    // taking a stamp per render).
    auto* first = voices.isEmpty() ? nullptr : dynamic_cast<brevalon::BrevalonVoice*> (voices.getUnchecked (0));
    const auto* context = first != nullptr ? first->renderContext() : nullptr;
    auto* cache = context != nullptr ? context->parameterCache : nullptr;
    if (cache == nullptr)
    {
        renderMarkedVoices (outputAudio, startSample, numSamples);
        return;
    }
    // The stamp stands only while this pass runs. It goes back to 0 afterwards, so a render
    // outside a pass does not find the stamp of an old one.
    cache->passStamp = cache->nextStamp();
    renderMarkedVoices (outputAudio, startSample, numSamples);
    cache->passStamp = 0;
}

void BrevalonSynthesiser::renderMarkedVoices (juce::AudioBuffer<float>& outputAudio, int startSample, int numSamples)
{
    const int count = voices.size();
    // A changed count means that the positions may no longer belong to the same voices, so the old
    // marks are dropped.
    if (count != markedVoiceCount)
    {
        if (count > markedVoiceCapacity)
        {
            // The fixed mark array cannot hold this many voices. JUCE's own loop renders them, and
            // -1 never equals a voice count, so mayBeActive and anyVoiceMayBeActive do not rely on
            // marks either.
            markedVoiceCount = -1;
            juce::Synthesiser::renderVoices (outputAudio, startSample, numSamples);
            return;
        }
        // Nothing is known yet about these voices, so each is visited once in this pass and then
        // marked by what is found.
        std::fill_n (voiceMayRender.begin(), count, std::uint8_t { 1 });
        markedVoiceCount = count;
    }

    // Voices that take the staged render go in groups of consecutive voices,
    // rendered side by side; any other voice first finishes the group before
    // it, so that what the voices add to the outputs keeps their order.
    constexpr int groupCapacity = brevalon::VoiceRenderContext::renderGroupSize;
    // Both bounds matter. Above the capacity the group arrays would overflow; at 0 the test
    // ++grouped == groupSize would not come true and the arrays would be written past their end.
    const int groupSize = std::clamp<int> (voicesSideBySide, 1, groupCapacity);
    std::array<BrevalonVoice*, groupCapacity> group {};
    std::array<int, groupCapacity> groupIndices {};
    int grouped = 0;
    const auto mark = [this] (int i)
    {
        // JUCE reports note -1 for a voice that plays nothing. Such a voice gets 0 and is skipped
        // from the next pass on, until startMarkedVoice sets it to 1 again.
        voiceMayRender[(size_t) i] = voices.getUnchecked (i)->getCurrentlyPlayingNote() >= 0 ? 1 : 0;
    };
    const auto renderGroup = [&]
    {
        // Callers finish the group without checking whether there is one; with nothing grouped,
        // group[0] is no valid voice to take a context from.
        if (grouped == 0)
            return;
        // The loop below admits only voices with the same context to a group, so the buses of the
        // first member serve them all.
        auto* ctx = group[0]->renderContext();
        brevalon::VoiceBlockOutput output (outputAudio, ctx->buses.masterFilter, ctx->buses.directOut, ctx->buses.laneA,
                                          ctx->buses.laneB);
        BrevalonVoice::renderStagedGroup (group.data(), grouped, output, startSample, numSamples);
        for (int m = 0; m < grouped; ++m)
        {
            // The mark is taken after endRender, so a note that ends there is already seen as
            // ended.
            group[(size_t) m]->endRender();
            mark (groupIndices[(size_t) m]);
        }
        grouped = 0;
    };

    for (int i = 0; i < count; ++i)
    {
        if (voiceMayRender[(size_t) i] == 0)
            continue;
        auto* voice = voices.getUnchecked (i);
        auto* brevalonVoice = asBrevalon (voice);
        // Voices of another render context (or none) render alone.
        if (brevalonVoice == nullptr || brevalonVoice->renderContext() == nullptr
            || (grouped > 0 && brevalonVoice->renderContext() != group[0]->renderContext()))
        {
            renderGroup();
            voice->renderNextBlock (outputAudio, startSample, numSamples);
            mark (i);
            continue;
        }
        // The second argument is the place the voice would take in the group. A voice turned away
        // here is not rendered in this pass, so the waiting group can stay open without changing
        // the order of the outputs.
        if (! brevalonVoice->beginRender (numSamples, grouped))
        {
            mark (i);
            continue;
        }
        if (! brevalonVoice->stagedRenderApplies())
        {
            renderGroup();
            auto* ctx = brevalonVoice->renderContext();
            brevalon::VoiceBlockOutput output (outputAudio, ctx->buses.masterFilter, ctx->buses.directOut, ctx->buses.laneA,
                                              ctx->buses.laneB);
            brevalonVoice->renderPerSample (output, startSample, numSamples);
            brevalonVoice->endRender();
            mark (i);
            continue;
        }
        // The voice has begun its render but is computed only when the group is full or is
        // finished early by renderGroup, so each voice put here depends on a later renderGroup
        // call.
        group[(size_t) grouped] = brevalonVoice;
        groupIndices[(size_t) grouped] = i;
        if (++grouped == groupSize)
            renderGroup();
    }
    // Renders the last group if it did not fill up: with a group size of 4, six staged voices make
    // one group of four in the loop and one of two here.
    renderGroup();
}

void BrevalonSynthesiser::startMarkedVoice (juce::SynthesiserVoice* voice, juce::SynthesiserSound* sound, int midiChannel,
                                            int midiNoteNumber, float velocity)
{
    const int index = voices.indexOf (voice);
    // Notes must start through this method and not by startVoice alone: a voice whose mark stayed
    // 0 would hold a note but be left out of the render passes. Positions beyond the array need no
    // mark, since marks are not used for that many voices.
    if (index >= 0 && index < markedVoiceCapacity)
        voiceMayRender[(size_t) index] = 1;
    startVoice (voice, sound, midiChannel, midiNoteNumber, velocity);
}

void BrevalonSynthesiser::noteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // The key table is kept in both modes and before a voice is sought, so a key counts as down
    // even when no voice is found for it.
    if (midiNoteNumber >= 0 && midiNoteNumber < 128)
        keyDown[(size_t) midiNoteNumber] = true;

    if (monoMode)
        monoNoteOn (midiChannel, midiNoteNumber, velocity);
    else
        polyNoteOn (midiChannel, midiNoteNumber, velocity);
}

void BrevalonSynthesiser::polyNoteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    // juce::CriticalSection can be entered again by the thread that holds it, so findFreeVoice may
    // take the same lock below.
    const juce::ScopedLock sl (lock);

    for (auto* sound : sounds)
    {
        if (! sound->appliesToNote (midiNoteNumber) || ! sound->appliesToChannel (midiChannel))
            continue;

        // Every voice of this note goes into its release; the first is the one
        // whose phases the new voice continues.
        juce::SynthesiserVoice* previous = nullptr;
        for (auto* voice : voices)
        {
            if (voice->getCurrentlyPlayingNote() == midiNoteNumber && voice->isPlayingChannel (midiChannel))
            {
                // The old voices are let go with a tail, not cut off, so the previous one still
                // has its oscillator state when its phases are read further down.
                voice->stopNote (1.0f, true);
                if (previous == nullptr)
                    previous = voice;
            }
        }

        auto* chosen = findFreeVoice (sound, midiChannel, midiNoteNumber, isNoteStealingEnabled());
        if (chosen == nullptr)
            continue;

        auto* from = asBrevalon (previous);
        auto* to = asBrevalon (chosen);
        // Nothing is handed over for a note that was not playing, or when the chosen voice is the
        // previous one itself and already has these phases.
        if (from != nullptr && to != nullptr && from != to)
        {
            for (int o = 0; o < 3; ++o)
                for (size_t s = 0; s < (size_t) brevalon::unisonSlotCount; ++s)
                    to->phaseHandOver.phases[(size_t) o][s] = from->oscillatorState (o).slots[s].phase;
            to->phaseHandOver.subPhase = from->subState().copies[0].phase;
            // The hand-over must be complete before startMarkedVoice, because JUCE's startVoice
            // calls the voice's startNote at once.
            to->phaseHandOver.pending = true;
        }
        startMarkedVoice (chosen, sound, midiChannel, midiNoteNumber, velocity);
    }
}

juce::SynthesiserVoice* BrevalonSynthesiser::findFreeVoice (juce::SynthesiserSound* sound, int midiChannel,
                                                            int midiNoteNumber, bool stealIfAllBusy) const
{
    juce::ignoreUnused (midiChannel);
    const juce::ScopedLock sl (lock);

    // One pass: the first free voice, the distinct sounding notes and whether
    // this note is among them.
    juce::SynthesiserVoice* freeVoice = nullptr;
    // Notes are counted, not voices: voices on 60, 60 and 64 give distinctNotes 2.
    std::array<bool, 128> noteSounds {};
    int distinctNotes = 0;
    bool noteIsSounding = false;
    for (auto* voice : voices)
    {
        if (voice == nullptr)
            continue;
        if (! voice->isVoiceActive())
        {
            if (freeVoice == nullptr && voice->canPlaySound (sound))
                freeVoice = voice;
            continue;
        }
        // A fading voice no longer counts, so a stolen note gives up its place under the limit at
        // once, while its fade is still running.
        if (isFading (*voice) || ! voice->canPlaySound (sound))
            continue;
        const int note = voice->getCurrentlyPlayingNote();
        if (note < 0 || note >= 128)
            continue;
        if (! noteSounds[(size_t) note])
        {
            noteSounds[(size_t) note] = true;
            ++distinctNotes;
        }
        noteIsSounding = noteIsSounding || note == midiNoteNumber;
    }

    // 1. A repeated note: only the newest released voice of it rings on.
    if (noteIsSounding)
    {
        // Voices already fading are left out, so a second repeat of the note does not arm their
        // fade again and stretch it.
        const auto releasedCopy = [midiNoteNumber, sound] (juce::SynthesiserVoice& voice)
        {
            return voice.getCurrentlyPlayingNote() == midiNoteNumber && ! voice.isKeyDown() && voice.canPlaySound (sound)
                   && isSounding (voice);
        };
        auto* newest = newestVoiceWhere (voices, releasedCopy);
        for (auto* voice : voices)
            if (voice != nullptr && voice != newest && releasedCopy (*voice))
                if (auto* v = asBrevalon (voice))
                    fadeOut (*v);
        // The note already has its place among the distinct notes, so the limit is not checked.
        // Without a free voice the search goes on and takes one from another note.
        if (freeVoice != nullptr)
            return freeVoice;
    }
    // 2. Below the limit.
    else if (distinctNotes < voiceLimit && freeVoice != nullptr)
    {
        // With a limit of 4 and 60, 64 and 67 sounding, a new 72 is the fourth note and nothing is
        // stolen.
        return freeVoice;
    }

    // Every voice is busy: steal only when allowed.
    if (! stealIfAllBusy)
        return nullptr;

    // 4. The victim note by priority.
    juce::SynthesiserVoice* candidate = nullptr;
    for (auto* voice : voices)
    {
        if (voice == nullptr || ! voice->canPlaySound (sound) || ! isSounding (*voice))
            continue;
        const int note = voice->getCurrentlyPlayingNote();
        // The new note itself is not a victim, so repeating a key does not fade its own ringing
        // copy here.
        if (note < 0 || note >= 128 || note == midiNoteNumber)
            continue;
        if (candidate == nullptr || preferredVictim (*voice, *candidate))
            candidate = voice;
    }
    // Without a victim the limit gives way: with a limit of 0 and nothing sounding, the note still
    // gets the free voice. The result is null when there is no free voice either, and the callers
    // then start nothing.
    if (candidate == nullptr)
        return freeVoice;

    // 5. Every voice of the victim note fades out.
    const int victim = candidate->getCurrentlyPlayingNote();
    // The whole note goes, not just the candidate. With a limit of 2, priority Last and 60 older
    // than 64, a new 67 fades each sounding voice on 60, and 64 and 67 remain.
    for (auto* voice : voices)
        if (voice != nullptr && voice->getCurrentlyPlayingNote() == victim && voice->canPlaySound (sound) && isSounding (*voice))
            if (auto* v = asBrevalon (voice))
                fadeOut (*v);

    // 6. The new note starts on a free voice; only when every voice is busy is a
    //    sounding voice taken over directly.
    if (freeVoice != nullptr)
        return freeVoice;
    return findVoiceToSteal (sound, midiChannel, midiNoteNumber);
}

juce::SynthesiserVoice* BrevalonSynthesiser::findVoiceToSteal (juce::SynthesiserSound* sound, int midiChannel,
                                                               int midiNoteNumber) const
{
    juce::ignoreUnused (midiChannel, midiNoteNumber);
    const juce::ScopedLock sl (lock);
    juce::SynthesiserVoice* candidate = nullptr;
    for (auto* voice : voices)
    {
        // This search looks at single voices and does not leave out the new note. It gives null
        // when no voice that can play the sound is sounding.
        if (voice == nullptr || ! voice->canPlaySound (sound) || ! isSounding (*voice))
            continue;
        if (candidate == nullptr || preferredVictim (*voice, *candidate))
            candidate = voice;
    }
    return candidate;
}

//==============================================================================
void BrevalonSynthesiser::removeHeldNote (int channel, int note) noexcept
{
    // heldNoteCount is a public member, so it is brought into range before it is used as an index.
    const int count = std::clamp (static_cast<int> (heldNoteCount), 0, heldNoteCapacity);
    for (int i = 0; i < count; ++i)
    {
        if (heldNotes[(size_t) i].channel == channel && heldNotes[(size_t) i].note == note)
        {
            // Moving the later entries up keeps the list in the order the keys were pressed, which
            // pickHeldNote needs to find the newest key at the end.
            for (int j = i; j + 1 < count; ++j)
                heldNotes[(size_t) j] = heldNotes[(size_t) (j + 1)];
            heldNotes[(size_t) (count - 1)] = HeldNote {};
            heldNoteCount = count - 1;
            return;
        }
    }
}

int BrevalonSynthesiser::pickHeldNote() const noexcept
{
    const int count = std::clamp (static_cast<int> (heldNoteCount), 0, heldNoteCapacity);
    if (count == 0)
        return -1;
    // The list is in press order, so for Last the end is the newest key. With 67, 60 and 64
    // pressed in that order, Last gives index 2, Low index 1 and High index 0.
    if (notePriority == 1)
        return count - 1;
    if (count == 1)
        return 0;
    int best = 0;
    for (int i = 1; i < count; ++i)
    {
        const int note = heldNotes[(size_t) i].note;
        const int bestNote = heldNotes[(size_t) best].note;
        // The strict comparison keeps the earlier entry when the same note is held on two
        // channels. A priority other than 0 and 1 picks the highest note.
        if (notePriority == 0 ? note < bestNote : note > bestNote)
            best = i;
    }
    return best;
}

void BrevalonSynthesiser::monoNoteOn (int midiChannel, int midiNoteNumber, float velocity)
{
    const juce::ScopedLock sl (lock);
    // Kept from before the start, because startMonoNote overwrites monoNote. A value of 0 or more
    // means a mono note was set, which legato and glide depend on.
    const int previousNote = monoNote;

    // Removing the key first makes a repeated press move to the end of the list instead of
    // standing there twice, where one note-off would leave a copy behind.
    removeHeldNote (midiChannel, midiNoteNumber);
    if (heldNoteCount < heldNoteCapacity)
        heldNotes[(size_t) heldNoteCount++] = HeldNote { midiChannel, midiNoteNumber, velocity };

    const int i = pickHeldNote();
    if (i < 0)
        return;
    const HeldNote entry = heldNotes[(size_t) i];
    // Tells a new press of the sounding key, which must start again, from a key that merely joins
    // the list. With Low and 60 playing, pressing 64 picks 60 again and nothing starts; pressing
    // 60 again restarts it.
    const bool justPlayed = entry.note == midiNoteNumber && entry.channel == midiChannel;
    if (entry.note != monoNote || justPlayed)
        startMonoNote (entry, legatoMode && previousNote >= 0, previousNote >= 0);
}

void BrevalonSynthesiser::noteOff (int midiChannel, int midiNoteNumber, float velocity, bool allowTailOff)
{
    if (midiNoteNumber >= 0 && midiNoteNumber < 128)
        keyDown[(size_t) midiNoteNumber] = false;

    if (! monoMode)
    {
        juce::Synthesiser::noteOff (midiChannel, midiNoteNumber, velocity, allowTailOff);
        return;
    }

    const juce::ScopedLock sl (lock);
    removeHeldNote (midiChannel, midiNoteNumber);
    const int i = pickHeldNote();
    // No key is left. The note to release is the one mono mode plays, on the channel it was
    // started on, which need not be the key just let go. The qualified call reaches JUCE's
    // version; a plain call would come back into this method.
    if (i < 0)
    {
        if (monoNote >= 0)
            juce::Synthesiser::noteOff (monoChannel, monoNote, velocity, allowTailOff);
        monoNote = -1;
        return;
    }
    const HeldNote entry = heldNotes[(size_t) i];
    // Letting go of a key that is not the sounding one changes nothing. With Last and 60 then 64
    // held, releasing 64 returns to 60, while releasing 60 lets 64 play on.
    if (entry.note != monoNote)
        startMonoNote (entry, legatoMode, true);
}

void BrevalonSynthesiser::startMonoNote (const HeldNote& entry, bool legato, bool glide)
{
    const juce::ScopedLock sl (lock);

    // The sound that plays this note.
    juce::SynthesiserSound* sound = nullptr;
    for (auto* s : sounds)
    {
        if (s->appliesToNote (entry.note) && s->appliesToChannel (entry.channel))
        {
            sound = s;
            break;
        }
    }
    if (sound == nullptr)
        return;

    // 2. The voice that plays the mono note now: the newest; older ones release.
    juce::SynthesiserVoice* current = nullptr;
    if (monoNote >= 0)
    {
        const auto playsMonoNote = [this, sound] (juce::SynthesiserVoice& voice)
        {
            return voice.canPlaySound (sound) && isSounding (voice) && voice.getCurrentlyPlayingNote() == monoNote
                   && voice.isPlayingChannel (monoChannel);
        };
        // A fading voice does not match, so the mono line is not continued on a voice that is
        // about to fall silent.
        current = newestVoiceWhere (voices, playsMonoNote);
        for (auto* voice : voices)
            if (voice != nullptr && voice != current && playsMonoNote (*voice))
                voice->stopNote (1.0f, true);
    }

    // 3-5.
    auto* currentVoice = asBrevalon (current);
    // A kept voice is not released here but started again with the new note. Without legato this
    // happens only if the voice itself says that it holds through a stop.
    const bool keep = current != nullptr && (legato || (currentVoice != nullptr && currentVoice->holdsThroughStop()));
    // Read before the old voice is stopped, and handed to the new voice below as the pitch to
    // glide from. 0 stands for no previous pitch and is not handed on.
    const float previousFrequency = currentVoice != nullptr ? currentVoice->targetFrequency : 0.0f;
    if (current != nullptr && ! keep)
        current->stopNote (1.0f, true);

    // The voice that plays the note.
    juce::SynthesiserVoice* chosen = current;
    if (! keep)
    {
        // The old voice was released above, so the search sees it as stopped. Stealing is allowed
        // here whatever the synthesiser's own setting.
        chosen = findFreeVoice (sound, entry.channel, entry.note, true);
        if (chosen == nullptr)
            return;
        if (previousFrequency > 0.0f)
            if (auto* v = asBrevalon (chosen))
                v->targetFrequency = previousFrequency;
    }

    // 7-8.
    if (auto* v = asBrevalon (chosen))
    {
        // Both flags must be set before the start: on a voice that still has a sound, JUCE's
        // startVoice first calls stopNote without a tail and then startNote, and the voice needs
        // them in both.
        v->legatoHandOver = legato;
        v->glideRequested = glide;
    }
    startMarkedVoice (chosen, sound, entry.channel, entry.note, entry.velocity);
    // Recorded only once a voice has been started, with the channel of the held entry, so that
    // noteOff later addresses this same voice.
    monoNote = entry.note;
    monoChannel = entry.channel;
}

void BrevalonSynthesiser::allNotesOff (int midiChannel, bool allowTailOff)
{
    juce::Synthesiser::allNotesOff (midiChannel, allowTailOff);
    keyDown.fill (false);
    // If old entries stayed, a later mono noteOff could pick one of them and start a note whose
    // key is long up.
    heldNotes.fill (HeldNote {});
    heldNoteCount = 0;
    monoNote = -1;
}

void BrevalonSynthesiser::setCurrentPlaybackSampleRate (double newRate)
{
    // An unchanged rate returns before anything is stopped, so sounding notes play on.
    if (newRate == getSampleRate())
        return;

    const juce::ScopedLock sl (lock);
    // Must come before the swap: the base method stops notes as well, but by then it sees an empty
    // voice array.
    allNotesOff (0, false);

    // JUCE's own bookkeeping of the rate, over no voices; then the voices, each
    // writing only itself.
    juce::OwnedArray<juce::SynthesiserVoice> held;
    held.swapWith (voices);
    juce::Synthesiser::setCurrentPlaybackSampleRate (newRate);
    // The voices are back before the lock is released, so code that takes the lock never sees the
    // empty array. Their number and order are as before, so the render marks still fit.
    voices.swapWith (held);
    brevalon::memorypages::shareOut ((std::size_t) voices.size(),
                                     [this, newRate] (std::size_t i) { voices.getUnchecked ((int) i)->setCurrentPlaybackSampleRate (newRate); });
}

int BrevalonSynthesiser::countActiveVoices() const
{
    const juce::ScopedLock sl (lock);
    int count = 0;
    // Released and fading voices count as long as they answer active, so the result can exceed the
    // number of keys held.
    for (auto* voice : voices)
        if (voice != nullptr && voice->isVoiceActive())
            ++count;
    return count;
}

bool BrevalonSynthesiser::anyVoiceMayBeActive() const noexcept
{
    const int count = voices.size();
    // The marks do not fit this voice array, so as long as there is a voice, it is taken as
    // possibly sounding.
    if (count != markedVoiceCount)
        return count > 0;
    // The marks eight at a time.
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        std::uint64_t word;
        // Copying the bytes avoids reading the array through a pointer of another type and
        // alignment. A single mark that is set makes the word nonzero in either byte order. With
        // 20 voices, two words cover 0 to 15 and the loop below checks 16 to 19.
        std::memcpy (&word, voiceMayRender.data() + i, sizeof (word));
        if (word != 0)
            return true;
    }
    for (; i < count; ++i)
        if (voiceMayRender[(size_t) i] != 0)
            return true;
    return false;
}

//==============================================================================
juce::SynthesiserVoice* BrevalonSynthesiser::findNewestVoice() const noexcept
{
    // Takes no lock itself; captureDisplaySnapshot calls it while holding the lock. A fading voice
    // can be the result here, unlike in captureNewestModulation.
    return newestVoiceWhere (voices, [] (juce::SynthesiserVoice& voice) { return voice.isVoiceActive(); });
}

int BrevalonSynthesiser::captureDisplaySnapshot (brevalon::VoiceDisplaySnapshot& snapshot)
{
    auto& liveVoices = snapshot.liveVoices;
    auto& playheadSeconds = snapshot.playheadSeconds;
    auto& normalisedLevel = snapshot.normalisedLevel;
    auto& segment = snapshot.segment;
    auto& segmentStartLevel = snapshot.segmentStartLevel;
    auto& progress = snapshot.progress;
    // -1 means that no voice is on this envelope; the loop below relies on it to accept the first
    // voice it meets.
    playheadSeconds.fill (-1.0f);
    segment.fill (-1.0f);
    progress.fill (-1.0f);
    normalisedLevel.fill (0.0f);
    segmentStartLevel.fill (0.0f);
    snapshot.modulation.fill (0.0f);

    const juce::ScopedLock sl (lock);
    int count = 0;
    for (auto* voice : voices)
    {
        auto* v = asBrevalon (voice);
        if (v == nullptr || ! v->isVoiceActive())
            continue;

        // 2.1 Distinct voices (the copies of one key show once).
        if (count < brevalon::liveVoiceCount)
        {
            brevalon::LiveVoice entry;
            entry.key = std::clamp (static_cast<float> (v->playedNote()) / 127.0f, 0.0f, 1.0f);
            entry.velocity = v->curvedVelocity();
            entry.releaseVelocity = v->releaseVelocityValue();
            entry.sounding = v->isAnySourceSounding();
            bool seen = false;
            for (int j = 0; j < count && ! seen; ++j)
            {
                const auto& other = liveVoices[(size_t) j];
                // Neighbouring keys lie 1/127, about 0.0079, apart, so the tolerance of 0.0001
                // absorbs rounding but does not merge two keys.
                seen = std::abs (other.key - entry.key) <= 1.0e-4f && std::abs (other.velocity - entry.velocity) <= 1.0e-4f
                       && std::abs (other.releaseVelocity - entry.releaseVelocity) <= 1.0e-4f
                       && other.sounding == entry.sounding;
            }
            if (! seen)
                liveVoices[(size_t) count++] = entry;
        }

        // 2.2 Every envelope shows the voice with the least elapsed time on it.
        for (size_t k = 0; k < playheadSeconds.size(); ++k)
        {
            const auto& e = v->envelope (static_cast<int> (k));
            const int s = e.segment;
            // The position is worked out between nodes s and s + 1, so a voice before the first
            // segment or on the last node has nothing to show.
            if (s < 0 || s + 1 >= e.table.count)
                continue;
            const auto& from = e.table.nodes[(size_t) s];
            const auto& to = e.table.nodes[(size_t) (s + 1)];
            const auto phase = static_cast<float> (e.phase);
            // Places the phase between the two nodes: from 0.2 to 0.6 at phase 0.5 gives 0.4. The
            // cap keeps a phase beyond 1 from running past the end node.
            const float t = from.x + (to.x - from.x) * std::min (phase, 1.0f);
            // Written with negated comparisons so that a NaN is skipped too. With equal times the
            // voice met first stays.
            if (! (t >= 0.0f) || (playheadSeconds[k] >= 0.0f && ! (t < playheadSeconds[k])))
                continue;
            playheadSeconds[k] = t;
            // Takes the gain back out of the output to give the bare level; a gain near zero gives
            // 0 instead of a huge or undefined quotient.
            normalisedLevel[k] = e.settings.gain > 1.0e-6f ? e.output / e.settings.gain : 0.0f;
            segment[k] = static_cast<float> (s);
            segmentStartLevel[k] = e.startLevel;
            progress[k] = std::clamp (phase, 0.0f, 1.0f);
        }
    }

    // 3. The newest voice's modulation.
    if (auto* newest = asBrevalon (findNewestVoice()))
        newest->collectModulation (snapshot.modulation.data());
    snapshot.liveVoiceCount = count;
    return count;
}

void BrevalonSynthesiser::captureNewestModulation (float* modulation)
{
    // The array must have room for voiceDestinationCount floats. It is cleared first, so it holds
    // zeros when no voice is sounding.
    std::fill (modulation, modulation + brevalon::voiceDestinationCount, 0.0f);
    const juce::ScopedLock sl (lock);
    if (auto* v = asBrevalon (newestVoiceWhere (voices, isSounding)))
        v->collectModulation (modulation);
}
