// NiClodShapeBuilder: gathers vertices of a continuous-level-of-detail shape's full
// arrays and a triangle list written by its caller into a new plain triangle shape.
#pragma once

#include <cstdint>

#include "engine/core/NiRgba.h"
#include "engine/core/NiVec2.h"
#include "engine/core/NiVec3.h"

class NiClod;
class NiTriShape;

class NiClodShapeBuilder {
public:
    NiClodShapeBuilder() = default;
    NiClodShapeBuilder(const NiClodShapeBuilder&) = delete;
    NiClodShapeBuilder& operator=(const NiClodShapeBuilder&) = delete;
    // Frees whatever arrays it still holds.
    virtual ~NiClodShapeBuilder();

    // Arrays for usVertices vertices (normals, colours and texture sets when the shape's
    // model data has them) and a list of usTriangles triangles.
    virtual void Begin(const NiClod* pkShape, uint16_t usVertices, uint16_t usTriangles);
    // Copies every attribute of full-array vertex usSource into entry usDest; indices out
    // of range copy nothing.
    virtual void CopyVertex(const NiClod* pkShape, uint16_t usDest, uint16_t usSource);
    // A new triangle shape that takes the arrays over (null before Begin).
    virtual NiTriShape* Finish();

    // The list the caller fills between Begin and Finish (3 entries per triangle).
    uint16_t* GetTriangleList() const { return m_pTriList; }

    NiVec3* m_pVertex = nullptr;
    NiVec2* m_pTexture = nullptr;
    NiVec3* m_pNormal = nullptr;
    NiRgba* m_pColor = nullptr;
    uint16_t* m_pTriList = nullptr;
    uint16_t m_usVertices = 0;
    uint16_t m_usTriangles = 0;
    uint16_t m_usTextureSets = 0;

private:
    void FreeArrays();
};
