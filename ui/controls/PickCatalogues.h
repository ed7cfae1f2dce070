#pragma once

#include "ui/controls/ControlSpec.h"

// The pick catalogues: long choice lists arranged under headings for the
// selection panel. Each item is the text of one choice of its parameter, so a
// consumer maps an item back to its choice by text (the wave catalogue is not
// in wave order) or, for the others, by position.
//
// Each call builds a fresh catalogue (keep a copy where the panel opens often);
// noiseCatalogue and shapeCatalogue serve as a ControlSpec's stopsProvider.
namespace brevalon
{
// "MORPH": the 19 morph modes in mode order under Phase, Distortion,
// Modulation and Harmonic.
StopSet morphCatalogue();

// "WAVETABLE": the 73 waves in 8 groups, the groups sorted by heading and each
// group's names in natural order.
StopSet wavetableCatalogue();

// "NOISE": the 35 noise types in type order under Coloured, Percussive,
// Environment, Granular and Deep.
StopSet noiseCatalogue();

// "SHAPE": the 72 LFO shapes in shape order under their library groups.
StopSet shapeCatalogue();
} // namespace brevalon
