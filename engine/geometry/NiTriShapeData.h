// NiTriShapeData: an indexed triangle list (three 16-bit vertex indices per triangle) with
// optional groups of vertices that share normals.
#pragma once

#include <cstdint>

#include "engine/geometry/NiTriBasedGeomData.h"

// The vertices whose normals also receive every face normal one vertex receives.
struct NiNormalGroup {
    uint16_t count = 0;
    uint16_t* indices = nullptr;  // owned; null when count is 0
};

class NiTriShapeData : public NiTriBasedGeomData {
    NI_DECLARE_CLASS(NiTriShapeData)
    NI_DECLARE_CREATE_FUNCTION

public:
    // List positions are 16-bit: a list holds at most this many entries.
    static constexpr uint32_t MAX_LIST_LENGTH = 65535;

    NiTriShapeData() = default;
    // NiTriBasedGeomData's constructor; the list (3 × triangles entries) is taken over.
    NiTriShapeData(uint16_t usVertices, NiVec3* pkVertex, NiVec3* pkNormal, NiRgba* pkColor,
                   NiVec2* pkTexture, uint16_t usTriangles, uint16_t* pusTriList);
    ~NiTriShapeData() override;

    // For data without a list: takes it over; the length becomes 3 × m_usTriangles.
    uint32_t SetTriangleList(uint16_t* pusTriList);
    // The length becomes 3 × m_usTriangles, the current list is freed, the new one taken.
    void ReplaceTriangleList(uint16_t* pusTriList);
    // Takes the groups over (one per entry of the array), freeing the current ones.
    void ReplaceNormalGroups(uint16_t usCount, NiNormalGroup* pkGroups);

    uint32_t GetTriListLength() const { return m_uiTriListLength; }
    uint16_t* GetTriList() const { return m_pTriList; }
    const NiNormalGroup* GetNormalGroups() const { return m_pNormalGroups; }
    uint16_t GetNormalGroupCount() const { return m_usNormalGroupCount; }

    // Smooth normals: every active triangle adds its unit face normal to its three
    // vertices (and the vertices grouped with them, when there is one group per vertex);
    // then the active normals are made unit length.
    void RebuildNormals() override;

    NiObject* CreateCopy() override { return this; }
    // Record: NiTriBasedGeomData's; u32 list length and the entries; after version 3.05
    // the groups. The list must hold every triangle, fit 16-bit positions and name only
    // existing vertices; group entries must name existing vertices. Anything else fails
    // the load.
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // The two counts in the base's last 8 bytes, the short one first: the object takes 96
    // bytes instead of 104 (one per shape).
    uint16_t m_usNormalGroupCount = 0;
    uint32_t m_uiTriListLength = 0;
    uint16_t* m_pTriList = nullptr;
    NiNormalGroup* m_pNormalGroups = nullptr;

protected:
    void FreeNormalGroups();
};
