#pragma once

// Curve and timing maths shared by the voice, the processor, the curve editors
// and the parameter value texts. Everything here is a pure function of its
// arguments (single precision unless a function says double), so the editor
// draws exactly what the voice plays.

#include <array>
#include <atomic>
#include <cstdint>

namespace brevalon
{
// One node of a drawn curve (envelope, LFO and tracker shapes, preset shapes).
struct CurveNode
{
    float x = 0.0f;       // position 0..1 (in a built envelope table: seconds from the note start)
    float level = 0.0f;   // 0..1
    float curve = 0.0f;   // bend of the segment that ends here, -3..3; -100 is the exponential shape
    int32_t link = -1;    // node link 0..15, or -1 for none

    bool operator== (const CurveNode&) const = default;
};

inline constexpr int nodeLinkCount = 16;

struct TempoDivision
{
    const char* name;
    double beats; // quarter notes
};

// The 24 tempo divisions, longest first.
inline constexpr std::array<TempoDivision, 24> tempoDivisions { {
    { "8 bar", 32.0 },   { "6 bar", 24.0 },  { "4 bar", 16.0 },         { "3 bar", 12.0 },
    { "2 bar", 8.0 },    { "1 bar", 4.0 },   { "1/2D", 3.0 },           { "1/1T", 8.0 / 3.0 },
    { "1/2", 2.0 },      { "1/4D", 1.5 },    { "1/2T", 4.0 / 3.0 },     { "1/4", 1.0 },
    { "1/8D", 0.75 },    { "1/4T", 2.0 / 3.0 }, { "1/8", 0.5 },         { "1/16D", 0.375 },
    { "1/8T", 1.0 / 3.0 }, { "1/16", 0.25 }, { "1/32D", 0.1875 },       { "1/16T", 1.0 / 6.0 },
    { "1/32", 0.125 },   { "1/64D", 0.09375 }, { "1/32T", 1.0 / 12.0 }, { "1/64", 0.0625 },
} };

struct TimeSignature
{
    const char* name;
    int32_t numerator;
    int32_t denominator;
};

inline constexpr std::array<TimeSignature, 5> timeSignatures { {
    { "3/4", 3, 4 }, { "4/4", 4, 4 }, { "5/4", 5, 4 }, { "7/4", 7, 4 }, { "6/8", 6, 8 },
} };

// Sequencer clock: 20160 ticks per whole note.
inline constexpr int32_t ticksPerWholeNote = 20160;
inline constexpr int32_t ticksPerBeat = 5040;
inline constexpr int32_t ticksPerSixteenth = 1260;
inline constexpr int32_t ticksPerThirtySecond = 630;

// One point of a sequencer automation lane. shape: 1 hold, 2 linear, anything
// else a curve bent by the tension.
struct LanePoint
{
    int32_t tick = 0;
    float value = 0.0f;
    int32_t shape = 0;
    float tension = 0.0f;

    bool operator== (const LanePoint&) const = default;
};

// Live parameter values of one envelope that are read without modulation; any
// pointer may be null when its parameter does not exist.
struct EnvelopeParameterRefs
{
    const std::atomic<float>* delay = nullptr;
    const std::atomic<float>* hold = nullptr;
    const std::atomic<float>* attackCurve = nullptr;
    const std::atomic<float>* decayCurve = nullptr;
    const std::atomic<float>* releaseCurve = nullptr;
    const std::atomic<float>* keytrack = nullptr;
    const std::atomic<float>* mode = nullptr;
    const std::atomic<float>* sync = nullptr;
    const std::atomic<float>* masterAttack = nullptr;
    const std::atomic<float>* masterDecay = nullptr;
    const std::atomic<float>* masterSustain = nullptr;
    const std::atomic<float>* masterRelease = nullptr;
};

inline constexpr int maxEnvelopeUserNodes = 26;
inline constexpr int maxEnvelopeTableNodes = 64;

// The user's extra nodes of one envelope, as the audio thread reads them.
struct EnvelopeNodes
{
    std::array<CurveNode, maxEnvelopeUserNodes> nodes {};
    int32_t count = 0;
};

// Current modulation of the 16 node links' level and curve destinations; either
// array may be absent.
struct NodeLinkOffsets
{
    const float* level = nullptr; // 16 entries
    const float* curve = nullptr; // 16 entries
};

// Per-note description of one envelope.
struct EnvelopeSettings
{
    float delay = 0.0f;   // seconds
    float attack = 0.0f;  // seconds
    float hold = 0.0f;    // seconds
    float decay = 0.1f;   // seconds
    float sustain = 1.0f; // level 0..1
    float release = 0.1f; // seconds
    float attackCurve = 0.0f;
    float decayCurve = 0.0f;
    float releaseCurve = 0.0f;
    float gain = 1.0f;
    int32_t mode = 0;       // 0 Sustain, 1 Loop, 2 Loop Free
    bool noSustain = false; // never stop at the sustain node
    bool oneShot = false;   // "Through": run through every stage without holding

    // Filled by the voice before the envelope is built.
    const EnvelopeNodes* userNodes = nullptr;
    const float* linkLevelOffsets = nullptr;
    const float* linkCurveOffsets = nullptr;

    // The four stage values are normalised values the caller has already
    // modulated and clamped.
    static EnvelopeSettings fromParameters (const EnvelopeParameterRefs& refs, float attack, float decay, float sustain,
                                            float release, int note, bool noSustain, double bpm);
};

inline constexpr int envelopeModeSustain = 0;
inline constexpr int envelopeModeLoop = 1;
inline constexpr int envelopeModeLoopFree = 2;

// The complete node list of one playing envelope; node x is seconds from the note start.
struct EnvelopeNodeTable
{
    std::array<CurveNode, maxEnvelopeTableNodes> nodes {};
    int32_t count = 0;
    int32_t sustainNode = -1;
    int32_t loopStartNode = 0;
    int32_t loopEndNode = 0;
    int32_t mode = 0;
    // Mark i is the index of the node that ends stage i (1 delay, 2 attack,
    // 3 hold, 4 decay, 5 release); mark 0 is the start node.
    std::array<int32_t, 6> stageMarks { 0, 1, 2, 3, 4, 5 };
};

// The processor's global route transfer, fed from "mod-global-amount",
// "mod-global-min", "mod-global-max" and "mod-global-curve".
struct GlobalRouteTransfer
{
    float amount = 0.0f;
    float minOffset = 0.0f;
    float maxOffset = 0.0f;
    float curveOffset = 0.0f;
    bool bypass = false;
};

// One distinct sounding voice of the display snapshot.
struct LiveVoice
{
    float key = 0.0f; // note / 127
    float velocity = 0.0f;
    float releaseVelocity = 0.0f;
    bool sounding = false;
};

inline constexpr int liveVoiceCount = 16;

void clearLiveVoices (LiveVoice (&voices)[liveVoiceCount]) noexcept;

namespace curves
{
    // Seconds at the top and bottom of the envelope time law, and their ratio in
    // single precision (199999.984375).
    inline constexpr float minimumEnvelopeSeconds = 0.0005f;
    inline constexpr float maximumEnvelopeSeconds = 100.0f;
    inline constexpr float envelopeTimeRatio = maximumEnvelopeSeconds / minimumEnvelopeSeconds;

    // The curve value that selects the exponential segment shape.
    inline constexpr float exponentialCurve = -100.0f;

    // Shaped position of x (0..1) for curve c: 0 straight, > 0 bends late,
    // < 0 bends early, <= -100 the exponential shape.
    float shape (float x, float c) noexcept;

    // Value -1..1 of a node curve at x; either offset array (16 entries) may be null.
    float evaluateNodes (const CurveNode* nodes, int count, float x, const float* levelOffsets,
                         const float* curveOffsets) noexcept;

    // Envelope time law: 0 for x <= 0, else 0.5 ms .. 100 s exponentially.
    float normalisedToSeconds (float x) noexcept;
    // Its inverse; 0 for seconds <= 0 (and for anything not finite and below the range).
    float secondsToNormalised (float seconds) noexcept;

    // A stage time: the time law, or when synced one of the 24 tempo divisions
    // (0 picks "1/64", 1 picks "8 bar").
    float stageSeconds (float x, bool synced, double bpm) noexcept;
    // Global envelope time scaler 1/8 .. 8, exactly 1 at 0.5.
    float timeScale (float x) noexcept;
    // Global sustain tilt: amount 0.5 keeps the level.
    float tilt (float level, float amount) noexcept;
    // Curve amount -1..1 of a normalised curve parameter (0.01 maps to -1).
    float curveAmount (float x) noexcept;
    // Segment curve of a normalised curve parameter: below 0.01 the exponential shape.
    float curveParameter (float x) noexcept;

    // Fills table's nodes, count, stage marks, sustain and loop nodes from the
    // settings and the user nodes (five zones of 0.2, one per stage). The owner
    // sets the table's mode (and clears the sustain node of a one-shot envelope).
    void buildEnvelopeNodes (EnvelopeNodeTable& table, const EnvelopeSettings& settings, const EnvelopeNodes* userNodes,
                             const NodeLinkOffsets& offsets) noexcept;
    // The same from a plain array of userCount nodes (null for none). Once the
    // table holds 64 nodes, further user nodes and stage end nodes are dropped.
    void buildEnvelopeNodes (EnvelopeNodeTable& table, const EnvelopeSettings& settings, const CurveNode* userNodes,
                             int userCount, const NodeLinkOffsets& offsets) noexcept;

    // Route transfer: curve 0.5 is straight (and only then is v not clamped).
    float applyTransfer (float v, bool bipolar, float min, float max, float curve) noexcept;
    float applyRouteTransfer (float v, bool bipolar, bool honourGlobalBypass, float min, float max, float curve,
                              const GlobalRouteTransfer& global) noexcept;

    // Velocity response: curve 0 gives exponent 1/3, 0.5 linear, 1 gives 3.
    float velocityCurve (float velocity, float curve) noexcept;
} // namespace curves

namespace timing
{
    // The normalised stage value whose stage time (curves::stageSeconds) is
    // nearest to seconds: synced, the middle of the band of the tempo division
    // nearest on a logarithmic scale (the longer one on a tie); free, the
    // inverse of the time law.
    float stageValueForSeconds (float seconds, bool synced, double bpm) noexcept;
    // The tempo division row 0..23 whose length at bpm is nearest to seconds on
    // a logarithmic scale, the longer one on a tie.
    int nearestDivision (double seconds, double bpm) noexcept;
    // Hz of one tempo division (0..23, clamped).
    double syncedRate (int division, double bpm) noexcept;
    // Ticks of one bar of time signature 0..4 (clamped).
    int ticksPerBar (int signature) noexcept;
    // Sequence length of normalised x: at most 8 bars, at least a thirty-second note.
    int sequenceLengthTicks (float x, int signature) noexcept;
    // 0.25 .. 4, exactly 1 at 0.5.
    double rateMultiplier (float x) noexcept;
    // Tension curve of x for tension t (-0.98..0.98).
    float tension (float x, float t) noexcept;
    // Value of an automation lane at a tick.
    float evaluateLane (const LanePoint* points, int count, double tick) noexcept;
} // namespace timing
} // namespace brevalon
