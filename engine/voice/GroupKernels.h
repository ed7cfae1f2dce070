#pragma once

// The wide kernels of the voice render: voices side by side, the tone routes,
// the idle counters and the stereo finish in AVX2 registers. Each gives the
// bits of the portable loops it stands for; the processor takes them where the
// CPU has AVX2, and tests switch them off to compare the two.
namespace brevalon::groupkernels
{
// True where the CPU has AVX2 and the wide kernels are not switched off.
bool wide() noexcept;

// Switches the wide kernels off (false) or back on where the CPU has them.
void allowWide (bool allowed) noexcept;
} // namespace brevalon::groupkernels
