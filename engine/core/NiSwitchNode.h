// NiSwitchNode: a node that shows one child at a time (m_iIndex), with a bound over every
// child and an optional mode that updates only the active child, lazily at drawing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/NiBoundSphere.h"
#include "engine/core/NiNode.h"

class NiSwitchNode : public NiNode {
    NI_DECLARE_CLASS(NiSwitchNode)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Bit 5 of the flags word: update (and test for collisions) only the active child.
    static constexpr uint16_t UPDATE_ONLY_ACTIVE_BIT = 5;

    // Index -1, serial 1, no stamps, empty model bound, bit 5 clear.
    NiSwitchNode();
    ~NiSwitchNode() override;

    bool GetUpdateOnlyActive() const { return GetFlagBit(UPDATE_ONLY_ACTIVE_BIT); }
    void SetUpdateOnlyActive(bool bOn) { SetFlagBit(bOn, UPDATE_ONLY_ACTIVE_BIT); }
    // The child m_iIndex names; null when the index is negative, beyond the children or
    // names an empty slot (then nothing is shown).
    NiAVObject* GetActiveChild() const {
        return m_iIndex >= 0 ? GetChildAt(static_cast<uint32_t>(m_iIndex)) : nullptr;
    }
    float GetLastUpdateTime() const { return m_fLastUpdateTime; }
    uint32_t GetUpdateSerial() const { return m_uiUpdateSerial; }
    const NiBoundSphere& GetModelBound() const { return m_modelBound; }

    // --- Children: the node's operations, with the serial reset to 1 and the stamp of
    // the slot concerned cleared.
    void InsertChild(NiAVObject* pkChild, bool bUseFirstEmpty = true) override;
    NiRef<NiAVObject> RemoveChild(NiAVObject* pkChild) override;
    NiRef<NiAVObject> RemoveChildAt(uint32_t uiIndex) override;
    NiRef<NiAVObject> ReplaceChildAt(uint32_t uiIndex, NiAVObject* pkChild) override;
    // Rebuilds the model bound and the world bound from it, then the parent's.
    void PropagateBoundUpward() override;

    // --- Scene-graph slots.
    // World transform (no controllers are run), then every child and the model bound, or
    // in update-only-active mode just a new serial (nothing at all for index < 0); then
    // the world bound from the model bound.
    void UpdateDownward(float fTime) override;
    // Controllers' results; in update-only-active mode the active child is brought up to
    // date once per serial.
    void PrepareForDraw(NiCamera* pkCamera) override;
    // Draws the active child only.
    void DrawSelf(NiCamera* pkCamera) override;
    bool TestCollisionTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) override;
    int FindCollisionsTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) override;
    // The node's pick with the descent restricted to the active child.
    bool PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery) override;

    NiObject* CreateCopy() override;
    // Record: the node's, then m_iIndex (i32).
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    // The node's equality, the same index and update-only-active bit.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    // Index of the active child; -1 shows nothing. Plain data.
    int32_t m_iIndex = -1;

protected:
    bool GetFlagBit(uint16_t usBit) const { return (m_usFlags >> usBit) & 1u; }
    void SetFlagBit(bool bOn, uint16_t usBit) {
        if (bOn) m_usFlags = static_cast<uint16_t>(m_usFlags | (1u << usBit));
        else m_usFlags = static_cast<uint16_t>(m_usFlags & ~(1u << usBit));
    }
    // The node part and m_iIndex.
    void CopySwitchMembers(NiSwitchNode* pkCopy);
    // Brings the child at the index up to date at lastUpdateTime unless its stamp already
    // equals the serial.
    void UpdateChildOnce(uint32_t uiIndex);
    // Collision tests with only the active child taking part.
    bool TestActiveCollision(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB);
    int FindActiveCollisions(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB);

    float m_fLastUpdateTime = 0.0f;  // lastUpdateTime

private:
    // The model bound from the contributing children's world bounds; the visual bit.
    void RebuildModelBound();
    // The world bound: the model bound carried by the world transform.
    void WorldBoundFromModel();
    // Stamps follow the child slots; a slot changed by a child operation starts at 0.
    void ClearStamp(uint32_t uiIndex);
    void TrimStamps();

    uint32_t m_uiUpdateSerial = 1;        // updateSerial
    std::vector<uint32_t> m_kChildStamps;  // childStamps
    NiBoundSphere m_modelBound;
};
