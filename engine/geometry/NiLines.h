// NiLines: the shape that draws line data as a line list. It has no triangles, is never
// picked or collided, and leaves the draw statistics alone.
#pragma once

#include <cstdint>

#include "engine/geometry/NiGeometry.h"
#include "engine/geometry/NiLinesData.h"

class NiLines : public NiGeometry {
    NI_DECLARE_CLASS(NiLines)
    NI_DECLARE_CREATE_FUNCTION

public:
    // A shape without data.
    NiLines() = default;
    // Makes new NiLinesData from the arguments (see its constructor) and holds it.
    NiLines(uint16_t usVertices, NiVec3* pkVertex, NiRgba* pkColor, NiVec2* pkTexture,
            uint8_t* pucFlags);
    // A shape on existing data (a reference is added).
    explicit NiLines(NiLinesData* pkData) : NiGeometry(pkData) {}

    NiLinesData* LinesData() const { return static_cast<NiLinesData*>(m_pModelData); }
    const NiTypeRecord* ModelDataType() const override { return &NiLinesData::ms_kTypeRecord; }

    // Data with nothing to draw (no vertices, positions or connection bytes) is not drawn
    // at all; otherwise: offer to the accumulator; planes and transform; DrawLines.
    void DrawSelf(NiCamera* pkCamera) override;

    NiObject* CreateCopy() override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;
};
