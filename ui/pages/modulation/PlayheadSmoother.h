#pragma once

// A playhead between display refreshes: it runs on at the speed measured
// between the last two distinct values it was given, never further than one
// measured interval past the last one, so a stopped source stops after at most
// one interval. Gaps longer than 250 ms or shorter than 0.5 ms hold it still
// until the next change. A new id, or a negative value (nothing playing),
// starts afresh without running on.
//
// Message thread only.
namespace brevalon
{
class PlayheadSmoother
{
public:
    // The playhead for the latest value (0..1; wrapped round when wrap, else
    // clamped), on the high-resolution millisecond clock or at nowMs.
    float follow (float value, int id, bool wrap);
    float follow (float value, int id, bool wrap, double nowMs);

private:
    float last = -1.0f;
    double changedMs = 0.0;
    double intervalMs = 0.0;
    double ratePerMs = 0.0;
    int lastId = -1;
};
} // namespace brevalon
