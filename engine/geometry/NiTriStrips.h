// NiTriStrips: the shape that draws a set of indexed triangle strips (NiTriStripsData). Its
// triangles are found by the strip walk; it never builds a collision tree.
#pragma once

#include <cstdint>

#include "engine/geometry/NiTriBasedGeom.h"
#include "engine/geometry/NiTriStripsData.h"

class NiTriStrips : public NiTriBasedGeom {
    NI_DECLARE_CLASS(NiTriStrips)
    NI_DECLARE_CREATE_FUNCTION

public:
    // A shape without data.
    NiTriStrips() = default;
    // A shape on existing data (a reference is added).
    explicit NiTriStrips(NiTriStripsData* pkData) : NiTriBasedGeom(pkData) {}

    NiTriStripsData* StripsData() const { return static_cast<NiTriStripsData*>(m_pModelData); }
    const NiTypeRecord* ModelDataType() const override {
        return &NiTriStripsData::ms_kTypeRecord;
    }

    // The vertices named by TriangleIndices, in that order; null addresses for a triangle
    // the strips or arrays do not hold.
    void ModelTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                       NiVec3*& rpkP2) const override;
    void WorldTriangle(uint16_t usTriangle, NiVec3*& rpkP0, NiVec3*& rpkP1,
                       NiVec3*& rpkP2) const override;
    // The strip walk (NiStripLookupCache); nothing is written for a triangle the strips
    // do not hold.
    void TriangleIndices(uint16_t usTriangle, uint16_t& rusI0, uint16_t& rusI1,
                         uint16_t& rusI2) const override;

    // Strip sets get no collision tree.
    void CreateCollisionTree(uint32_t uiBuildParameter) override;
    // Offer to the accumulator; planes and transform; DrawTriStrips; statistics.
    void DrawSelf(NiCamera* pkCamera) override;

    NiObject* CreateCopy() override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    // The vertices of triangle usTriangle in an array of usCount entries, or nulls.
    void IndexedTriangle(NiVec3* pkArray, uint16_t usCount, uint16_t usTriangle, NiVec3*& rpkP0,
                         NiVec3*& rpkP1, NiVec3*& rpkP2) const;
};
