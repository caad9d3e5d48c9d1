// PositionalVoice: a 3D voice with a priority that follows a scene node (its source hangs
// under the node) and hands the node's motion to the sound system.
#pragma once

#include "engine/core/NiNode.h"
#include "game/io/SoundVoice.h"

class PositionalVoice : public SoundVoice {
public:
    PositionalVoice(const void* pvImage, uint32_t uiSize, NiProvider_Info* pkProvider,
                    uint8_t ucPriority);
    // Detaches from the node first.
    ~PositionalVoice() override;

    // Inserts the source under the node and records the node's position.
    void AttachTo(NiNode* pkNode);
    void Detach();
    NiNode* GetNode() const { return m_spNode; }
    // Velocity = (node position − last position) / elapsed (zero for a time step that is
    // not positive or a result that is not finite); the source's transform follows.
    void UpdateMotion(float fElapsed);
    void SetDistances(float fMin, float fMax) { m_spSource->SetDistances(fMin, fMax); }

    uint8_t m_ucPriority = 0;
    int m_iSampleId = -1;

private:
    NiRef<NiNode> m_spNode;
    NiVec3 m_kLastPosition;
};
