/*
 * Plays a looping note pattern and four automation lanes, block by block, from host time or held
 * keys. PatternSequencer::run settles whether to play and from where, then steps sample by sample,
 * ending old notes before starting new ones. It leaves its advance, restart flag and host beat for
 * LanePlayer::run, which must therefore run after it in the same block. Positions and sounding
 * notes carry over between blocks, while the playheads are atomics that other threads can read.
 */
#include "engine/processor/notes/PatternPlayer.h"

#include "engine/modulation/Curves.h"

#include <algorithm>
#include <cmath>

namespace brevalon::notes
{
namespace
{
    // At 120 BPM this tolerance is 25 ms; smaller differences between predicted and reported host
    // time leave the position alone.
    constexpr double hostJumpBeats = 0.05;

    // Beats that pass per sample at the block's tempo.
    double beatsPerSample (const BlockInfo& block) noexcept
    {
        const double rate = std::isfinite (block.sampleRate) ? std::max (1.0, block.sampleRate) : 1.0;
        // 120 BPM at 48000 Hz gives 2 / 48000 beats per sample. A zero, negative or non-finite
        // tempo yields 0, which makes musical time stand still.
        const double perSample = block.tempo / 60.0 / rate;
        return std::isfinite (perSample) && perSample > 0.0 ? perSample : 0.0;
    }

    int noteCountOf (const PatternSnapshot& pattern) noexcept
    {
        return std::clamp (pattern.noteCount, 0, SequencerPattern::maxNotes);
    }
} // namespace

bool sequencerFollowsHost (const NoteParameters& parameters) noexcept
{
    return choiceIndexFromNormalised (params::readOr (parameters.seqTrigger, 0.0f), 2) == 1;
}

bool isSequencerActive (const NoteParameters& parameters, const PatternSnapshot& pattern) noexcept
{
    if (noteCountOf (pattern) < 1 || ! isOn (parameters.seqNotes, true))
        return false;

    // A key-triggered pattern counts as active at once; one that follows the host also needs
    // seqFollow, which transposes it by the keys.
    return ! sequencerFollowsHost (parameters) || isOn (parameters.seqFollow, false);
}

double swungStart (std::int32_t start, double swing, double length) noexcept
{
    double s = start;
    // Only notes exactly on an odd-numbered sixteenth are delayed, by up to 0.36 of a sixteenth:
    // swing 0.5 shifts them by 0.18. Notes off that grid keep their place.
    if (start % ticksPerSixteenth == 0 && (start / ticksPerSixteenth) % 2 != 0)
        s += swing * 0.36 * ticksPerSixteenth;
    // The cap keeps a delayed note at least one tick before the wrap, so it is still reached in
    // this pass.
    return std::min (s, length - 1.0);
}

//==============================================================================
PatternSequencer::PatternSequencer()
{
    // startNote refuses notes beyond this capacity, so push_back never reallocates.
    sequencerSounding.reserve ((size_t) soundingCapacity);
}

void PatternSequencer::reset() noexcept
{
    // Sounding notes are dropped without note-offs, so silencing the synthesiser is up to the
    // caller. The negative expectedHostBeat below makes the next host-following block locate
    // itself afresh.
    sequencerSounding.clear();
    sequencerPosition = 0.0;
    sequencerPlaying = false;
    sequencerHeld = false;
    expectedHostBeat = -1.0;
    sequencerTranspose = 0;
    sequencerAdvance = 0.0;
    lanesRestart = false;
    lanesHostBeat = -1.0;
    sequencerPlayhead.store (-1.0, std::memory_order_relaxed);
}

void PatternSequencer::endAll (juce::MidiBuffer& notes) noexcept
{
    // The note-offs go to sample 0, ahead of whatever the block starts later.
    for (const auto& sounding : sequencerSounding)
        addNoteOff (notes, 1, sounding.note, 0);
    sequencerSounding.clear();
}

void PatternSequencer::startNote (juce::MidiBuffer& notes, const PatternNote& note, double length,
                                  double ticksPerSample, double gate, bool legato, int t) noexcept
{
    const int pitch = std::clamp (sequencerTranspose + note.pitch, 0, 127);
    // With 24 ticks, 0.01 ticks per sample and gate 0.5, the note lasts 1200 samples. The pattern
    // length limits longer notes, and a stopped clock gives 0 instead of dividing by zero.
    double samples = ticksPerSample > 0.0 ? std::min (length, (double) note.len) / ticksPerSample * gate : 0.0;
    // The countdown runs before new notes start, so without this extra sample an adjoining note of
    // the same pitch would find the old one already ended and could not merge.
    if (legato)
        samples += 1.0;
    const float level = std::clamp (note.level, 0.0f, 1.0f);

    if (legato)
    {
        bool merged = false;
        for (auto& sounding : sequencerSounding)
        {
            if (sounding.note == pitch)
            {
                // Merging only renews the duration: no note-on is sent and the first note's
                // velocity stays.
                sounding.remaining = samples;
                merged = true;
            }
        }
        if (merged)
            return;
    }
    else
    {
        // Outside legato a repeated pitch is retriggered: its note-off is written before the new
        // note-on at the same sample, and the list keeps one entry per pitch.
        for (size_t i = 0; i < sequencerSounding.size();)
        {
            if (sequencerSounding[i].note == pitch)
            {
                addNoteOff (notes, 1, pitch, t);
                sequencerSounding.erase (sequencerSounding.begin() + (std::ptrdiff_t) i);
            }
            else
            {
                ++i;
            }
        }
    }

    if ((int) sequencerSounding.size() >= soundingCapacity)
        return; // a full list drops the new note rather than grow

    const int velocity = std::clamp ((int) std::lround (level * 127.0f), 0, 127);
    // A note is listed only once its note-on has fitted, so no countdown runs for a note that
    // never started.
    if (addNoteOn (notes, 1, pitch, velocity, t))
        sequencerSounding.push_back ({ pitch, samples, level });
}

void PatternSequencer::run (juce::MidiBuffer& notes, const NoteParameters& parameters, const BlockInfo& block,
                            const PatternSnapshot& pattern, std::span<const HeldNote> arpNotes,
                            int firstNoteSample) noexcept
{
    const int numSamples = std::max (0, block.numSamples);
    const int signature = choiceIndexFromNormalised (params::readOr (parameters.seqSignature, 0.0f), 5);
    const double length = timing::sequenceLengthTicks (
        readModulated (parameters.seqLength, 0.0f, block, destinations::seqLength), signature);
    const double rate = timing::rateMultiplier (readModulated (parameters.seqRate, 0.0f, block, destinations::seqRate));
    const double perSample = beatsPerSample (block);
    const double ticksPerSample = perSample * ticksPerBeat * rate;

    sequenceLength = length;
    sequenceRate = rate;
    // Clearing these three first means that a block which returns early tells the lanes there was
    // neither movement nor restart.
    sequencerAdvance = 0.0;
    lanesRestart = false;
    lanesHostBeat = -1.0;

    const bool held = ! arpNotes.empty();
    bool play = false;
    bool restart = false;
    bool jump = false;
    double jumpTick = 0.0;
    int startOffset = 0;

    if (sequencerFollowsHost (parameters))
    {
        // Only a stopped host halts playback; without a host position the pattern runs on from
        // where it is.
        play = block.transportMode != 2;

        if (block.hostBeat >= 0.0)
        {
            // A first block, a resumed transport or a host jump relocates the pattern. Otherwise
            // the position advances by its own steps, since relocating each block could skip or
            // repeat notes.
            if (expectedHostBeat < 0.0 || std::abs (expectedHostBeat - block.hostBeat) > hostJumpBeats
                || ! sequencerPlaying)
            {
                jump = true;
                jumpTick = block.hostBeat * ticksPerBeat * rate;
            }
            // This predicts the next block's start: 512 samples at 48000 Hz and 120 BPM add about
            // 0.0213 beats.
            expectedHostBeat = block.hostBeat + numSamples * perSample;
        }
    }
    else
    {
        play = held;
        // Only the change from no notes to some restarts the pattern; further keys leave it
        // running. Playback begins at the first key's sample, or at 0 when no offset was recorded.
        if (held && ! sequencerHeld)
        {
            restart = true;
            startOffset = firstNoteSample > 0 ? std::min (numSamples, firstNoteSample) : 0;
        }
    }
    // Updated in both trigger modes, so switching to key trigger with a key already down does not
    // count as a new press.
    sequencerHeld = held;

    if (isOn (parameters.seqFollow, false))
    {
        // Note 48 plays the pattern as written and note 60 raises it by 12. With no note held, the
        // last transposition stays.
        if (held)
            sequencerTranspose = arpNotes.back().note - 48;
    }
    else
    {
        sequencerTranspose = 0;
    }

    if (! play)
    {
        endAll (notes);
        sequencerPlaying = false;
        // Forgetting the prediction forces a relocation when the host starts again.
        expectedHostBeat = -1.0;
        sequencerPlayhead.store (-1.0, std::memory_order_relaxed);
        return;
    }

    sequencerPlaying = true;

    if (restart)
    {
        sequencerPosition = 0.0;
        lanesRestart = true;
    }

    if (jump)
    {
        sequencerPosition = std::fmod (jumpTick, length);
        // Lanes have their own rates, so they get the host beat rather than the sequencer's tick.
        lanesHostBeat = block.hostBeat;
        lanesRestart = true;
    }

    if (! std::isfinite (sequencerPosition))
        sequencerPosition = 0.0;
    // The length may have shrunk since the last block: position 500 in a pattern of 384 ticks
    // becomes 116.
    if (sequencerPosition < 0.0 || sequencerPosition >= length)
        sequencerPosition = std::fmod (std::abs (sequencerPosition), length);

    const bool legato = isOn (parameters.seqLegato, false);
    const double gate = legato ? 1.0
                               : std::clamp ((double) readModulated (parameters.seqGate, 0.0f, block, destinations::seqGate),
                                             0.02, 1.0);
    const double swing = readModulated (parameters.seqSwing, 0.0f, block, destinations::seqSwing);
    const bool notesOn = isOn (parameters.seqNotes, true);

    // Switching notes off ends the sounding ones, but the position keeps moving for the playhead
    // and the lanes.
    if (! notesOn)
        endAll (notes);

    const int count = noteCountOf (pattern);
    const auto* patternNotes = pattern.notes.data();

    // The first note the position has not passed yet.
    int next = 0;
    // The scan stops at the first note still ahead, so it relies on notes being ordered by start.
    // The strict comparison keeps a note exactly at the position pending, which lets tick 0 sound
    // after a restart.
    while (next < count && sequencerPosition > swungStart (patternNotes[next].start, swing, length))
        ++next;

    const auto startDue = [&] (double x, int t)
    {
        while (next < count)
        {
            const auto& note = patternNotes[next];
            if (note.start >= length)
                break; // notes of a longer pattern wait for the wrap
            if (! (x > swungStart (note.start, swing, length)))
                break;

            ++next;
            // Silent notes are consumed without sounding; the negated test also catches a NaN
            // level.
            if (! (note.level > 0.0f))
                continue;
            if (notesOn)
                startNote (notes, note, length, ticksPerSample, gate, legato, t);
        }
    };

    for (int t = startOffset; t < numSamples; ++t)
    {
        // Ending notes first puts a note-off ahead of a note-on at the same sample. After an erase
        // the index stays, because the next entry has moved into its slot.
        for (size_t i = 0; i < sequencerSounding.size();)
        {
            auto& sounding = sequencerSounding[i];
            sounding.remaining -= 1.0;
            if (sounding.remaining <= 0.0)
            {
                addNoteOff (notes, 1, sounding.note, t);
                sequencerSounding.erase (sequencerSounding.begin() + (std::ptrdiff_t) i);
            }
            else
            {
                ++i;
            }
        }

        const double newPosition = sequencerPosition + ticksPerSample;
        startDue (newPosition, t);
        sequencerPosition = newPosition;

        if (sequencerPosition >= length)
        {
            // Notes before the end were started above. With length 384, position 384.01 becomes
            // 0.01, and the second startDue plays a note at tick 0 on this same sample.
            sequencerPosition -= length;
            if (sequencerPosition >= length)
                sequencerPosition = std::fmod (sequencerPosition, length);
            next = 0;
            startDue (sequencerPosition, t);
        }
    }

    // LanePlayer tests whether this is positive to tell a moving pattern from a halted one.
    sequencerAdvance = (numSamples - startOffset) * ticksPerSample;
    sequencerPlayhead.store (sequencerPosition, std::memory_order_relaxed);
}

//==============================================================================
LanePlayer::LanePlayer()
{
    for (auto& playhead : lanePlayheads)
        playhead.store (0.0, std::memory_order_relaxed);
}

void LanePlayer::run (const NoteParameters& parameters, const BlockInfo& block, const PatternSnapshot& pattern,
                      const PatternSequencer& sequencer, bool& keyTriggered) noexcept
{
    enum Trigger
    {
        triggerPattern = 0,
        triggerKey,
        triggerFree
    };

    const double blockTicks = beatsPerSample (block) * ticksPerBeat * std::max (0, block.numSamples);
    const int signature = choiceIndexFromNormalised (params::readOr (parameters.seqSignature, 0.0f), 5);
    const double barTicks = timing::ticksPerBar (signature);

    for (size_t i = 0; i < (size_t) laneCount; ++i)
    {
        const double rate = timing::rateMultiplier (
            readModulated (parameters.laneRate[i], 0.5f, block, destinations::lane1Rate + (int) i));
        const int mode = choiceIndexFromNormalised (params::readOr (parameters.laneTrigger[i], 0.1667f), 3);
        const bool loop = isOn (parameters.laneLoop[i], true);
        const double lengthValue = std::clamp (params::readOr (parameters.laneLength[i], 0.5f), 0.0f, 1.0f);
        // The control spans up to eight bars, so 0.5 gives four; the minimum of one thirty-second
        // keeps the loop from collapsing to nothing.
        const double length = std::max ((double) ticksPerThirtySecond, std::round (lengthValue * barTicks * 8.0));

        double position = lanePositions[i];
        const double step = rate * blockTicks;

        switch (mode)
        {
            case triggerPattern:
                // A restart sets the position outright, from the host beat at this lane's rate or
                // to 0. Otherwise the lane moves only while the sequencer does.
                if (sequencer.lanesRestart)
                    position = sequencer.lanesHostBeat >= 0.0 ? sequencer.lanesHostBeat * ticksPerBeat * rate : 0.0;
                else if (sequencer.sequencerAdvance > 0.0)
                    position += step;
                break;

            case triggerKey:
                // Any note-on restarts the lane, which then keeps running after the key is
                // released.
                position = keyTriggered ? 0.0 : position + step;
                break;

            default:
                position += step;
                break;
        }

        if (! std::isfinite (position))
            position = 0.0;

        // At length 192, position 200 loops to 8; without looping it stays at 192 and holds the
        // lane's end value.
        if (loop)
            position = std::fmod (std::max (0.0, position), std::max (1.0, length));
        else
            position = std::clamp (position, 0.0, length);

        lanePositions[i] = position;
        lanePlayheads[i].store (position, std::memory_order_relaxed);

        const int points = std::clamp (pattern.pointCount[i], 0, SequencerPattern::maxLanePoints);
        if (points > 0)
        {
            const float e = timing::evaluateLane (pattern.lanes[i].data(), points, position);
            const float level = params::readOr (parameters.laneLevel[i], 1.0f);
            // Bipolar maps 0 to 1 onto -1 to 1 before scaling: a curve value of 0.25 at level 0.5
            // gives -0.25.
            laneValues[i] = level * (isOn (parameters.laneBipolar[i], false) ? 2.0f * e - 1.0f : e);
        }
        else
        {
            laneValues[i] = 0.0f;
        }
    }

    // Cleared after the loop so that all key-triggered lanes see the same press.
    keyTriggered = false;
}
} // namespace brevalon::notes
