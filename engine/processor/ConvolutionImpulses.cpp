// The CONV slots' impulse responses. The FX bus records the size and damping
// a slot wants; the message thread builds the impulse and hands it to the
// audio thread, which loads it into the slot's engine (JUCE's engine prepares
// it on its background thread and cross-fades). While the host renders
// offline the audio thread builds it itself, in a fresh engine, and waits until
// the engine has installed it.
//
// The audio thread never waits for reverbMutex: in real time it does not take
// it at all, and offline it tries for no longer than the block lasts.

#include "engine/processor/BrevalonProcessor.h"

#include <chrono>
#include <thread>

using namespace brevalon;

void BrevalonProcessor::requestConvolutionImpulse (int slot, const FxBusSlotSettings& settings, int numSamples) noexcept
{
    auto& caches = impulseCaches;
    const auto s = (size_t) slot;
    const float size = reverbir::quantise (settings.size);
    const float damping = reverbir::quantise (settings.reverbDamping);
    const bool changed = size != caches.requestedSize[s].load (std::memory_order_relaxed)
                         || damping != caches.requestedDamping[s].load (std::memory_order_relaxed);
    if (changed)
    {
        caches.requestedSize[s].store (size, std::memory_order_relaxed);
        caches.requestedDamping[s].store (damping, std::memory_order_relaxed);
    }

    if (isNonRealtime())
    {
        // Until it gets the lock, every block asks again.
        if (size != caches.builtSize[s].load (std::memory_order_relaxed)
            || damping != caches.builtDamping[s].load (std::memory_order_relaxed))
            rebuildConvolutionOffline (slot, numSamples);
    }
    else if (changed)
    {
        // The message thread's poll starts the rebuild.
        impulseRebuildPending.store (true, std::memory_order_release);
    }
}

bool BrevalonProcessor::synthesiseRequestedImpulse (int slot, juce::AudioBuffer<float>& impulse)
{
    auto& caches = impulseCaches;
    const auto s = (size_t) slot;
    const float size = caches.requestedSize[s].load (std::memory_order_relaxed);
    const float damping = caches.requestedDamping[s].load (std::memory_order_relaxed);
    if (size < 0.0f || damping < 0.0f)
        return false; // never asked for since the last preparation
    if (size == caches.builtSize[s].load (std::memory_order_relaxed)
        && damping == caches.builtDamping[s].load (std::memory_order_relaxed))
        return false;

    caches.builtSize[s].store (size, std::memory_order_relaxed);
    caches.builtDamping[s].store (damping, std::memory_order_relaxed);
    reverbir::synthesiseImpulse (impulse, size, damping, spec.sampleRate);
    return true;
}

bool BrevalonProcessor::rebuildConvolutionImpulse (int slot)
{
    if (slot < 0 || slot >= fxrack::slotCount || convolutions[(size_t) slot] == nullptr)
        return false;
    juce::AudioBuffer<float> impulse;
    if (! synthesiseRequestedImpulse (slot, impulse))
        return false;
    impulseCaches.handovers[(size_t) slot].post (std::move (impulse), spec.sampleRate);
    return true;
}

void BrevalonProcessor::rebuildAllConvolutionImpulses()
{
    const std::lock_guard<std::mutex> guard (reverbMutex);
    for (int s = 0; s < fxrack::slotCount; ++s)
        rebuildConvolutionImpulse (s);
}

bool BrevalonProcessor::rebuildConvolutionOffline (int slot, int numSamples)
{
    if (slot < 0 || slot >= fxrack::slotCount)
        return true;

    // The message thread may be building impulses: wait for it no longer
    // than this block lasts.
    std::unique_lock<std::mutex> guard (reverbMutex, std::try_to_lock);
    if (! guard.owns_lock())
    {
        const auto patience = std::chrono::duration<double> (std::max (0, numSamples) / std::max (1.0, spec.sampleRate));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration> (patience);
        while (! guard.try_lock())
        {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::yield();
        }
    }

    auto& engine = convolutions[(size_t) slot];
    auto& caches = impulseCaches;
    const auto s = (size_t) slot;
    if (engine == nullptr
        || (caches.requestedSize[s].load() == caches.builtSize[s].load()
            && caches.requestedDamping[s].load() == caches.builtDamping[s].load()))
        return true;

    // A fresh engine, so that nothing of the old impulse cross-fades into the render.
    caches.handovers[s].discard();
    engine = std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform { 256 }, *convolutionQueue);
    engine->prepare (spec);

    juce::AudioBuffer<float> impulse;
    if (! synthesiseRequestedImpulse (slot, impulse))
        return true;
    const int length = impulse.getNumSamples();
    engine->loadImpulseResponse (std::move (impulse), spec.sampleRate, juce::dsp::Convolution::Stereo::yes,
                                 juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::yes);

    // Silence through the engine until it runs the new impulse (at most 20 s),
    // then until its cross-fade is over.
    bool cleared = false;
    const auto started = juce::Time::getMillisecondCounter();
    while (engine->getCurrentIRSize() != length && juce::Time::getMillisecondCounter() - started < 20000)
    {
        reverbir::processSilentBlock (busWork, cleared, *engine);
        juce::Thread::sleep (1);
    }
    const int block = std::max (1, (int) spec.maximumBlockSize);
    for (int done = 0; done < static_cast<int> (0.08 * spec.sampleRate); done += block)
        reverbir::processSilentBlock (busWork, cleared, *engine);
    engine->reset();
    return true;
}
