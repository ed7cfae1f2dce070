#pragma once

#include "engine/modulation/Curves.h"

#include <juce_core/juce_core.h>

#include <vector>

// The editable curve of a modulator page (an envelope, an LFO shape or a
// tracker shape), as every part of the modulator panel reads and edits it:
// nodes in canvas units, what may be edited, grid sizes, value texts and the
// time window of an envelope. A model keeps no copy of the nodes; each call
// reads the parameters and the processor's curve store afresh.
//
// Message thread only.
namespace brevalon
{
class CurveModel
{
public:
    virtual ~CurveModel() = default;

    virtual bool hasTimeView() const { return false; }
    virtual void resetView() {}
};
} // namespace brevalon
