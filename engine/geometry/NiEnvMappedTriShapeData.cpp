// NiEnvMappedTriShapeData: registration and debug lines; everything else is the
// triangle-list data's.
#include "engine/geometry/NiEnvMappedTriShapeData.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiEnvMappedTriShapeData, NiTriShapeData)
NI_IMPLEMENT_CONCRETE_LOADER(NiEnvMappedTriShapeData)

void NiEnvMappedTriShapeData::AppendDebugStrings(NiDebugLines& kLines) const {
    NiTriShapeData::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiEnvMappedTriShapeData"));
}
