/*
 * Expands held notes into a step sequence and plays it sample by sample as MIDI notes with limited
 * lengths. Once per block, run reads the controls, rebuilds the sequence if its inputs changed,
 * then loops over the samples: it ends expired notes, counts down the step timer, and on reaching
 * zero plays either a new step or a pending repeat of the last one. Notes start through
 * playArpNote, which records them in arpSounding so that a later sample or block can end them.
 * Timer, counters and sounding notes persist between blocks, so a step or note may span several of
 * them.
 */
#include "engine/processor/notes/Arpeggiator.h"

#include <algorithm>

namespace brevalon
{
namespace arp
{
    void buildNoteList (std::int32_t mode, std::int32_t octaves, const std::vector<std::int32_t>& notes,
                        std::vector<std::int32_t>& out) noexcept
    {
        out.clear();

        // The cap keeps every fixed array here in range: 128 notes over 4 octaves fill 512 entries
        // of b, and the longest pattern, upDown, doubles that to exactly maxSequenceLength.
        const int baseCount = std::min ((int) notes.size(), maxBuildNotes);
        if (baseCount == 0)
            return;

        octaves = std::clamp (octaves, 1, 4);

        // b0 .. b(n-1): the base notes (sorted unless played order counts),
        // then the same notes one octave up, two octaves up, ...
        std::array<std::int32_t, maxBuildNotes> base {};
        std::copy (notes.begin(), notes.begin() + baseCount, base.begin());
        // Only the base notes are sorted, not the octave copies: 48 and 72 over two octaves give
        // 48, 72, 60, 84.
        if (mode != asPlayed)
            std::sort (base.begin(), base.begin() + baseCount);

        std::array<std::int32_t, maxSequenceLength> b {};
        int n = 0;
        for (int k = 0; k < octaves; ++k)
            for (int i = 0; i < baseCount; ++i)
                b[(size_t) n++] = base[(size_t) i] + 12 * k;

        const auto add = [&out] (std::int32_t note)
        {
            if ((int) out.size() < maxSequenceLength)
                out.push_back (note);
        };

        switch (mode)
        {
            case down:
                for (int i = n - 1; i >= 0; --i)
                    add (b[(size_t) i]);
                break;

            // The turning points sound twice: for three notes, b0 b1 b2 b2 b1 b0.
            case upDown:
                for (int i = 0; i < n; ++i)
                    add (b[(size_t) i]);
                for (int i = n - 1; i >= 0; --i)
                    add (b[(size_t) i]);
                break;

            case upDownExclusive:
                for (int i = 0; i < n; ++i)
                    add (b[(size_t) i]);
                // Leaving out both end notes on the way back avoids doubling them, also when the
                // pattern loops: four notes give b0 b1 b2 b3 b2 b1. With one or two notes this
                // loop adds nothing.
                for (int i = n - 2; i >= 1; --i)
                    add (b[(size_t) i]);
                break;

            case converge:
            case diverge:
            {
                std::array<std::int32_t, maxSequenceLength> order {};
                int count = 0;
                // Works inwards from both ends, so five notes give b0 b4 b1 b3 b2. The middle note
                // of an odd count is met by both indexes at once and must be written only once.
                for (int lo = 0, hi = n - 1; lo <= hi; ++lo, --hi)
                {
                    order[(size_t) count++] = b[(size_t) lo];
                    if (hi != lo)
                        order[(size_t) count++] = b[(size_t) hi];
                }

                if (mode == converge)
                    for (int i = 0; i < count; ++i)
                        add (order[(size_t) i]);
                else
                    for (int i = count - 1; i >= 0; --i)
                        add (order[(size_t) i]);
                break;
            }

            case thumb:
                // A single note has no partner to alternate with, and the loop below would leave
                // the sequence empty.
                if (n == 1)
                {
                    add (b[0]);
                    break;
                }
                // The lowest entry returns before each other one: b0 b1 b0 b2 b0 b3 for four
                // notes.
                for (int i = 1; i < n; ++i)
                {
                    add (b[0]);
                    add (b[(size_t) i]);
                }
                break;

            case pinky:
                if (n == 1)
                {
                    add (b[0]);
                    break;
                }
                // The last entry follows each other one: b0 b3 b1 b3 b2 b3 for four notes.
                for (int i = 0; i < n - 1; ++i)
                {
                    add (b[(size_t) i]);
                    add (b[(size_t) (n - 1)]);
                }
                break;

            default: // up, random, random without repeats, as played, chord
                for (int i = 0; i < n; ++i)
                    add (b[(size_t) i]);
                break;
        }
    }
} // namespace arp

namespace notes
{
    namespace
    {
        // Speed multipliers: the step length is divided by them, so 2.0 halves a step and 0.25
        // makes it four times as long.
        constexpr double rateFactors[7] { 0.25, 1.0 / 3.0, 0.5, 1.0, 2.0, 3.0, 4.0 };

        // The values are compared with the raw choice index, so their order must stay that of the
        // control.
        enum ShiftDirection
        {
            shiftUp = 0,
            shiftDown,
            shiftUpDown,
            shiftRandom
        };

        enum GrooveTemplate
        {
            grooveStraight = 0,
            grooveSwing,
            grooveMpc,
            grooveHuman
        };

        int choice (ParameterValue value, int count) noexcept
        {
            return choiceIndexFromNormalised (params::readOr (value, 0.0f), count);
        }
    } // namespace

    // Reserves the worst case up front so that the audio thread can fill these vectors without
    // allocating. arpSounding needs no more than 128 places because it holds one entry per MIDI
    // pitch.
    Arpeggiator::Arpeggiator()
    {
        arpSounding.reserve ((size_t) soundingCapacity);
        arpSequence.reserve ((size_t) arp::maxSequenceLength);
        arpBuiltFrom.reserve ((size_t) arp::maxBuildNotes);
        arpScratch.reserve ((size_t) arp::maxBuildNotes);
    }

    void Arpeggiator::resetPosition() noexcept
    {
        // A timer at zero makes the next processed sample start a step immediately. The built
        // sequence is kept, since it depends on the notes and modes and not on the position.
        arpStepTimer = 0.0;
        arpStepCount = 0;
        arpShiftOffset = 0;
        arpLastIndex = -1;
        arpCycleCount = 0;
        // A repeat still pending from before the reset would replay the old
        // note in place of the first step.
        arpRepeatsLeft = 0;
    }

    float Arpeggiator::randomFloat (juce::Random& random) noexcept
    {
        const auto bits = static_cast<std::uint32_t> (random.nextInt());
        // Dividing by 2^32 in double is below 1, but the conversion to float can round the highest
        // values up to 1.0, which the min below prevents.
        const float u = static_cast<float> (static_cast<double> (bits) * (1.0 / 4294967296.0));
        return std::min (u, 0.9999999f);
    }

    double Arpeggiator::grooveFactor (std::int32_t step, const NoteParameters& parameters, const BlockInfo& block,
                                      juce::Random& random) noexcept
    {
        const double a = readModulated (parameters.grooveAmount, 0.0f, block, destinations::grooveAmount);
        const double j = readModulated (parameters.grooveJitter, 0.0f, block, destinations::grooveJitter);

        double result = 1.0;
        switch (choice (parameters.grooveTemplate, 4))
        {
            case grooveSwing:
                // Each even step gains what the following odd step loses, so a pair keeps its
                // total length: at a = 1 the factors are 1.32 and 0.68.
                result = (step % 2 == 0) ? 1.0 + 0.32 * a : 1.0 - 0.32 * a;
                break;

            case grooveMpc:
            {
                const int s = step % 4;
                if (s == 1 || s == 3)
                    result = 1.0 + 0.22 * a;
                else if (s == 0 || s == 2)
                    result = 1.0 - 0.11 * a;
                break;
            }

            case grooveHuman:
                // Maps the draw from 0..1 to -1..1, so at a = 1 a step varies between 0.8 and 1.2.
                result = 1.0 + (2.0 * randomFloat (random) - 1.0) * a * 0.2;
                break;

            default:
                break;
        }

        // The jitter draw happens even when the jitter is 0, so the generator
        // advances the same way whatever the setting.
        result += (2.0 * randomFloat (random) - 1.0) * j * 0.12;
        return std::clamp (result, 0.45, 1.55);
    }

    void Arpeggiator::playArpNote (juce::MidiBuffer& notes, std::int32_t note, float velocity, int sampleOffset,
                                   double lengthSamples) noexcept
    {
        // Must come before the search, because arpSounding stores clamped pitches and an unclamped
        // one would miss its sounding copy.
        note = std::clamp (note, 0, 127);

        for (size_t i = 0; i < arpSounding.size();)
        {
            if (arpSounding[i].note == note)
            {
                // Sent before the new note-on at the same offset, so a retriggered pitch is
                // released first and then struck again.
                addNoteOff (notes, 1, note, sampleOffset);
                arpSounding.erase (arpSounding.begin() + (std::ptrdiff_t) i);
            }
            else
            {
                ++i;
            }
        }

        // Written as a negation so that NaN also stops here, after the note-offs have gone out.
        if (! (velocity > 0.0f))
            return;

        // Every copy of this pitch was just removed, so the list holds at most
        // one entry per pitch and never outgrows its reserve.
        if ((int) arpSounding.size() >= soundingCapacity)
            return;

        const int midiVelocity = std::clamp ((int) std::lround (velocity * 127.0f), 0, 127);
        // Recorded only if the note-on was reported as added, so no note-off is sent later for a
        // note that never started.
        if (addNoteOn (notes, 1, note, midiVelocity, sampleOffset))
            arpSounding.push_back ({ note, lengthSamples });
    }

    void Arpeggiator::endAll (juce::MidiBuffer& notes) noexcept
    {
        // Offset 0 ends the notes at the start of the block. Clearing the list makes further calls
        // harmless, which run relies on by calling this in every block while the arpeggiator is
        // off.
        for (const auto& sounding : arpSounding)
            addNoteOff (notes, 1, sounding.note, 0);
        arpSounding.clear();
    }

    void Arpeggiator::rebuildIfNeeded (std::int32_t mode, std::int32_t octaves, std::span<const HeldNote> input) noexcept
    {
        arpScratch.clear();
        for (const auto& held : input)
        {
            if ((int) arpScratch.size() >= arp::maxBuildNotes)
                break;
            arpScratch.push_back (held.note);
        }

        // The comparison includes the order of the notes, which matters for asPlayed. Velocities
        // are left out because they are read from the live input at each step.
        if (mode == arpBuiltMode && octaves == arpBuiltOctaves && arpScratch == arpBuiltFrom)
            return;

        arpBuiltFrom.assign (arpScratch.begin(), arpScratch.end());
        arpBuiltMode = mode;
        arpBuiltOctaves = octaves;
        arp::buildNoteList (mode, octaves, arpBuiltFrom, arpSequence);
    }

    void Arpeggiator::run (juce::MidiBuffer& notes, const NoteParameters& parameters, const BlockInfo& block,
                           double samplesPerStep, bool arpOn, std::span<const HeldNote> input,
                           juce::Random& random) noexcept
    {
        if (! arpOn)
        {
            endAll (notes);
            return;
        }

        const int mode = choice (parameters.arpMode, arp::modeCount);
        const int octaves = choice (parameters.arpOctaves, 4) + 1;
        rebuildIfNeeded (mode, octaves, input);

        const double gate = std::clamp ((double) readModulated (parameters.arpGate, 0.0f, block, destinations::arpGate),
                                        0.02, 0.995);
        const double rate = rateFactors[choice (parameters.arpRateMult, 7)];
        // The + 1 turns a zero-based choice into a count, here 1 to 4 plays per step, which also
        // keeps it usable as a divisor.
        const int repeats = choice (parameters.arpRepeats, 4) + 1;
        // Centres the 25 choices on zero, for a shift of -12 to 12 semitones per cycle.
        const int interval = choice (parameters.arpShift, 25) - 12;
        const int cycles = choice (parameters.arpShiftCycles, 8) + 1;
        const int direction = choice (parameters.arpShiftDir, 4);
        const float level = readModulated (parameters.arpVelocity, 0.0f, block, destinations::arpVelocity);
        const float target = readModulated (parameters.arpVelTarget, 0.0f, block, destinations::arpVelTarget);
        const float decay = readModulated (parameters.arpVelDecay, 0.0f, block, destinations::arpVelDecay);

        // Infinity or NaN here would make the step timer useless for good, as it accumulates from
        // step to step.
        if (! std::isfinite (samplesPerStep) || samplesPerStep < 1.0)
            samplesPerStep = 1.0;

        const bool chordMode = mode == arp::chord;
        const auto sequenceLength = (std::int32_t) arpSequence.size();

        const auto baseVelocity = [&] (std::int32_t note)
        {
            // Sequence notes may be octave copies, so the search goes down one octave at a time to
            // find the held source. With 60 held, 72 takes its velocity from 60, unless 72 is held
            // too, since k = 0 is tried first.
            for (int k = 0; k < octaves; ++k)
                for (const auto& held : input)
                    if (held.note == note - 12 * k)
                        return held.velocity;
            return 0.8f;
        };

        // In chord mode arpCurrentNote is a transposition in semitones added to each held note,
        // not a pitch. Repeats reuse it with the notes held in their own block.
        const auto playChord = [&] (int offset, double length)
        {
            for (const auto& held : input)
                playArpNote (notes, held.note + arpCurrentNote, std::clamp (held.velocity * level, 0.0f, 1.0f), offset,
                             length);
        };

        for (int t = 0; t < block.numSamples; ++t)
        {
            // Notes whose length has run out end first.
            for (size_t i = 0; i < arpSounding.size();)
            {
                auto& sounding = arpSounding[i];
                if (sounding.remaining <= 0.0)
                {
                    addNoteOff (notes, 1, sounding.note, t);
                    arpSounding.erase (arpSounding.begin() + (std::ptrdiff_t) i);
                }
                else
                {
                    // Counts only samples on which the note is examined, so the remainder carries
                    // over to the next block unchanged.
                    sounding.remaining -= 1.0;
                    ++i;
                }
            }

            if (arpStepTimer > 0.0)
            {
                arpStepTimer -= 1.0;
                continue;
            }

            if (arpRepeatsLeft <= 0)
            {
                // Runs even with no notes held, so the timer keeps its pace and the random
                // generator keeps advancing while the sequence is empty.
                double step = std::max (1.0, grooveFactor (arpStepCount, parameters, block, random) * samplesPerStep / rate);
                // A chord step plays all held notes together, so its cycle has one step per octave
                // and not one per note.
                const std::int32_t p = (chordMode && sequenceLength > 0) ? octaves : sequenceLength;

                if (p > 0)
                {
                    // Repeats share the step and do not lengthen it: 6000 samples at 3 repeats
                    // become 2000 each, and a gate of 0.5 sounds 1000 of them.
                    step = std::max (1.0, step / repeats);
                    const double length = step * gate;

                    std::int32_t i = 0;
                    if (mode == arp::random)
                    {
                        i = random.nextInt (p);
                    }
                    else if (mode == arp::randomNoRepeat)
                    {
                        i = random.nextInt (p);
                        // With a single entry every draw equals the last index, so redrawing would
                        // never end.
                        if (p > 1)
                            while (i == arpLastIndex)
                                i = random.nextInt (p);
                    }
                    else
                    {
                        i = arpStepCount % p;
                    }
                    arpLastIndex = i;

                    if (chordMode)
                    {
                        arpCurrentNote = arpShiftOffset + 12 * i;
                        playChord (t, length);
                    }
                    else
                    {
                        const std::int32_t stepNote = arpSequence[(size_t) i];
                        const float u = baseVelocity (stepNote);
                        const float position = p < 2 ? 0.0f : (float) i / (float) (p - 1);
                        // Moves the played velocity towards target as the sequence index rises.
                        // With u = 0.8, target = 0.2 and decay = 1, the middle entry gets 0.5
                        // before level is applied.
                        const float velocity = std::clamp (((target - u) * decay * position + u) * level, 0.0f, 1.0f);

                        arpCurrentNote = stepNote + arpShiftOffset;
                        arpCurrentVelocity = velocity;
                        playArpNote (notes, arpCurrentNote, velocity, t, length);
                    }

                    ++arpStepCount;
                    arpRepeatsLeft = repeats - 1;
                    arpSubStep = step;

                    // Tested after the increment: with p = 3 the cycle closes on the third step,
                    // and the new shift first applies to the step after it.
                    if (arpStepCount % p == 0)
                    {
                        ++arpCycleCount;

                        int f = 0;
                        if (direction == shiftRandom)
                            f = random.nextInt (cycles);
                        else if (cycles == 1)
                            f = 0;
                        else if (direction == shiftUp)
                            f = arpCycleCount % cycles;
                        else if (direction == shiftDown)
                            f = -(arpCycleCount % cycles);
                        else
                        {
                            // A triangle that does not repeat its ends: three cycles have a period
                            // of 4, and s = 0, 1, 2, 3 gives f = 0, 1, 2, 1.
                            const int s = arpCycleCount % (2 * cycles - 2);
                            f = s < cycles ? s : 2 * cycles - s - 2;
                        }

                        arpShiftOffset = f * interval;
                    }
                }

                // Adding to the timer keeps the fraction left below zero, so steps do not drift. A
                // step of 2.5 fires at samples 0, 3 and 5, then again at 8. The - 1 accounts for
                // the current sample.
                arpStepTimer += step - 1.0;
            }
            else
            {
                // Repeats take their spacing from the stored arpSubStep without a new groove draw,
                // so those of one step are evenly spaced.
                --arpRepeatsLeft;

                if (chordMode)
                    playChord (t, gate * arpSubStep);
                else if (! arpSequence.empty() && arpCurrentNote >= 0)
                    playArpNote (notes, arpCurrentNote, arpCurrentVelocity, t, gate * arpSubStep);

                arpStepTimer += arpSubStep - 1.0;
            }
        }
    }
} // namespace notes
} // namespace brevalon
