#include "TessaronProcessor.h"

void TessaronProcessor::setPhysical (const juce::String& id, float value, bool gesture)
{
    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        return;

    if (gesture)
        parameter->beginChangeGesture();

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

    if (gesture)
        parameter->endChangeGesture();
}
