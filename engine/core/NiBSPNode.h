// NiBSPNode: a node with exactly two children separated by a plane, drawn back to front
// as seen from the camera's side of the plane.
#pragma once

#include "engine/core/NiNode.h"
#include "engine/core/NiPlaneEq.h"

class NiBSPNode : public NiNode {
    NI_DECLARE_CLASS(NiBSPNode)
    NI_DECLARE_CREATE_FUNCTION
public:
    static constexpr uint32_t CHILD_SLOTS = 2;

    // Two fixed child slots; zero planes.
    NiBSPNode();

    // A child that finds no free slot of the two is refused: it keeps its old parent
    // and this node takes no reference to it.
    void InsertChild(NiAVObject* pkChild, bool bUseFirstEmpty = true) override;
    // Indices 0 and 1 only; any other index is refused (null, nothing changes).
    NiRef<NiAVObject> ReplaceChildAt(uint32_t uiIndex, NiAVObject* pkChild) override;

    // The world transform, then the world plane: the model plane carried by it.
    void UpdateWorldTransform() override;
    // Camera on the negative side (by its position, or by its view direction when the
    // position lies on the plane): child 1, then child 0; otherwise child 0, then child 1.
    void DrawSelf(NiCamera* pkCamera) override;
    // The model plane follows the transform (skipped when the transform has no inverse);
    // the children receive it as from a node.
    void ApplyTransformToData(const NiMat3& kRotate, const NiVec3& kTranslate,
                              bool bInLocalFrame) override;

    NiObject* CreateCopy() override;
    // Record: the node's (a child id beyond the two slots fails the load), then the model
    // plane (normal 3 f32, constant f32).
    void ReadFromStream(NiStream& kStream) override;
    void WriteToStream(NiStream& kStream) const override;
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

    NiPlaneEq m_modelPlane;
    NiPlaneEq m_worldPlane;
};
