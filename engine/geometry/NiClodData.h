// NiClodData: a triangle mesh at full detail with its base mesh and the ordered vertex
// splits that turn one into the other; the template mesh state, and the moves of a mesh
// state between levels (refine by the next split, coarsen by undoing the last one).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/NiRef.h"
#include "engine/geometry/NiClodMesh.h"
#include "engine/geometry/NiTriBasedGeomData.h"

// A vertex with one set of attributes: its vertex id (wedges that share a position share
// it), the wedge it merges into when its split is undone (NONE for base wedges), and the
// output slot it occupies while active.
struct NiClodWedge {
    uint16_t id = 0;
    uint16_t parent = NiClodMesh::NONE;
    uint16_t slot = 0;
};

// One vertex split: the id of the vertex split in two (new ids A and B), the triangles
// around the two new ones (NONE: absent), and the wedge word: bits 10-15 the number of
// wedges the split adds minus 2, bits 0-9 which corners of the new triangles reuse an
// existing wedge.
struct NiClodSplit {
    uint16_t key = 0;
    uint16_t n[4] = {NiClodMesh::NONE, NiClodMesh::NONE, NiClodMesh::NONE, NiClodMesh::NONE};
    uint16_t wedgeWord = 0;

    bool HasSecondTriangle() const { return n[2] != NiClodMesh::NONE || n[3] != NiClodMesh::NONE; }
    uint16_t AddedTriangles() const { return HasSecondTriangle() ? 2 : 1; }
    uint16_t AddedWedges() const { return static_cast<uint16_t>(2 + (wedgeWord >> 10)); }
};

class NiClodData : public NiTriBasedGeomData {
    NI_DECLARE_CLASS(NiClodData)
    NI_DECLARE_CREATE_FUNCTION

public:
    static constexpr float DEFAULT_DENSITY = 0.025f;

    NiClodData() = default;
    ~NiClodData() override;

    // The template mesh for the first shape; a copy of it (at its current level) for every
    // later one.
    NiRef<NiClodMesh> GetInstanceMesh();
    NiClodMesh* GetTemplateMesh() const { return m_spTemplate; }
    // Moves a mesh to the level nearest usTarget triangles on the side it comes from,
    // within the base and full-detail triangle counts.
    void SetLevel(NiClodMesh& kMesh, uint16_t usTarget) const;
    // The slot of the mesh's last active wedge + 1: the output vertices in use.
    uint16_t ActiveSlotCount(const NiClodMesh& kMesh) const;

    uint16_t GetSplitCount() const { return m_usSplits; }
    const NiClodSplit* GetSplits() const { return m_pSplits; }
    uint16_t GetWedgeCount() const { return m_usWedges; }
    const NiClodWedge* GetWedges() const { return m_pWedges; }
    uint16_t GetSlotCount() const { return m_usSlots; }
    uint16_t GetMinTriangles() const { return m_usMinTriangles; }
    float GetDensity() const { return m_fDensity; }
    void SetDensity(float fDensity) { m_fDensity = fDensity; }
    uint16_t GetLargestIdShare() const { return m_usLargestIdShare; }

    // Shared by copies of shapes.
    NiObject* CreateCopy() override { return this; }
    // Normals are rebuilt on the output data of each mesh, not here.
    void RebuildNormals() override {}

    // Record: the triangle-data record (full detail), u16 first split id, u16 base
    // triangles, u16 base wedges, u16 split count, f32 density, u16 slot count (skipped),
    // base wedge ids, base triangles (3 corners, 3 neighbours), splits (6 u16 each).
    // Everything is checked: counts against the data, corners, neighbours and split
    // triangles against the triangles present, and the splits must build the full mesh
    // and undo back to the base; anything else fails the load.
    void ReadFromStream(NiStream& kStream) override;
    // Writes the base mesh from a scratch copy of the template: writing never changes the
    // level the template shows.
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // Builds the full-detail state once from the base mesh in the template by applying
    // every split; false with a reason when the record is inconsistent.
    bool Init(std::string& rkError);

    // Flag bits of AllocateArrays.
    static constexpr uint32_t ALLOCATE_NORMALS = 2;
    static constexpr uint32_t ALLOCATE_COLORS = 4;
    // Replaces the full-detail arrays by new zero-filled ones for the wedge count (which
    // becomes the vertex count): positions always, texture coordinates for every texture
    // set the data has, normals with ALLOCATE_NORMALS, colours with ALLOCATE_COLORS.
    virtual void AllocateArrays(uint32_t uiFlags);
    // Reads the attributes of the wedge numbered by the wedge count: two floats per texture
    // set, then three of normal when the data has normals (scaled to length 1, or zero for
    // a length not above 1e-6), then three of colour when it has colours (alpha 1). The
    // wedge's parent becomes none. A wedge beyond the arrays fails the load; nothing is
    // stored unless every value was read. False when nothing was stored.
    virtual bool ReadWedgeAttributes(NiStream& kStream);

protected:
    // Sets the wedge count, the wedge that ReadWedgeAttributes reads and the size that
    // AllocateArrays allocates for; the wedge records grow (keeping their entries) when
    // the count goes beyond them.
    void SetWedgeCount(uint16_t usCount);

private:
    struct FanCorner {
        uint16_t triangle;
        uint8_t corner;
    };
    using FanVisit = bool (*)(void* pvContext, uint16_t usTriangle, uint8_t ucCorner);

    // The corner of a triangle whose wedge carries the id; -1 when none does.
    int CornerWithId(const NiClodMesh& kMesh, uint16_t usTriangle, uint16_t usId) const;
    // Walks the fan of one side of a split around the vertex usId, from usStart to usEnd
    // (bBeforeStep: the step across the edge before the key corner), continuing from the
    // end in the other direction when it meets an open edge. False when the walk leaves
    // the active triangles, loops or finds a triangle without the id.
    bool WalkFan(const NiClodMesh& kMesh, uint16_t usStart, uint16_t usEnd, uint16_t usId,
                 bool bBeforeStep, FanVisit pfnVisit, void* pvContext) const;
    void CopyWedgeToSlot(NiClodMesh& kMesh, uint16_t usWedge, uint16_t usSlot) const;
    // Applies split number applied-splits to the mesh (triangles, neighbours, fans and
    // slot owners); the caller advances the counters. False on inconsistent data.
    bool Refine(NiClodMesh& kMesh, std::vector<FanCorner>* pkTouched) const;
    // Undoes the last applied split, counters included.
    bool Coarsen(NiClodMesh& kMesh) const;
    // The preparing steps of Init for one split.
    bool ApplySplitInitially(NiClodMesh& kMesh, std::vector<uint16_t>& rkQueue,
                             uint32_t& ruiQueueFront, std::string& rkError);
    bool AssignFanWedges(NiClodMesh& kMesh, const NiClodSplit& kSplit, uint16_t usA, uint16_t usB,
                         std::vector<uint16_t>& rkQueue, uint32_t& ruiQueueFront,
                         uint16_t& rusNextWedge);
    bool BuildSplitTriangles(NiClodMesh& kMesh, const NiClodSplit& kSplit, uint16_t usT1,
                             uint16_t usT2, uint16_t usA, uint16_t usB, uint16_t& rusNextWedge,
                             std::vector<FanCorner>& rkTouched);
    bool NewWedge(NiClodMesh& kMesh, uint16_t usId, uint16_t usParent, uint16_t usSlot,
                  uint16_t& rusNextWedge);
    // SetLevel that reports inconsistent data.
    bool MoveToLevel(NiClodMesh& kMesh, uint16_t usTarget) const;
    // Level 0 of a scratch copy of the template (for writing and comparing).
    NiClodMesh* BaseLevelCopy() const;

    NiClodWedge* m_pWedges = nullptr;
    NiClodSplit* m_pSplits = nullptr;
    uint16_t m_usSplits = 0;
    uint16_t m_usWedges = 0;
    // Entries allocated in m_pWedges; never below m_usWedges.
    uint16_t m_usWedgeRecords = 0;
    uint16_t m_usSlots = 0;
    uint16_t m_usMinTriangles = 0;
    NiRef<NiClodMesh> m_spTemplate;
    float m_fDensity = DEFAULT_DENSITY;
    // Working list of the parents met while coarsening; never grows beyond its size.
    mutable std::vector<uint16_t> m_kParentScratch;
    uint16_t m_usLargestIdShare = 0;
};
