// AmbientEmitter: one sound point of the track: a continuous loop, or one-shots at random
// intervals (frequent or rare) from its own node.
#pragma once

#include "engine/core/NiNode.h"
#include "engine/core/NiRef.h"

class CGameSoundManager;
class PositionalVoice;

class AmbientEmitter {
public:
    enum Style { CONTINUOUS = 0, FREQUENT = 1, RARE = 2 };
    static constexpr uint8_t PRIORITY = 127;

    AmbientEmitter(const NiVec3& kPosition, float fScale, int iSampleId, int iStyle);
    // Stops and detaches its voice.
    ~AmbientEmitter();
    AmbientEmitter(const AmbientEmitter&) = delete;
    AmbientEmitter& operator=(const AmbientEmitter&) = delete;

    // Continuous emitters start their loop; every emitter becomes active.
    void Start(CGameSoundManager& kManager);
    // One-shot emitters play when their delay runs out.
    void Update(CGameSoundManager& kManager, float fElapsed);
    // Minimum 0.1 × the node's scale, maximum 32 times that.
    void ApplyDistances(PositionalVoice& kVoice) const;

    NiNode* GetNode() const { return m_spNode; }
    PositionalVoice* GetVoice() const { return m_pkVoice; }

    int m_iSampleId = 0;
    int m_iStyle = CONTINUOUS;
    bool m_bActive = false;
    float m_fDelay = 0.0f;
    float m_fClock = 0.0f;

private:
    NiRef<NiNode> m_spNode;
    PositionalVoice* m_pkVoice = nullptr;
};
