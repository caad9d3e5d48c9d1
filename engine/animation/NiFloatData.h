// NiFloatData: one float key sequence (no per-key values), shared by the controllers that use it.
#pragma once

#include "engine/animation/NiFloatKey.h"
#include "engine/animation/NiKeyData.h"

extern template class NiKeyData<NiFloatKeyTable>;

class NiFloatData : public NiKeyData<NiFloatKeyTable> {
    NI_DECLARE_CLASS(NiFloatData)
    NI_DECLARE_CREATE_FUNCTION
};
