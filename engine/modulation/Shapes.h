#pragma once

#include "engine/modulation/Curves.h"

#include <array>
#include <vector>

namespace brevalon
{
// One named preset shape written in the preset notation (shape index = row + 32).
struct ShapePreset
{
    const char* group;
    const char* name;
    const char* rate;       // name of a tempoDivisions row
    std::int32_t unipolar;  // 1 or 0
    float length;           // grid units per cycle; every x of the definition is divided by it
    const char* definition;
};

// The fixed library of 72 LFO shapes: 32 computed ones and 40 presets. Built
// once at start-up and read-only afterwards, so any thread may read it.
namespace shapes
{
    inline constexpr int count = 72;
    inline constexpr int computedCount = 32;
    inline constexpr int presetCount = count - computedCount;
    inline constexpr const char* catalogueTitle = "SHAPE";

    using Shape = std::vector<CurveNode>;

    // The 40 preset rows, in shape order from index 32.
    extern const std::array<ShapePreset, presetCount> presets;

    // The 72 built shapes (built at static initialisation).
    const std::array<Shape, count>& library();

    // The shape with the index clamped to 0..71.
    const Shape& get (int index);
    // Value -1..1 of a shape at x, without link offsets; index clamped to 0..71.
    float evaluate (int index, float x);

    // Catalogue name and group of a shape; index clamped to 0..71.
    const char* name (int index);
    const char* group (int index);

    // Builds shape index: 0..31 computed (a negative index as 0), 32..71 parsed
    // from its preset row (a larger index as 71).
    Shape make (int index);
    // Builds all 72 shapes in order.
    std::array<Shape, count> buildLibrary();
    // Parses a preset definition into nodes.
    Shape parseDefinition (const ShapePreset& preset);
    // The function -1..1 behind a sampled computed shape (0 for the shapes given
    // as node lists).
    float wave (int index, float x);
    // x, level and curve each within 0.0001, and the same link.
    bool sameNode (const CurveNode& a, const CurveNode& b) noexcept;
} // namespace shapes
} // namespace brevalon
