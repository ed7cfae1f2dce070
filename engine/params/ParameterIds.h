#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <set>

namespace brevalon
{
// Read-only view of a process-wide lookup container. The container itself is
// built on first use by `build` (a function-local static, so the build is
// thread-safe and never depends on the order of static initialisation between
// source files); afterwards it is only read, so any thread may use it without
// locking. The view offers the usual read-only container operations.
template <typename Container, const Container& (*build)()>
class ConstantTable
{
public:
    using key_type = typename Container::key_type;
    using value_type = typename Container::value_type;
    using const_iterator = typename Container::const_iterator;

    constexpr ConstantTable() noexcept = default;

    const Container& get() const { return build(); }
    operator const Container&() const { return build(); } // NOLINT: implicit by design

    const_iterator begin() const { return build().begin(); }
    const_iterator end() const { return build().end(); }
    std::size_t size() const { return build().size(); }
    bool empty() const { return build().empty(); }

    const_iterator find (const key_type& key) const { return build().find (key); }
    std::size_t count (const key_type& key) const { return build().count (key); }
    bool contains (const key_type& key) const { return build().find (key) != build().end(); }

    template <typename C = Container>
    const typename C::mapped_type& at (const key_type& key) const
    {
        return build().at (key);
    }
};

// Sections of the plug-in state and of patch XML.
namespace stateids
{
inline const juce::Identifier sequencer { "SEQUENCER" };
inline const juce::Identifier modMatrix { "MOD_MATRIX" };
inline const juce::Identifier waveforms { "WAVEFORMS" };
inline const juce::Identifier macros { "MACROS" };
inline const juce::Identifier loaded { "LOADED" };
} // namespace stateids

// The product's name as the editor's header draws it.
inline const juce::String productName { "Brevalon" };

// Every float parameter runs from 0 to 1 with skew 1. Most are quantised to
// steps of 0.0001; a few (cutoffs, pitches, rates) are continuous.
inline const juce::NormalisableRange<float> steppedUnitRange { 0.0f, 1.0f, 0.0001f, 1.0f, false };
inline const juce::NormalisableRange<float> continuousUnitRange { 0.0f, 1.0f, 0.0f, 1.0f, false };

using IdFloatMap = std::map<juce::String, float>;
using IdSet = std::set<juce::String>;

namespace detail
{
const IdFloatMap& buildCentRangeById();
const IdFloatMap& buildOctaveRangeById();
const IdSet& buildContinuousRangeIds();
const IdSet& buildRoutePanIds();
const IdSet& buildFilterKeyIds();
} // namespace detail

// IDs shown as plus-minus cents: id -> the cent range ("sub-tune" -> 50).
inline constexpr ConstantTable<IdFloatMap, &detail::buildCentRangeById> centRangeById {};
// IDs shown as plus-minus octaves: id -> the octave range ("vel-filter" -> 3).
inline constexpr ConstantTable<IdFloatMap, &detail::buildOctaveRangeById> octaveRangeById {};
// Cutoffs of filters 2, 3 and the post filter: continuous range and cutoff text.
inline constexpr ConstantTable<IdSet, &detail::buildContinuousRangeIds> continuousRangeIds {};
// Route, filter output and FX lane pans, shown as pan positions.
inline constexpr ConstantTable<IdSet, &detail::buildRoutePanIds> routePanIds {};
// Filter key tracking amounts, shown as a bipolar amount with an "off" centre.
inline constexpr ConstantTable<IdSet, &detail::buildFilterKeyIds> filterKeyIds {};

// Index of the choice that a normalised value selects out of count choices:
// 0..1 is cut into count equal parts, each half-open at its top; 1 belongs to
// the last part. A value that is not a number selects the first choice.
inline constexpr int choiceIndexFromNormalised (float v, int count) noexcept
{
    if (count <= 1)
        return 0;

    // NaN fails every comparison: treat it as the bottom of the range so that
    // the conversion to int below is always defined.
    if (! (v >= 0.0f))
        v = 0.0f;
    else if (v > 1.0f)
        v = 1.0f;

    const auto k = static_cast<int> (static_cast<float> (count) * v);
    return k >= count ? count - 1 : k;
}
} // namespace brevalon
