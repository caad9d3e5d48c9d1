// NiSkinController: base of the controllers that bend a shape with bones: per-bone lists
// of bone-space vertices with weights, the deformation sum, bone bounds, renumbering,
// record, copy and equality.
#pragma once

#include <cstdint>

#include "engine/core/NiBoundSphere.h"
#include "engine/core/NiTimeController.h"
#include "engine/core/NiVec3.h"

class NiBone;

// One vertex as one bone moves it: its position in the bone's space and its weight.
struct NiSkinRecord {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float weight = 0.0f;
};

class NiSkinController : public NiTimeController {
    NI_DECLARE_CLASS(NiSkinController)

public:
    // A table entry of RemapVertices for a vertex that is dropped.
    static constexpr uint16_t DROPPED_VERTEX = 0xFFFF;
    // Bytes of one skin record in a file: weight, u16 vertex index, x, y, z.
    static constexpr uint32_t RECORD_BYTES = 18;

    NiSkinController() = default;
    // Frees the skin arrays and releases the bones.
    ~NiSkinController() override;

    // --- Skin data.
    uint32_t GetBoneCount() const { return m_uiBones; }
    NiBone* GetBone(uint32_t uiBone) const {
        return uiBone < m_uiBones ? m_ppBones[uiBone] : nullptr;
    }
    uint32_t GetBoneVertexCount(uint32_t uiBone) const {
        return uiBone < m_uiBones ? m_puiBoneVertexCounts[uiBone] : 0;
    }
    const NiSkinRecord* GetBoneWeights(uint32_t uiBone) const {
        return uiBone < m_uiBones ? m_ppBoneWeights[uiBone] : nullptr;
    }
    const uint16_t* GetBoneVertices(uint32_t uiBone) const {
        return uiBone < m_uiBones ? m_ppBoneVertices[uiBone] : nullptr;
    }
    // Null until the bone bounds are built.
    const NiBoundSphere* GetBoneBounds() const { return m_pBoneBounds; }

    // Replaces the whole skin (for code that builds one): per bone its bone, its records
    // and the target vertex each record moves. The arrays are copied; bone bounds are
    // rebuilt when the controller has a target.
    void SetSkin(uint32_t uiBones, NiBone* const* ppBones, const uint32_t* puiCounts,
                 const NiSkinRecord* const* ppRecords, const uint16_t* const* ppVertices);

    // --- Operations added by the skin.
    // Renumbers the target's vertices: each bone keeps, in order, the records whose vertex
    // the table does not drop (DROPPED_VERTEX), with the vertex's new number; then the
    // bone bounds are built again. Nothing without a target.
    virtual void RemapVertices(uint16_t usOldCount, uint32_t uiSpare, uint16_t usNewCount,
                               const uint16_t* pusTable);
    // Writes TargetVertexCount deformed positions into pkOutput: each the weighted sum,
    // over the bones that list the vertex, of bone skin transform × bone-space position.
    // Vertices no bone lists end at (0,0,0); records naming vertices beyond the count and
    // missing bones are passed over.
    virtual void DeformVertices(NiVec3* pkOutput);
    // Vertices of the target that record indices refer to.
    virtual uint16_t TargetVertexCount() const = 0;
    // A new controller of the object's own class with empty skin fields.
    virtual NiSkinController* CreateEmpty() const = 0;

    // Builds one bound per bone (bone space) from the undeformed weighted sums, once:
    // nothing without bones, records or target, or when the bounds exist already.
    void ComputeBoneBounds();
    // The bound of the bones' spheres carried by their skin transforms. False, with the
    // bound untouched, when there are no bone bounds or no bones.
    bool ComputeSkinBound(NiBoundSphere& kBound) const;

    // --- Object protocol.
    // The bones (counted by nothing here: the scene keeps them).
    void ForEachUnownedLink(const std::function<void(const NiObject*)>& kVisit) const override;
    NiObject* CreateCopy() override;
    // The controller's FinishCopy, then the copy's bones become the copies of this
    // controller's bones made in the same copy operation (null for a bone not copied).
    void FinishCopy(NiObject* pkCopy) override;
    // Record: the controller's; u32 bones N; N u32 vertex counts; N bone link ids; then
    // per bone its records (f weight, u16 vertex, f x, f y, f z). A record without bones
    // or whose counts exceed the data fails the load.
    void ReadFromStream(NiStream& kStream) override;
    // The controller's links, then every bone: an id that names no bone fails the load.
    void ResolveLinks(NiStream& kStream) override;
    // The controller's target check; then the bones are taken (the skin holds a reference
    // to each: a bone may lie outside the tree that holds the skin). A skin one of whose
    // bones holds the skin's shape is dropped from its target with a debug line (that
    // would be a reference loop). The target must be of a class the controller accepts
    // and every vertex index below its vertex count (the load fails otherwise); then the
    // bone bounds are built.
    void AfterLinks(NiStream& kStream) override;
    // The chain, then each bone in order; false at the first bone that answers false.
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The controller comparison, equal bone counts, and per bone: equal bones, counts and
    // records (weight, vertex, x, y, z exactly).
    bool IsEqualTo(const NiObject* pkOther) const override;

protected:
    // The controller's members, then counts, records, index lists and bone bounds; the
    // copy's bones are set by FinishCopy.
    void CopyMembers(NiSkinController* pkCopy) const;
    void FreeSkin();
    // Allocates the per-bone arrays for uiBones bones (all counts 0, bones null).
    void AllocateBones(uint32_t uiBones);

    // Sets a bone slot: the skin holds one reference to each bone it names.
    void HoldBone(uint32_t uiBone, NiBone* pkBone);

    NiBone** m_ppBones = nullptr;            // each counted (HoldBone)
    NiBoundSphere* m_pBoneBounds = nullptr;  // null until built
    uint32_t m_uiBones = 0;
    uint32_t* m_puiBoneVertexCounts = nullptr;
    NiSkinRecord** m_ppBoneWeights = nullptr;
    uint16_t** m_ppBoneVertices = nullptr;
};
