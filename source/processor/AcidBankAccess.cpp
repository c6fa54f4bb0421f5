#include "TessaronProcessor.h"

tsr::AcidBank TessaronProcessor::getAcidBank() const
{
    const juce::SpinLock::ScopedLockType lock (bankLock);
    return acidBank;
}

void TessaronProcessor::setAcidBank (tsr::AcidBank bank)
{
    bank = tsr::limited (bank);
    const juce::SpinLock::ScopedLockType lock (bankLock);
    acidBank = bank;
}
