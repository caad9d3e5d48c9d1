// NiBone: a node that also keeps its transform relative to the top of its chain of bones,
// which skin deformation reads.
#pragma once

#include "engine/core/NiMat3.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiVec3.h"

class NiBone : public NiNode {
    NI_DECLARE_CLASS(NiBone)
    NI_DECLARE_CREATE_FUNCTION
public:
    // The bone's transform relative to the nearest ancestor that is not a bone.
    struct SkinTransform {
        NiMat3 rotate = NiMat3::Identity;
        NiVec3 translate;
        float scale = 1.0f;
    };

    NiBone();

    const SkinTransform& GetSkinTransform() const { return m_kSkinTransform; }

    // As a node's update, with the skin transform composed right after the world
    // transform: the parent bone's skin transform times the local transform when the
    // parent is exactly a bone, else the local transform itself.
    void UpdateDownward(float fTime) override;

    // The node's copy and the skin transform (the copy map lets skin controllers copied
    // along find the copied bones).
    NiObject* CreateCopy() override;

private:
    void UpdateSkinTransform();

    SkinTransform m_kSkinTransform;  // skinTransform
};
