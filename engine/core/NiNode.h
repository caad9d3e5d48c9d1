// NiNode: the interior node of the scene graph: an ordered child array (with holes and a
// high-water count) and the list of dynamic effects that reach its subtree.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/NiAVObject.h"
#include "engine/core/NiPtrListNode.h"
#include "engine/core/NiRefArray.h"

class NiDynamicEffect;
class NiEffectState;
class NiPropertyState;

class NiNode : public NiAVObject {
    NI_DECLARE_CLASS(NiNode)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Capacity 1, grow-by 1 (child arrays grow one entry at a time).
    NiNode();
    // Detaches every effect, removes every child (clearing its parent) and drops it.
    // Children that go with their parent are destroyed after it, one at a time, so a tree
    // of any depth is destroyed without deep recursion.
    ~NiNode() override;

    // The deepest node tree a scene file may hold (nodes on the way from a root to its
    // deepest node, both counted): the passes over a tree recurse once per level.
    static constexpr uint32_t MAX_LOADED_DEPTH = 1000;

    // --- Children. The child count is the array's high-water count; entries below it may
    // be empty.
    uint32_t GetChildCount() const { return m_kChildren.GetSize(); }
    uint32_t GetUsedChildCount() const { return m_kChildren.GetUsed(); }
    NiAVObject* GetChildAt(uint32_t uiIndex) const {
        return uiIndex < m_kChildren.GetSize() ? m_kChildren.GetAt(uiIndex) : nullptr;
    }
    // The child gets this node as parent (leaving any previous parent, this node
    // included) and goes into the first empty entry (bUseFirstEmpty) or is appended. Null
    // does nothing.
    virtual void InsertChild(NiAVObject* pkChild, bool bUseFirstEmpty = true);
    // Removes the first entry holding the child; null when none does.
    virtual NiRef<NiAVObject> RemoveChild(NiAVObject* pkChild);
    // The entry a plain node's InsertChild (first empty) fills next: the first empty one,
    // else the child count.
    uint32_t GetFirstEmptyChildIndex() const { return m_kChildren.FirstEmpty(); }
    // Empties the entry and hands its child over (parent cleared); null for an empty entry
    // or an index not below the child count. Removing the last entry lowers the child
    // count by exactly one.
    virtual NiRef<NiAVObject> RemoveChildAt(uint32_t uiIndex);
    // Stores the child (or null) at the index and hands over the previous entry; at or
    // beyond the child count the array grows and the answer is null.
    virtual NiRef<NiAVObject> ReplaceChildAt(uint32_t uiIndex, NiAVObject* pkChild);
    // RecomputeWorldBound here and in every ancestor up to the root.
    virtual void PropagateBoundUpward();

    // --- Effects: newest first, plain pointers kept consistent with each effect's
    // affected-node list.
    void AttachEffect(NiDynamicEffect* pkEffect);
    void DetachEffect(NiDynamicEffect* pkEffect);
    void DetachAllEffects();
    const NiPtrListNode<NiDynamicEffect>& GetEffectList() const;

    // --- States.
    // A fresh default state with the properties of every node from the root down to this
    // one merged in place (the nearest winning).
    NiRef<NiPropertyState> AccumulatedPropertyState() const;
    // The effects of every node from the root down to this one, or null when none.
    NiRef<NiEffectState> AccumulatedEffectState() const;
    // The incoming state (one more reference, possibly null) when the node has no effects;
    // otherwise a new state (incoming null), a copy (bCopy) or the incoming state itself,
    // with the node's effects added in list order.
    NiRef<NiEffectState> MergeEffectState(NiEffectState* pkState, bool bCopy) const;

    // --- Bound-valid bit (bit 3 of the flags word).
    bool IsVisual() const { return (m_usFlags >> VISUAL_BIT) & 1u; }

    // --- Overrides.
    void ApplyTransformToData(const NiMat3& kRotate, const NiVec3& kTranslate,
                              bool bInLocalFrame) override;
    void AllocWorldVertexArray() override;
    void TransformWorldVertices() override;
    void FreeWorldVertexArray() override;
    void AllocWorldNormalArray() override;
    void TransformWorldNormals() override;
    void FreeWorldNormalArray() override;
    NiAVObject* FindObjectNamed(const char* pcName) override;
    void CreateCollisionTree(uint32_t uiArgument) override;
    void DestroyCollisionTree() override;
    void UpdateDownward(float fTime) override;
    bool ContributesToBound() const override;
    void ApplyPropertyState(NiPropertyState* pkState) override;
    void ApplyEffectState(NiEffectState* pkState) override;
    void DrawSelf(NiCamera* pkCamera) override;
    bool TestCollisionTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) override;
    int FindCollisionsTree(float fTime, NiCollisionSide& kSideA, NiCollisionSide& kSideB) override;
    // Nothing for an app-culled node the query skips or a ray missing the bound; else each
    // child in turn (stopping once a query content with one record has it), or, asking
    // for the first bound hit only, a record of the node itself.
    bool PickWithRay(const NiVec3& kOrigin, const NiVec3& kDirection, NiPickQuery& kQuery) override;
    void RecomputeWorldBound() override;
    void ForEachSubtreeMember(const std::function<void(NiObjectNET*)>& kVisit) override;

    NiObject* CreateCopy() override;
    void FinishCopy(NiObject* pkCopy) override;
    void ReleaseCopyMap() override;
    // Record after the NiAVObject part: u32 child count, the child ids (0 for an empty
    // entry), u32 effect count, the effect ids.
    void ReadFromStream(NiStream& kStream) override;
    void ResolveLinks(NiStream& kStream) override;
    // A node that ends the load without a parent checks the depth of its tree.
    void AfterLinks(NiStream& kStream) override;
    bool CollectForWrite(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;
    // Link-record field after the node's own (for classes derived from NiNode).
    static uint32_t LinkFieldEnd(const NiLinkRecord& kRecord);

protected:
    // For derived classes with a child array of another shape.
    NiNode(uint32_t uiCapacity, uint32_t uiGrowBy);
    // The member copy used by CreateCopy: the AV-object members, then a copy of every
    // child at its own index. Empty entries after the last child are not made, so the
    // copy of a node that has some has a smaller child count and differs from it.
    void CopyInto(NiNode* pkCopy);
    // The bound merge over the children's current bounds; sets or clears the visual bit.
    void MergeChildBounds();
    void SetVisual(bool bVisual);

    NiRefArray<NiAVObject> m_kChildren;

private:
    static void FailTooDeep(NiStream& kStream);

    // Made when the first effect is attached: most nodes never have one.
    std::unique_ptr<NiPtrListNode<NiDynamicEffect>> m_spEffects;
};
