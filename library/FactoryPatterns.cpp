#include "library/FactoryPatterns.h"

namespace brevalon::patternstorage
{
namespace
{
using namespace settings;
using Lanes = std::array<juce::String, 4>;
using Settings = std::vector<PatternSetting>;

// A length of n sixteenth steps, in bars of 4/4 (or of another signature's
// steps per bar).
constexpr float steps (float n, float stepsPerBar = 16.0f) { return n / stepsPerBar; }

void add (std::vector<FactoryPattern>& table, const char* name, const char* category, juce::String notes,
          Lanes lanes, Settings pairs)
{
    table.push_back ({ name, category, std::move (notes), std::move (lanes), std::move (pairs) });
}

//==============================================================================
void addBass (std::vector<FactoryPattern>& t)
{
    add (t, "Octave Stagger", "Bass",
         "0:C2:1:1 1.5:C3:0.5:0.5 2:C2:1:0.8 3.5:C3:0.5:0.45 4.75:C2:0.75:0.9 6:C3:0.5:0.55 7:C2:1:0.85 "
         "8.667:C3:0.333:0.4 9:C2:1:0.95 10.5:D#3:0.5:0.5 11.25:C2:0.75:0.8 13:G2:1:0.9 14.333:A#2:0.667:0.6 "
         "15.5:C3:0.5:0.7",
         { "0:0.3:c:-0.6 1.5:0.9:c:0.5 4.75:0.2:c:-0.5 9:1:c:-0.6 13:0.4:c:0.4 16:0.3" },
         joinSettings ({ seqLength (1), seqGate (0.6f) }, grooveSettings (groove::mpc, 0.55f, 0.1f)));

    // Eighth offbeats on the root, falling to the seventh below at the turn.
    add (t, "Offbeat Sub", "Bass",
         "2:C2:1.5:1 6:C2:1.5:0.8 10:C2:1.5:0.95 13.5:G1:0.5:0.5 14:A#1:1.5:0.85",
         { "0:0.2:c:0.5 2:1:c:-0.6 4:0.2:c:0.5 6:1:c:-0.6 8:0.2:c:0.5 10:1:c:-0.6 12:0.2:c:0.5 14:1:c:-0.6 16:0.2" },
         { seqLength (1), seqGate (0.7f), laneLength (1, 1) });

    add (t, "Rolling Line", "Bass",
         noteRun (0, 4, 5, { "C2", "C3", "G2", "C2", "D#2" }, { 1.0f, 0.5f, 0.7f, 0.85f, 0.6f }, 0.8) + " "
             + "4:C2:1.5:0.9 5.5:G2:1:0.6 7:A#2:1:0.7 "
             + noteRun (8, 4, 7, { "D#2", "D#3", "A#2", "G2", "D#2", "F2", "G2" },
                        { 1.0f, 0.45f, 0.6f, 0.75f, 0.5f, 0.65f, 0.8f }, 0.8)
             + " 12:F2:3:0.9 15:G1:1:0.7",
         { "0:0.4:c:0.5 8:1:c:-0.5 16:0.4" },
         { seqLength (1), seqGate (0.85f), laneLength (1, 1) });

    add (t, "Acid Walk", "Bass",
         "0:C2:1:1 1:C2:0.5:0.5 1.5:C3:1:0.8 3:C2:1:0.5 4:D#2:1.5:0.9 5.667:C2:0.667:0.6 6.333:C2:0.667:0.5 "
         "7:G2:1:0.7 9:C2:1:1 10:A#1:0.5:0.5 10.5:C2:1.5:0.8 12.75:D#2:1:0.9 14:F2:0.5:0.6 14.5:G2:1.5:0.8",
         { "0:0.9:c:-0.7 3:0.1:l 4:0.6:c:-0.6 7:0.05:l 9:1:c:-0.8 12:0.1:l 12.75:0.7:c:-0.5 16:0.1:l", "", "",
           "0:0.2:h 1.5:1:h 3:0.2:h 7:0.9:h 9:0.2:h 12.75:1:h 14:0.2:h" },
         joinSettings ({ seqLength (1), seqGate (0.9f), seqLegato() }, grooveSettings (groove::swing, 0.45f, 0.0f)));

    // Dotted eighths 3-3-3-3 against the bar, closed by two eighths.
    add (t, "Dotted Drive", "Bass",
         "0:C2:2.5:1 3:C2:2.5:0.7 6:D#2:2.5:0.85 9:C2:2.5:0.75 12:G2:1.5:0.9 14:A#1:1.5:0.7",
         { "0:0.2:c:0.4 12:0.9:c:-0.5 16:0.2" },
         { seqLength (1), seqGate (0.75f), laneLength (1, 1) });
}

void addChords (std::vector<FactoryPattern>& t)
{
    // A minor riff for one bar, answered by Cm7 stabs, Fm and a G major turn.
    add (t, "Riff And Stabs", "Chords",
         "0:C3:0.75:1 1.5:C3:0.5:0.6 3:D#3:0.75:0.8 4.5:F3:0.5:0.6 6:G3:1:0.9 8:A#3:0.75:0.7 9.5:G3:0.5:0.55 "
         "11:F3:0.75:0.7 12:D#3:1:0.8 14:C3:1.5:0.65 "
         "16:C3:0.75:1 16:D#3:0.75:0.9 16:G3:0.75:0.9 16:A#3:0.75:0.85 "
         "19:C3:0.75:0.8 19:D#3:0.75:0.75 19:G3:0.75:0.75 19:A#3:0.75:0.7 "
         "22:C3:1:0.9 22:D#3:1:0.85 22:G3:1:0.85 22:A#3:1:0.8 "
         "26:F3:0.75:0.85 26:G#3:0.75:0.8 26:C4:0.75:0.8 "
         "28:G3:2:0.9 28:B3:2:0.85 28:D4:2:0.85",
         {},
         { seqLength (2), seqGate (0.8f) });

    // Short Cm9 stabs on the eighth offbeats, an F7 on the last one.
    add (t, "Offbeat Stabs", "Chords",
         "2:D#3:0.75:0.9 2:G3:0.75:0.85 2:A#3:0.75:0.85 2:D4:0.75:0.8 "
         "6:D#3:0.75:0.75 6:G3:0.75:0.7 6:A#3:0.75:0.7 6:D4:0.75:0.65 "
         "10:D#3:0.75:0.85 10:G3:0.75:0.8 10:A#3:0.75:0.8 10:D4:0.75:0.75 "
         "14:F3:0.75:0.8 14:A3:0.75:0.75 14:C4:0.75:0.75 14:D#4:0.75:0.7",
         {},
         { seqLength (1), seqGate (0.5f) });

    // Cm9, Abmaj7, Fm9, Gsus4 resolving to G: a bar each, the common tones tied.
    add (t, "Pad Holds", "Chords",
         "0:C3:16:0.7 0:D#3:16:0.65 0:G3:16:0.65 0:A#3:16:0.6 0:D4:16:0.6 "
         "16:G#2:16:0.7 16:C3:16:0.65 16:D#3:16:0.65 16:G3:16:0.6 "
         "32:F2:16:0.7 32:G#2:16:0.65 32:C3:16:0.65 32:D#3:16:0.6 32:G3:16:0.6 "
         "48:G2:16:0.7 48:C3:8:0.65 48:D3:16:0.65 48:F3:16:0.6 56:B2:8:0.65",
         { "0:0.1:c:0.5 32:0.8:c:-0.4 64:0.1" },
         { seqLength (4), seqLegato(), laneLength (1, 4) });
}

void addArp (std::vector<FactoryPattern>& t)
{
    add (t, "Arp Up", "Arp", {}, {},
         joinSettings (joinSettings ({ arpOn(), arpMode (arpmode::up), arpOctaves (2), noteRate (noterate::sixteenthTriplet),
                                       arpRepeats (2), arpGate (0.6f) },
                                     arpShiftSettings (7, 2, shiftdir::up)),
                       grooveSettings (groove::human, 0.3f, 0.2f)));

    add (t, "Arp Up Down Wide", "Arp", {}, {},
         joinSettings ({ arpOn(), arpMode (arpmode::upDown), arpOctaves (3), noteRate (noterate::sixteenth), arpGate (0.7f) },
                       grooveSettings (groove::swing, 0.2f, 0.0f)));

    add (t, "Arp Triplets", "Arp", {}, {},
         joinSettings ({ arpOn(), arpMode (arpmode::upDownX), arpOctaves (2), noteRate (noterate::eighthTriplet),
                         arpGate (0.55f) },
                       grooveSettings (groove::straight, 0.0f, 0.1f)));
}

void addRhythm (std::vector<FactoryPattern>& t)
{
    // Quintuplets on beats one and three and through beat four, straight eighths on two.
    add (t, "Quintuplet Gate", "Rhythm",
         "0:C3:0.4:1 0.8:C3:0.4:0.5 1.6:C3:0.4:0.65 2.4:C3:0.4:0.5 3.2:C3:0.4:0.6 4:C3:1:0.9 6:C3:1:0.6 "
         "8:C3:0.4:1 8.8:C3:0.4:0.5 9.6:C3:0.4:0.65 10.4:C3:0.4:0.5 11.2:C3:0.4:0.6 "
         "12:C3:0.4:0.85 12.8:C3:0.4:0.45 13.6:C3:0.4:0.55 14.4:C3:0.4:0.4 15.2:C3:0.4:0.5",
         { "0:1:h 4:0.4:h 8:1:h 12:0.6:h" },
         { seqLength (1), seqGate (0.9f), laneLength (1, 1) });

    add (t, "Euclid Five Of Seven", "Rhythm", euclidNotes (5, 7, 16, 1.0f),
         { laneFromValues ({ 1.0f, 0.4f, 0.8f, 0.2f, 0.6f }) },
         joinSettings ({ seqLength (1), seqGate (0.5f), laneLength (1, steps (5)) },
                       grooveSettings (groove::human, 0.3f, 0.3f)));

    add (t, "Euclid Seven Of Eleven", "Rhythm", euclidNotes (7, 11, 16, 1.0f),
         { "0:0.2:c:0.5 5.5:1:c:-0.4 11:0.2" },
         joinSettings ({ seqLength (1), seqGate (0.45f), laneLength (1, steps (11)) },
                       grooveSettings (groove::mpc, 0.35f, 0.1f)));

    // A hobbling figure at half speed: each hit answered late.
    add (t, "Half Time Limp", "Rhythm",
         "0:C3:1:1 3:C3:0.5:0.6 4:C3:1:0.9 6.5:C3:0.5:0.5 8:C3:1:1 11:C3:0.5:0.6 12:C3:1:0.85 14.5:C3:0.5:0.55 "
         "15:C3:1:0.7",
         {},
         { seqLength (1), seqRate (-50), seqGate (0.55f) });

    // Eight steps at double speed, tripping over its own offbeats.
    add (t, "Double Time Stumble", "Rhythm",
         "0:C3:1:1 1:C3:0.5:0.5 2.5:C3:0.5:0.7 3:C3:1:0.8 5:C3:0.5:0.6 5.5:C3:0.5:0.5 6.5:C3:1:0.75",
         {},
         { seqLength (steps (8)), seqRate (50), seqGate (0.5f) });
}

void addOddMeters (std::vector<FactoryPattern>& t)
{
    // Two bars of 5/4 phrased three beats plus two.
    add (t, "Five Four Line", "Odd Meters",
         "0:C3:2:1 2:D#3:1:0.6 4:G3:2:0.8 6:F3:2:0.7 8:D#3:2:0.65 12:D3:2:0.85 14:A#2:2:0.6 16:C3:3:0.7 "
         "20:C3:2:1 22:G3:1:0.6 24:A#3:2:0.8 26:G3:2:0.7 28:F3:2:0.65 32:D#3:3:0.85 36:D3:2:0.7 38:G2:2:0.6",
         {},
         { seqSignature (signature::fiveFour), seqLength (2), seqGate (0.8f) });

    // 7/4 as two, two and three beats, each group climbing a seventh chord.
    add (t, "Seven Up", "Odd Meters",
         "0:C3:1.5:1 2:D#3:1.5:0.6 4:G3:1.5:0.7 6:A#3:1.5:0.6 8:D3:1.5:0.9 10:F3:1.5:0.6 12:A3:1.5:0.7 "
         "14:C4:1.5:0.6 16:D#3:1.5:0.95 18:G3:1.5:0.6 20:A#3:1.5:0.7 22:D4:1.5:0.65 24:D#4:4:0.8",
         {},
         { seqSignature (signature::sevenFour), seqLength (1), seqGate (0.7f) });

    // Rolling eighths in 6/8, accents on one and four, a sixteenth roll into the loop.
    add (t, "Six Eight Roll", "Odd Meters",
         "0:C2:2:1 2:C3:2:0.55 4:G2:2:0.65 6:D#2:2:0.9 8:C3:2:0.55 10:G2:2:0.6 "
         "12:A#1:2:1 14:A#2:2:0.55 16:F2:2:0.65 18:G2:2:0.9 20:D3:2:0.55 22:B2:1:0.6 23:D3:1:0.65",
         {},
         { seqSignature (signature::sixEight), seqLength (2), seqGate (0.75f) });

    // A loop a little short of a bar drifts ahead of the beat; the free lane keeps the bar.
    add (t, "Short Bar Drift", "Odd Meters",
         "0:C3:1:1 2:G3:1:0.6 4:D#3:1:0.8 6:G3:1:0.6 8:C4:1:0.9 10:G3:1:0.6 12:D#3:1:0.75 14:F3:1:0.6",
         { "0:1:c:-0.5 16:0" },
         { seqLength (0.94f), seqGate (0.6f), laneLength (1, 1), laneTrigger (1, lanetrigger::free) });
}

void addLanesFirst (std::vector<FactoryPattern>& t)
{
    // Fifths held a bar each; four lanes at slightly different rates drift apart.
    add (t, "Drifting Lanes", "Lanes",
         "0:C3:8:0.8 0:G3:8:0.7 16:G#2:8:0.75 16:D#3:8:0.7 32:F2:8:0.8 32:C3:8:0.7 48:G2:8:0.75 48:D3:8:0.7",
         { "0:0.2:c:0.5 16:0.8:c:-0.4 32:0.3:c:0.3 48:0.9:c:-0.5 64:0.2", "0:0.5:c:0.4 24:1:c:-0.6 40:0:c:0.5 64:0.5",
           "0:0:l 20:0.7:l 44:0.4:l 64:0", "0:0.6:c:-0.3 12:0.1:c:0.6 36:0.9:c:-0.2 64:0.6" },
         { seqLength (4), seqGate (0.9f), laneRate (1, -4), laneRate (2, 6), laneRate (3, -8), laneRate (4, 2),
           laneBipolar (2) });

    // Lane 1 is a one-shot envelope and lane 2 a beat-long ramp, both restarted by each key.
    add (t, "Key Envelopes", "Lanes",
         "0:C3:3:1 4:C3:1.5:0.7 6:D#3:1.5:0.75 8:G3:3:0.9 12:F3:1.5:0.7 14:D#3:1.5:0.65",
         { "0:0:c:-0.6 0.5:1:c:0.5 6:0.3:c:0.4 16:0", "0:1:c:0.6 4:0" },
         { seqLength (1), seqGate (0.8f), laneLength (1, 1), laneTrigger (1, lanetrigger::key), lane1LoopOff(),
           laneLength (2, steps (4)), laneTrigger (2, lanetrigger::key) });

    add (t, "Polymeter Steps", "Lanes", "0:C3:1:1 2.5:C3:1:0.6 5.333:C3:1:0.8 8:C3:1:1 11.5:C3:1:0.7 13.333:C3:1:0.5",
         { laneFromValues ({ 1.0f, 0.3f, 0.6f }), laneFromValues ({ 0.2f, 0.9f, 0.5f, 0.7f, 0.1f }),
           laneFromValues ({ 1.0f, 0.4f, 0.8f, 0.2f, 0.6f, 0.3f, 0.9f }) },
         { seqLength (1), laneLength (1, steps (3)), laneLength (2, steps (5)), laneLength (3, steps (7)), seqFollowOff() });
}

void addTuplets (std::vector<FactoryPattern>& t)
{
    // Three slow quintuplets climbing the minor pentatonic, then a falling close.
    add (t, "Quintuplet Crawl", "Tuplets",
         noteRun (0, 8, 5, { "C3", "D#3", "F3", "G3", "A#3" }, { 1.0f, 0.6f, 0.75f, 0.65f, 0.7f }, 0.7) + " "
             + noteRun (8, 8, 5, { "D#3", "F3", "G3", "A#3", "C4" }, { 0.95f, 0.6f, 0.7f, 0.65f, 0.75f }, 0.7) + " "
             + noteRun (16, 8, 5, { "F3", "G3", "A#3", "C4", "D4" }, { 0.9f, 0.6f, 0.7f, 0.65f, 0.8f }, 0.7)
             + " 24:D#4:3:0.85 27:D4:1:0.5 28:C4:4:0.7",
         {},
         { seqLength (2), seqGate (0.9f) });

    // Septuplet arpeggios on beats one and three over four straight quarters in the bass.
    add (t, "Seven Against Four", "Tuplets",
         noteRun (0, 4, 7, { "C3", "D#3", "G3", "A#3", "G3", "D#3", "C3" }, { 1.0f, 0.5f, 0.65f, 0.55f, 0.7f, 0.5f, 0.6f },
                  0.6)
             + " 0:C2:2:1 4:C2:2:0.8 8:C2:2:0.9 12:C2:2:0.8 "
             + noteRun (8, 4, 7, { "F3", "G#3", "C4", "D#4", "C4", "G#3", "F3" },
                        { 0.95f, 0.5f, 0.65f, 0.55f, 0.7f, 0.5f, 0.6f }, 0.6),
         { laneFromValues ({ 1.0f, 0.3f, 0.7f, 0.2f, 0.9f, 0.4f, 0.6f }) },
         { seqLength (1), seqGate (0.85f), laneLength (1, steps (7)) });

    // Two showers of nine falling drops, a few stray drops between them.
    add (t, "Nine Rain", "Tuplets",
         noteRun (0, 4, 9, { "C4", "G3", "D#4", "A#3", "F3", "C4", "G3", "D#3", "A#3" },
                  { 0.9f, 0.4f, 0.6f, 0.35f, 0.5f, 0.7f, 0.3f, 0.45f, 0.55f }, 0.5)
             + " 4:G3:1:0.5 6.5:C4:0.5:0.35 "
             + noteRun (8, 4, 9, { "D#4", "A#3", "G3", "F3", "D4", "A#3", "G3", "D#3", "C3" },
                        { 0.85f, 0.4f, 0.55f, 0.35f, 0.6f, 0.45f, 0.3f, 0.5f, 0.6f }, 0.5)
             + " 12:A#3:1:0.5 14.5:D#4:0.5:0.3",
         {},
         { seqLength (1), seqGate (0.8f) });

    // Sixteen dotted eighths fill three bars exactly: two rungs up, one back.
    add (t, "Dotted Ladder", "Tuplets",
         "0:C3:2:1 3:D#3:2:0.7 6:F3:2:0.8 9:G3:2:0.7 12:A#3:2:0.9 15:C4:2:0.7 18:A#3:2:0.75 21:C4:2:0.7 "
         "24:D#4:2:0.95 27:C4:2:0.7 30:D#4:2:0.8 33:F4:2:0.7 36:G4:2:0.9 39:F4:2:0.7 42:D#4:2:0.8 45:C4:2:0.75",
         {},
         { seqLength (3), seqGate (0.8f) });
}

void addPolymeter (std::vector<FactoryPattern>& t)
{
    // A 3-2 son clave with one beat more: the bar of 5/4 turns it round against four.
    add (t, "Broken Clave 5/4", "Polymeter",
         "0:C3:1:1 3:C3:1:0.8 6:C3:1:0.9 10:C3:1:0.75 12:C3:1:0.85 16:G3:1:0.7 18:C3:0.5:0.5",
         {},
         joinSettings ({ seqSignature (signature::fiveFour), seqLength (1), seqGate (0.5f) },
                       grooveSettings (groove::swing, 0.25f, 0.05f)));

    add (t, "Thirteen Loop", "Polymeter", "0:C2:2:1 2:C3:1:0.6 4:D#2:2:0.8 7:G2:1:0.7 8:A#2:2:0.9 11:G2:1:0.6 12:F2:1:0.8",
         { "0:0.1:c:0.5 5:1:c:-0.5 11:0.1" },
         { seqLength (steps (13)), seqTriggerHost(), seqGate (0.7f), laneLength (1, steps (11)),
           laneTrigger (1, lanetrigger::free) });

    // A walking bass under stepped lanes of five, six and seven steps.
    add (t, "Three Lanes Walk Out", "Polymeter", "0:C2:3.5:1 4:D#2:3.5:0.75 8:F2:3.5:0.85 12:F#2:1.5:0.7 14:G2:2:0.8",
         { laneFromValues ({ 0.9f, 0.3f, 0.6f, 0.1f, 0.5f }), laneFromValues ({ 0.2f, 1.0f, 0.4f, 0.7f, 0.5f, 0.8f }),
           laneFromValues ({ 1.0f, 0.6f, 0.2f, 0.8f, 0.4f, 0.0f, 0.7f }) },
         { seqLength (1), seqGate (0.85f), laneLength (1, steps (5)), laneLength (2, steps (6)), laneLength (3, steps (7)) });

    // Pairs of eighths with a skipped beat between, in 7/4, under a six-step lane.
    add (t, "Seven Four Skip", "Polymeter",
         "0:C3:1:1 2:C3:1:0.6 6:C3:1:0.8 8:C3:1:0.6 12:C3:1:0.9 14:D#3:1:0.6 18:C3:1:0.8 20:G3:1:0.65 24:C3:1:0.85 "
         "26:A#2:1:0.6",
         { laneFromValues ({ 1.0f, 0.3f, 0.7f, 0.5f, 0.9f, 0.2f }) },
         { seqSignature (signature::sevenFour), seqLength (1), seqGate (0.6f), laneLength (1, steps (6, 28)) });

    // Four dotted eighths lurch across the two beats of 6/8.
    add (t, "Six Eight Lurch", "Polymeter", "0:C2:2:1 3:C3:1:0.6 4.5:G2:1:0.5 6:D#2:2:0.9 9:C3:1:0.65 10.5:A#1:1.5:0.7",
         { "0:0.9:c:-0.5 3:0.3:c:0.4 6:0.8:c:-0.5 9:0.2:c:0.4 12:0.9" },
         { seqSignature (signature::sixEight), seqLength (1), seqGate (0.7f), laneLength (1, 1) });
}

void addArpPlus (std::vector<FactoryPattern>& t)
{
    // Ratcheted eighths climbing in fourths each pass, over a root pulse that
    // ratchets into the loop.
    add (t, "Ratchet Stairs", "Arp Plus",
         "0:C2:1:1 4:C2:1:0.7 8:C2:1:0.9 12:C2:0.5:0.6 12.5:C2:0.5:0.65 13:C2:0.5:0.7 13.5:C2:0.5:0.8 14:C2:2:0.9",
         {},
         joinSettings ({ arpOn(), arpMode (arpmode::up), arpOctaves (1), noteRate (noterate::eighth), arpRepeats (3),
                         arpGate (0.5f), seqLength (1), seqGate (0.6f) },
                       arpShiftSettings (5, 4, shiftdir::up)));

    // Outside notes first, closing inward; each pass fades towards the target level.
    add (t, "Converge Decay", "Arp Plus", {}, { "0:1:c:-0.6 16:0" },
         { arpOn(), arpMode (arpmode::converge), arpOctaves (2), noteRate (noterate::sixteenth), arpGate (0.6f),
           arpVelocity (1.0f), arpVelTarget (0.15f), arpVelDecay (0.85f), seqLength (1), laneLength (1, 1) });

    add (t, "Random Fifths", "Arp Plus", {}, {},
         joinSettings ({ arpOn(), arpMode (arpmode::randomTwice), arpOctaves (2), noteRate (noterate::sixteenth),
                         arpGate (0.5f) },
                       arpShiftSettings (7, 2, shiftdir::random)));

    // The latched chord in short thirty-second grains, alternating with its octave.
    add (t, "Latched Chord Grain", "Arp Plus", {},
         { laneFromValues ({ 1.0f, 0.2f, 0.6f, 0.1f, 0.8f, 0.3f, 0.5f, 0.15f }) },
         { arpOn(), arpMode (arpmode::chord), arpOctaves (2), noteRate (noterate::thirtySecond), arpGate (0.2f),
           arpLatch(), arpVelocity (0.8f), laneLength (1, steps (8)) });

    add (t, "Pinky Drift Down", "Arp Plus", {}, {},
         joinSettings ({ arpOn(), arpMode (arpmode::pinky), arpOctaves (2), noteRate (noterate::sixteenth), arpGate (0.65f) },
                       arpShiftSettings (2, 4, shiftdir::down)));

    add (t, "As Played Scatter", "Arp Plus", {}, {},
         joinSettings ({ arpOn(), arpMode (arpmode::asPlayed), arpOctaves (2), noteRate (noterate::eighth),
                         arpRateMult (ratemult::twice), arpGate (0.35f) },
                       grooveSettings (groove::human, 0.8f, 0.6f)));

    add (t, "Mirror Ladder", "Arp Plus", {}, {},
         joinSettings ({ arpOn(), arpMode (arpmode::upDownX), arpOctaves (3), noteRate (noterate::sixteenth), arpGate (0.7f),
                         arpVelTarget (0.4f), arpVelDecay (0.6f) },
                       grooveSettings (groove::swing, 0.15f, 0.0f)));

    // Inside notes first, opening outward, over a pair of bass notes.
    add (t, "Diverge Pair", "Arp Plus", "0:C2:2:1 2:G2:1:0.7 8:C2:2:0.9 10:A#1:1:0.7", {},
         { arpOn(), arpMode (arpmode::diverge), arpOctaves (2), noteRate (noterate::sixteenth), arpGate (0.55f),
           seqLength (1), seqGate (0.7f) });

    add (t, "Thumb Pulse", "Arp Plus", {}, {},
         joinSettings ({ arpOn(), arpMode (arpmode::thumb), arpOctaves (2), noteRate (noterate::sixteenth), arpGate (0.4f),
                         arpVelocity (0.9f) },
                       grooveSettings (groove::mpc, 0.4f, 0.0f)));

    add (t, "Falling Random", "Arp Plus", {}, {},
         joinSettings ({ arpOn(), arpMode (arpmode::random), arpOctaves (2), noteRate (noterate::sixteenthTriplet),
                         arpGate (0.6f) },
                       arpShiftSettings (5, 3, shiftdir::down)));
}

void addRhythmSecond (std::vector<FactoryPattern>& t)
{
    // Flams (a quiet grace a thirty-second early), a sixteenth stutter and a closing roll.
    add (t, "Stutter Flams", "Rhythm",
         "0:C3:1:1 3.75:C3:0.25:0.4 4:C3:1:0.9 7.5:C3:0.5:0.6 8:C3:0.5:0.8 8.5:C3:0.5:0.5 9:C3:0.5:0.6 "
         "11.75:C3:0.25:0.4 12:C3:1:0.9 14:C3:0.25:0.7 14.25:C3:0.25:0.5 14.5:C3:0.25:0.6 14.75:C3:0.25:0.7 "
         "15:C3:1:0.8",
         {},
         { seqLength (1), seqGate (0.8f) });

    add (t, "Euclid Five In Thirteen", "Rhythm", euclidNotes (5, 13, 13, 1.0f),
         { laneFromValues ({ 0.9f, 0.2f, 0.6f, 0.3f, 1.0f, 0.1f, 0.7f, 0.4f }) },
         joinSettings ({ seqLength (steps (13)), seqGate (0.5f), laneLength (1, steps (8)) },
                       grooveSettings (groove::swing, 0.25f, 0.1f)));

    // Quarter notes at a quarter of the speed, a bar each, swelling; the lane follows at the same speed.
    add (t, "Quarter Speed Swell", "Rhythm",
         "0:C3:4:0.3 4:C3:4:0.45 8:C3:4:0.6 8:G3:4:0.5 12:C3:4:0.8 12:G3:4:0.7 12:C4:4:0.6",
         { "0:0:c:0.6 12:1:c:-0.3 16:0" },
         { seqLength (1), seqRate (-100), seqGate (0.95f), laneLength (1, 1), laneRate (1, -100) });

    // Eight sixteenths at four times the speed: a thirty-two-a-second buzz.
    add (t, "Four Times Buzz", "Rhythm",
         "0:C3:1:1 1:C3:1:0.5 2:C3:1:0.7 3:C3:1:0.5 4:C3:1:0.9 5:C3:1:0.5 6:C3:1:0.7 7:C3:1:0.6",
         {},
         { seqLength (steps (8)), seqRate (100), seqGate (0.5f) });
}

void addLanesSecond (std::vector<FactoryPattern>& t)
{
    add (t, "Gate Ribbons", "Lanes", {},
         { laneFromValues ({ 1.0f, 0.0f, 0.8f }), laneFromValues ({ 1.0f, 0.5f, 0.0f, 0.7f, 0.0f }), "0:0:c:0.6 3:1:c:-0.6 7:0",
           laneFromValues ({ 0.9f, 0.1f, 0.6f, 0.1f, 1.0f, 0.3f, 0.1f, 0.7f, 0.2f }) },
         { seqNotesOff(), laneLength (1, steps (3)), laneLength (2, steps (5)), laneLength (3, steps (7)),
           laneLength (4, steps (9)), laneTrigger (1, lanetrigger::free), laneTrigger (2, lanetrigger::free),
           laneTrigger (3, lanetrigger::free), laneTrigger (4, lanetrigger::free), laneLevel (1, 1.0f),
           laneLevel (2, 0.8f), laneLevel (3, 0.6f), laneLevel (4, 0.45f), laneBipolar (4) });

    // A one-bar phrase under slow stepped lanes: a beat per step, a four-bar
    // arc on lane 1 and two-bar accents on lane 2.
    add (t, "Phrase Envelopes", "Lanes", "0:C3:2:1 2:D#3:2:0.7 4:G3:3:0.85 8:F3:2:0.75 10:D#3:2:0.65 12:D3:4:0.8",
         { laneFromValues ({ 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.9f, 0.7f, 0.5f, 0.3f, 0.5f, 0.7f, 0.9f, 0.6f, 0.4f, 0.2f, 0.1f }),
           laneFromValues ({ 1.0f, 0.5f, 0.7f, 0.3f, 0.9f, 0.4f, 0.6f, 0.2f }) },
         { seqLength (1), seqGate (0.9f), laneLength (1, 1), laneRate (1, -100), laneLength (2, steps (8)),
           laneRate (2, -100) });

    // Eight bars of held notes; lane 2 wanders slowly either side of the pitch,
    // lane 3 adds a bar-long wobble.
    add (t, "Pitch Lane Wander", "Lanes",
         "0:C3:14:0.8 16:D#3:14:0.75 32:G2:14:0.8 48:A#2:14:0.7 64:C3:14:0.8 80:F3:14:0.75 96:D#3:14:0.7 112:D3:14:0.8",
         { "", "0:0.5:c:0.3 16:0.65:c:-0.4 40:0.35:c:0.5 64:0.6:c:-0.3 88:0.4:c:0.4 112:0.7:c:-0.5 128:0.5",
           "0:0.5:c:0.5 4:0.8:c:-0.5 8:0.5:c:0.5 12:0.2:c:-0.5 16:0.5" },
         { seqLength (8), seqGate (0.95f), laneLength (2, 8), laneBipolar (2), laneLevel (2, 0.6f), laneLength (3, 1),
           laneBipolar (3), laneLevel (3, 0.3f) });
}

void addMelodic (std::vector<FactoryPattern>& t)
{
    // Five overlapping notes tie into each other, then a knot of short overlaps.
    add (t, "Legato Glide Knots", "Melodic",
         noteRun (0, 8, 5, { "C3", "D#3", "G3", "F3", "D3" }, { 0.9f, 0.7f, 0.8f, 0.6f, 0.75f }, 1.2)
             + " 8:D#3:2:0.85 10:C3:1.5:0.6 11:G2:2:0.7 13:A#2:1.5:0.65 14:C3:2:0.8",
         { "0:0.3:c:0.4 8:0.9:c:-0.4 16:0.3" },
         { seqLength (1), seqLegato(), laneLength (1, 1) });

    // A call pushed off the grid in bar one, its answer in bar two.
    add (t, "Off Grid Call", "Melodic",
         "0.5:G3:1.5:0.9 2.333:A#3:0.667:0.6 3:C4:2:0.85 5.667:A#3:0.667:0.55 6.333:G3:1.667:0.7 9:F3:1:0.6 "
         "10.5:D#3:2.5:0.8 16.75:C3:1.25:0.8 18.333:D#3:0.667:0.55 19:F3:1.5:0.75 21.5:D#3:0.5:0.5 22:C3:3:0.85 "
         "26.667:A#2:0.667:0.6 27.333:C3:4:0.8",
         {},
         { seqLength (2), seqGate (0.85f) });
}
} // namespace

std::vector<FactoryPattern> buildFactoryPatterns()
{
    std::vector<FactoryPattern> table;
    table.reserve (51);
    addBass (table);
    addChords (table);
    addArp (table);
    addRhythm (table);
    addOddMeters (table);
    addLanesFirst (table);
    addTuplets (table);
    addPolymeter (table);
    addArpPlus (table);
    addRhythmSecond (table);
    addLanesSecond (table);
    addMelodic (table);
    return table;
}

const std::vector<FactoryPattern>& factoryPatterns()
{
    static const std::vector<FactoryPattern> table = buildFactoryPatterns();
    return table;
}
} // namespace brevalon::patternstorage
