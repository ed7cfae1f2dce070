#pragma once

// The display model of the filter models: an analytic magnitude response that
// the editor draws (the live filter curves, the effect pictures). It is a
// picture of each model's table row, not a measurement of the audio filter.
//
// Pure functions; any thread.

namespace brevalon::filters
{
// Linear magnitude of model `model` (clamped to the table) at frequency ratio
// f / cutoff, for a cascade of `stages` stages of Q `q` (any Q of at least 0),
// the model's drive and amount 0..1. Finite and never negative; 1 for the note
// comb and the vowel bank.
float responseMagnitude (int model, int stages, float ratio, float q, float drive, float amount) noexcept;
} // namespace brevalon::filters
