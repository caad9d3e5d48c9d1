// NiPropertyState: the fifteen property slots, defaults, and the live-state counter.
#include "engine/core/NiPropertyState.h"

int32_t NiPropertyState::LiveCount = 0;

NiPropertyState::NiPropertyState() {
    ++LiveCount;
    SetDefaults();
}

NiPropertyState::NiPropertyState(const NiPropertyState& kOther) {
    ++LiveCount;
    for (int i = 0; i < SLOT_COUNT; ++i) m_aspSlots[i] = kOther.m_aspSlots[i];
}

NiPropertyState::~NiPropertyState() {
    --LiveCount;
    for (int i = SLOT_COUNT - 1; i >= 0; --i) m_aspSlots[i].Release();
}

void NiPropertyState::SetDefaults() {
    for (int i = 0; i < SLOT_COUNT; ++i) m_aspSlots[i] = NiProperty::GetDefaultOfType(i);
}

void NiPropertyState::SetProperty(NiProperty* pkProperty) {
    if (!pkProperty) return;
    int iType = pkProperty->GetPropertyType();
    // A class answering a type outside the slots is ignored rather than stored out of
    // bounds.
    if (iType < 0 || iType >= SLOT_COUNT) return;
    m_aspSlots[iType] = pkProperty;
}
