/*
 * Turns a parameter, plus an oscillator, filter, envelope or slot number where it has several,
 * into a fixed integer index by plain arithmetic, with no state. The numbers must match the rows
 * of the modulation destination table, so moving a row means changing the formula here too.
 * Arguments are not range checked: one past the end yields a neighbour's index, as oscLevel (3)
 * gives 10, which is filterCutoff (0).
 */
#pragma once

// Modulation destination indices of the parameters a voice reads, by their
// positions in the modulation destination table.

namespace brevalon::voicedest
{
// Negative because 0 is already a real destination, pitch.
inline constexpr int none = -1;

inline constexpr int pitch = 0;
// Level, pitch and position interleave per oscillator, hence the stride of 3: oscillator 1 has 4,
// 5 and 6.
constexpr int oscLevel (int osc) noexcept { return 1 + 3 * osc; }
constexpr int oscPitch (int osc) noexcept { return 2 + 3 * osc; }
constexpr int oscPosition (int osc) noexcept { return 3 + 3 * osc; }

// The three filters' indices are not evenly spaced, so each is picked by hand; any f other than 0
// or 1 gets the third filter's.
constexpr int filterCutoff (int f) noexcept { return f == 0 ? 10 : (f == 1 ? 34 : 37); }
constexpr int filterRes (int f) noexcept { return f == 0 ? 11 : (f == 1 ? 35 : 38); }
constexpr int filterEnv (int f) noexcept { return f == 0 ? 12 : (f == 1 ? 36 : 39); }
constexpr int filterAttack (int f) noexcept { return f == 0 ? 21 : (f == 1 ? 269 : 272); }
constexpr int filterDecay (int f) noexcept { return f == 0 ? 22 : (f == 1 ? 270 : 273); }
// For filters 1 and 2 the sustains sit apart from the other stages: filter 1 has attack, decay and
// release at 269 to 271 but sustain at 263.
constexpr int filterSustain (int f) noexcept { return f == 0 ? 23 : (f == 1 ? 263 : 264); }
constexpr int filterRelease (int f) noexcept { return f == 0 ? 24 : (f == 1 ? 271 : 274); }
constexpr int filterDrive (int f) noexcept { return 129 + f; }
constexpr int filterCharacter (int f) noexcept { return 132 + f; }
constexpr int filterFxSendA (int f) noexcept { return 238 + f; }
constexpr int filterFxSendB (int f) noexcept { return 241 + f; }
constexpr int filterMix (int f) noexcept { return 244 + f; }
constexpr int filterFeedback (int f) noexcept { return 308 + f; }
constexpr int filterAmount (int f) noexcept { return 323 + f; }

// Mod envelopes 0..7: stage 0 attack, 1 decay, 2 sustain, 3 release.
constexpr int modEnvelopeStage (int e, int stage) noexcept
{
    // Three separate runs of four stages per envelope: 13 to 20, 208 to 215 and 247 to 262.
    // Envelope 5, release: 247 + 4 * 1 + 3 = 254.
    return (e < 2 ? 13 + 4 * e : (e < 4 ? 208 + 4 * (e - 2) : 247 + 4 * (e - 4))) + stage;
}

// Noise 0 stands alone at 25; noises 1 and 2 follow at 43 and 44.
constexpr int noiseLevel (int n) noexcept { return n == 0 ? 25 : 42 + n; }
constexpr int noiseVel (int n) noexcept { return 52 + n; }
constexpr int noiseWidth (int n) noexcept { return 142 + n; }
constexpr int noiseFreq (int n) noexcept { return 145 + n; }
constexpr int noiseRate (int n) noexcept { return 148 + n; }
constexpr int noiseAmpStage (int n, int stage) noexcept { return 151 + 4 * n + stage; }

inline constexpr int portaAmount = 45;
inline constexpr int stereoBalance = 46;
inline constexpr int stereoWidth = 47;
constexpr int oscVel (int osc) noexcept { return 48 + osc; }
inline constexpr int subVel = 51;
inline constexpr int velFilter = 55;
inline constexpr int bendRange = 56;

// Source slots 0..6 (osc1, noise1, osc2, noise2, osc3, noise3, sub).
constexpr int sourceFxSendA (int slot) noexcept { return slot < 6 ? 57 + slot : 236; }
// The sub, slot 6, falls outside the run of six and has its own index, here 237.
constexpr int sourceFxSendB (int slot) noexcept { return slot < 6 ? 63 + slot : 237; }
// One index per source and filter pair, three per source: slot 6 into filter 2 gives 287 + 18 + 2
// = 307.
constexpr int sourceFilterRoute (int slot, int f) noexcept { return 287 + 3 * slot + f; }

inline constexpr int velocityCurve = 83;
inline constexpr int semitones = 97;
inline constexpr int unisonDetune = 98;
inline constexpr int unisonWidth = 99;
inline constexpr int ringLevel = 100;
inline constexpr int stereoDecorrelation = 101;

constexpr int oscUnison (int osc) noexcept { return 102 + osc; }
constexpr int oscUnisonRandom (int osc) noexcept { return 105 + osc; }
constexpr int oscSpread (int osc) noexcept { return 108 + osc; }
constexpr int oscWidth (int osc) noexcept { return 111 + osc; }
constexpr int oscCurve (int osc) noexcept { return 114 + osc; }
constexpr int oscJitter (int osc) noexcept { return 117 + osc; }
constexpr int oscPhase (int osc) noexcept { return 120 + osc; }
constexpr int oscPan (int osc) noexcept { return 123 + osc; }
constexpr int oscXmodDepth (int osc) noexcept { return 126 + osc; }
constexpr int oscFilterCutoff (int osc) noexcept { return 136 + osc; }
constexpr int oscFilterMix (int osc) noexcept { return 139 + osc; }

constexpr int trackerLevel (int t) noexcept { return 216 + t; }

inline constexpr int subLevel = 220;
inline constexpr int subTune = 221;
inline constexpr int subSpread = 222;
inline constexpr int subDrift = 223;
inline constexpr int subUnison = 224;
inline constexpr int subPhase = 225;
inline constexpr int subWidth = 226;

constexpr int oscMorph (int osc) noexcept { return 227 + osc; }
// Rate and width alternate, so oscillator 1 has 232 and 233.
constexpr int oscMorphRate (int osc) noexcept { return 230 + 2 * osc; }
constexpr int oscMorphWidth (int osc) noexcept { return 231 + 2 * osc; }

// Amplitude envelopes of the oscillators (0..2) and the sub (3).
constexpr int ampSustain (int k) noexcept { return 265 + k; }
// Unlike the sustains, these three stages are grouped per envelope: the sub (k = 3) has 284, 285
// and 286.
constexpr int ampAttack (int k) noexcept { return 275 + 3 * k; }
constexpr int ampDecay (int k) noexcept { return 276 + 3 * k; }
constexpr int ampRelease (int k) noexcept { return 277 + 3 * k; }

// Curve destinations of envelope e (0..17): 0 attack, 1 decay, 2 release.
constexpr int envelopeCurve (int e, int stage) noexcept { return 1281 + 3 * e + stage; }
// Node links 0..15.
constexpr int nodeLevel (int link) noexcept { return 1335 + link; }
constexpr int nodeCurve (int link) noexcept { return 1351 + link; }

// Parameter k (0..158) of effect slot s (0..5).
constexpr int fxSlotParameter (int slot, int k) noexcept { return 327 + 159 * slot + k; }

// One past the highest index, nodeCurve (15) = 1366; it must grow with any index added at the end.
inline constexpr int count = 1367;
} // namespace brevalon::voicedest
