// NiClodMesh: the level-dependent state of a continuous-level-of-detail mesh: the
// triangle neighbour table, which wedge occupies each output slot, and the output data
// (triangle list and slot arrays) that is drawn.
#pragma once

#include <cstdint>

#include "engine/core/NiRef.h"
#include "engine/geometry/NiTriShapeDynamicData.h"

class NiClodMesh {
public:
    // Entry of the neighbour table on an open edge, and "no triangle" in split records.
    static constexpr uint16_t NONE = 0xFFFF;

    // All counts 0, no arrays.
    NiClodMesh() = default;
    // A copy of a prepared template: its own arrays for the template's slot count and
    // triangle capacity, holding the template's level.
    explicit NiClodMesh(const NiClodMesh& kTemplate);
    NiClodMesh& operator=(const NiClodMesh&) = delete;
    ~NiClodMesh();

    // Counted like engine objects (held through NiRef); deleted when the count drops to 0.
    void AddRef() { ++m_uiRefCount; }
    void DecRefCount() {
        if (--m_uiRefCount == 0) delete this;
    }
    uint32_t GetRefCount() const { return m_uiRefCount; }

    // Arrays for usTriangles triangles (neighbours all open) and usWedges output slots,
    // with colours and normals when asked, and usTextureSets sets of coordinates.
    void Allocate(uint16_t usTriangles, uint16_t usWedges, uint16_t usTextureSets, bool bColors,
                  bool bNormals);
    // Cuts the output arrays to usSlots entries (the slots a full-detail mesh uses).
    void FinishOutput(uint16_t usSlots, uint16_t usTextureSets);
    void SetNeighbour(uint16_t usTriangle, uint16_t usEdge, uint16_t usNeighbour) {
        m_pNeighbours[3u * usTriangle + usEdge] = usNeighbour;
    }

    uint16_t GetTriangleCapacity() const { return m_usTriangleCapacity; }
    // Output slots the arrays hold.
    uint16_t GetSlotCapacity() const { return m_spOutput ? m_spOutput->m_usVertices : 0; }
    NiTriShapeDynamicData* GetOutput() const { return m_spOutput; }
    uint16_t GetActiveTriangles() const { return m_usActiveTriangles; }
    uint16_t GetActiveWedges() const { return m_usActiveWedges; }
    uint16_t GetIdCounter() const { return m_usIdCounter; }
    uint16_t GetAppliedSplits() const { return m_usAppliedSplits; }
    bool HasChanged() const { return m_bChanged != 0; }
    void SetChanged(bool bChanged) { m_bChanged = bChanged ? 1 : 0; }

    // Entry k of a triangle: the triangle across the edge opposite corner k.
    uint16_t* m_pNeighbours = nullptr;
    // The wedge that occupies each output slot.
    uint16_t* m_pSlotOwners = nullptr;
    // Corners as output slots; the output data's own list (owned by it).
    uint16_t* m_pTriList = nullptr;
    NiRef<NiTriShapeDynamicData> m_spOutput;
    uint16_t m_usActiveTriangles = 0;
    uint16_t m_usIdCounter = 0;
    uint16_t m_usActiveWedges = 0;
    uint16_t m_usAppliedSplits = 0;
    uint8_t m_bChanged = 0;

private:
    uint32_t m_uiRefCount = 0;
    uint16_t m_usTriangleCapacity = 0;
    uint16_t m_usOwnerCapacity = 0;
};
