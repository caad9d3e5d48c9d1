// NiSequenceStreamHelper: the KF file's top-level record (the NiObjectNET part only).
#include "engine/animation/NiSequenceStreamHelper.h"

#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiSequenceStreamHelper, NiObjectNET)
NI_IMPLEMENT_CONCRETE_LOADER(NiSequenceStreamHelper)

NiSequenceStreamHelper::NiSequenceStreamHelper() = default;
NiSequenceStreamHelper::~NiSequenceStreamHelper() = default;

NiObject* NiSequenceStreamHelper::CreateCopy() { return nullptr; }
