// NiBillboardNode: a node that turns its subtree towards the camera each time it is drawn.
#pragma once

#include <cstdint>

#include "engine/core/NiNode.h"

class NiBillboardNode : public NiNode {
    NI_DECLARE_CLASS(NiBillboardNode)
    NI_DECLARE_CREATE_FUNCTION
public:
    // Bits 5-6 of the flags word. Value 3 leaves the node unturned.
    enum FaceMode : uint16_t { ALWAYS_FACE_CAMERA = 0, ROTATE_ABOUT_UP = 1, RIGID_FACE_CAMERA = 2 };
    static constexpr uint16_t MODE_MASK = 0x3;
    static constexpr uint16_t MODE_POS = 5;

    // Mode ROTATE_ABOUT_UP.
    NiBillboardNode();

    uint16_t GetMode() const { return static_cast<uint16_t>((m_usFlags >> MODE_POS) & MODE_MASK); }
    void SetMode(uint16_t usMode) {
        m_usFlags = static_cast<uint16_t>((m_usFlags & ~(MODE_MASK << MODE_POS)) |
                                          ((usMode & MODE_MASK) << MODE_POS));
    }
    float GetLastUpdateTime() const { return m_fLastUpdateTime; }

    // Remembers the time, runs the node's update, then re-centres the bound.
    void UpdateDownward(float fTime) override;
    // With at least one child: the bound's centre moves to the world translation and its
    // radius grows by the distance moved, so it holds the children in any orientation.
    void RecomputeWorldBound() override;
    // The controllers' results, then FaceCamera.
    void PrepareForDraw(NiCamera* pkCamera) override;
    // Sets the world rotation to the unturned world rotation times the turn the mode
    // asks for, then updates the children at the last update time.
    void FaceCamera(NiCamera* pkCamera);

    NiObject* CreateCopy() override;
    // The node's equality and the same mode bits.
    bool IsEqualTo(const NiObject* pkOther) const override;
    void AppendDebugStrings(NiDebugLines& kLines) const override;

private:
    float m_fLastUpdateTime = 0.0f;  // lastUpdateTime
};
