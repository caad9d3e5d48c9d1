// NiColorData: one colour key sequence, shared by the controllers that use it.
#pragma once

#include "engine/animation/NiColorKey.h"
#include "engine/animation/NiKeyData.h"

extern template class NiKeyData<NiColorKeyTable>;

class NiColorData : public NiKeyData<NiColorKeyTable> {
    NI_DECLARE_CLASS(NiColorData)
    NI_DECLARE_CREATE_FUNCTION
};
