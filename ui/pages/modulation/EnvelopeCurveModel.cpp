/*
 * Converts one envelope between its parameters and stored user nodes on one side and canvas nodes
 * on the other. Reading turns normalised values into stage seconds, has curves::buildEnvelopeNodes
 * lay out the nodes in time, and maps them with xOf into the visible window. setNodes goes the
 * other way: it finds the six stage marks in the edited list, measures the stages between them and
 * stores the remaining nodes as fractions of their stage. The window exists twice, as a target
 * (viewStart, viewSpan) and as what is shown (shownStart, shownSpan), and animateView brings the
 * second to the first. Node indexes are valid only against the state nodes() was read from.
 */
#include "ui/pages/modulation/EnvelopeCurveModel.h"

#include "engine/params/LiveValue.h"
#include "engine/params/ModulationTables.h"
#include "engine/params/ParameterTables.h"
#include "engine/processor/BrevalonProcessor.h"
#include "ui/controls/ControlPainting.h"
#include "ui/lookandfeel/Ease.h"

#include <cmath>

namespace brevalon
{
namespace
{
    constexpr float changeThreshold = 1.0e-5f;

    // The normalised curve parameter of a segment curve (the inverse of
    // curves::curveParameter).
    float normalisedCurve (float c)
    {
        // The lowest parameter value stands for the exponential curve alone.
        if (c <= curves::exponentialCurve)
            return 0.0f;
        // A curve of 0 gives 0.5 and 1 gives 1.0. The negative side uses 0.49, so -1 gives 0.01
        // and stays clear of the 0 returned above.
        return juce::jlimit (0.0f, 1.0f, c >= 0.0f ? 0.5f + 0.5f * c : 0.5f + 0.49f * c);
    }

    // Compares in order, with a tolerance for the rounding of a trip through canvas units, so that
    // setNodes can leave the store alone when an edit changed only parameters.
    bool sameUserNodes (const std::vector<CurveNode>& a, const std::vector<CurveNode>& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (std::abs (a[i].x - b[i].x) > 1.0e-6f || std::abs (a[i].level - b[i].level) > 1.0e-6f
                || std::abs (a[i].curve - b[i].curve) > 1.0e-6f || a[i].link != b[i].link)
                return false;
        return true;
    }
} // namespace

const EnvelopeStageDestinations& envelopeStageDestinations()
{
    static const EnvelopeStageDestinations table = []
    {
        EnvelopeStageDestinations rows {};
        for (int e = 0; e < envelopeCount; ++e)
            for (int s = 0; s < 4; ++s)
                rows[(size_t) e][(size_t) s] = modulationIndex (modDestinationForParameter (envelopeIdTable[e][s + 1]),
                                                                modulationDestinations);
        return rows;
    }();
    return table;
}

// An envelope number out of range leaves the prefix empty. Methods that index the id table test
// the prefix first, because the number itself is stored unchanged.
EnvelopeCurveModel::EnvelopeCurveModel (BrevalonProcessor& p, juce::AudioProcessorValueTreeState& t, int e)
    : processor (p), tree (t), envelope (e),
      prefix (e >= 0 && e < envelopeCount ? juce::String (envelopeIdTable[e][0]) : juce::String())
{
}

EnvelopeCurveModel::~EnvelopeCurveModel()
{
    // A model destroyed in the middle of a drag still closes the gestures it opened with the host.
    endDrag();
}

juce::RangedAudioParameter* EnvelopeCurveModel::parameter (const juce::String& id) const
{
    if (id.isEmpty())
        return nullptr;
    // The tree's parameters never change; painting asks for the same few many
    // times a frame, so each is looked up once.
    if (const auto known = parameters.find (id); known != parameters.end())
        return known->second;
    // An id the tree does not know is remembered as null, so it is not searched for again either.
    return parameters[id] = tree.getParameter (id);
}

float EnvelopeCurveModel::valueOf (const juce::String& id, float fallback) const
{
    auto* p = parameter (id);
    return p != nullptr ? params::finiteOr (p->getValue(), fallback) : fallback;
}

bool EnvelopeCurveModel::isSynced() const
{
    return valueOf (prefix + "-sync", 0.0f) > 0.5f;
}

juce::StringArray EnvelopeCurveModel::parameterIds() const
{
    if (prefix.isEmpty())
        return {};
    const auto* row = envelopeIdTable[envelope];
    return { prefix + "-delay", row[1], prefix + "-hold", row[2], row[3], row[4], prefix + "-curve-attack",
             prefix + "-curve-decay", prefix + "-curve-release", prefix + "-keytrack", prefix + "-mode", prefix + "-sync",
             prefix + "-trigger" };
}

// Takes attack, decay and release as normalised values so that the plain and the modulated outline
// share one conversion; the other settings are read from the parameters here. Without a valid
// envelope the arguments are ignored and a fixed short outline results.
EnvelopeSettings EnvelopeCurveModel::settingsFrom (float attack, float decay, float release) const
{
    EnvelopeSettings s;
    if (prefix.isEmpty())
    {
        s.decay = 0.1f;
        s.release = 0.1f;
        return s;
    }
    const bool synced = isSynced();
    const double bpm = processor.currentTempo();
    const auto* row = envelopeIdTable[envelope];
    s.delay = curves::stageSeconds (valueOf (prefix + "-delay", 0.0f), synced, bpm);
    s.attack = curves::stageSeconds (attack, synced, bpm);
    s.hold = curves::stageSeconds (valueOf (prefix + "-hold", 0.0f), synced, bpm);
    s.decay = curves::stageSeconds (decay, synced, bpm);
    s.sustain = valueOf (row[3], 1.0f);
    s.release = curves::stageSeconds (release, synced, bpm);
    s.attackCurve = curves::curveParameter (valueOf (prefix + "-curve-attack", 0.5f));
    s.decayCurve = curves::curveParameter (valueOf (prefix + "-curve-decay", 0.5f));
    s.releaseCurve = curves::curveParameter (valueOf (prefix + "-curve-release", 0.5f));
    return s;
}

EnvelopeSettings EnvelopeCurveModel::stageTimes() const
{
    if (prefix.isEmpty())
        return settingsFrom (0.0f, 0.0f, 0.0f);
    const auto* row = envelopeIdTable[envelope];
    return settingsFrom (valueOf (row[1], 0.0f), valueOf (row[2], 0.35f), valueOf (row[4], 0.25f));
}

EnvelopeSettings EnvelopeCurveModel::modulatedStageTimes() const
{
    if (prefix.isEmpty())
        return settingsFrom (0.0f, 0.0f, 0.0f);
    const auto* row = envelopeIdTable[envelope];
    const auto& destinations = envelopeStageDestinations()[(size_t) envelope];
    const auto modulated = [this] (const char* id, float fallback, int destination)
    {
        const float modulation = params::finiteOr (processor.matrix.getModulatedValueAt (destination), 0.0f);
        // Modulation is added in the normalised range and clamped before the conversion to
        // seconds: 0.8 with a modulation of 0.5 becomes 1.0.
        return juce::jlimit (0.0f, 1.0f, valueOf (id, fallback) + modulation);
    };
    return settingsFrom (modulated (row[1], 0.0f, destinations[0]), modulated (row[2], 0.35f, destinations[1]),
                         modulated (row[4], 0.25f, destinations[3]));
}

bool EnvelopeCurveModel::hasStageModulation() const
{
    if (prefix.isEmpty())
        return false;
    const auto& destinations = envelopeStageDestinations()[(size_t) envelope];
    // Only the stages that modulatedStageTimes shifts are tested; index 2, the sustain, is not
    // among them.
    for (int stage : { 0, 1, 3 })
        if (std::abs (params::finiteOr (processor.matrix.getModulatedValueAt (destinations[(size_t) stage]), 0.0f)) > changeThreshold)
            return true;
    return false;
}

float EnvelopeCurveModel::length() const
{
    const auto s = stageTimes();
    // The delay is left out because the window counts its time from the end of the delay.
    return s.attack + s.hold + s.decay + s.release;
}

EnvelopeCurveModel::Display EnvelopeCurveModel::displayFor (const EnvelopeSettings& settings) const
{
    EnvelopeNodes user;
    if (prefix.isNotEmpty())
    {
        const auto stored = processor.curveStore.envelopeNodes (envelope);
        for (const auto& n : stored)
        {
            if (user.count >= maxEnvelopeUserNodes)
                break;
            auto& u = user.nodes[(size_t) user.count++];
            // A stored x holds the stage and the place within it, one fifth for each stage. The
            // first fifth is the delay, so 0.2 is the earliest place, the start of the attack; the
            // upper limit keeps a node inside the last fifth.
            u.x = juce::jlimit (0.2f, 0.99999f, n.x);
            u.level = juce::jlimit (0.0f, 1.0f, n.level);
            u.curve = n.curve;
            // A link outside the known range is shown as no link instead of being passed on as an
            // index.
            u.link = n.link >= 0 && n.link < nodeLinkCount ? n.link : -1;
        }
    }
    EnvelopeNodeTable table;
    curves::buildEnvelopeNodes (table, settings, user.count > 0 ? &user : nullptr, {});
    Display d;
    d.nodes.assign (table.nodes.begin(), table.nodes.begin() + table.count);
    for (size_t k = 0; k < 6; ++k)
        d.marks[k] = table.stageMarks[k];
    return d;
}

EnvelopeCurveModel::Display EnvelopeCurveModel::displayNodes() const
{
    return displayFor (stageTimes());
}

// The marks hold the node indexes of the start and of the ends of delay, attack, hold, decay and
// release, numbered 0 to 5. A result of -1 means a node the user added.
int EnvelopeCurveModel::stageOf (const Display& d, int index)
{
    for (int k = 0; k < 6; ++k)
        if (d.marks[(size_t) k] == index)
            return k;
    return -1;
}

int EnvelopeCurveModel::stageOf (int index) const
{
    return stageOf (displayNodes(), index);
}

int EnvelopeCurveModel::userNodeCount (const Display& d) const
{
    int count = 0;
    for (int i = 0; i < (int) d.nodes.size(); ++i)
        count += stageOf (d, i) < 0 ? 1 : 0;
    return count;
}

//==============================================================================
float EnvelopeCurveModel::defaultSpan() const
{
    // A tenth more than the envelope's length, so its end is not at the very edge: 0.8 s gives
    // 0.88 s. The minimum keeps the span usable as a divisor when all stages are 0.
    return std::max (1.1f * length(), 0.001f);
}

float EnvelopeCurveModel::visibleSpan() const
{
    // A span of 0 or less means not set. The shown window comes first, then its target, and then
    // the default, which follows the envelope's length by itself.
    return shownSpan > 0.0f ? shownSpan : (viewSpan > 0.0f ? viewSpan : defaultSpan());
}

float EnvelopeCurveModel::visibleStart() const
{
    return shownSpan > 0.0f ? shownStart : (viewSpan > 0.0f ? viewStart : 0.0f);
}

float EnvelopeCurveModel::scrollLimit() const
{
    // At least the present right edge, so a window that already reaches past the default span is
    // not pulled back when scrollTo clamps to this limit.
    return std::max (visibleStart() + visibleSpan(), defaultSpan());
}

float EnvelopeCurveModel::timeOf (float x) const
{
    // With a delay of 0.2 s, a start of 0 and a span of 1 s, x 0.5 is 0.7 s. xOf is the inverse
    // and must change together with this.
    return stageTimes().delay + visibleStart() + visibleSpan() * x;
}

float EnvelopeCurveModel::xOf (float t) const
{
    return (t - stageTimes().delay - visibleStart()) / std::max (visibleSpan(), 0.0001f);
}

std::vector<CurveNode> EnvelopeCurveModel::nodes() const
{
    auto list = displayNodes().nodes;
    for (auto& n : list)
        n.x = xOf (n.x);
    return list;
}

std::vector<CurveNode> EnvelopeCurveModel::modulatedNodes() const
{
    auto list = displayFor (modulatedStageTimes()).nodes;
    for (auto& n : list)
        n.x = xOf (n.x);
    return list;
}

//==============================================================================
void EnvelopeCurveModel::write (const juce::String& id, float value)
{
    auto* p = parameter (id);
    if (p == nullptr || ! std::isfinite (value))
        return;
    value = juce::jlimit (0.0f, 1.0f, value);
    // Tested before a gesture is opened, so a parameter that an edit leaves where it was sends the
    // host nothing.
    if (! parameterWouldChange (*p, value, changeThreshold))
        return;
    if (! dragging)
    {
        setParameterAsGesture (*p, value);
        return;
    }
    // The list remembers which parameters already have an open gesture, so each is opened once per
    // drag and endDrag can close exactly those.
    if (std::find (openGestures.begin(), openGestures.end(), p) == openGestures.end())
    {
        p->beginChangeGesture();
        openGestures.push_back (p);
    }
    p->setValueNotifyingHost (value);
}

void EnvelopeCurveModel::beginDrag()
{
    dragging = true;
}

void EnvelopeCurveModel::endDrag()
{
    dragging = false;
    for (auto* p : openGestures)
        p->endChangeGesture();
    openGestures.clear();
}

void EnvelopeCurveModel::setNodes (const std::vector<CurveNode>& list)
{
    // Six nodes are the least that can carry the six stage marks.
    if (list.size() < 6 || prefix.isEmpty())
        return;

    // Read before anything is written, as the marks must describe the curve the caller's copy was
    // taken from.
    const auto display = displayNodes();
    const int n = (int) display.nodes.size();
    const int length = (int) list.size();
    auto marks = display.marks;
    if (length != n)
    {
        // Nodes were inserted or removed: the marks from the first node that
        // moved on shift with them.
        const int common = std::min (n, length);
        // The first node whose x differs tells where the change happened. With marks 0 1 2 3 4 5
        // and a node inserted after the attack end, first is 3 and the marks become 0 1 2 4 5 6.
        // If no common node differs, the change lies behind them all.
        int first = common;
        for (int i = 0; i < common; ++i)
        {
            if (std::abs (list[(size_t) i].x - xOf (display.nodes[(size_t) i].x)) > changeThreshold)
            {
                first = i;
                break;
            }
        }
        for (auto& m : marks)
            if (m >= first)
                m += length - n;
    }
    // Marks outside the list or out of order drop the whole edit before any parameter has been
    // touched.
    for (size_t k = 0; k < marks.size(); ++k)
        if (marks[k] < 0 || marks[k] >= length || (k > 0 && marks[k] < marks[k - 1]))
            return;

    // All times are taken before the first write, because timeOf reads the delay parameter afresh:
    // writing a new delay first would shift every time read after it.
    std::array<float, 6> t {};
    for (size_t k = 0; k < 6; ++k)
        t[k] = std::max (0.0f, timeOf (list[(size_t) marks[k]].x));

    // User nodes as fractions of their stages. The engine plays at most 26 of
    // them, so no more are stored.
    std::vector<CurveNode> user;
    for (int k = 1; k <= 5; ++k)
    {
        const float t0 = t[(size_t) k - 1], t1 = t[(size_t) k];
        for (int i = marks[(size_t) k - 1] + 1; i < marks[(size_t) k]; ++i)
        {
            const auto& node = list[(size_t) i];
            // A node halfway through the decay (k = 4) is stored as (3 + 0.5) / 5 = 0.7. A stage
            // of almost no length has no usable fraction, so its nodes are put in the middle.
            const float p = t1 > t0 + 1.0e-6f ? juce::jlimit (0.0f, 1.0f, (std::max (0.0f, timeOf (node.x)) - t0) / (t1 - t0)) : 0.5f;
            if ((int) user.size() < maxEnvelopeUserNodes)
                user.push_back ({ ((float) (k - 1) + p) / 5.0f, juce::jlimit (0.0f, 1.0f, node.level), node.curve, node.link });
        }
    }

    const bool synced = isSynced();
    const double bpm = processor.currentTempo();
    const auto* row = envelopeIdTable[envelope];
    // Converts with the same sync setting and tempo for every stage, as settingsFrom does when it
    // reads the values back.
    const auto stage = [&] (float seconds) { return timing::stageValueForSeconds (std::max (0.0f, seconds), synced, bpm); };
    write (prefix + "-delay", stage (t[1] - t[0]));
    write (row[1], stage (t[2] - t[1]));
    write (prefix + "-hold", stage (t[3] - t[2]));
    write (row[2], stage (t[4] - t[3]));
    write (row[3], list[(size_t) marks[4]].level);
    write (row[4], stage (t[5] - t[4]));
    // A node's curve shapes the segment that ends at it, so a stage's curve is taken from the node
    // at the stage's end. Delay and hold have no curve parameter.
    write (prefix + "-curve-attack", normalisedCurve (list[(size_t) marks[2]].curve));
    write (prefix + "-curve-decay", normalisedCurve (list[(size_t) marks[4]].curve));
    write (prefix + "-curve-release", normalisedCurve (list[(size_t) marks[5]].curve));

    if (! sameUserNodes (user, processor.curveStore.envelopeNodes (envelope)))
        processor.curveStore.setEnvelopeNodes (envelope, user);
}

//==============================================================================
int EnvelopeCurveModel::gridRows() const
{
    static constexpr int percents[] { 1, 2, 5, 10, 20, 25, 50 };
    auto* p = parameter ("env-grid-down");
    // The value picks one of seven entries; at 1.0 the product is 7 and min brings it back to the
    // last index. A value of 0.5 gives index 3, which is 10 % and thus 10 rows, the same as
    // without the parameter.
    const int d = p != nullptr ? std::min (6, (int) std::floor (juce::jlimit (0.0f, 1.0f, p->getValue()) * 7.0f)) : 3;
    return std::max (1, 100 / percents[d]);
}

float EnvelopeCurveModel::gridStep() const
{
    static constexpr float milliseconds[] { 5, 10, 25, 50, 100, 250, 500, 1000, 2000, 5000 };
    static constexpr float beats[] { 0.125f, 0.25f, 0.5f, 1, 2, 4, 8, 16, 32, 64 };
    auto* p = parameter ("env-grid");
    const int i = p != nullptr ? std::min (9, (int) std::floor (juce::jlimit (0.0f, 1.0f, p->getValue()) * 10.0f)) : 4;
    // Beats become seconds so that the rest of the code handles one unit: half a beat at 120 bpm
    // is 0.25 s. The lower limit of 1 bpm prevents a division by zero.
    if (isSynced())
        return beats[i] * 60.0f / (float) std::max (1.0, processor.currentTempo());
    return milliseconds[i] * 0.001f;
}

int EnvelopeCurveModel::gridColumns() const
{
    const float step = gridStep(), span = visibleSpan();
    // Written as a negated comparison so that a NaN also ends up at 8 columns.
    if (! (step > 0.0f) || ! (span > 0.0f))
        return 8;
    // A window of 0.88 s with steps of 0.1 s gives 9 columns. The upper limit bounds the number of
    // grid lines when a long window meets a fine step.
    return juce::jlimit (1, 512, (int) std::nearbyint ((double) span / (double) step));
}

bool EnvelopeCurveModel::canMove (const Display& d, int index) const
{
    if (index < 0 || index >= (int) d.nodes.size())
        return true;
    const int k = stageOf (d, index);
    if (k < 0 || k == 4)
        return true;
    // The start and the end of the delay are fixed points on the canvas.
    if (k <= 1)
        return false;
    // A stage of no length does not hide the node before it.
    for (int j = index - 1; j >= 0; --j)
        if (canMove (d, j))
            return d.nodes[(size_t) index].x > d.nodes[(size_t) j].x + 1.0e-6f;
    return true;
}

bool EnvelopeCurveModel::canMoveNode (int index) const
{
    return canMove (displayNodes(), index);
}

bool EnvelopeCurveModel::canInsertAt (const std::vector<CurveNode>& list, float x) const
{
    const auto d = displayNodes();
    const int delayEnd = d.marks[1];
    if (delayEnd < 0 || delayEnd >= (int) list.size() || list.empty())
        return false;
    // The engine plays the first 26 user nodes; a 27th would be stored unplayed.
    if (userNodeCount (d) >= maxEnvelopeUserNodes)
        return false;
    // Strictly between the delay end and the last node, since user nodes belong to a stage from
    // the attack on.
    return list[(size_t) delayEnd].x < x && x < list.back().x;
}

bool EnvelopeCurveModel::canDeleteNode (int index) const
{
    const auto d = displayNodes();
    // Only user nodes can be deleted; without a stage node the marks that setNodes relies on would
    // be lost.
    return index >= 0 && index < (int) d.nodes.size() && stageOf (d, index) < 0;
}

bool EnvelopeCurveModel::canEditLevel (int index) const
{
    const auto d = displayNodes();
    if (index < 0 || index >= (int) d.nodes.size())
        return false;
    const int k = stageOf (d, index);
    // The sustain is the one stage level with a parameter behind it; setNodes would ignore a
    // change to any other stage node's level.
    return k < 0 || k == 4;
}

float EnvelopeCurveModel::curveLimit (int index) const
{
    // The curve of a stage end goes through normalisedCurve, which holds -1 to 1 only, while a
    // user node stores its curve as it is.
    return stageOf (index) < 0 ? 3.0f : 1.0f;
}

bool EnvelopeCurveModel::hasCurveHandle (int index) const
{
    const auto d = displayNodes();
    if (index <= 0 || index >= (int) d.nodes.size())
        return false;
    // Delay and hold ends have no curve to store, and a segment without width has no room for a
    // handle.
    const int k = stageOf (d, index);
    if (k == 1 || k == 3)
        return false;
    return d.nodes[(size_t) index].x > d.nodes[(size_t) index - 1].x + 1.0e-6f;
}

void EnvelopeCurveModel::moveNode (std::vector<CurveNode>& list, int index, CurveNode target, bool snap, int columns, int rows) const
{
    if (index <= 0 || index >= (int) list.size())
        return;
    const int k = stageOf (index);
    if (k < 0)
    {
        neighbourLimitedMove (list, index, target, snap, columns, rows);
        return;
    }
    // A stage end moves every later node with it, so the later stages keep
    // their lengths.
    const float previous = list[(size_t) index - 1].x;
    // The node stops at its predecessor on the left and at the canvas edge on the right. If the
    // predecessor is itself beyond the edge, the upper limit moves out with it, so the limits stay
    // in order.
    const float dx = juce::jlimit (previous, std::max (1.0f, previous), target.x) - list[(size_t) index].x;
    // Stage ends at 0.2, 0.5 and 0.8 become 0.3, 0.6 and 0.9 when the first is dragged by 0.1.
    // Only the moved stage therefore gets a new length in setNodes.
    for (size_t i = (size_t) index; i < list.size(); ++i)
        list[i].x += dx;
    if (k == 4)
        list[(size_t) index].level = juce::jlimit (0.0f, 1.0f, target.level);
}

juce::String EnvelopeCurveModel::timeText (float x) const
{
    // Counted from the start of the envelope, so the text includes the delay.
    const float t = std::max (0.0f, timeOf (x));
    if (t >= 1.0f)
        return juce::String (t, t >= 10.0f ? 2 : 3) + " s";
    const float m = 1000.0f * t;
    return juce::String (m, m >= 100.0f ? 0 : (m >= 10.0f ? 1 : 2)) + " ms";
}

bool EnvelopeCurveModel::parseTime (const juce::String& typed, float& x)
{
    auto text = typed.trim().toLowerCase();
    // A number without a unit is taken as milliseconds: "250" and "250 ms" both give 0.25 s, and
    // "1.5 s" gives 1.5 s.
    const bool seconds = text.endsWith ("s") && ! text.endsWith ("ms");
    if (text.containsChar ('m'))
        text = text.upToFirstOccurrenceOf ("m", false, false);
    if (text.containsChar ('s'))
        text = text.upToFirstOccurrenceOf ("s", false, false);
    double number = 0.0;
    if (! parseModelNumber (text.trim(), {}, number))
        return false;
    const float t = juce::jlimit (0.0f, 100.0f, (float) (seconds ? number : number * 0.001));

    const float delay = stageTimes().delay;
    if (t > visibleStart() + visibleSpan() + delay)
    {
        // Beyond the window: the window widens at once, so that the time maps
        // inside it.
        viewStart = 0.0f;
        viewSpan = std::max (0.001f, (t - delay) * 1.1f);
        userView = false;
        // Applied at once because xOf maps through the shown window. For 3 s typed with a delay of
        // 0.5 s the span becomes 2.75 s and the node lands at x 0.91.
        animateView (0.0, true);
    }
    x = xOf (t);
    return true;
}

float EnvelopeCurveModel::nudgeTime (float x, int steps) const
{
    const float d = stageTimes().delay;
    float u = std::max (0.0f, timeOf (x) - d);
    // Each step changes the time after the delay by about 1.5 %, so 0.2 s becomes 0.203 s.
    // Multiplying can never leave 0, so the smallest start is 0.0005 s; stepping down from there
    // returns to 0.
    u = juce::jlimit (0.0f, 100.0f, std::max (u, 0.0005f) * std::exp (0.015f * (float) steps));
    if (steps < 0 && u <= 0.0005f)
        u = 0.0f;
    return xOf (d + u);
}

void EnvelopeCurveModel::resetToDefault()
{
    if (prefix.isEmpty())
        return;
    processor.curveStore.setEnvelopeNodes (envelope, {});
    for (const auto& id : parameterIds())
    {
        auto* p = parameter (id);
        if (p == nullptr)
            continue;
        // Switches take their defaults from a function of their own, as on or off, and the other
        // parameters from one that gives the value to write.
        const bool isSwitch = dynamic_cast<juce::AudioParameterBool*> (p) != nullptr;
        const float value = isSwitch ? (switchDefaultFor (id.toRawUTF8()) ? 1.0f : 0.0f) : defaultValueFor (id.toRawUTF8());
        write (id, value);
    }
}

//==============================================================================
bool EnvelopeCurveModel::isViewAtDefault() const
{
    if (userView)
        return false;
    // Without a span of its own the window follows defaultSpan() and so cannot differ from it.
    if (viewSpan <= 0.0f)
        return true;
    return viewStart <= 1.0e-6f && std::abs (viewSpan - defaultSpan()) <= 1.0e-4f;
}

void EnvelopeCurveModel::resetView()
{
    viewStart = 0.0f;
    viewSpan = defaultSpan();
    userView = false;
    // The growth that followGrowth looks for is measured from this length. The shown window is
    // left alone here and glides to the new target through animateView.
    lastLength = length();
}

bool EnvelopeCurveModel::followGrowth()
{
    // An unset window grows with the envelope anyway.
    if (viewSpan <= 0.0f)
        return false;
    const float previous = lastLength;
    const float L = length();
    lastLength = L;
    // A negative length means none has been recorded yet. The length is stored before this test,
    // so shrinking moves the reference too.
    if (previous < 0.0f || L <= previous + 0.00001f)
        return false;
    const float end = viewStart + viewSpan + 0.00001f;
    // The envelope did not fit before it grew, so the window shows a part of it on purpose and is
    // kept.
    if (std::max (1.1f * previous, 0.001f) > end)
        return false;
    if (end >= std::max (1.1f * L, 0.001f))
        return false;
    // Widens to the right only and keeps the start. A window from 0 to 1.1 s around an envelope of
    // 1 s becomes 1.65 s when the length reaches 1.5 s.
    viewSpan = std::min (std::max (1.1f * L, 0.001f) - viewStart, std::max (100.0f, 1.1f * L));
    return true;
}

bool EnvelopeCurveModel::animateView (double elapsedMs, bool immediate)
{
    const float T = std::max (viewSpan > 0.0f ? viewSpan : defaultSpan(), 0.001f);
    const float S = viewSpan > 0.0f ? viewStart : 0.0f;
    // Nothing has been shown yet or the caller wants no glide: jump to the target, and report
    // whether that changed the window.
    if (shownSpan <= 0.0f || immediate)
    {
        const bool changed = std::abs (shownSpan - T) > 1.0e-6f || std::abs (shownStart - S) > 1.0e-6f;
        shownSpan = T;
        shownStart = S;
        return changed;
    }
    // Each step below covers only a part of the remaining way, so the glide is ended here once
    // span and start are within about 0.2 %.
    if (std::abs (T / shownSpan - 1.0f) <= 0.002f && std::abs (S - shownStart) <= std::max (0.002f * T, 0.00001f))
    {
        const bool changed = shownSpan != T || shownStart != S;
        shownSpan = T;
        shownStart = S;
        return changed;
    }
    const double f = std::min (1.0, juce::jlimit (1.0, 100.0, elapsedMs) / std::max (1.0, 140.0 * ease::animationTimeFactor));
    // The span changes by ratio, so zooming looks even at all scales: from 1 s towards 4 s, f =
    // 0.5 gives 2 s. The start moves linearly by the same fraction.
    shownSpan = shownSpan * (float) std::pow ((double) T / (double) shownSpan, f);
    shownStart = shownStart + (S - shownStart) * (float) f;
    return true;
}

void EnvelopeCurveModel::zoomAround (float factor, float anchor)
{
    // The anchor's time counted in the window (after the delay), so that a
    // zoom keeps the point under the anchor where it is, with or without a delay.
    const float a = juce::jlimit (0.0f, 1.0f, anchor);
    const float at = visibleStart() + visibleSpan() * a;
    const float s = visibleSpan() * factor;
    const float L = length();
    const float span = s < 0.001f ? 0.001f : std::min (s, std::max (100.0f, 1.1f * L));
    viewSpan = span;
    // With a window of 2 s from 0 and the anchor at 0.5, the time held is 1 s; a factor of 0.5
    // gives a span of 1 s from 0.5 s, and 1 s is still in the middle. Near the beginning the limit
    // at 0 wins over the anchor.
    viewStart = std::max (0.0f, at - span * a);
    userView = true;
    lastLength = L;
    animateView (0.0, true);
}

void EnvelopeCurveModel::scrollBy (float fraction)
{
    if (std::abs (fraction) <= 1.0e-6f)
        return;
    const float span = visibleSpan();
    // Takes over the span now on screen, which stops a zoom still gliding.
    viewSpan = span;
    // Adds to the target rather than to the shown start, so scrolls that arrive during a glide add
    // up. animateView then moves the window there.
    viewStart = juce::jlimit (0.0f, 100.0f, viewStart + span * fraction);
    userView = true;
    lastLength = length();
}

void EnvelopeCurveModel::scrollTo (float start)
{
    const float s = visibleSpan();
    // The window's right edge may not pass scrollLimit(). Unlike scrollBy, this shows the new
    // position at once.
    viewStart = juce::jlimit (0.0f, std::max (0.0f, scrollLimit() - s), start);
    viewSpan = s;
    userView = true;
    lastLength = length();
    animateView (0.0, true);
}
} // namespace brevalon
