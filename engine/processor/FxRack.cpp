// The Series lane of the effect rack: once per block, after the voices and the
// output gain, the block effects of the slots on the Series lane process the
// main output one after another; the slot that changed its type since the last
// block finds its effect's state cleared; the six slot meters show each
// slot's output. The FX bus runs the same block effects on its lanes through
// processEffect and meterFxSlot.

#include "engine/processor/BrevalonProcessor.h"

#include "engine/effects/BlockEffects.h"
#include "engine/effects/EffectTable.h"
#include "engine/modulation/ModulationMatrix.h"
#include "engine/params/LiveValue.h"
#include "engine/voice/dsp/DriveKernels.h"

using namespace brevalon;

void BrevalonProcessor::processFxRack (juce::AudioBuffer<float>& out, int numSamples) noexcept
{
    FxRackLayout layout;
    readRackLayout (layout);

    // A type that leaves a slot leaves its state cleared; the type that comes
    // in starts from its initial state too.
    for (int s = 0; s < fxrack::slotCount; ++s)
    {
        auto& slot = fxSlots[(size_t) s];
        const int type = layout.effect[(size_t) s];
        if (type != slot.lastType)
        {
            const int previous = slot.lastType;
            slot.lastType = type;
            resetFxSlot (s, previous);
            resetFxSlot (s, type);
        }
    }

    for (int s = 0; s < fxrack::slotCount; ++s)
        meters.levels[(size_t) (12 + s)].store (0.0f, std::memory_order_relaxed);

    // Slot 1's output is slot 2's input, and so on.
    for (int s = 0; s < fxrack::slotCount; ++s)
    {
        const int type = layout.effect[(size_t) s];
        if (type != 0 && fxrack::isBlockEffect (type) && layout.lane[(size_t) s] == 0)
        {
            processEffect (s, type, out, numSamples);
            meterFxSlot (s, out, numSamples);
        }
    }
}

void BrevalonProcessor::processEffect (int slot, int type, juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    // Slot numbers reach here from the layout, the FX bus and tests alike.
    if (slot < 0 || slot >= fxrack::slotCount || ! fxrack::isBlockEffect (type))
        return;

    fxrack::BlockEffectInput input;
    input.on = isFxSlotOn (slot);
    const int count = fxrack::parameterCount (type);
    for (int i = 0; i < count; ++i)
        input.values[(size_t) i] = modulatedFxSlotValue (slot, type, i);
    input.sampleRate = preparedSampleRate;
    input.fft = spectralFft.get();

    if (type == fxrack::effect::drive)
    {
        input.oversampling = kernels::oversamplingFactor (params::readOr (masterParameters.oversampling, 0.0f));
        // "drive" follows its modulation sample by sample.
        input.driveRaw = fxSlotValue (slot, type, 0);
        const int destination = fxSlotDestinationIndex (slot, fxrack::parameterOffset (type));
        input.driveBlockModulation = globalModulationAt (destination);
        if (destination < modulationBuffer.getNumChannels())
        {
            input.driveModulation = modulationBuffer.getReadPointer (destination);
            input.driveModulationLength = modulationBuffer.getNumSamples();
        }
    }

    fxrack::runBlockEffect (fxSlots[(size_t) slot], type, input, buffer, numSamples);
}

void BrevalonProcessor::meterFxSlot (int slot, const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (slot < 0 || slot >= fxrack::slotCount || numSamples <= 0)
        return;
    meters.levels[(size_t) (12 + slot)].store (fxrack::slotLevel (buffer, numSamples), std::memory_order_relaxed);
}
