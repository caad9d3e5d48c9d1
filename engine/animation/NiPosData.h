// NiPosData: one position key sequence, shared by the controllers that use it.
#pragma once

#include "engine/animation/NiPosKey.h"
#include "engine/animation/NiKeyData.h"

extern template class NiKeyData<NiPosKeyTable>;

class NiPosData : public NiKeyData<NiPosKeyTable> {
    NI_DECLARE_CLASS(NiPosData)
    NI_DECLARE_CREATE_FUNCTION
};
