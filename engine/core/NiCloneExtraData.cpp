// NiCloneExtraData: type record of the copy-map record.
#include "engine/core/NiCloneExtraData.h"

NI_IMPLEMENT_CLASS(NiCloneExtraData, NiExtraData)
