// NiLines: drawing, copy and debug lines.
#include "engine/geometry/NiLines.h"

#include "engine/core/NiClassLoaderMap.h"
#include "engine/core/NiDebugLine.h"
#include "engine/core/NiStream.h"

NI_IMPLEMENT_CLASS(NiLines, NiGeometry)
NI_IMPLEMENT_CONCRETE_LOADER(NiLines)

NiLines::NiLines(uint16_t usVertices, NiVec3* pkVertex, NiRgba* pkColor, NiVec2* pkTexture,
                 uint8_t* pucFlags)
    : NiGeometry(new NiLinesData(usVertices, pkVertex, pkColor, pkTexture, pucFlags)) {}

void NiLines::DrawSelf(NiCamera* pkCamera) {
    NiLinesData* pkData = LinesData();
    NiRender* pkRender = RendererOf(pkCamera);
    // The renderer's segment loop needs at least one vertex with its connection byte.
    if (!pkData || !pkData->IsDrawable() || !pkRender) return;
    if (OfferToAccumulator(pkRender)) return;
    SubmitPlanesAndTransform(pkCamera, pkRender);
    DrawData(pkRender, pkData, *GetWorldBound());
}

NiObject* NiLines::CreateCopy() {
    NiLines* pkCopy = new NiLines;
    CopyMembers(pkCopy);
    return pkCopy;
}

void NiLines::AppendDebugStrings(NiDebugLines& kLines) const {
    NiGeometry::AppendDebugStrings(kLines);
    NiAppendDebugLine(kLines, NiDebugLineHeader("NiLines"));
}
